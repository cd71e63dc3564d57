/*
 * Tests the clipboard helpers SplitPastedLines, HasLineBreak and CopiedRowsText, and the library's
 * Paste and PasteKey commands on the CommandTest fixture, whose clipboard records calls and whose
 * dialogs record messages and progress. Paste adds one row per line to the current folder, moves a
 * progress dialog and then clears the clipboard. PasteKey does the same for text with a line break
 * but returns true for one line, leaving it to the editor. With no text or no folder, neither adds
 * rows, the clipboard is kept and a message is shown.
 */
#include "app/ClipboardCommands.h"
#include "app/CommandTestSupport.h"
#include "app/FolderCommands.h"

namespace scrivello {
namespace {

TEST(SplitPastedLinesTest, EachKindOfLineBreakEndsALine) {
    struct TCase {
        const char* Name;
        QString Text;
        QStringList Expected;
    };
    // CR LF counts as one break, while LF followed by CR counts as two. A break after the last
    // line adds no empty line, so "a\r\n\r\n" ends in one empty line.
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
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(SplitPastedLines(c.Text), c.Expected);
        // Text counts as having a line break exactly when splitting it gives something other than
        // the text alone; "\n" becomes {""}.
        EXPECT_EQ(HasLineBreak(c.Text), c.Expected != QStringList{c.Text});
    }
}

TEST(CopiedRowsTextTest, CaptionLineThenTheRowsSeparatedByCrLf) {
    struct TCase {
        const char* Name;
        QStringList Rows;
        QString Expected;
    };
    // The caption "Details" always comes first; the rows follow, joined by CR LF with none at the
    // end, so an empty row leaves a trailing CR LF.
    const TCase cases[] = {
        {"no selection", {}, "Details"},
        {"one row", {"one"}, "Details\r\none"},
        {"rows in the given order", {"a", "B", "c"}, "Details\r\na\r\nB\r\nc"},
        {"a tab inside a row", {"x\ty", "z"}, "Details\r\nx\ty\r\nz"},
        {"a row without text", {""}, "Details\r\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(CopiedRowsText(c.Rows), c.Expected);
    }
}

using ClipboardCommandsTest = CommandTest;

TEST_F(ClipboardCommandsTest, PasteAddsOneRowPerLineAndLeavesTheClipboardEmpty) {
    AddFolder("Letters");
    const int notes = AddFolder("Notes");
    m_clipboard.Content = "a\r\nb\r\nc\r\n";
    m_rowsObserver.Reset();
    m_library.Paste();
    EXPECT_EQ(ShownTexts(), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(m_dialogs.ProgressLabels, QStringList{"Pasting data from clipboard"});
    // Three lines set only position 0; the progress moves every 100 lines.
    EXPECT_EQ(m_dialogs.Progress, QList<int>{0});
    EXPECT_FALSE(m_dialogs.ProgressShown);
    EXPECT_EQ(m_clipboard.Calls, QStringList{"Clear"});
    // The grid was told once of the new rows, not of each.
    EXPECT_EQ(m_rowsObserver.Moves, 0);
    EXPECT_EQ(m_rowsObserver.Changes, 1);
    EXPECT_EQ(m_clipboard.Content, "");
    // Letters, the first folder, shows none of the pasted rows, so they went into Notes, the
    // folder current during the paste.
    orbCards.First();
    EXPECT_EQ(ShownTexts(), QStringList{});

    // Without a line break: one row with the whole text.
    orbCards.Locate("FOLDER_ID", TVariant(notes), {});
    m_clipboard.Content = " one line ";
    m_library.Paste();
    // Pasted rows follow the rows already in the folder.
    EXPECT_EQ(ShownTexts(), (QStringList{"a", "b", "c", " one line "}));
    // Still one label, from the first paste: a paste without a line break opens no progress
    // dialog.
    EXPECT_EQ(m_dialogs.ProgressLabels.size(), 1);
}

TEST_F(ClipboardCommandsTest, AClipboardWithoutTextAddsNothingAndIsLeftAsItIs) {
    // An image or nothing at all reads as no text; the clipboard must not be emptied.
    AddFolder("Letters");
    m_clipboard.Content = "";
    m_library.Paste();
    EXPECT_FALSE(m_library.PasteKey());
    EXPECT_EQ(StoredRows(), 0);
    // One message each from Paste and PasteKey.
    EXPECT_EQ(m_dialogs.Messages, QStringList(2, kSNoTextToPaste));
    EXPECT_TRUE(m_clipboard.Calls.isEmpty());
    EXPECT_TRUE(m_dialogs.ProgressLabels.isEmpty());
}

TEST_F(ClipboardCommandsTest, PastingManyLinesMovesTheProgressEvery100Lines) {
    AddFolder("Letters");
    QStringList lines;
    for (int i = 0; i < 250; ++i) lines.append(QString("line %1").arg(i));
    m_clipboard.Content = lines.join("\n");
    m_library.Paste();
    EXPECT_EQ(m_dialogs.Progress, (QList<int>{0, 40, 80}));
    EXPECT_EQ(ShownTexts(), lines);
}

TEST_F(ClipboardCommandsTest, PasteKeyAddsLinesOrHandsOneLineToTheEditor) {
    AddFolder("Letters");
    struct TCase {
        const char* Name;
        QString Clipboard;
        QStringList AddedRows;
        QString ClipboardAfter;
        bool EditorPastes;
    };
    const TCase cases[] = {
        {"three lines", "a\nb\nc", {"a", "b", "c"}, "", false},
        {"one line", "one line", {}, "one line", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QStringList before = ShownTexts();
        m_clipboard.Content = c.Clipboard;
        // True only for one line, where the editor pastes it itself and the clipboard and rows
        // stay untouched.
        EXPECT_EQ(m_library.PasteKey(), c.EditorPastes);
        EXPECT_EQ(ShownTexts(), before + c.AddedRows);
        EXPECT_EQ(m_clipboard.Content, c.ClipboardAfter);
    }
}

TEST_F(ClipboardCommandsTest, WithoutAFolderPasteAddsNothingAndKeepsTheClipboard) {
    // A row of no folder, as an older file may hold, is kept as it is.
    orbMemos.Append();
    // Folder id 0 matches no folder, and no folder exists, so no folder is current.
    orbMemos.FieldByName("FOLDER_ID").SetAsInteger(0);
    orbMemos.FieldByName("TEXT").SetAsString("no folder");
    orbMemos.Post();
    for (const QString& text : {QString("a\nb"), QString("one line")}) {
        m_clipboard.Content = text;
        m_library.Paste();
        EXPECT_FALSE(m_library.PasteKey());
        EXPECT_EQ(m_clipboard.Content, text);
    }
    EXPECT_EQ(StoredRows(), 1);
    // Two texts times two commands give four messages.
    EXPECT_EQ(m_dialogs.Messages, QStringList(4, kSPasteNeedsFolder));
    EXPECT_TRUE(m_clipboard.Calls.isEmpty());
    EXPECT_TRUE(m_dialogs.ProgressLabels.isEmpty());

    // With a folder, the same paste lands in it; the row of no folder stays.
    m_dialogs.TypedNames = {QString("Letters")};
    m_library.NewFolder();
    m_library.Paste();
    // The clipboard still holds "one line" from the loop; the new folder shows only that row,
    // while StoredRows also counts the row of no folder.
    EXPECT_EQ(ShownTexts(), QStringList{"one line"});
    EXPECT_EQ(StoredRows(), 2);
}

}  // namespace
}  // namespace scrivello
