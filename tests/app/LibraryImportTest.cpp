// The library in from a file: each format's round trip through Export, the encodings read,
// damaged and hostile files each refused with one message and no change, the preview's
// counts under each option, and the import carried out in one step.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/AppTestSupport.h"
#include "app/FolderCommands.h"
#include "app/ImportPlan.h"
#include "app/Library.h"
#include "app/LibraryExport.h"
#include "app/LibraryImport.h"
#include "db/Fields.h"

namespace scrivello {
namespace {

using TFolderRows = QList<QPair<QString, QStringList>>;

// Each new folder becomes current before its rows are appended and posted, so the rows land in it
// without setting a folder id.
void Fill(TLibrary& library, const TFolderRows& folders) {
    for (const auto& [name, rows] : folders) {
        AppendNewFolder(library.orbCards, name);
        for (const QString& row : rows) {
            library.orbMemos.Append();
            library.orbMemos.FieldByName("TEXT").SetAsString(row.toStdString());
            library.orbMemos.Post();
        }
    }
}

// Every folder with its rows, as an export of the whole library takes them.
TFolderRows Contents(TLibrary& library) {
    // Built from the whole-library export, so folders and rows come sorted; two libraries compare
    // equal when their contents match, whatever order they were filled in.
    TFolderRows contents;
    for (const TExportFolder& folder : library.ExportFolders(true)) {
        contents.append({folder.Name, folder.Rows});
    }
    return contents;
}

// Reads, plans and imports the file as the preview's Import does.
TImportPlan ImportInto(TLibrary& library, const QString& path, const TImportOptions& options = {}) {
    // The plan is made against the library's current contents, so existing folders and rows are
    // taken into account. The plan is returned so callers can check its counts.
    const TImportPlan plan = PlanImport(ReadImportFile(path), library.ImportContents(), options);
    library.Import(plan);
    return plan;
}

class LibraryImportTest : public ::testing::Test {
  protected:
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        WriteBytes(path, bytes);
        return path;
    }

    QTemporaryDir m_dir;
    TScriptedDialogs m_dialogs;
    TLibrary m_library{m_dialogs};
};

// Texts that each format must carry back unchanged.
const QString kLongRow = QString(2999, QChar(0x00E9)) + QStringLiteral("!");  // 3,000 characters
// Every folder stresses some format: commas and quotes, "## " at a row start with zero, one or two
// backslashes, repeated empty rows, a 3,000-character row, a tab, non-Latin text, an empty folder
// and a name that starts with "## ".
const TFolderRows kTrickyLibrary{
    {"Letters",
     {"Dear Sir,", "caf\u00e9 cr\u00e8me", "Yours, \"truly\"", "## not a heading",
      "\\## marked once", "\\\\## marked twice", "", "", kLongRow, "tab\there"}},
    {"Notes, \"misc\" \u00e9t\u00e9", {"a,b,c", "\"quoted\"", "  padded  ", "\u65e5\u672c"}},
    {"Empty", {}},
    {"## Hash name", {"last row"}},
};

// Each format is exported from the tricky library and imported into a fresh, empty library with
// default options; the contents must match the original.
TEST_F(LibraryImportTest, EachFormatReadsBackWhatExportWrote) {
    Fill(m_library, kTrickyLibrary);
    const TFolderRows original = Contents(m_library);
    for (const char* name : {"library.txt", "library.csv", "library.json"}) {
        SCOPED_TRACE(name);
        const QString path = m_dir.filePath(name);
        ExportToFile(path, m_library.ExportFolders(true));
        TScriptedDialogs dialogs;
        TLibrary empty(dialogs);
        const TImportPlan plan = ImportInto(empty, path);
        // CSV holds rows alone, so a folder without rows has no line there.
        TFolderRows expected = original;
        if (QString(name).endsWith(".csv")) {
            expected.removeIf([](const auto& folder) { return folder.second.isEmpty(); });
        }
        EXPECT_EQ(Contents(empty), expected);
        // No name or text was cut or renamed, so the 3,000-character row is within the text limit;
        // the 3,100-character row in ImportPlanTest is cut to exactly 3,000.
        EXPECT_EQ(plan.NamesCut + plan.NamesRenamed + plan.TextsCut, 0);
    }
}

// CRLF, a bare LF and a bare CR inside a text must each survive CSV and JSON unchanged.
TEST_F(LibraryImportTest, CsvAndJsonKeepLineBreaksInsideATextAndJsonKeepsTheDates) {
    Fill(m_library, {{"Letters", {"two\r\nlines", "one\nline feed", "a\rcarriage return"}}});
    for (const char* name : {"library.csv", "library.json"}) {
        SCOPED_TRACE(name);
        const QString path = m_dir.filePath(name);
        ExportToFile(path, m_library.ExportFolders(true));
        TScriptedDialogs dialogs;
        TLibrary empty(dialogs);
        ImportInto(empty, path);
        EXPECT_EQ(Contents(empty), Contents(m_library));
    }
    // Plain text holds one row per line: there a line break inside a text starts a row.
    const QString text = m_dir.filePath("library.txt");
    ExportToFile(text, m_library.ExportFolders(true));
    // Each of the three kinds of line break splits a row, so the three sorted texts become six
    // rows.
    EXPECT_EQ(ReadImportFile(text).Folders[0].Rows,
              (QStringList{"a", "carriage return", "one", "line feed", "two", "lines"}));

    const QString json = m_dir.filePath("library.json");
    TScriptedDialogs dialogs;
    TLibrary empty(dialogs);
    ImportInto(empty, json);
    // Only the JSON path is checked for dates: the imported folder keeps the exported creation
    // time.
    EXPECT_EQ(empty.ExportFolders(true)[0].Created, m_library.ExportFolders(true)[0].Created);
}

// Shows how a text file is read. UTF-8 is used with or without a byte-order mark, and other bytes
// fall back to Windows-1252. CRLF and LF both end a line, and a blank line inside the file is an
// empty row. A missing final line break still gives a row, while a trailing one adds none.
TEST_F(LibraryImportTest, AnyTextFileIsOneRowPerLineInItsEncoding) {
    struct TCase {
        const char* Name;
        QByteArray Bytes;
        QString Encoding;
        QStringList Rows;
    };
    const TCase cases[] = {
        {"utf8.txt", "caf\xC3\xA9\r\n\r\nline\n", "UTF-8", {"caf\u00e9", "", "line"}},
        {"marked.txt", "\xEF\xBB\xBF\xE2\x82\xAC 5", "UTF-8", {"\u20ac 5"}},
        {"windows.txt",
         "caf\xE9 \x80 5\r\n\x93quoted\x94",
         "Windows-1252",
         {"caf\u00e9 \u20ac 5", "\u201cquoted\u201d"}},
        {"notes.md", "## Title\nnot a heading: the file starts with one\n", "UTF-8", {}},
        {"empty.txt", "", "UTF-8", {}},
        {"marked-rows.txt", "\\## row\n## also a row\n", "UTF-8", {"## row", "## also a row"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each file is only read here, not planned or imported, so the test sees the raw folders
        // and rows.
        const TImportFile file = ReadImportFile(Write(c.Name, c.Bytes));
        EXPECT_EQ(file.Encoding, c.Encoding);
        // Only this file starts with a "## " heading; the "## " in marked-rows.txt is not on a
        // first line that turns headings into folders, so its lines stay rows and its backslash is
        // removed.
        if (QString(c.Name) == "notes.md") {
            // A first line "## " makes every heading a folder.
            EXPECT_TRUE(file.NamesFolders);
            ASSERT_EQ(file.Folders.size(), 1u);
            EXPECT_EQ(file.Folders[0].Name, "Title");
            continue;
        }
        EXPECT_FALSE(file.NamesFolders);
        ASSERT_EQ(file.Folders.size(), 1u);
        EXPECT_EQ(file.Folders[0].Rows, c.Rows);
    }
}

// A column headed TEXT is found without regard to case, and the Id column is ignored. Folders
// appear in order of first use, B before A. LF and CRLF mix freely, the blank line is skipped, and
// the unterminated last line "4,,A" still gives an empty row.
TEST_F(LibraryImportTest, CsvTakesTheTextColumnAndGathersRowsByFolder) {
    const TImportFile file = ReadImportFile(Write(
        "sheet.csv", "Id,TEXT,Folder\r\n1,one,B\r\n2,\"two, \"\"2\"\"\",A\n\r\n3,three,B\r\n4,,A"));
    EXPECT_TRUE(file.NamesFolders);
    ASSERT_EQ(file.Folders.size(), 2u);
    EXPECT_EQ(file.Folders[0].Name, "B");
    EXPECT_EQ(file.Folders[0].Rows, (QStringList{"one", "three"}));
    EXPECT_EQ(file.Folders[1].Name, "A");
    EXPECT_EQ(file.Folders[1].Rows, (QStringList{"two, \"2\"", ""}));

    // With only a Text column, NamesFolders is false and a blank line is kept as an empty row,
    // unlike in the multi-column sheet above.
    const TImportFile single = ReadImportFile(Write("single.csv", "Text\r\na\r\n\r\nb\r\n"));
    EXPECT_FALSE(single.NamesFolders);
    EXPECT_EQ(single.Folders[0].Rows, (QStringList{"a", "", "b"}));
}

// Every case must throw an EImportError with exactly the message given, and the library must equal
// its earlier contents, so a failed import leaves nothing half done.
TEST_F(LibraryImportTest, ADamagedOrHostileFileGetsOneMessageAndChangesNothing) {
    Fill(m_library, {{"Letters", {"Dear Sir,"}}});
    const TFolderRows before = Contents(m_library);
    const QByteArray goodJson = ExportBytes(m_library.ExportFolders(true), TExportFormat::Json);
    // The opening object followed by 100,000 "[" nests deeper than the JSON parser accepts.
    QByteArray deep = R"({"format": "scrivello-library", "version": 1, "folders": )";
    deep += QByteArray(100000, '[');
    struct TCase {
        const char* Name;
        QByteArray Bytes;
        QString Message;  // after "The file <path> cannot be imported: "
    };
    // The line number in the cut-file message is the count of line breaks in the kept half plus
    // one.
    const TCase cases[] = {
        {"cut.json", goodJson.left(goodJson.size() / 2),
         QStringLiteral("line %1: the JSON ends before it is complete: the file is cut.")
             .arg(goodJson.left(goodJson.size() / 2).count('\n') + 1)},
        {"deep.json", deep, "line 1: this is not JSON (too deeply nested document)."},
        {"sheet.json", "Folder,Text\r\nA,b\r\n", "line 1: this is not JSON (illegal value)."},
        {"other.json", R"({"name": "x"})",
         "this JSON is not a Scrivello library (it lacks \"format\": \"scrivello-library\")."},
        {"later.json", R"({"format": "scrivello-library", "version": 2, "folders": []})",
         "the library's \"version\" is 2; this program reads version 1."},
        {"rows.json",
         R"({"format": "scrivello-library", "version": 1, "folders": [{"name": "A", "rows": [1]}]})",
         "row 1 of folder 1 is not a text."},
        {"latin1.json", "{\"format\": \"caf\xE9\"}", "line 1: the text is not UTF-8 (byte 0xe9)."},
        {"open.csv", "Folder,Text\r\nA,\"never\r\nclosed\r\n",
         "line 2: a quoted field is never closed: the file is cut or damaged."},
        {"after.csv", "Folder,Text\r\nA,\"ab\"c\r\n",
         "line 2: text after a closing quote; a quote inside a quoted field is doubled."},
        {"fields.csv", "Folder,Text\r\nA,b\r\nA,b,c\r\n",
         "line 3: 3 fields where the first line names 2 columns."},
        {"columns.csv", "Name,Value\r\nA,b\r\n",
         "line 1: no column is named Text; the first line names the columns, as Folder,Text."},
        {"empty.csv", "",
         "line 1: the file is empty; its first line names the columns, as "
         "Folder,Text."},
        {"nul.txt", QByteArray("one\ntwo\0three\n", 14),
         "line 2: a NUL byte: this is not a text file."},
        {"utf16.txt", QByteArray("\xFF\xFEo\0n\0e\0", 8),
         "line 1: the file is UTF-16 text; save it as UTF-8 and import it again."},
        {"cut.txt", "one\ncaf\xC3",
         "line 2: the file ends in the middle of a character: it is cut."},
        {"binary.txt", "\x89PNG\r\n\x1A\n\x01\x02",
         "line 2: a control character (0x1a): this is not a "
         "text file."},
        {"lines.txt", QByteArray(kMaxImportRows + 1, '\n'), "it holds more than 1,000,000 rows."},
        {"rows.csv", "Text\r\n" + QByteArray(kMaxImportRows + 1, '\n'),
         "it holds more than 1,000,000 rows."},
        {"commas.csv", "Folder,Text\r\n" + QByteArray(5000, ','),
         "line 2: more than 1000 fields in a line."},
        {"marked.csv",
         "\xEF\xBB\xBF"
         "Folder,Text\r\nA,caf\xE9\r\n",
         "line 2: the text is not UTF-8 (byte 0xe9)."},
    };
    // The same library is reused for every case, so any partial import would also break the
    // comparison for later cases.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = Write(c.Name, c.Bytes);
        try {
            ImportInto(m_library, path);
            ADD_FAILURE() << "the file was imported";
        } catch (const EImportError& error) {
            EXPECT_EQ(ErrorText(error), "The file " + path + " cannot be imported: " + c.Message);
        }
        EXPECT_EQ(Contents(m_library), before);
    }
}

TEST_F(LibraryImportTest, AFileBeyondTheLimitIsRefusedUnread) {
    // A line of a gigabyte, as a sparse file: it takes no room on the disk.
    const QString path = m_dir.filePath("huge.txt");
    QFile huge(path);
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // Resizing to 2^30 bytes makes the file 1 GiB, well over the 64 MB limit, without writing
    // data; the refusal must come from the size alone.
    ASSERT_TRUE(huge.resize(qint64(1) << 30));
    huge.close();
    try {
        ReadImportFile(path);
        FAIL() << "a gigabyte was read";
    } catch (const EImportError& error) {
        EXPECT_EQ(ErrorText(error),
                  "The file " + path + " cannot be imported: it is larger than 64 MB.");
    }
    const QString missing = m_dir.filePath("missing.csv");
    // A missing file is also reported as an EImportError, not as some other exception.
    EXPECT_THROW(ReadImportFile(missing), EImportError);
}

class ImportPlanTest : public LibraryImportTest {
  protected:
    // Notes is filled last, so it is current when its id is stored. The file has eight data rows:
    // Letters gets a, c, c, an empty text and a 3,100-character text, plus one row each for "
    // Fresh  ", " " and a 60-character name.
    ImportPlanTest() {
        Fill(m_library, {{"Letters", {"a", "b", ""}}, {"Notes", {"n"}}});
        m_notesId = m_library.CurrentFolderId();
        const QString longName = QString(60, QChar('x'));
        m_file = ReadImportFile(
            Write("file.csv",
                  "Folder,Text\r\nLetters,a\r\nLetters,c\r\nLetters,c\r\nLetters,\r\n"
                  "  Fresh  ,x\r\n\" \",y\r\n" +
                      longName.toUtf8() + ",z\r\nLetters," + QByteArray(3100, 'q') + "\r\n"));
    }

    // The file is planned afresh against the library's contents on each call, so plans made after
    // an import see the new rows.
    TImportPlan Plan(TImportTarget target, bool skip) {
        return PlanImport(m_file, m_library.ImportContents(), {target, skip});
    }

    static QStringList Names(const TImportPlan& plan) {
        QStringList names;
        for (const TPlannedFolder& folder : plan.Folders) names.append(folder.Name);
        return names;
    }

    int m_notesId = 0;
    TImportFile m_file;
};

TEST_F(ImportPlanTest, TheFoldersOfTheSameNameTakeTheRowsTheyLack) {
    // Letters is matched by name: 5 file rows, 2 already present ("a" and the empty text). The
    // duplicate "c" is kept twice, and the long text is cut to 3,000. "  Fresh  " is trimmed, the
    // blank name becomes "Imported" and the 60-character name is cut to 50, giving 3 new folders
    // and 8 − 2 = 6 rows to add.
    const TImportPlan plan = Plan(TImportTarget::SameNameFolders, true);
    EXPECT_EQ(Names(plan), (QStringList{"Letters", "Fresh", "Imported", QString(50, QChar('x'))}));
    const TPlannedFolder& letters = plan.Folders[0];
    EXPECT_NE(letters.FolderId, 0);
    EXPECT_EQ(letters.RowsInFile, 5);
    EXPECT_EQ(letters.RowsExisting, 2);  // "a" and the empty row
    EXPECT_EQ(letters.Rows, (QStringList{"c", "c", QString(3000, QChar('q'))}));
    EXPECT_EQ(plan.NewFolders(), 3);
    EXPECT_EQ(plan.RowsInFile(), 8);
    EXPECT_EQ(plan.RowsExisting(), 2);
    EXPECT_EQ(plan.RowsToAdd(), 6);
    EXPECT_EQ(plan.NamesCut, 1);
    EXPECT_EQ(plan.NamesRenamed, 1);  // the blank name
    EXPECT_EQ(plan.TextsCut, 1);

    // Without skipping, existing rows are still counted, but all 8 rows are added.
    const TImportPlan keep = Plan(TImportTarget::SameNameFolders, false);
    EXPECT_EQ(keep.Folders[0].RowsExisting, 2);
    EXPECT_EQ(keep.RowsToAdd(), 8);
}

// Letters and "Letters (2)" are both taken, so the file's Letters becomes "Letters (3)". That and
// "Imported" make the 2 renames, and all four folders are new.
TEST_F(ImportPlanTest, NewFoldersTakeANumberWhereTheNameIsTaken) {
    Fill(m_library, {{"Letters (2)", {}}});
    const TImportPlan plan = Plan(TImportTarget::NewFolders, true);
    EXPECT_EQ(Names(plan),
              (QStringList{"Letters (3)", "Fresh", "Imported", QString(50, QChar('x'))}));
    EXPECT_EQ(plan.NewFolders(), 4);
    EXPECT_EQ(plan.RowsExisting(), 0);
    EXPECT_EQ(plan.RowsToAdd(), 8);
    EXPECT_EQ(plan.NamesRenamed, 2);

    // A numbered name still fits the 50 characters of a name.
    Fill(m_library, {{QString(50, QChar('x')), {}}});
    // The 50-character name is now taken too, so it is cut to 46 characters to leave room for "
    // (2)", which still fits 50.
    const TImportPlan cut = Plan(TImportTarget::NewFolders, true);
    EXPECT_EQ(cut.Folders[3].Name, QString(46, QChar('x')) + " (2)");
}

TEST_F(ImportPlanTest, AllRowsCanGoIntoTheCurrentFolder) {
    // The current folder is Notes; folder names in the file are ignored, so nothing is counted as
    // cut or renamed.
    const TImportPlan plan = Plan(TImportTarget::CurrentFolder, true);
    ASSERT_EQ(plan.Folders.size(), 1u);
    EXPECT_EQ(plan.Folders[0].FolderId, m_notesId);
    EXPECT_EQ(plan.Folders[0].RowsInFile, 8);
    EXPECT_EQ(plan.Folders[0].RowsExisting, 0);
    EXPECT_EQ(plan.NamesCut + plan.NamesRenamed, 0);
}

TEST_F(ImportPlanTest, ImportCarriesOutThePlanInOneStepUnderTheProgressDialog) {
    const TImportPlan plan = Plan(TImportTarget::SameNameFolders, true);
    // Clearing the flag first shows that the import itself marks the data as changed.
    m_library.DataFiles().ClearDataChanged();
    m_library.Import(plan);
    EXPECT_TRUE(m_library.IsDataChanged());
    EXPECT_EQ(m_dialogs.ProgressLabels, QStringList{"Importing rows"});
    EXPECT_FALSE(m_dialogs.ProgressShown);
    // The first folder the import filled is current.
    EXPECT_EQ(m_library.orbCards.FieldByName("NAME").AsString(), "Letters");
    // Two old folders plus three new ones make five, sorted by name. Letters now holds its old
    // rows plus c, c and the cut text, with the empty text sorting first. Notes is untouched.
    const TFolderRows contents = Contents(m_library);
    EXPECT_EQ(contents.size(), 5);
    EXPECT_EQ(contents[0].first, "Fresh");
    EXPECT_EQ(contents[1].first, "Imported");
    EXPECT_EQ(contents[2].first, "Letters");
    EXPECT_EQ(contents[2].second, (QStringList{"", "a", "b", "c", "c", QString(3000, QChar('q'))}));
    EXPECT_EQ(contents[3].second, QStringList{"n"});

    // The same file again adds nothing.
    const TImportPlan again = Plan(TImportTarget::SameNameFolders, true);
    EXPECT_EQ(again.RowsToAdd(), 0);
    EXPECT_EQ(again.NewFolders(), 0);
}

TEST_F(ImportPlanTest, AFileWithoutFoldersIsNamedAfterTheFile) {
    // Without a Folder column, the single folder is named after the file, without its extension.
    const TImportFile file = ReadImportFile(Write("Dictation words.txt", "one\ntwo\n"));
    const TImportPlan plan =
        PlanImport(file, m_library.ImportContents(), {TImportTarget::NewFolders, true});
    EXPECT_EQ(Names(plan), QStringList{"Dictation words"});
    EXPECT_EQ(plan.Folders[0].Rows, (QStringList{"one", "two"}));
}

}  // namespace
}  // namespace scrivello
