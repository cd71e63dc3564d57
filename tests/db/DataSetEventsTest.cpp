// Event order of the data set operations, the required-field check and the error events.

#include <gtest/gtest.h>

#include <functional>

#include "db/TestDataSet.h"

namespace scrivello::testing {
namespace {

using TLog = std::vector<std::string>;

class DataSetEventsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The fourth argument marks ID as required, which the required-field tests rely on; NAME
        // holds at most 10 characters, the same size used for the generated row texts.
        m_ds.GetFieldDefs().Add("ID", ftInteger, 0, true);
        m_ds.GetFieldDefs().Add("NAME", ftString, 10);
        // Builds rows with ID 1, 2 and 3, so after Open the cursor is on ID 1 and the row count is
        // 3.
        for (int i = 1; i <= 3; ++i) {
            m_ds.AddRow({TTestDataSet::Int(i), TTestDataSet::Str("row" + std::to_string(i), 10)});
        }
        m_ds.Open();
        // The recorder is attached only after Open, and Clear drops anything it logged while being
        // attached, so every test starts from an empty log.
        m_recorder = std::make_unique<TEventRecorder>(m_ds);
        m_recorder->Clear();
    }

    // Entries starting with "link:" are notifications the recorder receives as a link; the other
    // entries are data set event names. The order of both kinds is interleaved in one list.
    TLog& Events() { return m_recorder->Log; }

    TTestDataSet m_ds;
    std::unique_ptr<TEventRecorder> m_recorder;
};

// One row of the event-order table: Prepare brings the data set into the starting state, and only
// the events of Action are compared with Expected.
struct TEventOrderCase {
    const char* Name;
    // Runs before the log is cleared, so events it causes never reach the comparison.
    std::function<void(TTestDataSet&)> Prepare;
    std::function<void(TTestDataSet&)> Action;
    TLog Expected;
};

// Names the case in test listings and failures.
void PrintTo(const TEventOrderCase& c, std::ostream* os) {
    *os << c.Name;
}

class EventOrderTest : public DataSetEventsTest,
                       public ::testing::WithParamInterface<TEventOrderCase> {};

// Clearing between Prepare and Action is what isolates the operation under test from the events of
// its setup.
TEST_P(EventOrderTest, FollowsTheOperationOrder) {
    GetParam().Prepare(m_ds);
    m_recorder->Clear();
    GetParam().Action(m_ds);
    EXPECT_EQ(Events(), GetParam().Expected);
}

// Used by cases that start from the browse state on the first row.
const auto kNothing = [](TTestDataSet&) {};

// Append and Insert log the same sequence; only the position of the new record differs, which is
// checked separately. Edit logs no scroll events, while cancelling an insert and deleting do,
// because the current record changes. Delete during an insert logs the cancel sequence instead of
// a delete, and a second Edit logs nothing at all.
INSTANTIATE_TEST_SUITE_P(
    Operations, EventOrderTest,
    ::testing::Values(
        TEventOrderCase{
            "Append",
            kNothing,
            [](TTestDataSet& d) { d.Append(); },
            {"link:CheckBrowseMode", "BeforeInsert", "BeforeScroll", "link:State(dsInsert)",
             "OnNewRecord", "link:DataSetChanged", "AfterInsert", "AfterScroll"}},
        TEventOrderCase{
            "Insert",
            kNothing,
            [](TTestDataSet& d) { d.Insert(); },
            {"link:CheckBrowseMode", "BeforeInsert", "BeforeScroll", "link:State(dsInsert)",
             "OnNewRecord", "link:DataSetChanged", "AfterInsert", "AfterScroll"}},
        TEventOrderCase{"Edit",
                        kNothing,
                        [](TTestDataSet& d) { d.Edit(); },
                        {"link:CheckBrowseMode", "BeforeEdit", "InternalEdit", "link:State(dsEdit)",
                         "link:RecordChanged()", "AfterEdit"}},
        TEventOrderCase{"PostOfEdit",
                        [](TTestDataSet& d) {
                            // Editing row 1 keeps its ID, so the required check passes and the
                            // write to NAME gives Post a modified record.
                            d.Edit();
                            d.FieldByName("NAME").SetAsString("x");
                        },
                        [](TTestDataSet& d) { d.Post(); },
                        {"link:CheckBrowseMode", "BeforePost", "InternalPost",
                         "link:State(dsBrowse)", "link:DataSetChanged", "AfterPost"}},
        TEventOrderCase{"CancelOfEdit",
                        [](TTestDataSet& d) { d.Edit(); },
                        [](TTestDataSet& d) { d.Cancel(); },
                        {"link:CheckBrowseMode", "BeforeCancel", "InternalCancel",
                         "link:State(dsBrowse)", "link:DataSetChanged", "AfterCancel"}},
        TEventOrderCase{
            "CancelOfInsert",
            [](TTestDataSet& d) { d.Insert(); },
            [](TTestDataSet& d) { d.Cancel(); },
            {"link:CheckBrowseMode", "BeforeCancel", "BeforeScroll", "InternalCancel",
             "link:State(dsBrowse)", "link:DataSetChanged", "AfterCancel", "AfterScroll"}},
        TEventOrderCase{"Delete",
                        kNothing,
                        [](TTestDataSet& d) { d.Delete(); },
                        {"link:CheckBrowseMode", "BeforeDelete", "BeforeScroll", "InternalDelete",
                         "link:DataSetChanged", "AfterDelete", "AfterScroll"}},
        TEventOrderCase{
            "DeleteWhileInsertingCancels",
            [](TTestDataSet& d) { d.Append(); },
            [](TTestDataSet& d) { d.Delete(); },
            {"link:CheckBrowseMode", "BeforeCancel", "BeforeScroll", "InternalCancel",
             "link:State(dsBrowse)", "link:DataSetChanged", "AfterCancel", "AfterScroll"}},
        TEventOrderCase{"EditWhileEditingDoesNothing",
                        [](TTestDataSet& d) { d.Edit(); },
                        [](TTestDataSet& d) { d.Edit(); },
                        {}},
        TEventOrderCase{"FieldWriteNotifiesTheField",
                        [](TTestDataSet& d) { d.Edit(); },
                        [](TTestDataSet& d) { d.FieldByName("NAME").SetAsString("y"); },
                        {"link:RecordChanged(NAME)"}}),
    [](const ::testing::TestParamInfo<TEventOrderCase>& info) { return info.param.Name; });

// ID must be set because the fixture marks it required; after Post the new row is the fourth of
// four and the cursor stays on it.
TEST_F(DataSetEventsTest, AppendPlacesTheNewRecordAfterTheLastAndPostStoresItThere) {
    m_ds.Append();
    EXPECT_EQ(m_ds.State(), dsInsert);
    m_ds.FieldByName("ID").SetAsInteger(9);
    m_ds.Post();
    ASSERT_EQ(m_ds.Rows.size(), 4u);
    EXPECT_EQ(m_ds.FieldByName("ID").AsInteger(), 9);
    EXPECT_EQ(m_ds.RecNo(), 4);
}

// Next moves to ID 2; the inserted record takes position 2 and the former ID 2 row follows it,
// which the final Next shows.
TEST_F(DataSetEventsTest, InsertPlacesTheNewRecordBeforeTheCurrentOne) {
    m_ds.Next();
    m_ds.Insert();
    m_ds.FieldByName("ID").SetAsInteger(7);
    m_ds.Post();
    EXPECT_EQ(m_ds.RecNo(), 2);
    m_ds.Next();
    EXPECT_EQ(m_ds.FieldByName("ID").AsInteger(), 2);
}

// Modified stays false right after Append, becomes true with the first field write and is false
// again once Post returns to browse.
TEST_F(DataSetEventsTest, ModifiedFlagIsSetByAFieldWriteAndClearedByTheStateChange) {
    m_ds.Append();
    EXPECT_FALSE(m_ds.Modified());
    m_ds.FieldByName("NAME").SetAsString("a");
    EXPECT_TRUE(m_ds.Modified());
    m_ds.FieldByName("ID").SetAsInteger(4);
    m_ds.Post();
    EXPECT_FALSE(m_ds.Modified());
}

TEST_F(DataSetEventsTest, FieldWritesInTheNewRecordStepDoNotCountAsModified) {
    // The handler writes into the fresh record, yet the flag stays false and the value is kept.
    m_ds.OnNewRecord = [](TDataSet& d) { d.FieldByName("ID").SetAsInteger(42); };
    m_ds.Append();
    EXPECT_FALSE(m_ds.Modified());
    EXPECT_EQ(m_ds.FieldByName("ID").AsInteger(), 42);
}

// The exception from the new-record step is raised to the caller after the insert has been
// cancelled: the state is browse again, the row count stays 3, InternalCancel is logged and
// AfterInsert never is.
TEST_F(DataSetEventsTest, FailingNewRecordStepCancelsTheInsertAndIsRaisedAgain) {
    m_ds.OnNewRecord = [](TDataSet&) { throw EDatabaseError("no folder"); };
    EXPECT_THROW(m_ds.Append(), EDatabaseError);
    EXPECT_EQ(m_ds.State(), dsBrowse);
    EXPECT_EQ(m_ds.Rows.size(), 3u);
    EXPECT_NE(std::find(Events().begin(), Events().end(), "InternalCancel"), Events().end());
    EXPECT_EQ(std::find(Events().begin(), Events().end(), "AfterInsert"), Events().end());
}

// The data set is reopened with no rows; Edit then starts an insert, and the second log entry is
// BeforeInsert because the first is the browse-mode check, as in the Append case.
TEST_F(DataSetEventsTest, EditOfAnEmptyDataSetStartsAnInsert) {
    m_ds.Close();
    m_ds.Rows.clear();
    m_ds.Open();
    m_recorder->Clear();
    m_ds.Edit();
    EXPECT_EQ(m_ds.State(), dsInsert);
    EXPECT_EQ(Events().at(1), "BeforeInsert");
}

// Each refusal message starts with the data set name followed by a colon; the required-field
// message further down has no such prefix.
TEST_F(DataSetEventsTest, RefusedOperationsCarryTheDataSetName) {
    struct TCase {
        std::function<void()> Action;
        const char* Message;
    };
    const TCase cases[] = {
        {[&] { m_ds.Post(); }, "Tbl: Dataset not in edit or insert mode"},
        {[&] { m_ds.FieldByName("NAME").SetAsString("z"); }, "Tbl: Dataset is not in edit mode."},
        {[&] { m_ds.FieldByName("NOPE"); }, "Tbl: Field 'NOPE' not found"},
    };
    for (const TCase& c : cases) {
        try {
            c.Action();
            // ADD_FAILURE instead of FAIL keeps the loop running, and the message names the case
            // that did not throw.
            ADD_FAILURE() << c.Message;
        } catch (const EDatabaseError& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
    }
}

TEST_F(DataSetEventsTest, DeleteOfAnEmptyDataSetFails) {
    // Deletes the current record until none is left; the loop ends after three rounds.
    while (!m_ds.IsEmpty()) {
        m_ds.Delete();
    }
    EXPECT_EQ(m_ds.State(), dsBrowse);
    try {
        m_ds.Delete();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Tbl: Cannot perform this operation on an empty dataset");
    }
}

// The read-only check comes after the browse-mode check but before any Before event, so the log
// holds exactly one entry and the state never leaves browse.
TEST_F(DataSetEventsTest, ReadOnlyDataSetRefusesEveryChangeBeforeAnyEvent) {
    m_ds.ReadOnly = true;
    for (const auto& action : std::vector<std::function<void()>>{
             [&] { m_ds.Append(); }, [&] { m_ds.Insert(); }, [&] { m_ds.Edit(); }}) {
        // Cleared per action so each one is checked against a log of its own.
        m_recorder->Clear();
        try {
            action();
            FAIL();
        } catch (const EDatabaseError& e) {
            EXPECT_STREQ(e.what(), "Tbl: Cannot modify a read-only dataset");
        }
        EXPECT_EQ(Events(), TLog{"link:CheckBrowseMode"});
        EXPECT_EQ(m_ds.State(), dsBrowse);
    }
}

// Navigation, counting and every change share the same closed-state message.
TEST_F(DataSetEventsTest, ClosedDataSetRefusesNavigationCountingAndChanges) {
    m_ds.Close();
    for (const auto& action : std::vector<std::function<void()>>{
             [&] { m_ds.First(); }, [&] { m_ds.Next(); }, [&] { m_ds.RecordCount(); },
             [&] { m_ds.Append(); }, [&] { m_ds.Edit(); }, [&] { m_ds.Delete(); }}) {
        try {
            action();
            FAIL();
        } catch (const EDatabaseError& e) {
            EXPECT_STREQ(e.what(), "Tbl: Cannot perform this operation on a closed dataset");
        }
    }
}

// The post fails because ID was never set; the state stays insert, the text written to NAME is
// kept in the buffer and no row is added.
TEST_F(DataSetEventsTest, RequiredFieldWithoutValueStopsThePostAndKeepsTheBuffer) {
    m_ds.Append();
    m_ds.FieldByName("NAME").SetAsString("kept");
    try {
        m_ds.Post();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Field 'ID' must have a value");
    }
    EXPECT_EQ(m_ds.State(), dsInsert);
    EXPECT_EQ(m_ds.FieldByName("NAME").AsString(), "kept");
    EXPECT_EQ(m_ds.Rows.size(), 3u);

    // With a display label the message names the label instead of the field name.
    m_ds.FieldByName("ID").SetDisplayLabel("Identifier");
    EXPECT_THROW(
        {
            try {
                m_ds.Post();
            } catch (const EDatabaseError& e) {
                EXPECT_STREQ(e.what(), "Field 'Identifier' must have a value");
                // Rethrows so EXPECT_THROW sees the exception type while the inner check has
                // already compared the text.
                throw;
            }
        },
        EDatabaseError);
}

// A read-only required field is skipped, so Post succeeds with ID unset and the row count grows
// from 3 to 4.
TEST_F(DataSetEventsTest, RequiredCheckSkipsReadOnlyFields) {
    m_ds.Append();
    m_ds.FieldByName("ID").SetReadOnly(true);
    m_ds.Post();
    EXPECT_EQ(m_ds.Rows.size(), 4u);
}

struct TErrorEventCase {
    const char* Name;
    TDataAction Action;
};

void PrintTo(const TErrorEventCase& c, std::ostream* os) {
    *os << c.Name;
}

class ErrorEventTest : public DataSetEventsTest,
                       public ::testing::WithParamInterface<TErrorEventCase> {};

// With FailPosts at 1 the first post fails and the handler chooses the outcome: Retry posts the
// new value and returns to browse, Abort raises EAbort and Fail raises the error, both leaving the
// data set in edit with the buffer intact. The handler runs once in every branch.
TEST_P(ErrorEventTest, PostErrorIsRetriedAbortedOrRaised) {
    const TDataAction answer = GetParam().Action;
    int calls = 0;
    // Checks that the handler gets the failure message and then writes the answer through the
    // reference parameter.
    m_ds.OnPostError = [&](TDataSet&, EDatabaseError& error, TDataAction& action) {
        ++calls;
        EXPECT_STREQ(error.what(), "Tbl: Post failed");
        action = answer;
    };
    m_ds.Edit();
    m_ds.FieldByName("NAME").SetAsString("new");
    m_ds.FailPosts = 1;
    switch (answer) {
        case daRetry:
            m_ds.Post();
            EXPECT_EQ(m_ds.State(), dsBrowse);
            EXPECT_EQ(m_ds.FieldByName("NAME").AsString(), "new");
            break;
        case daAbort:
            EXPECT_THROW(m_ds.Post(), EAbort);
            EXPECT_EQ(m_ds.State(), dsEdit);
            break;
        case daFail:
            EXPECT_THROW(m_ds.Post(), EDatabaseError);
            EXPECT_EQ(m_ds.State(), dsEdit);
            EXPECT_EQ(m_ds.FieldByName("NAME").AsString(), "new");
            break;
    }
    EXPECT_EQ(calls, 1);
}

// One planned failure for Edit and one for Delete. Retry lets both succeed, so the row count drops
// from 3 to 2; the other answers make both throw, leaving the state browse and 3 rows. Each
// handler runs exactly once.
TEST_P(ErrorEventTest, EditAndDeleteErrorsGoThroughTheirOwnEvents) {
    const TDataAction answer = GetParam().Action;
    int editCalls = 0;
    int deleteCalls = 0;
    m_ds.OnEditError = [&](TDataSet&, EDatabaseError&, TDataAction& action) {
        ++editCalls;
        action = answer;
    };
    m_ds.OnDeleteError = [&](TDataSet&, EDatabaseError&, TDataAction& action) {
        ++deleteCalls;
        action = answer;
    };
    m_ds.FailEdits = 1;
    m_ds.FailDeletes = 1;
    if (answer == daRetry) {
        m_ds.Edit();
        EXPECT_EQ(m_ds.State(), dsEdit);
        // Cancel returns the data set to browse before the delete is attempted.
        m_ds.Cancel();
        m_ds.Delete();
        EXPECT_EQ(m_ds.Rows.size(), 2u);
    } else {
        EXPECT_ANY_THROW(m_ds.Edit());
        EXPECT_EQ(m_ds.State(), dsBrowse);
        EXPECT_ANY_THROW(m_ds.Delete());
        EXPECT_EQ(m_ds.Rows.size(), 3u);
    }
    EXPECT_EQ(editCalls, 1);
    EXPECT_EQ(deleteCalls, 1);
}

// One instance per answer; the name doubles as the test suffix.
INSTANTIATE_TEST_SUITE_P(Answers, ErrorEventTest,
                         ::testing::Values(TErrorEventCase{"Retry", daRetry},
                                           TErrorEventCase{"Abort", daAbort},
                                           TErrorEventCase{"Fail", daFail}),
                         [](const ::testing::TestParamInfo<TErrorEventCase>& info) {
                             return info.param.Name;
                         });

// Without an OnPostError handler the failure reaches the caller and the data set stays in edit.
TEST_F(DataSetEventsTest, ErrorWithoutHandlerReachesTheCaller) {
    m_ds.Edit();
    m_ds.FailPosts = 1;
    EXPECT_THROW(m_ds.Post(), EDatabaseError);
    EXPECT_EQ(m_ds.State(), dsEdit);
}

// First after an untouched Append cancels the new record rather than posting it, so the row count
// stays 3 and BeforePost never appears.
TEST_F(DataSetEventsTest, UntouchedNewRecordIsCancelledWhenTheCursorMoves) {
    m_ds.Append();
    m_recorder->Clear();
    m_ds.First();
    EXPECT_EQ(m_ds.Rows.size(), 3u);
    EXPECT_EQ(Events().at(2), "BeforeCancel");
    EXPECT_EQ(std::find(Events().begin(), Events().end(), "BeforePost"), Events().end());
}

// The first new record was modified by the ID write, so the second Append posts it (4 rows) and
// then starts a new insert.
TEST_F(DataSetEventsTest, ModifiedNewRecordIsPostedWhenAnotherRecordIsBegun) {
    m_ds.Append();
    m_ds.FieldByName("ID").SetAsInteger(5);
    m_recorder->Clear();
    m_ds.Append();
    EXPECT_EQ(m_ds.Rows.size(), 4u);
    EXPECT_EQ(Events().at(2), "BeforePost");
    EXPECT_EQ(m_ds.State(), dsInsert);
}

// Close discards even a modified new record, and no record buffers remain allocated afterwards.
TEST_F(DataSetEventsTest, CloseWhileInsertingDiscardsTheNewRecord) {
    m_ds.Append();
    m_ds.FieldByName("ID").SetAsInteger(5);
    m_recorder->Clear();
    m_ds.Close();
    EXPECT_EQ(m_ds.Rows.size(), 3u);
    EXPECT_EQ(Events().at(1), "BeforeCancel");
    EXPECT_EQ(m_ds.AllocatedBuffers, 0);
}

// DisableControls nests: after two disables the first EnableControls still sends nothing to links.
// The second one sends exactly one state notice and one change notice at the end of the log,
// covering the Next, Edit and field write done in between.
TEST_F(DataSetEventsTest, DisabledControlsHearNothingUntilEnabledThenOneStateAndOneChange) {
    m_ds.DisableControls();
    m_ds.DisableControls();
    m_ds.Next();
    m_ds.Edit();
    m_ds.FieldByName("NAME").SetAsString("quiet");
    EXPECT_TRUE(m_ds.Modified());
    m_ds.EnableControls();
    TLog events;
    for (const auto& entry : Events()) {
        if (entry.rfind("link:", 0) == 0) {
            events.push_back(entry);
        }
    }
    EXPECT_TRUE(events.empty());
    m_ds.EnableControls();
    EXPECT_EQ(Events().back(), "link:DataSetChanged");
    EXPECT_EQ(Events()[Events().size() - 2], "link:State(dsEdit)");
}

// When the state did not change while disabled, enabling sends only the change notice.
TEST_F(DataSetEventsTest, EnablingControlsWithoutStateChangeSendsOnlyTheDataSetChange) {
    m_ds.DisableControls();
    m_ds.Next();
    m_recorder->Clear();
    m_ds.EnableControls();
    EXPECT_EQ(Events(), TLog{"link:DataSetChanged"});
}

// SetTempState returns the previous state, clears Modified and disables controls; RestoreState
// brings back edit and enables controls again, and neither step logs anything.
TEST_F(DataSetEventsTest, TemporaryStateSwitchesSilentlyAndClearsTheModifiedFlag) {
    m_ds.Edit();
    m_ds.FieldByName("NAME").SetAsString("m");
    m_recorder->Clear();
    const TDataSetState previous = m_ds.SetTempState(dsFilter);
    EXPECT_EQ(previous, dsEdit);
    EXPECT_EQ(m_ds.State(), dsFilter);
    EXPECT_FALSE(m_ds.Modified());
    EXPECT_TRUE(m_ds.ControlsDisabled());
    m_ds.RestoreState(previous);
    EXPECT_EQ(m_ds.State(), dsEdit);
    EXPECT_FALSE(m_ds.ControlsDisabled());
    EXPECT_TRUE(Events().empty());
}

// Opening a data set without field definitions fails, leaves it inactive and leaves no buffers
// allocated.
TEST_F(DataSetEventsTest, OpenWithoutFieldDefinitionsFailsAndStaysClosed) {
    TTestDataSet empty;
    try {
        empty.Open();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Tbl: There must be at least one field");
    }
    EXPECT_FALSE(empty.Active());
    EXPECT_EQ(empty.AllocatedBuffers, 0);
}

// Close notifies links before AfterClose; Open does the same and ends with AfterScroll, leaving
// the cursor on the first row (ID 1).
TEST_F(DataSetEventsTest, OpenAndCloseFireTheirEventsAndNotifyTheObservers) {
    m_ds.Close();
    EXPECT_EQ(Events(),
              (TLog{"BeforeClose", "link:Inactive", "link:State(dsInactive)", "AfterClose"}));
    m_recorder->Clear();
    m_ds.Open();
    EXPECT_EQ(Events(), (TLog{"BeforeOpen", "link:Active", "link:State(dsBrowse)", "AfterOpen",
                              "AfterScroll"}));
    EXPECT_EQ(m_ds.FieldByName("ID").AsInteger(), 1);
}

}  // namespace
}  // namespace scrivello::testing
