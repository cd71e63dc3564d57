// The library out as plain text, CSV and JSON: what each file holds, which folders and rows
// an export takes and in what order, and that a failed export leaves no file.

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "app/AppError.h"
#include "app/AppTestSupport.h"
#include "app/FolderCommands.h"
#include "app/Library.h"
#include "app/LibraryExport.h"
#include "app/SearchBox.h"
#include "db/Fields.h"

namespace scrivello {
namespace {

// A fixed creation time shared by the test folders; the JSON test expects it back as ISO text to
// the second, with no time zone.
const QDateTime kMorning(QDate(2026, 12, 13), QTime(8, 15, 2));

// Each case pairs a folder list and a format with the exact bytes ExportBytes must return, so any
// change to quoting, escaping or line endings shows up as a byte difference.
TEST(ExportBytesTest, EachFormatWritesItsOwnForm) {
    // With a single folder, plain text writes no heading, yet a row starting with "## " still gets
    // a leading backslash so that a later import does not read it as a folder heading.
    const std::vector<TExportFolder> one{{"Letters", kMorning, {"Dear Sir,", "## not a heading"}}};
    const std::vector<TExportFolder> two{
        {"Letters", kMorning, {"Dear Sir,", "Yours \"truly\""}},
        {"Notes, misc", kMorning, {"## item", "\\## marked", "two\r\nlines", "café"}}};
    struct TCase {
        const char* Name;
        const std::vector<TExportFolder>& Folders;
        TExportFormat Format;
        QByteArray Expected;
    };
    // Text cases show that a row already starting with a backslash before "## " gets one more
    // backslash, so each level survives an import. CSV cases show that "## " rows stay unchanged
    // and only fields holding a comma, quote or line break are quoted, with quotes doubled.
    const TCase cases[] = {
        {"one folder as text: rows only", one, TExportFormat::PlainText,
         "Dear Sir,\n\\## not a heading\n"},
        {"folders as text: headings, a blank line between", two, TExportFormat::PlainText,
         "## Letters\nDear Sir,\nYours \"truly\"\n\n## Notes, misc\n\\## item\n\\\\## marked\n"
         "two\r\nlines\ncaf\xC3\xA9\n"},
        {"CSV: a byte-order mark, quotes where needed, CR LF", two, TExportFormat::Csv,
         "\xEF\xBB\xBF"
         "Folder,Text\r\nLetters,\"Dear Sir,\"\r\nLetters,\"Yours \"\"truly\"\"\"\r\n"
         "\"Notes, misc\",## item\r\n\"Notes, misc\",\\## marked\r\n"
         "\"Notes, misc\",\"two\r\nlines\"\r\n\"Notes, misc\",caf\xC3\xA9\r\n"},
        {"no folder as CSV: the header alone",
         {},
         TExportFormat::Csv,
         "\xEF\xBB\xBF"
         "Folder,Text\r\n"},
    };
    for (const TCase& c : cases) {
        // Names the failing case in the gtest output, since all cases share one assertion.
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ExportBytes(c.Folders, c.Format), c.Expected);
    }
}

// An undated folder (a default QDateTime) must come out as JSON null, and a folder with no rows as
// an empty array rather than a missing key.
TEST(ExportBytesTest, JsonHoldsTheHeaderAndEveryFolderWithItsDateAndRows) {
    const std::vector<TExportFolder> folders{
        {"Letters", kMorning, {"Dear Sir,", "caf\u00e9 \"x\""}}, {"Undated", {}, {}}};
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(ExportBytes(folders, TExportFormat::Json), &error);
    // Checked first so that a malformed export fails with the parser's reason instead of with
    // empty lookups below.
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    const QJsonObject library = document.object();
    EXPECT_EQ(library["format"].toString(), "scrivello-library");
    EXPECT_EQ(library["version"].toInt(), 1);
    const QJsonArray list = library["folders"].toArray();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0]["name"].toString(), "Letters");
    EXPECT_EQ(list[0]["created"].toString(), "2026-12-13T08:15:02");
    EXPECT_EQ(list[0]["rows"].toArray().toVariantList(),
              (QVariantList{"Dear Sir,", QString::fromUtf8("caf\u00e9 \"x\"")}));
    EXPECT_TRUE(list[1]["created"].isNull());
    EXPECT_TRUE(list[1]["rows"].toArray().isEmpty());
}

// The extension is matched without regard to case, as ".JSON" shows; any other extension, or none,
// falls back to plain text.
TEST(ExportBytesTest, TheExtensionChoosesTheFormat) {
    EXPECT_EQ(ExportFormatOf("/a/library.csv"), TExportFormat::Csv);
    EXPECT_EQ(ExportFormatOf("/a/library.JSON"), TExportFormat::Json);
    EXPECT_EQ(ExportFormatOf("/a/library.txt"), TExportFormat::PlainText);
    EXPECT_EQ(ExportFormatOf("/a/library"), TExportFormat::PlainText);
}

class LibraryExportTest : public ::testing::Test {
  protected:
    LibraryExportTest() {
        // Made in this order, so that the table's order differs from the grid's.
        AddFolder("Notes", {"beta", "Alpha", "gamma"});
        AddFolder("Letters", {"Yours,", "Dear Sir,"});
    }

    // Rows carry no folder id here: they go to the folder AppendNewFolder just made current,
    // through the detail table's link to the folders.
    void AddFolder(const char* name, const QStringList& rows) {
        AppendNewFolder(m_library.orbCards, name);
        for (const QString& row : rows) {
            m_library.orbMemos.Append();
            m_library.orbMemos.FieldByName("TEXT").SetAsString(row.toStdString());
            m_library.orbMemos.Post();
        }
    }

    static QStringList Names(const std::vector<TExportFolder>& folders) {
        QStringList names;
        for (const TExportFolder& folder : folders) names.append(folder.Name);
        return names;
    }

    TScriptedDialogs m_dialogs;
    TLibrary m_library{m_dialogs};
};

TEST_F(LibraryExportTest, FoldersAndRowsComeInTheGridsOrderWithEveryRowOfAFolder) {
    m_library.Search("a");  // hides "Yours," in Letters, the current folder
    // The whole library comes sorted by folder name, and rows sort without regard to case (Alpha,
    // beta, gamma). "Yours," is included even though the search hides it.
    std::vector<TExportFolder> folders = m_library.ExportFolders(true);
    EXPECT_EQ(Names(folders), (QStringList{"Letters", "Notes"}));
    EXPECT_EQ(folders[0].Rows, (QStringList{"Dear Sir,", "Yours,"}));
    EXPECT_EQ(folders[1].Rows, (QStringList{"Alpha", "beta", "gamma"}));
    EXPECT_TRUE(folders[0].Created.isValid());

    // False limits the export to the current folder, still with every row, whatever the search
    // shows.
    folders = m_library.ExportFolders(false);
    EXPECT_EQ(Names(folders), QStringList{"Letters"});
    EXPECT_EQ(folders[0].Rows, (QStringList{"Dear Sir,", "Yours,"}));
    // The export moved nothing: the folder and its search are as they were.
    EXPECT_EQ(m_library.orbCards.FieldByName("NAME").AsString(), "Letters");
    EXPECT_TRUE(m_library.Searching());
}

TEST_F(LibraryExportTest, ExportWritesTheFileWholeOrLeavesNone) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/library.csv";
    // The format comes from the ".csv" extension, so the file must equal ExportBytes for CSV.
    ExportToFile(path, m_library.ExportFolders(true));
    EXPECT_EQ(ReadBytes(path), ExportBytes(m_library.ExportFolders(true), TExportFormat::Csv));

    // The parent folder does not exist, so the write must fail with an EAppError whose text names
    // the path.
    const QString missing = dir.path() + "/no such folder/library.txt";
    try {
        ExportToFile(missing, m_library.ExportFolders(true));
        FAIL() << "an export into a missing folder must fail";
    } catch (const EAppError& error) {
        EXPECT_TRUE(ErrorText(error).contains(missing)) << ErrorText(error).toStdString();
    }
    // QDir::Hidden also lists dot-files, so this proves the failed export left no partial or
    // temporary file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"library.csv"});
}

}  // namespace
}  // namespace scrivello
