/*
 * Checks that ReportRows returns the TEXT values of the details rows in the folder that orbCards
 * is on, in the order they were appended and limited by any active filter. It also checks that the
 * call leaves the cursor, the dataset state and the observers as they were, and that it posts a
 * row still being appended.
 */
#include <gtest/gtest.h>

#include "app/LibraryTables.h"
#include "app/ReportRows.h"
#include "db/Fields.h"
#include "store/StoreTestSupport.h"

namespace scrivello {
namespace {

using testing::AppendFolder;
using testing::AppendRow;
using testing::TEventLog;

// The library's two tables as the main window sets them up: folder 1 "Letters" with rows
// appended as cat, apple, bat; folder 2 "Reports" with one row; folder 3 "Empty".
class ReportRowsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        DefineFoldersTable(orbCards);
        // The details table is tied to dsCards, so moving orbCards to another folder (see
        // GoToFolder) changes which rows ReportRows sees.
        DefineDetailsTable(orbMemos, dsCards);
        orbCards.Open();
        orbMemos.Open();
        AppendFolder(orbCards, "Letters");
        AppendFolder(orbCards, "Reports");
        AppendFolder(orbCards, "Empty");
        AppendRow(orbMemos, 1, "cat");
        // Folder 2's row sits between folder 1's rows, so the expected cat, apple, bat order shows
        // that other folders are skipped and that rows are not sorted by text.
        AppendRow(orbMemos, 2, "a report");
        AppendRow(orbMemos, 1, "apple");
        AppendRow(orbMemos, 1, "bat");
        GoToFolder("Letters");
    }

    void GoToFolder(const char* name) { ASSERT_TRUE(orbCards.Locate("NAME", TVariant(name), {})); }

    TorbMemTable orbCards;
    TDataSource dsCards{&orbCards};
    TorbMemTable orbMemos;
};

TEST_F(ReportRowsTest, CurrentFoldersRowsInTheOrderTheyWereAdded) {
    EXPECT_EQ(ReportRows(orbMemos), (QStringList{"cat", "apple", "bat"}));
    GoToFolder("Reports");
    EXPECT_EQ(ReportRows(orbMemos), QStringList{"a report"});
    GoToFolder("Empty");
    EXPECT_EQ(ReportRows(orbMemos), QStringList{});
}

TEST_F(ReportRowsTest, OnlyRowsPassingTheSearchFilter) {
    // UPPER on both sides makes the match case-blind: cat and bat contain "at", apple does not.
    orbMemos.SetFilter("UPPER( TEXT ) LIKE UPPER( '*AT*' )");
    orbMemos.SetFiltered(true);
    EXPECT_EQ(ReportRows(orbMemos), (QStringList{"cat", "bat"}));
    // The filter is changed while Filtered stays true, so the second call must use the new filter.
    orbMemos.SetFilter("UPPER( TEXT ) LIKE UPPER( '*zebra*' )");
    EXPECT_EQ(ReportRows(orbMemos), QStringList{});
}

TEST_F(ReportRowsTest, CursorStaysAndObserversSeeNothing) {
    orbMemos.First();
    // The cursor is left on the second row so that a report that leaves it on the first row fails.
    orbMemos.Next();
    ASSERT_EQ(orbMemos.FieldByName("TEXT").AsString(), "apple");
    TEventLog log(orbMemos);
    log.Notifications = true;
    ReportRows(orbMemos);
    EXPECT_EQ(orbMemos.FieldByName("TEXT").AsString(), "apple");
    EXPECT_EQ(orbMemos.State(), dsBrowse);
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(ReportRowsTest, RowBeingEnteredIsPostedAndPrinted) {
    orbMemos.Append();
    orbMemos.FieldByName("FOLDER_ID").SetAsInteger(1);
    orbMemos.FieldByName("TEXT").SetAsString("dog");
    // "dog" is still being appended, yet it is expected last and the table is back in browse.
    EXPECT_EQ(ReportRows(orbMemos), (QStringList{"cat", "apple", "bat", "dog"}));
    EXPECT_EQ(orbMemos.State(), dsBrowse);
}

}  // namespace
}  // namespace scrivello
