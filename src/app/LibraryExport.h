#pragma once
// The library out as a file that people and other programs read: plain text, CSV or JSON.
// Folders come in the folders grid's order and rows in the details grid's order.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace scrivello {

enum class TExportFormat { PlainText, Csv, Json };

// One folder as it is exported: its name, when it was made, and its rows.
struct TExportFolder {
    QString Name;
    QDateTime Created;
    QStringList Rows;
};

// Told how far an export has come, in percent of the rows, at the start of each folder.
using TExportProgress = std::function<void(int percent)>;

// The format a file name's extension names: ".csv" CSV, ".json" JSON (in any letter case),
// any other plain text.
TExportFormat ExportFormatOf(const QString& path);

// The bytes of the export file, UTF-8:
// - plain text: one row per line (LF). With several folders each starts with a heading line
//   "## <name>", and a blank line stands between folders. A row that would read as a
//   heading ("## ...", or such a row already marked) takes one more leading backslash, so
//   that the file reads back the same.
// - CSV (RFC 4180), with a byte-order mark so that spreadsheets show accents: the line
//   "Folder,Text", then one line per row, lines ending in CR LF. A field holding a comma, a
//   quote or a line break is quoted, its quotes doubled; line breaks stay inside the quotes.
// - JSON: {"format": "scrivello-library", "version": 1, "folders": [{"name": ...,
//   "created": "2026-12-13T08:15:02", "rows": [...]}]}.
QByteArray ExportBytes(const std::vector<TExportFolder>& folders, TExportFormat format,
                       const TExportProgress& progress = {});

// Export: writes folders in the format the file's extension names, through a temporary file
// renamed over path once complete, so that a failed export leaves no half file. Raises
// EAppError naming the file when it cannot be written.
void ExportToFile(const QString& path, const std::vector<TExportFolder>& folders,
                  const TExportProgress& progress = {});

}  // namespace scrivello
