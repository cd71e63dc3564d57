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
        ds.GetFieldDefs().Add("ID", ftInteger, 0, true);
        ds.GetFieldDefs().Add("NAME", ftString, 10);
        for (int i = 1; i <= 3; ++i) {
            ds.AddRow({TTestDataSet::Int(i), TTestDataSet::Str("row" + std::to_string(i), 10)});
        }
        ds.Open();
        recorder = std::make_unique<TEventRecorder>(ds);
        recorder->Clear();
    }

    TLog& Events() { return recorder->Log; }

    TTestDataSet ds;
    std::unique_ptr<TEventRecorder> recorder;
};

struct TEventOrderCase {
    const char* name;
    std::function<void(TTestDataSet&)> Prepare;
    std::function<void(TTestDataSet&)> Action;
    TLog Expected;
};

// Names the case in test listings and failures.
void PrintTo(const TEventOrderCase& c, std::ostream* os) {
    *os << c.name;
}

class EventOrderTest : public DataSetEventsTest,
                       public ::testing::WithParamInterface<TEventOrderCase> {};

TEST_P(EventOrderTest, FollowsTheOperationOrder) {
    GetParam().Prepare(ds);
    recorder->Clear();
    GetParam().Action(ds);
    EXPECT_EQ(Events(), GetParam().Expected);
}

const auto kNothing = [](TTestDataSet&) {};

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
    [](const ::testing::TestParamInfo<TEventOrderCase>& info) { return info.param.name; });

TEST_F(DataSetEventsTest, AppendPlacesTheNewRecordAfterTheLastAndPostStoresItThere) {
    ds.Append();
    EXPECT_EQ(ds.State(), dsInsert);
    ds.FieldByName("ID").SetAsInteger(9);
    ds.Post();
    ASSERT_EQ(ds.Rows.size(), 4u);
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 9);
    EXPECT_EQ(ds.RecNo(), 4);
}

TEST_F(DataSetEventsTest, InsertPlacesTheNewRecordBeforeTheCurrentOne) {
    ds.Next();
    ds.Insert();
    ds.FieldByName("ID").SetAsInteger(7);
    ds.Post();
    EXPECT_EQ(ds.RecNo(), 2);
    ds.Next();
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 2);
}

TEST_F(DataSetEventsTest, ModifiedFlagIsSetByAFieldWriteAndClearedByTheStateChange) {
    ds.Append();
    EXPECT_FALSE(ds.Modified());
    ds.FieldByName("NAME").SetAsString("a");
    EXPECT_TRUE(ds.Modified());
    ds.FieldByName("ID").SetAsInteger(4);
    ds.Post();
    EXPECT_FALSE(ds.Modified());
}

TEST_F(DataSetEventsTest, FieldWritesInTheNewRecordStepDoNotCountAsModified) {
    ds.OnNewRecord = [](TDataSet& d) { d.FieldByName("ID").SetAsInteger(42); };
    ds.Append();
    EXPECT_FALSE(ds.Modified());
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 42);
}

TEST_F(DataSetEventsTest, FailingNewRecordStepCancelsTheInsertAndIsRaisedAgain) {
    ds.OnNewRecord = [](TDataSet&) { throw EDatabaseError("no folder"); };
    EXPECT_THROW(ds.Append(), EDatabaseError);
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.Rows.size(), 3u);
    EXPECT_NE(std::find(Events().begin(), Events().end(), "InternalCancel"), Events().end());
    EXPECT_EQ(std::find(Events().begin(), Events().end(), "AfterInsert"), Events().end());
}

TEST_F(DataSetEventsTest, EditOfAnEmptyDataSetStartsAnInsert) {
    ds.Close();
    ds.Rows.clear();
    ds.Open();
    recorder->Clear();
    ds.Edit();
    EXPECT_EQ(ds.State(), dsInsert);
    EXPECT_EQ(Events().at(1), "BeforeInsert");
}

TEST_F(DataSetEventsTest, RefusedOperationsCarryTheDataSetName) {
    struct TCase {
        std::function<void()> Action;
        const char* Message;
    };
    const TCase cases[] = {
        {[&] { ds.Post(); }, "Tbl: Dataset not in edit or insert mode"},
        {[&] { ds.FieldByName("NAME").SetAsString("z"); }, "Tbl: Dataset is not in edit mode."},
        {[&] { ds.FieldByName("NOPE"); }, "Tbl: Field 'NOPE' not found"},
    };
    for (const TCase& c : cases) {
        try {
            c.Action();
            ADD_FAILURE() << c.Message;
        } catch (const EDatabaseError& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
    }
}

TEST_F(DataSetEventsTest, DeleteOfAnEmptyDataSetFails) {
    while (!ds.IsEmpty()) {
        ds.Delete();
    }
    EXPECT_EQ(ds.State(), dsBrowse);
    try {
        ds.Delete();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Tbl: Cannot perform this operation on an empty dataset");
    }
}

TEST_F(DataSetEventsTest, ReadOnlyDataSetRefusesEveryChangeBeforeAnyEvent) {
    ds.ReadOnly = true;
    for (const auto& action : std::vector<std::function<void()>>{
             [&] { ds.Append(); }, [&] { ds.Insert(); }, [&] { ds.Edit(); }}) {
        recorder->Clear();
        try {
            action();
            FAIL();
        } catch (const EDatabaseError& e) {
            EXPECT_STREQ(e.what(), "Tbl: Cannot modify a read-only dataset");
        }
        EXPECT_EQ(Events(), TLog{"link:CheckBrowseMode"});
        EXPECT_EQ(ds.State(), dsBrowse);
    }
}

TEST_F(DataSetEventsTest, ClosedDataSetRefusesNavigationCountingAndChanges) {
    ds.Close();
    for (const auto& action : std::vector<std::function<void()>>{
             [&] { ds.First(); }, [&] { ds.Next(); }, [&] { ds.RecordCount(); },
             [&] { ds.Append(); }, [&] { ds.Edit(); }, [&] { ds.Delete(); }}) {
        try {
            action();
            FAIL();
        } catch (const EDatabaseError& e) {
            EXPECT_STREQ(e.what(), "Tbl: Cannot perform this operation on a closed dataset");
        }
    }
}

TEST_F(DataSetEventsTest, RequiredFieldWithoutValueStopsThePostAndKeepsTheBuffer) {
    ds.Append();
    ds.FieldByName("NAME").SetAsString("kept");
    try {
        ds.Post();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Field 'ID' must have a value");
    }
    EXPECT_EQ(ds.State(), dsInsert);
    EXPECT_EQ(ds.FieldByName("NAME").AsString(), "kept");
    EXPECT_EQ(ds.Rows.size(), 3u);

    ds.FieldByName("ID").SetDisplayLabel("Identifier");
    EXPECT_THROW(
        {
            try {
                ds.Post();
            } catch (const EDatabaseError& e) {
                EXPECT_STREQ(e.what(), "Field 'Identifier' must have a value");
                throw;
            }
        },
        EDatabaseError);
}

TEST_F(DataSetEventsTest, RequiredCheckSkipsReadOnlyFields) {
    ds.Append();
    ds.FieldByName("ID").SetReadOnly(true);
    ds.Post();
    EXPECT_EQ(ds.Rows.size(), 4u);
}

struct TErrorEventCase {
    const char* name;
    TDataAction Action;
};

void PrintTo(const TErrorEventCase& c, std::ostream* os) {
    *os << c.name;
}

class ErrorEventTest : public DataSetEventsTest,
                       public ::testing::WithParamInterface<TErrorEventCase> {};

TEST_P(ErrorEventTest, PostErrorIsRetriedAbortedOrRaised) {
    const TDataAction answer = GetParam().Action;
    int calls = 0;
    ds.OnPostError = [&](TDataSet&, EDatabaseError& error, TDataAction& action) {
        ++calls;
        EXPECT_STREQ(error.what(), "Tbl: Post failed");
        action = answer;
    };
    ds.Edit();
    ds.FieldByName("NAME").SetAsString("new");
    ds.FailPosts = 1;
    switch (answer) {
        case daRetry:
            ds.Post();
            EXPECT_EQ(ds.State(), dsBrowse);
            EXPECT_EQ(ds.FieldByName("NAME").AsString(), "new");
            break;
        case daAbort:
            EXPECT_THROW(ds.Post(), EAbort);
            EXPECT_EQ(ds.State(), dsEdit);
            break;
        case daFail:
            EXPECT_THROW(ds.Post(), EDatabaseError);
            EXPECT_EQ(ds.State(), dsEdit);
            EXPECT_EQ(ds.FieldByName("NAME").AsString(), "new");
            break;
    }
    EXPECT_EQ(calls, 1);
}

TEST_P(ErrorEventTest, EditAndDeleteErrorsGoThroughTheirOwnEvents) {
    const TDataAction answer = GetParam().Action;
    int editCalls = 0;
    int deleteCalls = 0;
    ds.OnEditError = [&](TDataSet&, EDatabaseError&, TDataAction& action) {
        ++editCalls;
        action = answer;
    };
    ds.OnDeleteError = [&](TDataSet&, EDatabaseError&, TDataAction& action) {
        ++deleteCalls;
        action = answer;
    };
    ds.FailEdits = 1;
    ds.FailDeletes = 1;
    if (answer == daRetry) {
        ds.Edit();
        EXPECT_EQ(ds.State(), dsEdit);
        ds.Cancel();
        ds.Delete();
        EXPECT_EQ(ds.Rows.size(), 2u);
    } else {
        EXPECT_ANY_THROW(ds.Edit());
        EXPECT_EQ(ds.State(), dsBrowse);
        EXPECT_ANY_THROW(ds.Delete());
        EXPECT_EQ(ds.Rows.size(), 3u);
    }
    EXPECT_EQ(editCalls, 1);
    EXPECT_EQ(deleteCalls, 1);
}

INSTANTIATE_TEST_SUITE_P(Answers, ErrorEventTest,
                         ::testing::Values(TErrorEventCase{"Retry", daRetry},
                                           TErrorEventCase{"Abort", daAbort},
                                           TErrorEventCase{"Fail", daFail}),
                         [](const ::testing::TestParamInfo<TErrorEventCase>& info) {
                             return info.param.name;
                         });

TEST_F(DataSetEventsTest, ErrorWithoutHandlerReachesTheCaller) {
    ds.Edit();
    ds.FailPosts = 1;
    EXPECT_THROW(ds.Post(), EDatabaseError);
    EXPECT_EQ(ds.State(), dsEdit);
}

TEST_F(DataSetEventsTest, UntouchedNewRecordIsCancelledWhenTheCursorMoves) {
    ds.Append();
    recorder->Clear();
    ds.First();
    EXPECT_EQ(ds.Rows.size(), 3u);
    EXPECT_EQ(Events().at(2), "BeforeCancel");
    EXPECT_EQ(std::find(Events().begin(), Events().end(), "BeforePost"), Events().end());
}

TEST_F(DataSetEventsTest, ModifiedNewRecordIsPostedWhenAnotherRecordIsBegun) {
    ds.Append();
    ds.FieldByName("ID").SetAsInteger(5);
    recorder->Clear();
    ds.Append();
    EXPECT_EQ(ds.Rows.size(), 4u);
    EXPECT_EQ(Events().at(2), "BeforePost");
    EXPECT_EQ(ds.State(), dsInsert);
}

TEST_F(DataSetEventsTest, CloseWhileInsertingDiscardsTheNewRecord) {
    ds.Append();
    ds.FieldByName("ID").SetAsInteger(5);
    recorder->Clear();
    ds.Close();
    EXPECT_EQ(ds.Rows.size(), 3u);
    EXPECT_EQ(Events().at(1), "BeforeCancel");
    EXPECT_EQ(ds.AllocatedBuffers, 0);
}

TEST_F(DataSetEventsTest, DisabledControlsHearNothingUntilEnabledThenOneStateAndOneChange) {
    ds.DisableControls();
    ds.DisableControls();
    ds.Next();
    ds.Edit();
    ds.FieldByName("NAME").SetAsString("quiet");
    EXPECT_TRUE(ds.Modified());
    ds.EnableControls();
    TLog events;
    for (const auto& entry : Events()) {
        if (entry.rfind("link:", 0) == 0) {
            events.push_back(entry);
        }
    }
    EXPECT_TRUE(events.empty());
    ds.EnableControls();
    EXPECT_EQ(Events().back(), "link:DataSetChanged");
    EXPECT_EQ(Events()[Events().size() - 2], "link:State(dsEdit)");
}

TEST_F(DataSetEventsTest, EnablingControlsWithoutStateChangeSendsOnlyTheDataSetChange) {
    ds.DisableControls();
    ds.Next();
    recorder->Clear();
    ds.EnableControls();
    EXPECT_EQ(Events(), TLog{"link:DataSetChanged"});
}

TEST_F(DataSetEventsTest, TemporaryStateSwitchesSilentlyAndClearsTheModifiedFlag) {
    ds.Edit();
    ds.FieldByName("NAME").SetAsString("m");
    recorder->Clear();
    const TDataSetState previous = ds.SetTempState(dsFilter);
    EXPECT_EQ(previous, dsEdit);
    EXPECT_EQ(ds.State(), dsFilter);
    EXPECT_FALSE(ds.Modified());
    EXPECT_TRUE(ds.ControlsDisabled());
    ds.RestoreState(previous);
    EXPECT_EQ(ds.State(), dsEdit);
    EXPECT_FALSE(ds.ControlsDisabled());
    EXPECT_TRUE(Events().empty());
}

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

TEST_F(DataSetEventsTest, OpenAndCloseFireTheirEventsAndNotifyTheObservers) {
    ds.Close();
    EXPECT_EQ(Events(),
              (TLog{"BeforeClose", "link:Inactive", "link:State(dsInactive)", "AfterClose"}));
    recorder->Clear();
    ds.Open();
    EXPECT_EQ(Events(), (TLog{"BeforeOpen", "link:Active", "link:State(dsBrowse)", "AfterOpen",
                              "AfterScroll"}));
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 1);
}

}  // namespace
}  // namespace scrivello::testing
