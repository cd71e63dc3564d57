// Data sources, data links and the master data link of a detail data set.

#include <gtest/gtest.h>

#include "db/TestDataSet.h"

namespace scrivello::testing {
namespace {

class TLinkedDataSet : public TTestDataSet {
  public:
    TDataSource* Master = nullptr;
    TDataSource* GetDataSource() const override { return Master; }
};

class MasterDataLinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        cards.SetName("orbCards");
        cards.GetFieldDefs().Add("FOLDER_ID", ftInteger);
        cards.GetFieldDefs().Add("NAME", ftString, 50);
        cards.AddRow({TTestDataSet::Int(1), TTestDataSet::Str("General", 50)});
        cards.AddRow({TTestDataSet::Int(2), TTestDataSet::Str("Letters", 50)});
        memos.GetFieldDefs().Add("FOLDER_ID", ftInteger);
        cards.Open();
        memos.Open();
        link.OnMasterChange = [this](TMasterDataLink&) { ++changes; };
        link.OnMasterDisable = [this](TMasterDataLink&) { ++disables; };
        link.SetFieldNames("FOLDER_ID");
        link.SetDataSource(&source);
        changes = 0;
        disables = 0;
    }

    TTestDataSet cards;
    TTestDataSet memos;
    TDataSource source{&cards};
    TMasterDataLink link{&memos};
    int changes = 0;
    int disables = 0;
};

TEST_F(MasterDataLinkTest, ResolvesTheMasterFields) {
    ASSERT_EQ(link.GetFields().size(), 1u);
    EXPECT_EQ(link.GetFields()[0], &cards.FieldByName("FOLDER_ID"));
    EXPECT_EQ(link.DetailDataSet(), &memos);
}

TEST_F(MasterDataLinkTest, MasterScrollPostAndKeyChangesNotifyTheDetail) {
    cards.Next();
    EXPECT_EQ(changes, 1);
    cards.Edit();
    EXPECT_EQ(changes, 1);
    cards.FieldByName("NAME").SetAsString("Renamed");
    EXPECT_EQ(changes, 1);
    cards.FieldByName("FOLDER_ID").SetAsInteger(5);
    EXPECT_EQ(changes, 2);
    cards.Post();
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(disables, 0);
}

TEST_F(MasterDataLinkTest, ClosingTheMasterDisablesTheLink) {
    cards.Close();
    EXPECT_EQ(disables, 1);
    EXPECT_TRUE(link.GetFields().empty());
    cards.Open();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(link.GetFields().size(), 1u);
}

TEST_F(MasterDataLinkTest, ClosedDetailHearsNothing) {
    memos.Close();
    cards.Next();
    cards.Close();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(disables, 0);
}

TEST_F(MasterDataLinkTest, MovingTheMasterSettlesThePendingDetailRecord) {
    memos.Append();
    memos.FieldByName("FOLDER_ID").SetAsInteger(1);
    cards.Next();
    EXPECT_EQ(memos.State(), dsBrowse);
    EXPECT_EQ(memos.Rows.size(), 1u);
}

TEST_F(MasterDataLinkTest, UnknownMasterFieldIsReportedWithTheMasterName) {
    try {
        link.SetFieldNames("NOPE");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "orbCards: Field 'NOPE' not found");
    }
    EXPECT_TRUE(link.GetFields().empty());
}

TEST(DataSourceTest, DisabledSourceReportsInactiveToItsLinks) {
    TTestDataSet ds;
    ds.GetFieldDefs().Add("A", ftInteger);
    ds.Open();
    TEventRecorder recorder(ds);
    recorder.Clear();
    EXPECT_TRUE(recorder.Active());
    TDataSource source(&ds);
    source.SetEnabled(false);
    EXPECT_EQ(source.State(), dsInactive);
    source.SetEnabled(true);
    EXPECT_EQ(source.State(), dsBrowse);
}

TEST(DataSourceTest, AutoEditStartsEditingThroughALink) {
    TTestDataSet ds;
    ds.GetFieldDefs().Add("A", ftInteger);
    ds.AddRow({TTestDataSet::Int(1)});
    ds.Open();
    TEventRecorder recorder(ds);
    EXPECT_TRUE(recorder.Edit());
    EXPECT_EQ(ds.State(), dsEdit);
    EXPECT_TRUE(recorder.Editing());
}

TEST(DataSourceTest, CircularMasterDetailLinksAreRefused) {
    TLinkedDataSet first;
    TLinkedDataSet second;
    TDataSource ofFirst(&first);
    second.Master = &ofFirst;
    TDataSource ofSecond;
    first.Master = &ofSecond;
    try {
        ofSecond.SetDataSet(&second);
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Circular datalinks are not allowed");
    }
    EXPECT_EQ(ofSecond.GetDataSet(), nullptr);
    EXPECT_TRUE(first.IsLinkedTo(&ofFirst));
    EXPECT_FALSE(second.IsLinkedTo(&ofFirst));
    first.Master = nullptr;
    second.Master = nullptr;
}

TEST(DataSourceTest, DataSetOutlivedByItsSourceLeavesTheSourceEmpty) {
    TDataSource source;
    {
        TTestDataSet ds;
        ds.GetFieldDefs().Add("A", ftInteger);
        ds.Open();
        source.SetDataSet(&ds);
        EXPECT_EQ(source.State(), dsBrowse);
        ds.Close();
    }
    EXPECT_EQ(source.GetDataSet(), nullptr);
    EXPECT_EQ(source.State(), dsInactive);
}

}  // namespace
}  // namespace scrivello::testing
