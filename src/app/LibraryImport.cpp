#include "app/LibraryImport.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cctype>

#include "app/ClipboardCommands.h"
#include "db/TextCodec.h"

namespace scrivello {

namespace {

const QString kUtf8 = QStringLiteral("UTF-8");
const QString kWindows1252 = QStringLiteral("Windows-1252");
const QByteArray kUtf8Mark("\xEF\xBB\xBF");
const QString kJsonFormat = QStringLiteral("scrivello-library");
constexpr int kJsonVersion = 1;

// The line (from 1) on which the byte at offset stands.
int LineAt(QByteArrayView bytes, qsizetype offset) {
    offset = std::clamp<qsizetype>(offset, 0, bytes.size());
    return static_cast<int>(std::count(bytes.cbegin(), bytes.cbegin() + offset, '\n')) + 1;
}

// The bytes after a UTF-8 byte-order mark, or all of them.
QByteArrayView Body(const QByteArray& bytes) {
    return bytes.startsWith(kUtf8Mark) ? QByteArrayView(bytes).sliced(kUtf8Mark.size())
                                       : QByteArrayView(bytes);
}

// Takes the bytes out of bytes, so that they go as soon as the text is made of them.
QByteArray ReleaseBytes(QByteArray& bytes) {
    return std::exchange(bytes, {});
}

[[noreturn]] void Fail(const QString& path, int line, const QString& what) {
    throw EImportError(QStringLiteral("The file %1 cannot be imported: line %2: %3.")
                           .arg(path)
                           .arg(line)
                           .arg(what));
}

[[noreturn]] void Fail(const QString& path, const QString& what) {
    throw EImportError(QStringLiteral("The file %1 cannot be imported: %2.").arg(path, what));
}

[[noreturn]] void FailRowCount(const QString& path) {
    Fail(path, QStringLiteral("it holds more than %1 rows")
                   .arg(QLocale(QLocale::English).toString(kMaxImportRows)));
}

// The characters Windows-1252 puts at 0x80 to 0x9F; the five codes it leaves free stand for
// the control characters of the same number, as Windows reads them.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString FromWindows1252(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        *out++ = code >= 0x80 && code < 0xA0 ? QChar(kWindows1252High[code - 0x80]) : QChar(code);
    }
    return text;
}

// The bytes a UTF-8 character that starts with lead takes; 0 for a byte no character starts
// with.
int Utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Where the bytes stop being UTF-8 (-1 when they all are); cut tells whether they stop only
// because the last character lacks its end.
qsizetype FirstBrokenUtf8(QByteArrayView bytes, bool& cut) {
    const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    std::size_t pos = 0;
    cut = false;
    while (pos < view.size()) {
        if (static_cast<unsigned char>(view[pos]) < 0x80) {
            ++pos;
            continue;
        }
        const std::size_t start = pos;
        if (NextUtf8(view, pos) != kBrokenUtf8) continue;
        const int length = Utf8Length(static_cast<unsigned char>(view[start]));
        const bool allContinue = std::all_of(view.begin() + static_cast<std::ptrdiff_t>(start) + 1,
                                             view.end(), [](char c) { return (c & 0xC0) == 0x80; });
        cut = length > 0 && start + static_cast<std::size_t>(length) > view.size() && allContinue;
        return static_cast<qsizetype>(start);
    }
    return -1;
}

// Where a byte other than a tab, a line break or a form feed comes before the space; -1 when
// none does.
qsizetype FirstControlByte(QByteArrayView bytes) {
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto code = static_cast<unsigned char>(bytes[i]);
        if (code < 0x20 && code != '\t' && code != '\n' && code != '\r' && code != '\f') return i;
    }
    return -1;
}

// Finds the bytes' encoding: UTF-8 (with or without its byte-order mark) or, where allowed,
// Windows-1252 for a file that is not UTF-8. Raises for bytes that are not text.
void FindEncoding(TImportFile& file, const QByteArray& bytes, bool windows1252Allowed) {
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        Fail(file.Path, 1,
             QStringLiteral("the file is UTF-16 text; save it as UTF-8 and import it again"));
    }
    if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0) {
        Fail(file.Path, LineAt(bytes, nul), QStringLiteral("a NUL byte: this is not a text file"));
    }
    const bool marked = bytes.startsWith(kUtf8Mark);
    const QByteArrayView body = Body(bytes);
    bool cut = false;
    const qsizetype broken = FirstBrokenUtf8(body, cut);
    if (broken < 0) {
        file.Encoding = kUtf8;
        return;
    }
    const int line = LineAt(body, broken);
    if (cut) {
        Fail(file.Path, line,
             QStringLiteral("the file ends in the middle of a character: it is cut"));
    }
    if (marked || !windows1252Allowed) {
        Fail(file.Path, line,
             QStringLiteral("the text is not UTF-8 (byte 0x%1)")
                 .arg(static_cast<unsigned char>(body[broken]), 2, 16, QLatin1Char('0')));
    }
    if (const qsizetype control = FirstControlByte(body); control >= 0) {
        Fail(file.Path, LineAt(body, control),
             QStringLiteral("a control character (0x%1): this is not a text file")
                 .arg(static_cast<unsigned char>(body[control]), 2, 16, QLatin1Char('0')));
    }
    file.Encoding = kWindows1252;
}

// The bytes as text in the encoding found.
QString DecodeText(TImportFile& file, const QByteArray& bytes) {
    FindEncoding(file, bytes, true);
    if (file.Encoding == kWindows1252) return FromWindows1252(bytes);
    return QString::fromUtf8(Body(bytes));
}

// Plain text: one row per line. A file whose first line is a heading "## <name>" names its
// folders, each heading starting one, and the blank line before a later heading only
// separates folders. A row marked with leading backslashes before "## " loses one.
void ReadPlainText(TImportFile& file, const QString& text) {
    static const QRegularExpression kMarkedRow(QStringLiteral("^\\\\+## "));
    const QString heading = QStringLiteral("## ");
    if (text.count(u'\n') + text.count(u'\r') > kMaxImportRows) FailRowCount(file.Path);
    const QStringList lines = SplitPastedLines(text);
    file.NamesFolders = !lines.isEmpty() && lines.constFirst().startsWith(heading);
    if (!file.NamesFolders) file.Folders.push_back({});
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (file.NamesFolders && line.startsWith(heading)) {
            file.Folders.push_back({line.mid(heading.size()), {}, {}});
            continue;
        }
        const bool separator = file.NamesFolders && line.isEmpty() && i + 1 < lines.size() &&
                               lines[i + 1].startsWith(heading);
        if (separator) continue;
        file.Folders.back().Rows.append(kMarkedRow.match(line).hasMatch() ? line.mid(1) : line);
    }
}

// CSV by RFC 4180: fields separated by commas, records by CR LF (a lone LF or CR also ends
// one), a field in double quotes may hold commas, line breaks and doubled quotes. The first
// record names the columns: "Text" (the rows) and, when there, "Folder".
class TCsvReader {
  public:
    TCsvReader(TImportFile& file, const QString& text) : m_file(file), m_text(text) {}

    void Read() {
        QStringList header;
        if (!NextRecord(header)) {
            Fail(m_file.Path, 1,
                 QStringLiteral(
                     "the file is empty; its first line names the columns, as Folder,Text"));
        }
        const int textColumn = Column(header, QStringLiteral("Text"));
        const int folderColumn = Column(header, QStringLiteral("Folder"));
        if (textColumn < 0) {
            Fail(m_file.Path, 1,
                 QStringLiteral(
                     "no column is named Text; the first line names the columns, as Folder,Text"));
        }
        m_file.NamesFolders = folderColumn >= 0;
        QHash<QString, std::size_t> folderOf;
        if (!m_file.NamesFolders) m_file.Folders.push_back({});
        QStringList fields;
        for (int line = m_line; NextRecord(fields); line = m_line) {
            // A blank line between records of several columns holds no row.
            if (header.size() > 1 && fields.size() == 1 && fields[0].isEmpty()) continue;
            if (fields.size() != header.size()) {
                Fail(m_file.Path, line,
                     QStringLiteral("%1 fields where the first line names %2 columns")
                         .arg(fields.size())
                         .arg(header.size()));
            }
            std::size_t folder = 0;
            if (m_file.NamesFolders) {
                const QString& name = fields[folderColumn];
                const auto found = folderOf.constFind(name);
                if (found == folderOf.cend()) {
                    folder = m_file.Folders.size();
                    folderOf.insert(name, folder);
                    m_file.Folders.push_back({name, {}, {}});
                } else {
                    folder = *found;
                }
            }
            if (++m_rows > kMaxImportRows) FailRowCount(m_file.Path);
            m_file.Folders[folder].Rows.append(fields[textColumn]);
        }
    }

  private:
    static int Column(const QStringList& header, const QString& name) {
        for (int i = 0; i < header.size(); ++i) {
            if (header[i].trimmed().compare(name, Qt::CaseInsensitive) == 0) return i;
        }
        return -1;
    }

    bool AtRecordEnd() const {
        return m_pos >= m_text.size() || m_text[m_pos] == u'\r' || m_text[m_pos] == u'\n';
    }

    // The next record's fields; false at the end of the text.
    bool NextRecord(QStringList& fields) {
        fields.clear();
        if (m_pos >= m_text.size()) return false;
        while (true) {
            fields.append(m_pos < m_text.size() && m_text[m_pos] == u'"' ? QuotedField()
                                                                         : PlainField());
            if (m_pos < m_text.size() && m_text[m_pos] == u',') {
                if (fields.size() == kMaxCsvFields) {
                    Fail(m_file.Path, m_line,
                         QStringLiteral("more than %1 fields in a line").arg(kMaxCsvFields));
                }
                ++m_pos;
                continue;
            }
            break;
        }
        if (m_pos < m_text.size()) {
            const bool crLf =
                m_text[m_pos] == u'\r' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == u'\n';
            m_pos += crLf ? 2 : 1;
            ++m_line;
        }
        return true;
    }

    QString PlainField() {
        const qsizetype start = m_pos;
        while (!AtRecordEnd() && m_text[m_pos] != u',') ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    QString QuotedField() {
        const int startLine = m_line;
        QString field;
        ++m_pos;
        while (true) {
            const qsizetype quote = m_text.indexOf(u'"', m_pos);
            if (quote < 0) {
                Fail(m_file.Path, startLine,
                     QStringLiteral("a quoted field is never closed: the file is cut or damaged"));
            }
            const QStringView part = QStringView(m_text).mid(m_pos, quote - m_pos);
            m_line += static_cast<int>(part.count(u'\n'));
            field += part;
            m_pos = quote + 1;
            if (m_pos < m_text.size() && m_text[m_pos] == u'"') {
                field += u'"';
                ++m_pos;
                continue;
            }
            break;
        }
        if (!AtRecordEnd() && m_text[m_pos] != u',') {
            Fail(m_file.Path, m_line,
                 QStringLiteral(
                     "text after a closing quote; a quote inside a quoted field is doubled"));
        }
        return field;
    }

    TImportFile& m_file;
    const QString& m_text;
    qsizetype m_pos = 0;
    int m_line = 1;
    int m_rows = 0;
};

// JSON as Export writes it: {"format": "scrivello-library", "version": 1, "folders": [{"name":
// ..., "created": ..., "rows": [...]}]}. A row may also be null (an empty row).
void ReadJson(TImportFile& file, QByteArray body) {
    if (body.startsWith(kUtf8Mark)) body.remove(0, kUtf8Mark.size());
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) {
        qsizetype end = body.size();
        while (end > 0 && std::isspace(static_cast<unsigned char>(body[end - 1]))) --end;
        if (error.offset >= end) {
            Fail(file.Path, LineAt(body, error.offset),
                 QStringLiteral("the JSON ends before it is complete: the file is cut"));
        }
        Fail(file.Path, LineAt(body, error.offset),
             QStringLiteral("this is not JSON (%1)").arg(error.errorString()));
    }
    body.clear();
    const QJsonObject library = document.object();
    if (!document.isObject() || library.value(QStringLiteral("format")).toString() != kJsonFormat) {
        Fail(file.Path,
             QStringLiteral("this JSON is not a Scrivello library (it lacks \"format\": \"%1\")")
                 .arg(kJsonFormat));
    }
    const QJsonValue version = library.value(QStringLiteral("version"));
    if (version.toInt(-1) != kJsonVersion) {
        const QString found =
            version.isDouble() ? QString::number(version.toDouble()) : QStringLiteral("missing");
        Fail(file.Path, QStringLiteral("the library's \"version\" is %1; this program reads "
                                       "version %2")
                            .arg(found)
                            .arg(kJsonVersion));
    }
    const QJsonValue folders = library.value(QStringLiteral("folders"));
    if (!folders.isArray()) Fail(file.Path, QStringLiteral("\"folders\" is not a list of folders"));
    file.NamesFolders = true;
    int number = 0;
    int rowCount = 0;
    for (const QJsonValue& value : folders.toArray()) {
        ++number;
        const QJsonObject folder = value.toObject();
        const QJsonValue name = folder.value(QStringLiteral("name"));
        const QJsonValue rows = folder.value(QStringLiteral("rows"));
        if (!value.isObject() || !name.isString()) {
            Fail(file.Path, QStringLiteral("folder %1 of \"folders\" has no \"name\"").arg(number));
        }
        if (!rows.isArray() && !rows.isUndefined()) {
            Fail(file.Path, QStringLiteral("\"rows\" of folder %1 is not a list").arg(number));
        }
        TExportFolder read{
            name.toString(),
            QDateTime::fromString(folder.value(QStringLiteral("created")).toString(), Qt::ISODate),
            {}};
        int row = 0;
        for (const QJsonValue& text : rows.toArray()) {
            ++row;
            if (++rowCount > kMaxImportRows) FailRowCount(file.Path);
            if (!text.isString() && !text.isNull()) {
                Fail(file.Path,
                     QStringLiteral("row %1 of folder %2 is not a text").arg(row).arg(number));
            }
            read.Rows.append(text.toString());
        }
        file.Folders.push_back(std::move(read));
    }
}

}  // namespace

TImportFile ReadImportFile(const QString& path) {
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly)) Fail(path, source.errorString());
    // Read to one byte past the limit, so that a file that grows, or a device without a size,
    // cannot take more.
    if (source.size() > kMaxImportBytes) {
        Fail(path, QStringLiteral("it is larger than %1 MB").arg(kMaxImportBytes / (1024 * 1024)));
    }
    QByteArray bytes = source.read(kMaxImportBytes + 1);
    if (bytes.size() > kMaxImportBytes) {
        Fail(path, QStringLiteral("it is larger than %1 MB").arg(kMaxImportBytes / (1024 * 1024)));
    }
    if (source.error() != QFileDevice::NoError) Fail(path, source.errorString());
    return ReadImportBytes(path, std::move(bytes), ExportFormatOf(path));
}

TImportFile ReadImportBytes(const QString& path, QByteArray bytes, TExportFormat format) {
    TImportFile file{path, format, {}, false, {}};
    switch (format) {
        case TExportFormat::Json:
            FindEncoding(file, bytes, false);
            ReadJson(file, ReleaseBytes(bytes));
            break;
        case TExportFormat::Csv: {
            const QString text = DecodeText(file, ReleaseBytes(bytes));
            TCsvReader(file, text).Read();
            break;
        }
        case TExportFormat::PlainText:
            ReadPlainText(file, DecodeText(file, ReleaseBytes(bytes)));
            break;
    }
    return file;
}

}  // namespace scrivello
