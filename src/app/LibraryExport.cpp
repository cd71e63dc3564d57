/*
 * Turns exported folders into plain text, CSV or JSON, with the format chosen from the path's
 * extension, and writes the result through QSaveFile. ExportBytes builds one TFolderProgress over
 * all folders, and each format writer calls its Folder method at the start of every folder.
 */
#include "app/LibraryExport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>

#include "app/AppError.h"

namespace scrivello {

namespace {

// Tells progress the share of the rows before each folder, when the share has grown.
class TFolderProgress {
  public:
    // The total counts rows over all folders, so the percentage measures rows rather than folders.
    TFolderProgress(const std::vector<TExportFolder>& folders, const TExportProgress& progress)
        : m_progress(progress) {
        for (const TExportFolder& folder : folders) m_total += folder.Rows.size();
    }

    void Folder(const TExportFolder& folder) {
        // The percentage is the share of rows before this folder. For folders of 10, 30 and 60
        // rows it reports 0, 10 and 40, and it never reports 100. An empty total gives 0.
        const auto percent = static_cast<int>(m_total == 0 ? 0 : m_done * 100 / m_total);
        if (m_progress && percent != m_percent) m_progress(percent);
        m_percent = percent;
        m_done += folder.Rows.size();
    }

  private:
    const TExportProgress& m_progress;
    qsizetype m_total = 0;
    qsizetype m_done = 0;
    // Starting at -1 makes the first folder report 0.
    int m_percent = -1;
};

QByteArray PlainText(const std::vector<TExportFolder>& folders, TFolderProgress& progress) {
    // A row that reads as a heading, or as one already marked, takes one more backslash.
    static const QRegularExpression kHeadingLike(QStringLiteral("^\\\\*## "));
    // Headings appear only when there is more than one folder, with a blank line between one
    // folder and the next.
    const bool headings = folders.size() > 1;
    QString text;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        progress.Folder(folders[i]);
        if (headings) {
            if (i > 0) text += QLatin1Char('\n');
            text += QStringLiteral("## ") + folders[i].Name + QLatin1Char('\n');
        }
        for (const QString& row : folders[i].Rows) {
            // The pattern matches any run of backslashes followed by "## " at the start of a row.
            // "## Note" is written as "\## Note", and "\## Note" as "\\## Note".
            if (kHeadingLike.match(row).hasMatch()) text += QLatin1Char('\\');
            text += row + QLatin1Char('\n');
        }
    }
    return text.toUtf8();
}

QString CsvField(const QString& value) {
    // A field containing a comma, a quote, CR or LF is quoted and its quotes are doubled, so a"b
    // becomes "a""b".
    static const QRegularExpression kNeedsQuotes(QStringLiteral("[,\"\r\n]"));
    if (!kNeedsQuotes.match(value).hasMatch()) return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray Csv(const std::vector<TExportFolder>& folders, TFolderProgress& progress) {
    // Lines end with CRLF, starting with the header line.
    QString text = QStringLiteral("Folder,Text\r\n");
    for (const TExportFolder& folder : folders) {
        progress.Folder(folder);
        const QString name = CsvField(folder.Name);
        for (const QString& row : folder.Rows) {
            text += name + QLatin1Char(',') + CsvField(row) + QLatin1String("\r\n");
        }
    }
    // The UTF-8 byte order mark is placed in front of the text.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QByteArray Json(const std::vector<TExportFolder>& folders, TFolderProgress& progress) {
    QJsonArray list;
    for (const TExportFolder& folder : folders) {
        progress.Folder(folder);
        // A folder without a date (an older file may hold one) has a null date.
        const QJsonValue created =
            folder.Created.isValid()
                ? QJsonValue(folder.Created.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")))
                : QJsonValue();
        list.append(QJsonObject{
            {QStringLiteral("name"), folder.Name},
            {QStringLiteral("created"), created},
            {QStringLiteral("rows"), QJsonArray::fromStringList(folder.Rows)},
        });
    }
    // The folders sit inside an object tagged with a format name and version 1.
    const QJsonObject library{{QStringLiteral("format"), QStringLiteral("scrivello-library")},
                              {QStringLiteral("version"), 1},
                              {QStringLiteral("folders"), list}};
    return QJsonDocument(library).toJson(QJsonDocument::Indented);
}

}  // namespace

TExportFormat ExportFormatOf(const QString& path) {
    // The test ignores case; any other extension gives plain text.
    if (path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)) return TExportFormat::Csv;
    if (path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive)) return TExportFormat::Json;
    return TExportFormat::PlainText;
}

QByteArray ExportBytes(const std::vector<TExportFolder>& folders, TExportFormat format,
                       const TExportProgress& progress) {
    TFolderProgress folderProgress(folders, progress);
    switch (format) {
        case TExportFormat::Csv:
            return Csv(folders, folderProgress);
        case TExportFormat::Json:
            return Json(folders, folderProgress);
        // Plain text leaves the switch, so its return below also covers any value that no case
        // names.
        case TExportFormat::PlainText:
            break;
    }
    return PlainText(folders, folderProgress);
}

void ExportToFile(const QString& path, const std::vector<TExportFolder>& folders,
                  const TExportProgress& progress) {
    const QByteArray bytes = ExportBytes(folders, ExportFormatOf(path), progress);
    QSaveFile file(path);
    // A failed open, a short write or a failed commit all raise EAppError with the path and the
    // file's error text; QSaveFile replaces the target only when commit succeeds.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw EAppError(
            QStringLiteral("Cannot write the export file %1. %2").arg(path, file.errorString()));
    }
}

}  // namespace scrivello
