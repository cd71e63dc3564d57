#pragma once
// The library in from a file: readers of the three files Export writes (plain text with
// "## " headings, CSV, JSON) and of any UTF-8 or Windows-1252 text file (one row per line).
// A reader only turns the file's bytes into folders of row texts; it changes nothing. A file
// it cannot read raises EImportError, whose one message names the file, the line and what
// was wrong. The folders are planned into the library by ImportPlan.h.
//
// Example:
//   const TImportFile file = ReadImportFile("/home/ann/phrases.csv");
//   file.Folders[0].Name;  // "Letters"; file.Encoding: "UTF-8"

#include <QByteArray>
#include <QString>
#include <vector>

#include "app/AppError.h"
#include "app/LibraryExport.h"

namespace scrivello {

// The largest file Import reads and the most rows and CSV fields it takes: far beyond any
// phrase library, they keep a damaged or foreign file (a 1 GB line, millions of empty lines
// or fields) from taking the machine's memory.
inline constexpr qint64 kMaxImportBytes = 64 * 1024 * 1024;
inline constexpr int kMaxImportRows = 1000000;
inline constexpr int kMaxCsvFields = 1000;

// A file that cannot be imported, with the message that says why.
class EImportError : public EAppError {
  public:
    using EAppError::EAppError;
};

// What a file holds, as read.
struct TImportFile {
    QString Path;
    TExportFormat Format = TExportFormat::PlainText;
    // The text encoding found: "UTF-8" or "Windows-1252".
    QString Encoding;
    // Whether the file names its folders (headings, a Folder column, JSON). A file without
    // names holds one folder, whose name is empty.
    bool NamesFolders = false;
    // The folders in the file's order, each with its rows in the file's order; rows of one
    // name spread over a CSV file are gathered into one folder.
    std::vector<TExportFolder> Folders;
};

// Reads the file at path in the format its extension names (ExportFormatOf). Raises
// EImportError for a file that is missing, larger than kMaxImportBytes, not text, not in
// that format, or cut.
TImportFile ReadImportFile(const QString& path);

// Reads the bytes of a file named path (the name is only used in messages) as format; bytes
// given by move go as soon as they are read.
TImportFile ReadImportBytes(const QString& path, QByteArray bytes, TExportFormat format);

}  // namespace scrivello
