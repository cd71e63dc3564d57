/*
 * Checks the folder and detail list models over a TLibrary's tables, each with a
 * QAbstractItemModelTester attached. The folders list sorts names and follows the folders table's
 * current record in both directions. The details list shows the current folder's rows sorted, with
 * a new-item row above them. Edits, inserts, deletions, suspended updates and a failing filter all
 * go through the table and show in the model.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "WaitFor.h"
#include "app/AppTestSupport.h"
#include "app/DetailRows.h"
#include "app/models/DetailsModel.h"
#include "app/models/FoldersModel.h"
#include "ui/LibraryFill.h"

namespace scrivello {
namespace {

// Starts at FirstRecordRow, so rows above the records, such as the details list's new-item row,
// are left out and the result compares directly with the texts added.
QStringList Texts(const TDataSetModel& model) {
    QStringList texts;
    for (int row = model.FirstRecordRow(); row < model.rowCount(); ++row) {
        texts.append(model.RowText(row));
    }
    return texts;
}

class ModelsTest : public ::testing::Test {
  protected:
    // m_library takes m_dialogs in its initializer, so m_dialogs must be declared first to be
    // constructed before it.
    TScriptedDialogs m_dialogs;
    TLibrary m_library{m_dialogs};
};

TEST_F(ModelsTest, FoldersShowTheirNamesCaseSensitiveAndFollowTheCurrentFolder) {
    TFoldersModel model(m_library.dsCards);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Folder");
    const int notes = AddFolder(m_library, "Notes");
    const int letters = AddFolder(m_library, "Letters");
    AddFolder(m_library, "letters");
    // "Letters" and "letters" stay two separate rows, and the uppercase "Letters" sorts before
    // "Notes".
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(Texts(model).size(), 3);
    EXPECT_LT(Texts(model).indexOf("Letters"), Texts(model).indexOf("Notes"));
    EXPECT_FALSE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEditable));

    // Choosing a row moves the folders table; a move of the table moves the row.
    QSignalSpy current(&model, &TDataSetModel::CurrentRowChanged);
    model.MoveToRow(Texts(model).indexOf("Notes"));
    EXPECT_EQ(m_library.CurrentFolderId(), notes);
    GoToFolder(m_library, letters);
    ASSERT_FALSE(current.isEmpty());
    EXPECT_EQ(current.constLast().at(0).toInt(), Texts(model).indexOf("Letters"));
    EXPECT_EQ(model.CurrentRow(), Texts(model).indexOf("Letters"));
}

TEST_F(ModelsTest, FolderRenamedInEditModeShowsAtItsNewPlaceAtOnce) {
    TFoldersModel model(m_library.dsCards);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    AddFolder(m_library, "Beta");
    AddFolder(m_library, "Gamma");
    m_library.orbCards.Edit();
    // Gamma, the last folder added, is current; renaming it in edit mode, before any Post, already
    // moves it to the top of the list and its current row to 0.
    m_library.orbCards.FieldByName("NAME").SetAsString("Alpha");
    EXPECT_EQ(Texts(model), (QStringList{"Alpha", "Beta"}));
    EXPECT_EQ(model.CurrentRow(), 0);
}

TEST_F(ModelsTest, DetailsShowTheCurrentFoldersRowsInTheirOrder) {
    const int first = AddFolder(m_library, "First");
    AddRows(m_library, {"beta", "Alpha", QString(), "alpha2"});
    const int second = AddFolder(m_library, "Second");
    AddRows(m_library, {"B", "a"});
    TDetailsModel model(m_library.dsMemos);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Details");
    EXPECT_EQ(Texts(model), (QStringList{"a", "B"}));
    GoToFolder(m_library, first);
    // Null text sorts first and letters compare without regard to case, which also puts "a" before
    // "B" in the second folder.
    EXPECT_EQ(Texts(model), (QStringList{"", "Alpha", "alpha2", "beta"}));
    // Row 1 is the first record below the new-item row, the one added with null text.
    EXPECT_TRUE(model.IsNullAt(1));
    // The new-item row stands above the rows, empty.
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.data(model.index(TDetailsModel::kNewItemRow, 0)).toString(), "");
    GoToFolder(m_library, second);
    EXPECT_EQ(Texts(model), (QStringList{"a", "B"}));
}

TEST_F(ModelsTest, ChoosingADetailRowMovesTheTableWithoutReadingTheRowsAgain) {
    AddFolder(m_library, "Folder");
    AddRows(m_library, {"c", "a", "b"});
    TDetailsModel model(m_library.dsMemos);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // Moving among the three record rows and back positions orbMemos on the matching record each
    // time without a modelReset.
    for (int row : {1, 2, 3, 1}) {
        model.MoveToRow(row);
        EXPECT_EQ(QString::fromStdString(m_library.orbMemos.FieldByName("TEXT").AsString()),
                  model.RowText(row));
        EXPECT_EQ(model.CurrentRow(), row);
    }
    EXPECT_EQ(resets.count(), 0);
    m_library.orbMemos.Last();
    // The other direction: moving the table itself updates CurrentRow through the bookmark-to-row
    // mapping.
    EXPECT_EQ(model.CurrentRow(), model.RowOfBookmark(m_library.orbMemos.GetBookmark()));
}

TEST_F(ModelsTest, EditsGoThroughTheTableAndNewRowsTakeTheCurrentFolder) {
    AddFolder(m_library, "Other");
    const int folder = AddFolder(m_library, "Folder");
    AddRows(m_library, {"b", "d"});
    TDetailsModel model(m_library.dsMemos);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    // Writing to the new-item row inserts a record; WAIT_FOR_EQ waits for the re-sorted rows to
    // appear.
    ASSERT_TRUE(model.setData(model.index(TDetailsModel::kNewItemRow, 0), "c"));
    WAIT_FOR_EQ(Texts(model), (QStringList{"b", "c", "d"}));
    // Row 2 is now c, and the inserted record took the current folder's id, not Other's.
    model.MoveToRow(2);
    EXPECT_EQ(m_library.orbMemos.FieldByName("FOLDER_ID").AsInteger(), folder);

    // Changing b to e re-sorts it to the end and leaves the table in browse state.
    ASSERT_TRUE(model.setData(model.index(1, 0), "e"));
    WAIT_FOR_EQ(Texts(model), (QStringList{"c", "d", "e"}));
    EXPECT_EQ(m_library.orbMemos.State(), dsBrowse);

    // A change started and cancelled leaves the rows, but counts as a change.
    m_library.DataFiles().ClearDataChanged();
    ASSERT_TRUE(model.StartEdit(TDetailsModel::kNewItemRow));
    EXPECT_TRUE(model.IsInserting());
    EXPECT_EQ(model.CurrentRow(), TDetailsModel::kNewItemRow);
    model.CancelEdit();
    EXPECT_FALSE(model.IsInserting());
    EXPECT_TRUE(m_library.IsDataChanged());
    WAIT_FOR_EQ(Texts(model), (QStringList{"c", "d", "e"}));
}

TEST_F(ModelsTest, SuspendedUpdateReadsOnceAtItsEnd) {
    AddFolder(m_library, "Folder");
    TDetailsModel model(m_library.dsMemos);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // BeginUpdate nests: only the matching outer EndUpdate gives the single reset, and the record
    // appended and cancelled meanwhile never shows.
    model.BeginUpdate();
    model.BeginUpdate();
    AddRows(m_library, {"3", "1", "2"});
    AppendDetailRow(m_library.orbMemos);
    m_library.orbMemos.Cancel();
    model.EndUpdate();
    EXPECT_EQ(resets.count(), 0);
    model.EndUpdate();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(Texts(model), (QStringList{"1", "2", "3"}));
}

TEST_F(ModelsTest, DeletingRowsByTheirBookmarksLeavesTheOthers) {
    AddFolder(m_library, "Folder");
    AddRows(m_library, {"a", "b", "c", "d", "e"});
    TDetailsModel model(m_library.dsMemos);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // Rows 1, 3 and 5 are a, c and e; the new-item row in the list is skipped, and the whole
    // deletion gives one reset.
    model.DeleteRows({1, 3, 5, TDetailsModel::kNewItemRow});
    EXPECT_EQ(Texts(model), (QStringList{"b", "d"}));
    EXPECT_EQ(resets.count(), 1);
    // An empty list deletes nothing and returns 0.
    EXPECT_EQ(DeleteDetailRows(m_library.orbMemos, {}), 0);
}

// The bookmarks of the current folder's rows by their texts, and the texts in table order.
std::map<std::string, TBookmark> BookmarksByText(TorbMemTable& memos) {
    std::map<std::string, TBookmark> marks;
    for (memos.First(); !memos.Eof(); memos.Next())
        marks[memos.FieldByName("TEXT").AsString()] = memos.GetBookmark();
    return marks;
}

TEST_F(ModelsTest, DeletingRowsLeavesTheCursorWhereDeletingThemInTheListedOrderWould) {
    struct TCase {
        std::vector<std::string> Listed;
        std::string Current;  // the row current afterwards
    };
    // Each case deletes from a fresh folder of rows a to f, and the cursor ends where deleting in
    // the listed order would leave it. For d then b it lands after b, on c. For f then e nothing
    // follows, so it falls back to d. A repeated b counts once, so the returned count and the new
    // RecordCount use the distinct texts.
    const std::vector<TCase> cases = {
        {{"b", "d"}, "e"}, {{"d", "b"}, "c"}, {{"e", "f"}, "d"},
        {{"f", "e"}, "d"}, {{"d", "c"}, "e"}, {{"c", "b", "e"}, "f"},
        {{"a"}, "b"},      {{"f"}, "e"},      {{"b", "b", "a"}, "c"},
    };
    int folder = 0;
    for (const TCase& test : cases) {
        AddFolder(m_library, ("Folder " + std::to_string(++folder)).c_str());
        AddRows(m_library, {"a", "b", "c", "d", "e", "f"});
        const std::map<std::string, TBookmark> marks = BookmarksByText(m_library.orbMemos);
        std::vector<TBookmark> listed;
        for (const std::string& text : test.Listed) listed.push_back(marks.at(text));
        const std::set<std::string> distinct(test.Listed.begin(), test.Listed.end());
        EXPECT_EQ(DeleteDetailRows(m_library.orbMemos, listed), static_cast<int>(distinct.size()));
        EXPECT_EQ(m_library.orbMemos.FieldByName("TEXT").AsString(), test.Current)
            << test.Listed.front();
        EXPECT_EQ(m_library.orbMemos.RecordCount(), 6 - static_cast<int>(distinct.size()));
    }
}

TEST_F(ModelsTest, DeletingAScatteredLargeSelectionRemovesExactlyThoseRows) {
    const int other = AddFolder(m_library, "Other");
    AddRows(m_library, {"x", "y"});
    AddFolder(m_library, "Big");
    QStringList texts;
    for (int i = 0; i < 5000; ++i) texts.append(QString::asprintf("r%04d", i));
    AddRows(m_library, texts);
    TDetailsModel model(m_library.dsMemos);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // Three rows of every five go, picked in the grid's order from its end backwards.
    std::vector<int> rows;
    QStringList kept;
    // Walking i down from 4999 lists rows from the grid's end, deleting those with i % 5 of 0, 2
    // or 4 and keeping 1 and 3, so 3000 go and 2000 stay with a single reset.
    for (int i = 4999; i >= 0; --i) {
        if (i % 5 == 1 || i % 5 == 3) {
            kept.prepend(texts[i]);
        } else {
            rows.push_back(model.FirstRecordRow() + i);
        }
    }
    model.DeleteRows(rows);
    EXPECT_EQ(Texts(model), kept);
    EXPECT_EQ(resets.count(), 1);
    // The Other folder's rows are untouched by the deletion.
    GoToFolder(m_library, other);
    EXPECT_EQ(Texts(model), (QStringList{"x", "y"}));
}

TEST_F(ModelsTest, ABadSearchFilterEmptiesTheRowsAndReportsItsError) {
    AddFolder(m_library, "Folder");
    AddRows(m_library, {"a", "b"});
    TDetailsModel model(m_library.dsMemos);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Turning this filter on throws; the model then shows no record rows, and turning it off
    // brings both rows back.
    m_library.orbMemos.SetFilter("UPPER( TEXT ) LIKE UPPER( '*[*' )");
    EXPECT_ANY_THROW(m_library.orbMemos.SetFiltered(true));
    EXPECT_EQ(model.RecordRowCount(), 0);
    m_library.orbMemos.SetFiltered(false);
    EXPECT_EQ(Texts(model), (QStringList{"a", "b"}));
}

}  // namespace
}  // namespace scrivello
