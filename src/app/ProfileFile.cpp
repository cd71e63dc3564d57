/*
 * Holds a profile file as a list of lines without their breaks and answers every read and write by
 * scanning that list. Classify tells headers, key lines and other lines apart, FindSection and
 * FindKey find the first match by case-insensitive name, and SectionEnd bounds a section at the
 * next header. WriteString changes only the list, and Flush turns it back into text with the break
 * the file was read with.
 */
#include "app/ProfileFile.h"

#include <QFile>
#include <QSaveFile>

#include "app/AppError.h"

namespace scrivello {

namespace {

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

TProfileFile::TProfileFile(const QString& path) : m_path(path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;
    const QString text = QString::fromUtf8(file.readAll());
    if (text.isEmpty()) return;
    // One CRLF anywhere makes every line written back end in CRLF. For example "a\r\nb\r\n" splits
    // into "a\r", "b\r" and "", the empty last element is dropped and each '\r' is chopped,
    // leaving "a" and "b".
    if (text.contains(QStringLiteral("\r\n"))) m_lineBreak = QStringLiteral("\r\n");
    m_lines = text.split(QLatin1Char('\n'));
    if (m_lines.last().isEmpty()) m_lines.removeLast();
    for (QString& line : m_lines) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    }
}

TProfileFile::TLine TProfileFile::Classify(const QString& line) {
    const QString text = line.trimmed();
    TLine result;
    // A header without ']' takes the rest of the line as its name, so "[Main" names Main. A line
    // starting with ';' is a comment, and a key needs a non-blank name before its first '=', so
    // "=x" is neither.
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        result.Kind = TLine::lkSection;
        result.Name = text.mid(1, close < 0 ? -1 : close - 1).trimmed();
    } else if (!text.startsWith(QLatin1Char(';'))) {
        const qsizetype equals = text.indexOf(QLatin1Char('='));
        if (equals > 0) {
            result.Name = text.left(equals).trimmed();
            if (!result.Name.isEmpty()) result.Kind = TLine::lkKey;
        }
    }
    return result;
}

qsizetype TProfileFile::FindSection(const QString& section) const {
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const TLine line = Classify(m_lines.at(i));
        if (line.Kind == TLine::lkSection && SameName(line.Name, section)) return i;
    }
    return -1;
}

// Returns the index of the next header, or the line count when this section is the last; lines
// above the first header belong to no section.
qsizetype TProfileFile::SectionEnd(qsizetype sectionLine) const {
    qsizetype i = sectionLine + 1;
    while (i < m_lines.size() && Classify(m_lines.at(i)).Kind != TLine::lkSection) ++i;
    return i;
}

qsizetype TProfileFile::FindKey(qsizetype sectionLine, const QString& key) const {
    const qsizetype end = SectionEnd(sectionLine);
    for (qsizetype i = sectionLine + 1; i < end; ++i) {
        const TLine line = Classify(m_lines.at(i));
        if (line.Kind == TLine::lkKey && SameName(line.Name, key)) return i;
    }
    return -1;
}

QString TProfileFile::ReadString(const QString& section, const QString& key,
                                 const QString& defaultValue) const {
    const qsizetype sectionLine = FindSection(section.trimmed());
    if (sectionLine < 0) return defaultValue;
    const qsizetype keyLine = FindKey(sectionLine, key.trimmed());
    if (keyLine < 0) return defaultValue;
    const QString& line = m_lines.at(keyLine);
    QString value = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
    // Cutting at the limit can split a surrogate pair; the lone high half is dropped, so such a
    // value reads one character shorter.
    if (value.size() > kMaxValueLength) {
        value.truncate(kMaxValueLength);
        if (value.back().isHighSurrogate()) value.chop(1);
    }
    return value;
}

void TProfileFile::WriteString(const QString& section, const QString& key, const QString& value) {
    const QString keyLine = key.trimmed() + QLatin1Char('=') + value;
    const qsizetype sectionLine = FindSection(section.trimmed());
    if (sectionLine < 0) {
        m_lines.append(QLatin1Char('[') + section.trimmed() + QLatin1Char(']'));
        m_lines.append(keyLine);
        return;
    }
    const qsizetype existing = FindKey(sectionLine, key.trimmed());
    if (existing >= 0) {
        m_lines[existing] = keyLine;
        return;
    }
    // A new key follows the section's last non-blank line, so blank lines that
    // separate it from the next section stay where they are.
    qsizetype insertAt = SectionEnd(sectionLine);
    while (insertAt > sectionLine + 1 && m_lines.at(insertAt - 1).trimmed().isEmpty()) --insertAt;
    m_lines.insert(insertAt, keyLine);
}

void TProfileFile::Flush() {
    QString text;
    // Every line, the last included, is followed by the break, and a file with no lines is written
    // empty.
    for (const QString& line : m_lines) text += line + m_lineBreak;
    QSaveFile file(m_path);
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw EAppError(QStringLiteral("Unable to write to %1").arg(m_path));
    }
}

}  // namespace scrivello
