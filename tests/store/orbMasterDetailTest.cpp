#include <gtest/gtest.h>

#include "db/MaskMatch.h"
#include "store/StoreTestSupport.h"
#include "store/orbErrors.h"

namespace scrivello {
namespace {

using testing::AppendFolder;
using testing::AppendRow;
using testing::Column;
using testing::DefineCards;
using testing::DefineMemos;

// Folders and detail rows linked on FOLDER_ID as the main window links them.
class MasterDetailTest : public ::testing::Test {
  protected:
    void SetUp() override {
        DefineCards(cards);
        DefineMemos(memos);
        cards.Open();
        memos.SetMasterSource(&cardsSource);
        memos.SetMasterFields("FOLDER_ID");
        memos.SetDetailFields("FOLDER_ID");
        memos.Open();
    }

    // Folders 1 "Letters" (rows a1, a2, a3), 2 "Reports" (b1, b2), 3 "Empty".
    void AddSample() {
        AppendFolder(cards, "Letters");
        AppendFolder(cards, "Reports");
        AppendFolder(cards, "Empty");
        AppendRow(memos, 1, "a1");
        AppendRow(memos, 2, "b1");
        AppendRow(memos, 1, "a2");
        AppendRow(memos, 2, "b2");
        AppendRow(memos, 1, "a3");
    }

    void GoToFolder(const char* name) { ASSERT_TRUE(cards.Locate("NAME", TVariant(name), {})); }

    TorbMemTable cards;
    TorbMemTable memos;
    TDataSource cardsSource{&cards};
};

TEST_F(MasterDetailTest, EachFolderShowsExactlyItsRows) {
    AddSample();
    GoToFolder("Letters");
    EXPECT_EQ(Column(memos, "TEXT"), (std::vector<std::string>{"a1", "a2", "a3"}));
    EXPECT_EQ(memos.RecordCount(), 3);
    GoToFolder("Reports");
    EXPECT_EQ(Column(memos, "TEXT"), (std::vector<std::string>{"b1", "b2"}));
    memos.First();
    EXPECT_EQ(memos.RecNo(), 2);  // the position among all rows, plus one
    GoToFolder("Empty");
    EXPECT_TRUE(memos.IsEmpty());
    EXPECT_EQ(memos.RecordCount(), 0);
}

TEST_F(MasterDetailTest, SwitchingFoldersMovesToTheFirstRowOfTheNewFolder) {
    AddSample();
    GoToFolder("Letters");
    memos.Last();
    ASSERT_EQ(memos.FieldByName("TEXT").AsString(), "a3");
    GoToFolder("Reports");
    EXPECT_EQ(memos.FieldByName("TEXT").AsString(), "b1");
    EXPECT_TRUE(memos.IsFiltered());
}

TEST_F(MasterDetailTest, MasterWithoutCurrentRecordShowsNoRows) {
    AddSample();
    cards.First();
    while (!cards.IsEmpty()) cards.Delete();
    EXPECT_TRUE(memos.IsEmpty());
    EXPECT_EQ(memos.RecordCount(), 0);
}

TEST_F(MasterDetailTest, EditingAFolderNameDoesNotRefilterTheRows) {
    AddSample();
    GoToFolder("Letters");
    memos.Last();
    cards.Edit();
    cards.FieldByName("NAME").SetAsString("Letters 2026");
    EXPECT_EQ(memos.FieldByName("TEXT").AsString(), "a3");  // not moved to the first row
    cards.Post();
    EXPECT_EQ(Column(memos, "TEXT"), (std::vector<std::string>{"a1", "a2", "a3"}));
}

TEST_F(MasterDetailTest, SearchFilterAppliesOnlyWithinTheCurrentFolder) {
    AddSample();
    AppendRow(memos, 2, "a-report");
    GoToFolder("Letters");
    memos.SetFilter("UPPER( TEXT ) LIKE UPPER( '*A*' )");
    memos.SetFiltered(true);
    EXPECT_EQ(Column(memos, "TEXT"), (std::vector<std::string>{"a1", "a2", "a3"}));
    GoToFolder("Reports");
    EXPECT_EQ(Column(memos, "TEXT"), (std::vector<std::string>{"a-report"}));
}

TEST_F(MasterDetailTest, ExpressionIsNeverEvaluatedForRowsOfAnotherFolder) {
    AddSample();
    GoToFolder("Empty");
    // Every evaluation of this expression fails; no row of folder 3 exists to evaluate it on.
    memos.SetFilter("UPPER( TEXT ) LIKE UPPER( '*[ab*' )");
    memos.SetFiltered(true);
    EXPECT_EQ(memos.RecordCount(), 0);
    EXPECT_THROW(GoToFolder("Letters"), EMaskException);
    EXPECT_THROW(memos.RecordCount(), EMaskException);
}

TEST_F(MasterDetailTest, ClosingTheMasterDoesNotRaiseRecordTestErrors) {
    AddSample();
    GoToFolder("Letters");
    memos.SetFilter("UPPER( TEXT ) LIKE UPPER( '*[ab*' )");
    EXPECT_THROW(memos.SetFiltered(true), EMaskException);
    EXPECT_NO_THROW(cards.Close());
    EXPECT_THROW(memos.First(), EMaskException);
}

TEST_F(MasterDetailTest, FailedCompileLeavesTheRowsOfTheCurrentFolder) {
    AddSample();
    GoToFolder("Letters");
    memos.SetFilter("UPPER( TEXT ) LIKE UPPER( '*2*' )");
    memos.SetFiltered(true);
    ASSERT_EQ(Column(memos, "TEXT"), std::vector<std::string>{"a2"});
    EXPECT_THROW(memos.SetFilter("UPPER( TEXT ) LIKE UPPER( '*5'2*' )"), EDatabaseError);
    EXPECT_EQ(Column(memos, "TEXT"), (std::vector<std::string>{"a1", "a2", "a3"}));
}

TEST_F(MasterDetailTest, NewRowTakesTheCurrentFolderKey) {
    AddSample();
    GoToFolder("Reports");
    memos.Append();
    EXPECT_EQ(memos.FieldByName("FOLDER_ID").AsInteger(), 2);
    memos.FieldByName("TEXT").SetAsString("b3");
    memos.Post();
    EXPECT_EQ(Column(memos, "TEXT"), (std::vector<std::string>{"b1", "b2", "b3"}));
}

TEST_F(MasterDetailTest, KeysAreMatchedByPositionNotByName) {
    TorbMemTable other;
    DefineMemos(other);
    TDataSource source(&cards);
    other.SetMasterSource(&source);
    other.SetMasterFields("FOLDER_ID");
    other.SetDetailFields("ID");  // the master's FOLDER_ID against the detail's ID
    other.Open();
    AddSample();
    other.SetAutoIncMinValue(1);
    AppendRow(other, 7, "id1");  // ID 1
    AppendRow(other, 7, "id2");  // ID 2
    other.SetMasterLinkInUse(false);
    ASSERT_EQ(Column(other, "ID"), (std::vector<std::string>{"1", "2"}));
    other.SetMasterLinkInUse(true);
    GoToFolder("Reports");
    EXPECT_EQ(Column(other, "TEXT"), std::vector<std::string>{"id2"});
    other.Close();
}

TEST_F(MasterDetailTest, SelfReferencingLinkIsRefused) {
    TDataSource memosSource(&memos);
    for (TorbMemTable* table : {&memos, &cards}) {
        TDataSource* before = table->MasterSource();
        try {
            table->SetMasterSource(&memosSource);  // memos itself, or memos as master of its master
            ADD_FAILURE() << "accepted for " << table->Name();
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(std::string(e.what()),
                      table->Name() + ": Selfreferencing master/detail relations not allowed.");
        }
        EXPECT_EQ(table->MasterSource(), before);
    }
}

TEST_F(MasterDetailTest, UnlinkingShowsAllRowsAgain) {
    AddSample();
    GoToFolder("Letters");
    ASSERT_EQ(memos.RecordCount(), 3);
    memos.SetMasterSource(nullptr);
    EXPECT_FALSE(memos.IsFiltered());
    EXPECT_EQ(memos.RecordCount(), 5);
}

TEST_F(MasterDetailTest, LinkOutOfUseAdmitsEveryRow) {
    AddSample();
    GoToFolder("Letters");
    memos.SetMasterLinkInUse(false);
    EXPECT_EQ(memos.RecordCount(), 5);
    memos.SetMasterLinkInUse(true);
    EXPECT_EQ(memos.RecordCount(), 3);
}

}  // namespace
}  // namespace scrivello
