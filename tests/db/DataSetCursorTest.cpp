// Navigation over the record-buffer window, Bof/Eof, MoveBy, bookmarks, record numbers and the
// generic key searches, on the in-memory test data set.

#include <gtest/gtest.h>

#include "db/TestDataSet.h"

namespace scrivello::testing {
namespace {

class DataSetCursorTest : public ::testing::Test {
  protected:
    void Fill(int count) {
        ds.GetFieldDefs().Add("ID", ftInteger);
        ds.GetFieldDefs().Add("NAME", ftString, 10);
        for (int i = 1; i <= count; ++i) {
            ds.AddRow({TTestDataSet::Int(i), TTestDataSet::Str("Row" + std::to_string(i), 10)});
        }
        ds.Open();
    }
    int Id() { return ds.FieldByName("ID").AsInteger(); }

    TTestDataSet ds;
};

TEST_F(DataSetCursorTest, EmptyDataSetIsAtBothEnds) {
    Fill(0);
    EXPECT_TRUE(ds.Bof());
    EXPECT_TRUE(ds.Eof());
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_EQ(ds.MoveBy(1), 0);
    EXPECT_EQ(ds.RecNo(), -1);
    EXPECT_TRUE(ds.FieldByName("ID").IsNull());
    EXPECT_TRUE(ds.GetBookmark().IsEmpty());
}

TEST_F(DataSetCursorTest, MoveByStopsAtTheEndsAndReportsTheDistanceMoved) {
    Fill(5);
    EXPECT_TRUE(ds.Bof());
    EXPECT_FALSE(ds.Eof());
    struct TStep {
        int Distance;
        int Moved;
        int Id;
        bool Bof;
        bool Eof;
    };
    const TStep steps[] = {
        {2, 2, 3, false, false},   {10, 2, 5, false, true},   {1, 0, 5, false, true},
        {-1, -1, 4, false, false}, {-10, -3, 1, true, false}, {-1, 0, 1, true, false},
    };
    for (const TStep& step : steps) {
        EXPECT_EQ(ds.MoveBy(step.Distance), step.Moved) << step.Distance;
        EXPECT_EQ(Id(), step.Id);
        EXPECT_EQ(ds.Bof(), step.Bof);
        EXPECT_EQ(ds.Eof(), step.Eof);
    }
}

TEST_F(DataSetCursorTest, FirstAndLastSetTheirFlagsAndFireScrollEvents) {
    Fill(3);
    std::vector<std::string> log;
    ds.BeforeScroll = [&](TDataSet&) { log.push_back("before"); };
    ds.AfterScroll = [&](TDataSet&) { log.push_back("after"); };
    ds.Last();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(Id(), 3);
    ds.First();
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(Id(), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"before", "after", "before", "after"}));
}

TEST_F(DataSetCursorTest, SteppingThroughAWindowKeepsRecordsInOrderWithoutNewBuffers) {
    Fill(10);
    TTestDataSet& d = ds;
    TEventRecorder recorder(d);
    recorder.SetBufferCount(3);
    EXPECT_EQ(ds.BufferCount(), 3);
    EXPECT_EQ(ds.AllocatedBuffers, 4);
    for (int expected = 1; expected <= 10; ++expected) {
        EXPECT_EQ(Id(), expected);
        EXPECT_EQ(ds.RecNo(), expected);
        ds.Next();
    }
    EXPECT_TRUE(ds.Eof());
    for (int expected = 10; expected >= 1; --expected) {
        EXPECT_EQ(Id(), expected);
        ds.Prior();
    }
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(ds.MaxAllocatedBuffers, 4);
}

TEST_F(DataSetCursorTest, ScrollingPastTheWindowNotifiesTheShift) {
    Fill(5);
    TEventRecorder recorder(ds);
    recorder.SetBufferCount(2);
    recorder.Clear();
    ds.Next();
    ds.Next();
    std::vector<std::string> scrolls;
    for (const std::string& entry : recorder.Log) {
        if (entry.rfind("link:Scrolled", 0) == 0) {
            scrolls.push_back(entry);
        }
    }
    EXPECT_EQ(scrolls, (std::vector<std::string>{"link:Scrolled(0)", "link:Scrolled(-1)"}));
    EXPECT_EQ(ds.ActiveRecord(), 1);
    EXPECT_EQ(ds.WindowRecordCount(), 2);
}

TEST_F(DataSetCursorTest, ShrinkingTheWindowKeepsTheActiveRecord) {
    Fill(6);
    TEventRecorder recorder(ds);
    recorder.SetBufferCount(4);
    ds.MoveBy(3);
    EXPECT_EQ(Id(), 4);
    recorder.SetBufferCount(2);
    EXPECT_EQ(Id(), 4);
    EXPECT_EQ(ds.AllocatedBuffers, 3);
    ds.Next();
    EXPECT_EQ(Id(), 5);
}

TEST_F(DataSetCursorTest, BookmarkReturnsToItsRecord) {
    Fill(6);
    ds.MoveBy(3);
    const TBookmark mark = ds.GetBookmark();
    EXPECT_FALSE(mark.IsEmpty());
    EXPECT_TRUE(ds.BookmarkValid(mark));
    ds.First();
    EXPECT_LT(ds.CompareBookmarks(ds.GetBookmark(), mark), 0);
    ds.GotoBookmark(mark);
    EXPECT_EQ(Id(), 4);
    EXPECT_EQ(ds.CompareBookmarks(ds.GetBookmark(), mark), 0);
    ds.Delete();
    EXPECT_FALSE(ds.BookmarkValid(mark));
    static_assert(sizeof(TBookmark) <= 32);
}

TEST_F(DataSetCursorTest, EmptyBookmarkIsIgnored) {
    Fill(3);
    ds.Next();
    int scrolls = 0;
    ds.BeforeScroll = [&](TDataSet&) { ++scrolls; };
    ds.GotoBookmark(TBookmark());
    EXPECT_EQ(scrolls, 0);
    EXPECT_EQ(Id(), 2);
}

TEST_F(DataSetCursorTest, NewRecordHasNoBookmarkUntilPosted) {
    Fill(2);
    ds.Append();
    EXPECT_TRUE(ds.GetBookmark().IsEmpty());
    ds.FieldByName("ID").SetAsInteger(3);
    ds.Post();
    EXPECT_FALSE(ds.GetBookmark().IsEmpty());
}

TEST_F(DataSetCursorTest, DeletingTheLastRecordLeavesTheCursorOnTheNewLast) {
    Fill(3);
    ds.Last();
    ds.Delete();
    EXPECT_EQ(Id(), 2);
    ds.Delete();
    ds.Delete();
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_EQ(ds.State(), dsBrowse);
}

TEST_F(DataSetCursorTest, LocateFindsTheFirstMatchAndLeavesTheCursorWhenNothingMatches) {
    Fill(5);
    ds.AddRow({TTestDataSet::Int(6), TTestDataSet::Str("Row3", 10)});
    ds.Refresh();
    std::vector<std::string> log;
    ds.BeforeScroll = [&](TDataSet&) { log.push_back("before"); };
    ds.AfterScroll = [&](TDataSet&) { log.push_back("after"); };

    EXPECT_TRUE(ds.Locate("NAME", TVariant("Row3"), {}));
    EXPECT_EQ(Id(), 3);
    EXPECT_TRUE(ds.Found());
    EXPECT_EQ(log, (std::vector<std::string>{"before", "after"}));

    log.clear();
    EXPECT_FALSE(ds.Locate("NAME", TVariant("row4"), {}));
    EXPECT_FALSE(ds.Found());
    EXPECT_EQ(Id(), 3);
    EXPECT_EQ(log, (std::vector<std::string>{"before"}));

    EXPECT_TRUE(ds.Locate("NAME", TVariant("row4"), {loCaseInsensitive}));
    EXPECT_EQ(Id(), 4);
    EXPECT_TRUE(ds.Locate("NAME", TVariant("Row"), {loPartialKey}));
    EXPECT_EQ(Id(), 1);
    EXPECT_TRUE(ds.Locate("ID;NAME", TVariant::Array({TVariant(6), TVariant("Row3")}), {}));
    EXPECT_EQ(Id(), 6);
    EXPECT_EQ(ds.RecNo(), 6);
}

TEST_F(DataSetCursorTest, LookupReadsAnotherRecordWithoutMoving) {
    Fill(4);
    ds.Next();
    int scrolls = 0;
    ds.AfterScroll = [&](TDataSet&) { ++scrolls; };
    EXPECT_EQ(ds.Lookup("ID", TVariant(3), "NAME").AsString(), "Row3");
    EXPECT_TRUE(ds.Lookup("ID", TVariant(99), "NAME").IsNull());
    EXPECT_FALSE(ds.Found());
    const TVariant both = ds.Lookup("NAME", TVariant("Row4"), "ID;NAME");
    ASSERT_TRUE(both.IsArray());
    EXPECT_EQ(both[0].AsInteger(), 4);
    EXPECT_EQ(Id(), 2);
    EXPECT_EQ(scrolls, 0);
    ds.Next();
    EXPECT_EQ(Id(), 3);
}

TEST_F(DataSetCursorTest, VisitingTheRecordsLeavesCursorStateAndObserversAlone) {
    Fill(5);
    TEventRecorder recorder(ds);
    recorder.SetBufferCount(2);
    ds.MoveBy(2);
    ds.Edit();
    ds.FieldByName("NAME").SetAsString("Edited");
    recorder.Clear();
    std::vector<int> ids;
    std::vector<TBookmark> marks;
    ds.ForEachRecord([&](const TBookmark& mark) {
        ids.push_back(Id());
        marks.push_back(mark);
        return ids.size() < 4;
    });
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(recorder.Log.empty());
    EXPECT_EQ(ds.State(), dsEdit);
    EXPECT_TRUE(ds.Modified());
    EXPECT_EQ(ds.FieldByName("NAME").AsString(), "Edited");
    ds.Post();
    EXPECT_EQ(Id(), 3);
    EXPECT_EQ(ds.Rows[2].Values[1], TTestDataSet::Str("Edited", 10));
    ds.GotoBookmark(marks[0]);
    EXPECT_EQ(Id(), 1);
    EXPECT_THROW(ds.ForEachRecord([](const TBookmark&) -> bool { throw EDatabaseError("stop"); }),
                 EDatabaseError);
    EXPECT_EQ(ds.State(), dsBrowse);
    ds.Next();
    EXPECT_EQ(Id(), 2);
}

TEST_F(DataSetCursorTest, RecordCountAndRecNoFollowTheRows) {
    Fill(4);
    EXPECT_EQ(ds.RecordCount(), 4);
    ds.Last();
    EXPECT_EQ(ds.RecNo(), 4);
    ds.Append();
    EXPECT_EQ(ds.RecNo(), -1);
}

}  // namespace
}  // namespace scrivello::testing
