#pragma once
// TProfileFile: an INI-style profile file with the rules of Windows profile files.
// Section and key names match without regard to case, blanks around names and values
// are ignored, a value reads at most kMaxValueLength characters, and writing a key keeps
// every other line (unknown sections, keys and comments). Nothing is ever removed.
// The object holds the lines read at construction; Flush replaces the file whole.

#include <QString>
#include <QStringList>

namespace scrivello {

class TProfileFile {
  public:
    static constexpr qsizetype kMaxValueLength = 2047;

    // Reads the file's lines; a missing or unreadable file reads as empty.
    explicit TProfileFile(const QString& path);

    const QString& Path() const { return m_path; }

    // The trimmed value of the first matching key, cut to kMaxValueLength characters,
    // or defaultValue when the section or key is missing.
    QString ReadString(const QString& section, const QString& key,
                       const QString& defaultValue) const;

    // Sets the key in memory: replaces the first matching key line of the first matching
    // section, else adds the key at the end of that section, else adds section and key
    // at the end of the file.
    void WriteString(const QString& section, const QString& key, const QString& value);

    // Replaces the file whole through a temporary file beside it, synced to disk before
    // the rename, so a crash leaves either the old or the new file. Raises EAppError
    // "Unable to write to %s" when the file cannot be written.
    void Flush();

  private:
    struct TLine {
        enum TKind { lkOther, lkSection, lkKey } Kind = lkOther;
        QString Name;  // section or key name, trimmed
    };
    static TLine Classify(const QString& line);
    qsizetype FindSection(const QString& section) const;
    qsizetype SectionEnd(qsizetype sectionLine) const;
    qsizetype FindKey(qsizetype sectionLine, const QString& key) const;

    QString m_path;
    QStringList m_lines;
    QString m_lineBreak = QStringLiteral("\n");
};

}  // namespace scrivello
