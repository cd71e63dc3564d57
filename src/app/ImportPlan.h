#pragma once
// What an import will do, worked out before anything changes: which folder of the library
// each folder of the file goes into, which rows it adds there, and what the library's rules
// for names and rows change on the way. The preview shows a plan, and TLibrary::Import
// carries it out in one step. Planning reads a summary of the library (TLibraryContents) and
// changes nothing.

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

#include "app/LibraryImport.h"

namespace scrivello {

// The room of a folder's NAME and of a row's TEXT, in characters.
inline constexpr int kFolderNameChars = 50;
inline constexpr int kRowTextChars = 3000;

// The name a folder takes when its name is empty once trimmed.
inline const QString kImportedFolderName = QStringLiteral("Imported");

// Where the file's rows go.
enum class TImportTarget {
    // Each folder of the file becomes a new folder; a name the library already has takes a
    // number, as "Letters (2)".
    NewFolders,
    // Each folder of the file joins the library's folder of the same name, or becomes a new
    // one when there is none.
    SameNameFolders,
    // Every row goes into the current folder.
    CurrentFolder,
};

struct TImportOptions {
    TImportTarget Target = TImportTarget::SameNameFolders;
    // Rows whose text their folder already has are left out.
    bool SkipExisting = true;

    bool operator==(const TImportOptions&) const = default;
};

// A folder of the library as planning sees it: its key, its name and its rows' texts (an
// empty row as the empty text).
struct TLibraryFolder {
    int Id = 0;
    QString Name;
    QSet<QString> Texts;
};

struct TLibraryContents {
    std::vector<TLibraryFolder> Folders;
    // The current folder's key; 0 without folders.
    int CurrentFolderId = 0;
};

// One folder the import fills.
struct TPlannedFolder {
    // The folder's name in the file (empty for a file that names no folders).
    QString FileName;
    // The name it has in the library.
    QString Name;
    // The library's folder the rows join; 0 for a new folder.
    int FolderId = 0;
    // When a new folder was made, as the file says (invalid: now).
    QDateTime Created;
    // The rows the file holds for it, and how many of them the folder already has.
    int RowsInFile = 0;
    int RowsExisting = 0;
    // The rows the import adds, in the file's order, cut to what a row holds.
    QStringList Rows;
};

struct TImportPlan {
    TImportOptions Options;
    std::vector<TPlannedFolder> Folders;
    // Names cut to kFolderNameChars characters; names given a number or, when empty, the
    // name kImportedFolderName; texts cut to kRowTextChars characters or at a NUL character.
    int NamesCut = 0;
    int NamesRenamed = 0;
    int TextsCut = 0;

    int RowsInFile() const;
    int RowsExisting() const;
    int RowsToAdd() const;
    int NewFolders() const;
};

// Plans the import of file into library by options. A file that names no folders is one
// folder named after the file (its name without the extension).
// REQUIRES: a current folder (library.CurrentFolderId != 0) for TImportTarget::CurrentFolder.
TImportPlan PlanImport(const TImportFile& file, const TLibraryContents& library,
                       const TImportOptions& options);

}  // namespace scrivello
