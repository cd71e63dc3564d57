/*
 * Checks the master/detail link between folders and detail rows. The fixture opens both tables
 * linked through a data source, and AddSample interleaves the rows of two folders so that only the
 * link can separate them. Tests move the master with Locate, then check which detail rows are
 * visible, where the detail cursor lands, how the link combines with a detail filter expression
 * and its errors, that new rows take the master key, and what unlinking, disabling the link and
 * circular links do.
 */
#include <gtest/gtest.h>

#include "db/Mask.h"
#include "store/StoreTestSupport.h"
#include "store/orbErrors.h"

namespace scrivello {
namespace {

using testing::AppendFolder;
using testing::AppendRow;
using testing::Column;
using testing::DefineCards;
using testing::DefineMemos;
using testing::OpenLinked;

// Folders and detail rows linked on FOLDER_ID as the main window links them.
class MasterDetailTest : public ::testing::Test {
  protected:
    void SetUp() override {
        DefineCards(m_cards);
        DefineMemos(m_memos);
        OpenLinked(m_cards, m_memos, m_cardsSource);
    }

    // Folders 1 "Letters" (rows a1, a2, a3), 2 "Reports" (b1, b2), 3 "Empty".
    void AddSample() {
        AppendFolder(m_cards, "Letters");
        AppendFolder(m_cards, "Reports");
        AppendFolder(m_cards, "Empty");
        // Rows of folders 1 and 2 alternate in storage, so a folder's rows are never contiguous.
        AppendRow(m_memos, 1, "a1");
        AppendRow(m_memos, 2, "b1");
        AppendRow(m_memos, 1, "a2");
        AppendRow(m_memos, 2, "b2");
        AppendRow(m_memos, 1, "a3");
    }

    // A failed ASSERT returns from this helper only; the calling test goes on unless it checks for
    // the failure.
    void GoToFolder(const char* name) { ASSERT_TRUE(m_cards.Locate("NAME", TVariant(name), {})); }

    TorbMemTable m_cards;
    TorbMemTable m_memos;
    TDataSource m_cardsSource{&m_cards};
};

TEST_F(MasterDetailTest, EachFolderShowsExactlyItsRows) {
    AddSample();
    GoToFolder("Letters");
    EXPECT_EQ(Column(m_memos, "TEXT"), (std::vector<std::string>{"a1", "a2", "a3"}));
    // RecordCount counts only the current folder's rows, not all five.
    EXPECT_EQ(m_memos.RecordCount(), 3);
    GoToFolder("Reports");
    EXPECT_EQ(Column(m_memos, "TEXT"), (std::vector<std::string>{"b1", "b2"}));
    m_memos.First();
    EXPECT_EQ(m_memos.RecNo(), 2);  // the position among all rows, plus one
    GoToFolder("Empty");
    // A folder without rows gives an empty detail, not an error.
    EXPECT_TRUE(m_memos.IsEmpty());
    EXPECT_EQ(m_memos.RecordCount(), 0);
}

TEST_F(MasterDetailTest, SwitchingFoldersMovesToTheFirstRowOfTheNewFolder) {
    AddSample();
    GoToFolder("Letters");
    m_memos.Last();
    ASSERT_EQ(m_memos.FieldByName("TEXT").AsString(), "a3");
    GoToFolder("Reports");
    // Moving the master resets the detail to the first row of the new folder, even though the
    // detail cursor was on the last row.
    EXPECT_EQ(m_memos.FieldByName("TEXT").AsString(), "b1");
    // The link shows up as a filter on the detail, although no filter expression was set.
    EXPECT_TRUE(m_memos.IsFiltered());
}

TEST_F(MasterDetailTest, MasterWithoutCurrentRecordShowsNoRows) {
    AddSample();
    m_cards.First();
    while (!m_cards.IsEmpty()) m_cards.Delete();
    EXPECT_TRUE(m_memos.IsEmpty());
    EXPECT_EQ(m_memos.RecordCount(), 0);
}

TEST_F(MasterDetailTest, EditingAFolderNameDoesNotRefilterTheRows) {
    AddSample();
    GoToFolder("Letters");
    m_memos.Last();
    m_cards.Edit();
    m_cards.FieldByName("NAME").SetAsString("Letters 2026");
    EXPECT_EQ(m_memos.FieldByName("TEXT").AsString(), "a3");  // not moved to the first row
    m_cards.Post();
    // FOLDER_ID did not change, so after Post the detail still holds the three rows of folder 1.
    EXPECT_EQ(Column(m_memos, "TEXT"), (std::vector<std::string>{"a1", "a2", "a3"}));
}

TEST_F(MasterDetailTest, SearchFilterAppliesOnlyWithinTheCurrentFolder) {
    AddSample();
    AppendRow(m_memos, 2, "a-report");
    GoToFolder("Letters");
    // The expression accepts any text that contains "a" in either case: a1, a2, a3 and a-report,
    // but not b1 or b2. A row must pass both the link and the expression, so each folder shows
    // only its own matches.
    m_memos.SetFilter("UPPER( TEXT ) LIKE UPPER( '*A*' )");
    m_memos.SetFiltered(true);
    EXPECT_EQ(Column(m_memos, "TEXT"), (std::vector<std::string>{"a1", "a2", "a3"}));
    GoToFolder("Reports");
    EXPECT_EQ(Column(m_memos, "TEXT"), (std::vector<std::string>{"a-report"}));
}

TEST_F(MasterDetailTest, ExpressionIsNeverEvaluatedForRowsOfAnotherFolder) {
    AddSample();
    GoToFolder("Empty");
    // Every evaluation of this expression fails; no row of folder 3 exists to evaluate it on.
    m_memos.SetFilter("UPPER( TEXT ) LIKE UPPER( '*[ab*' )");
    m_memos.SetFiltered(true);
    // The empty folder has no row to evaluate the expression on, so counting raises nothing.
    EXPECT_EQ(m_memos.RecordCount(), 0);
    // Moving to Letters evaluates the broken pattern on its rows, so the master's Locate throws,
    // and so does counting afterwards.
    EXPECT_THROW(GoToFolder("Letters"), EMaskException);
    EXPECT_THROW(m_memos.RecordCount(), EMaskException);
}

TEST_F(MasterDetailTest, ClosingTheMasterDoesNotRaiseRecordTestErrors) {
    AddSample();
    GoToFolder("Letters");
    m_memos.SetFilter("UPPER( TEXT ) LIKE UPPER( '*[ab*' )");
    // Turning the filter on evaluates it on the rows of Letters at once, so SetFiltered itself
    // throws.
    EXPECT_THROW(m_memos.SetFiltered(true), EMaskException);
    // Closing the master empties the detail through the link without evaluating the expression;
    // the detail's next move evaluates it again and throws.
    EXPECT_NO_THROW(m_cards.Close());
    EXPECT_THROW(m_memos.First(), EMaskException);
}

TEST_F(MasterDetailTest, FailedCompileLeavesTheRowsOfTheCurrentFolder) {
    AddSample();
    GoToFolder("Letters");
    m_memos.SetFilter("UPPER( TEXT ) LIKE UPPER( '*2*' )");
    m_memos.SetFiltered(true);
    ASSERT_EQ(Column(m_memos, "TEXT"), std::vector<std::string>{"a2"});
    // The stray quote breaks the expression, so SetFilter fails when it compiles. The earlier
    // "*2*" filter no longer applies and the link alone decides, showing all three rows of
    // Letters.
    EXPECT_THROW(m_memos.SetFilter("UPPER( TEXT ) LIKE UPPER( '*5'2*' )"), EDatabaseError);
    EXPECT_EQ(Column(m_memos, "TEXT"), (std::vector<std::string>{"a1", "a2", "a3"}));
}

TEST_F(MasterDetailTest, NewRowTakesTheCurrentFolderKey) {
    AddSample();
    GoToFolder("Reports");
    m_memos.Append();
    // Append copies the master's current FOLDER_ID, 2 for Reports, into the new row before any
    // field is set.
    EXPECT_EQ(m_memos.FieldByName("FOLDER_ID").AsInteger(), 2);
    m_memos.FieldByName("TEXT").SetAsString("b3");
    m_memos.Post();
    EXPECT_EQ(Column(m_memos, "TEXT"), (std::vector<std::string>{"b1", "b2", "b3"}));
}

TEST_F(MasterDetailTest, KeysAreMatchedByPositionNotByName) {
    TorbMemTable other;
    DefineMemos(other);
    TDataSource source(&m_cards);
    other.SetMasterSource(&source);
    other.SetMasterFields("FOLDER_ID");
    // SetDetailFields pairs the master's first key field with the detail's first key field,
    // whatever their names.
    other.SetDetailFields("ID");  // the master's FOLDER_ID against the detail's ID
    other.Open();
    AddSample();
    // With a minimum of 1 the first two IDs drawn are 1 and 2.
    other.SetAutoIncMinValue(1);
    AppendRow(other, 7, "id1");  // ID 1
    AppendRow(other, 7, "id2");  // ID 2
    // With the link out of use both rows are visible, whatever the master's current folder.
    other.SetMasterLinkInUse(false);
    ASSERT_EQ(Column(other, "ID"), (std::vector<std::string>{"1", "2"}));
    other.SetMasterLinkInUse(true);
    GoToFolder("Reports");
    // Reports has FOLDER_ID 2, which matches only the detail row whose ID is 2, though both rows
    // carry FOLDER_ID 7.
    EXPECT_EQ(Column(other, "TEXT"), std::vector<std::string>{"id2"});
    other.Close();
}

TEST_F(MasterDetailTest, SelfReferencingLinkIsRefused) {
    TDataSource memosSource(&m_memos);
    // The first pass links memos to itself. The second makes memos the master of cards, while
    // cards is already master of memos.
    for (TorbMemTable* table : {&m_memos, &m_cards}) {
        TDataSource* before = table->MasterSource();
        try {
            table->SetMasterSource(&memosSource);  // memos itself, or memos as master of its master
            ADD_FAILURE() << "accepted for " << table->Name();
        } catch (const EDatabaseError& e) {
            // The message carries the refusing table's name as a prefix.
            EXPECT_EQ(std::string(e.what()),
                      table->Name() + ": Selfreferencing master/detail relations not allowed.");
        }
        // A refused link leaves the previous master source in place.
        EXPECT_EQ(table->MasterSource(), before);
    }
}

TEST_F(MasterDetailTest, UnlinkingShowsAllRowsAgain) {
    AddSample();
    GoToFolder("Letters");
    ASSERT_EQ(m_memos.RecordCount(), 3);
    // Clearing the master source also drops the implied filter, so all five rows count.
    m_memos.SetMasterSource(nullptr);
    EXPECT_FALSE(m_memos.IsFiltered());
    EXPECT_EQ(m_memos.RecordCount(), 5);
}

TEST_F(MasterDetailTest, LinkOutOfUseAdmitsEveryRow) {
    AddSample();
    GoToFolder("Letters");
    // Taking the link out of use keeps it configured; turning it back on restores the three rows
    // of folder 1 without linking again.
    m_memos.SetMasterLinkInUse(false);
    EXPECT_EQ(m_memos.RecordCount(), 5);
    m_memos.SetMasterLinkInUse(true);
    EXPECT_EQ(m_memos.RecordCount(), 3);
}

}  // namespace
}  // namespace scrivello
