#include "app/ClipboardCommands.h"
#include "app/CommandTestSupport.h"
#include "app/FolderCommands.h"

namespace scrivello {
namespace {

TEST(SplitPastedLinesTest, EachKindOfLineBreakEndsALine) {
    struct TCase {
        const char* name;
        QString text;
        QStringList expected;
    };
    const TCase cases[] = {
        {"CR LF, also after the last line", "a\r\nb\r\nc\r\n", {"a", "b", "c"}},
        {"lone CR", "a\rb", {"a", "b"}},
        {"lone LF", "a\nb", {"a", "b"}},
        {"LF CR ends two lines", "a\n\rb", {"a", "", "b"}},
        {"empty line between", "a\n\nb", {"a", "", "b"}},
        {"empty line at the end", "a\r\n\r\n", {"a", ""}},
        {"a line break alone", "\n", {""}},
        {"blanks and tabs stay", " a\t\r\n b ", {" a\t", " b "}},
        {"no line break", "a b", {"a b"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplitPastedLines(c.text), c.expected);
        EXPECT_EQ(HasLineBreak(c.text), c.expected != QStringList{c.text});
    }
}

TEST(CopiedRowsTextTest, CaptionLineThenTheRowsSeparatedByCrLf) {
    struct TCase {
        const char* name;
        QStringList rows;
        QString expected;
    };
    const TCase cases[] = {
        {"no selection", {}, "Details"},
        {"one row", {"one"}, "Details\r\none"},
        {"rows in the given order", {"a", "B", "c"}, "Details\r\na\r\nB\r\nc"},
        {"a tab inside a row", {"x\ty", "z"}, "Details\r\nx\ty\r\nz"},
        {"a row without text", {""}, "Details\r\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CopiedRowsText(c.rows), c.expected);
    }
}

using ClipboardCommandsTest = CommandTest;

TEST_F(ClipboardCommandsTest, PasteAddsOneRowPerLineAndLeavesTheClipboardEmpty) {
    AddFolder("Letters");
    const int notes = AddFolder("Notes");
    window.clipboard = "a\r\nb\r\nc\r\n";
    PasteCommand(context);
    EXPECT_EQ(ShownTexts(), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(dialogs.progressLabels, QStringList{"Pasting data from clipboard"});
    EXPECT_EQ(dialogs.progress, QList<int>{0});
    EXPECT_FALSE(dialogs.progressShown);
    EXPECT_EQ(window.calls,
              (QStringList{"ClearClipboard", "BeginDetailsUpdate", "EndDetailsUpdate"}));
    EXPECT_EQ(window.clipboard, "");
    orbCards.First();
    EXPECT_EQ(ShownTexts(), QStringList{});

    // Without a line break: one row with the whole text, then one with the empty text.
    orbCards.Locate("FOLDER_ID", Variant(notes), {});
    window.clipboard = " one line ";
    PasteCommand(context);
    PasteCommand(context);
    EXPECT_EQ(ShownTexts(), (QStringList{"a", "b", "c", " one line ", ""}));
    EXPECT_EQ(dialogs.progressLabels.size(), 1);
}

TEST_F(ClipboardCommandsTest, PastingManyLinesMovesTheProgressEvery100Lines) {
    AddFolder("Letters");
    QStringList lines;
    for (int i = 0; i < 250; ++i) lines.append(QString("line %1").arg(i));
    window.clipboard = lines.join("\n");
    PasteCommand(context);
    EXPECT_EQ(dialogs.progress, (QList<int>{0, 40, 80}));
    EXPECT_EQ(ShownTexts(), lines);
}

TEST_F(ClipboardCommandsTest, PasteKeyAddsLinesOrHandsOneLineToTheEditor) {
    AddFolder("Letters");
    struct TCase {
        const char* name;
        QString clipboard;
        QStringList addedRows;
        QString clipboardAfter;
        bool editorPastes;
    };
    const TCase cases[] = {
        {"three lines", "a\nb\nc", {"a", "b", "c"}, "", false},
        {"one line", "one line", {}, "one line", true},
        {"empty clipboard", "", {}, "", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = ShownTexts();
        window.clipboard = c.clipboard;
        EXPECT_EQ(PasteKey(context), c.editorPastes);
        EXPECT_EQ(ShownTexts(), before + c.addedRows);
        EXPECT_EQ(window.clipboard, c.clipboardAfter);
    }
}

TEST_F(ClipboardCommandsTest, WithoutAFolderPasteAddsNothingAndKeepsTheClipboard) {
    // A row of no folder, as an older file may hold, is kept as it is.
    orbMemos.Append();
    orbMemos.FieldByName("FOLDER_ID").SetAsInteger(0);
    orbMemos.FieldByName("TEXT").SetAsString("no folder");
    orbMemos.Post();
    for (const QString& text : {QString("a\nb"), QString("one line")}) {
        window.clipboard = text;
        PasteCommand(context);
        EXPECT_FALSE(PasteKey(context));
        EXPECT_EQ(window.clipboard, text);
    }
    EXPECT_EQ(StoredRows(), 1);
    EXPECT_EQ(dialogs.messages, QStringList(4, kSPasteNeedsFolder));
    EXPECT_TRUE(window.calls.isEmpty());
    EXPECT_TRUE(dialogs.progressLabels.isEmpty());

    // With a folder, the same paste lands in it; the row of no folder stays.
    dialogs.typedNames = {QString("Letters")};
    NewFolder(context);
    PasteCommand(context);
    EXPECT_EQ(ShownTexts(), QStringList{"one line"});
    EXPECT_EQ(StoredRows(), 2);
}

}  // namespace
}  // namespace scrivello
