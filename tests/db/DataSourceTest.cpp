// Data sources, data links and the master data link of a detail data set.

#include <gtest/gtest.h>

#include "db/TestDataSet.h"

namespace scrivello::testing {
namespace {

// Reports Master as its data source; the circular-link test sets it to build a loop between two
// data sets.
class TLinkedDataSet : public TTestDataSet {
  public:
    TDataSource* Master = nullptr;
    TDataSource* GetDataSource() const override { return Master; }
};

// m_cards is the named master with two rows; m_memos is the empty detail that owns m_link. The
// counters are reset last so that anything fired while the link is set up does not count.
class MasterDataLinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The name appears as the prefix of errors raised for the master.
        m_cards.SetName("orbCards");
        m_cards.GetFieldDefs().Add("FOLDER_ID", ftInteger);
        m_cards.GetFieldDefs().Add("NAME", ftString, 50);
        m_cards.AddRow({TTestDataSet::Int(1), TTestDataSet::Str("General", 50)});
        m_cards.AddRow({TTestDataSet::Int(2), TTestDataSet::Str("Letters", 50)});
        m_memos.GetFieldDefs().Add("FOLDER_ID", ftInteger);
        m_cards.Open();
        m_memos.Open();
        m_link.OnMasterChange = [this](TMasterDataLink&) { ++m_changes; };
        m_link.OnMasterDisable = [this](TMasterDataLink&) { ++m_disables; };
        m_link.SetFieldNames("FOLDER_ID");
        m_link.SetDataSource(&m_source);
        m_changes = 0;
        m_disables = 0;
    }

    // Declared before m_source and m_link, which point to them, so the data sets are constructed
    // first and destroyed last.
    TTestDataSet m_cards;
    TTestDataSet m_memos;
    TDataSource m_source{&m_cards};
    TMasterDataLink m_link{&m_memos};
    int m_changes = 0;
    int m_disables = 0;
};

// The single name in the field list resolves to the master's FOLDER_ID field object.
TEST_F(MasterDataLinkTest, ResolvesTheMasterFields) {
    ASSERT_EQ(m_link.GetFields().size(), 1u);
    EXPECT_EQ(m_link.GetFields()[0], &m_cards.FieldByName("FOLDER_ID"));
    EXPECT_EQ(m_link.DetailDataSet(), &m_memos);
}

// Scrolling counts one change; Edit and a write to NAME, which is not a link field, count none; a
// write to FOLDER_ID and the Post count one each, reaching 3. The link is never disabled.
TEST_F(MasterDataLinkTest, MasterScrollPostAndKeyChangesNotifyTheDetail) {
    m_cards.Next();
    EXPECT_EQ(m_changes, 1);
    m_cards.Edit();
    EXPECT_EQ(m_changes, 1);
    m_cards.FieldByName("NAME").SetAsString("Renamed");
    EXPECT_EQ(m_changes, 1);
    m_cards.FieldByName("FOLDER_ID").SetAsInteger(5);
    EXPECT_EQ(m_changes, 2);
    m_cards.Post();
    EXPECT_EQ(m_changes, 3);
    EXPECT_EQ(m_disables, 0);
}

// Closing the master disables the link and empties its field list; reopening resolves the field
// again and counts one change.
TEST_F(MasterDataLinkTest, ClosingTheMasterDisablesTheLink) {
    m_cards.Close();
    EXPECT_EQ(m_disables, 1);
    EXPECT_TRUE(m_link.GetFields().empty());
    m_cards.Open();
    EXPECT_EQ(m_changes, 1);
    EXPECT_EQ(m_link.GetFields().size(), 1u);
}

// While the detail is closed neither scrolling nor closing the master reaches the link.
TEST_F(MasterDataLinkTest, ClosedDetailHearsNothing) {
    m_memos.Close();
    m_cards.Next();
    m_cards.Close();
    EXPECT_EQ(m_changes, 0);
    EXPECT_EQ(m_disables, 0);
}

// Moving the master posts the detail's pending new record, leaving the detail in browse with one
// row.
TEST_F(MasterDataLinkTest, MovingTheMasterSettlesThePendingDetailRecord) {
    m_memos.Append();
    m_memos.FieldByName("FOLDER_ID").SetAsInteger(1);
    m_cards.Next();
    EXPECT_EQ(m_memos.State(), dsBrowse);
    EXPECT_EQ(m_memos.Rows.size(), 1u);
}

// The error carries the master's name, and the field list stays empty after the failed lookup.
TEST_F(MasterDataLinkTest, UnknownMasterFieldIsReportedWithTheMasterName) {
    try {
        m_link.SetFieldNames("NOPE");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "orbCards: Field 'NOPE' not found");
    }
    EXPECT_TRUE(m_link.GetFields().empty());
}

// Disabling the source makes it report dsInactive while the data set stays open; enabling restores
// dsBrowse.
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

// Edit called through the link returns true and puts the data set into dsEdit, which the link then
// reports.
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

// first already takes its master from ofSecond, so giving ofSecond the data set second, whose
// master is ofFirst, would close a loop. The call is refused and leaves ofSecond without a data
// set.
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
    // Masters are cleared before the objects go out of scope.
    first.Master = nullptr;
    second.Master = nullptr;
}

// The data set is destroyed inside the block while the source lives on; afterwards the source
// holds no data set and reports dsInactive.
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
