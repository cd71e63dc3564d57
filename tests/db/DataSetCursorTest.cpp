// Navigation over the record-buffer window, Bof/Eof, MoveBy, bookmarks, record numbers and the
// generic key searches, on the in-memory test data set.

#include <gtest/gtest.h>

#include "db/TestDataSet.h"

namespace scrivello::testing {
namespace {

// Each test fills m_ds once through Fill before using it; Id reads the current record's ID field.
class DataSetCursorTest : public ::testing::Test {
  protected:
    // Defines ID and a 10-character NAME, adds rows with IDs 1 to count named Row1, Row2 and so
    // on, then opens with the cursor on the first record.
    void Fill(int count) {
        m_ds.GetFieldDefs().Add("ID", ftInteger);
        m_ds.GetFieldDefs().Add("NAME", ftString, 10);
        for (int i = 1; i <= count; ++i) {
            m_ds.AddRow({TTestDataSet::Int(i), TTestDataSet::Str("Row" + std::to_string(i), 10)});
        }
        m_ds.Open();
    }
    int Id() { return m_ds.FieldByName("ID").AsInteger(); }

    TTestDataSet m_ds;
};

TEST_F(DataSetCursorTest, EmptyDataSetIsAtBothEnds) {
    Fill(0);
    EXPECT_TRUE(m_ds.Bof());
    EXPECT_TRUE(m_ds.Eof());
    EXPECT_TRUE(m_ds.IsEmpty());
    EXPECT_EQ(m_ds.MoveBy(1), 0);
    // With no records, RecNo is -1 and fields read as null.
    EXPECT_EQ(m_ds.RecNo(), -1);
    EXPECT_TRUE(m_ds.FieldByName("ID").IsNull());
    EXPECT_TRUE(m_ds.GetBookmark().IsEmpty());
}

TEST_F(DataSetCursorTest, MoveByStopsAtTheEndsAndReportsTheDistanceMoved) {
    Fill(5);
    EXPECT_TRUE(m_ds.Bof());
    EXPECT_FALSE(m_ds.Eof());
    struct TStep {
        int Distance;
        int Moved;
        int Id;
        bool Bof;
        bool Eof;
    };
    // Each step starts where the last ended. From ID 1, 2 moves to 3. 10 moves only 2, to 5, and
    // sets Eof. 1 more moves 0. -1 clears Eof at 4. -10 moves only -3, to 1, and sets Bof. -1 more
    // moves 0.
    const TStep steps[] = {
        {2, 2, 3, false, false},   {10, 2, 5, false, true},   {1, 0, 5, false, true},
        {-1, -1, 4, false, false}, {-10, -3, 1, true, false}, {-1, 0, 1, true, false},
    };
    for (const TStep& step : steps) {
        EXPECT_EQ(m_ds.MoveBy(step.Distance), step.Moved) << step.Distance;
        EXPECT_EQ(Id(), step.Id);
        EXPECT_EQ(m_ds.Bof(), step.Bof);
        EXPECT_EQ(m_ds.Eof(), step.Eof);
    }
}

TEST_F(DataSetCursorTest, FirstAndLastSetTheirFlagsAndFireScrollEvents) {
    Fill(3);
    std::vector<std::string> log;
    m_ds.BeforeScroll = [&](TDataSet&) { log.push_back("before"); };
    m_ds.AfterScroll = [&](TDataSet&) { log.push_back("after"); };
    m_ds.Last();
    EXPECT_TRUE(m_ds.Eof());
    EXPECT_EQ(Id(), 3);
    m_ds.First();
    EXPECT_TRUE(m_ds.Bof());
    EXPECT_EQ(Id(), 1);
    // Last and First each fire BeforeScroll, then AfterScroll, once.
    EXPECT_EQ(log, (std::vector<std::string>{"before", "after", "before", "after"}));
}

TEST_F(DataSetCursorTest, SteppingThroughAWindowKeepsRecordsInOrderWithoutNewBuffers) {
    Fill(10);
    TTestDataSet& d = m_ds;
    TEventRecorder recorder(d);
    // With three buffers, four are allocated, and walking all ten records both ways never
    // allocates more.
    recorder.SetBufferCount(3);
    EXPECT_EQ(m_ds.BufferCount(), 3);
    EXPECT_EQ(m_ds.AllocatedBuffers, 4);
    for (int expected = 1; expected <= 10; ++expected) {
        EXPECT_EQ(Id(), expected);
        EXPECT_EQ(m_ds.RecNo(), expected);
        m_ds.Next();
    }
    EXPECT_TRUE(m_ds.Eof());
    for (int expected = 10; expected >= 1; --expected) {
        EXPECT_EQ(Id(), expected);
        m_ds.Prior();
    }
    EXPECT_TRUE(m_ds.Bof());
    EXPECT_EQ(m_ds.MaxAllocatedBuffers, 4);
}

TEST_F(DataSetCursorTest, ScrollingPastTheWindowNotifiesTheShift) {
    Fill(5);
    TEventRecorder recorder(m_ds);
    recorder.SetBufferCount(2);
    recorder.Clear();
    m_ds.Next();
    m_ds.Next();
    std::vector<std::string> scrolls;
    for (const std::string& entry : recorder.Log) {
        if (entry.rfind("link:Scrolled", 0) == 0) {
            scrolls.push_back(entry);
        }
    }
    // In a two-record window the first Next logs Scrolled(0), and the second, which goes past the
    // window, logs Scrolled(-1). The active record is left in the window's last slot, index 1.
    EXPECT_EQ(scrolls, (std::vector<std::string>{"link:Scrolled(0)", "link:Scrolled(-1)"}));
    EXPECT_EQ(m_ds.ActiveRecord(), 1);
    EXPECT_EQ(m_ds.WindowRecordCount(), 2);
}

TEST_F(DataSetCursorTest, ShrinkingTheWindowKeepsTheActiveRecord) {
    Fill(6);
    TEventRecorder recorder(m_ds);
    recorder.SetBufferCount(4);
    m_ds.MoveBy(3);
    EXPECT_EQ(Id(), 4);
    // Shrinking from four buffers to two while on ID 4 keeps that record current and allocates
    // three; Next still reaches ID 5.
    recorder.SetBufferCount(2);
    EXPECT_EQ(Id(), 4);
    EXPECT_EQ(m_ds.AllocatedBuffers, 3);
    m_ds.Next();
    EXPECT_EQ(Id(), 5);
}

TEST_F(DataSetCursorTest, BookmarkReturnsToItsRecord) {
    Fill(6);
    m_ds.MoveBy(3);
    const TBookmark mark = m_ds.GetBookmark();
    EXPECT_FALSE(mark.IsEmpty());
    EXPECT_TRUE(m_ds.BookmarkValid(mark));
    m_ds.First();
    EXPECT_LT(m_ds.CompareBookmarks(m_ds.GetBookmark(), mark), 0);
    m_ds.GotoBookmark(mark);
    EXPECT_EQ(Id(), 4);
    EXPECT_EQ(m_ds.CompareBookmarks(m_ds.GetBookmark(), mark), 0);
    // Deleting the bookmarked record makes its bookmark invalid.
    m_ds.Delete();
    EXPECT_FALSE(m_ds.BookmarkValid(mark));
    // The bookmark type must stay within 32 bytes.
    static_assert(sizeof(TBookmark) <= 32);
}

TEST_F(DataSetCursorTest, EmptyBookmarkIsIgnored) {
    Fill(3);
    m_ds.Next();
    int scrolls = 0;
    m_ds.BeforeScroll = [&](TDataSet&) { ++scrolls; };
    // An empty bookmark leaves the cursor on ID 2 and fires no scroll event.
    m_ds.GotoBookmark(TBookmark());
    EXPECT_EQ(scrolls, 0);
    EXPECT_EQ(Id(), 2);
}

TEST_F(DataSetCursorTest, NewRecordHasNoBookmarkUntilPosted) {
    Fill(2);
    m_ds.Append();
    // An appended record has no bookmark before Post and gets one after.
    EXPECT_TRUE(m_ds.GetBookmark().IsEmpty());
    m_ds.FieldByName("ID").SetAsInteger(3);
    m_ds.Post();
    EXPECT_FALSE(m_ds.GetBookmark().IsEmpty());
}

TEST_F(DataSetCursorTest, DeletingTheLastRecordLeavesTheCursorOnTheNewLast) {
    Fill(3);
    m_ds.Last();
    // Deleting the last record moves the cursor to the new last, ID 2; deleting every record
    // leaves an empty set still in browse state.
    m_ds.Delete();
    EXPECT_EQ(Id(), 2);
    m_ds.Delete();
    m_ds.Delete();
    EXPECT_TRUE(m_ds.IsEmpty());
    EXPECT_EQ(m_ds.State(), dsBrowse);
}

TEST_F(DataSetCursorTest, LocateFindsTheFirstMatchAndLeavesTheCursorWhenNothingMatches) {
    Fill(5);
    // A second Row3, with ID 6, shows that Locate stops at the first match, ID 3.
    m_ds.AddRow({TTestDataSet::Int(6), TTestDataSet::Str("Row3", 10)});
    m_ds.Refresh();
    std::vector<std::string> log;
    m_ds.BeforeScroll = [&](TDataSet&) { log.push_back("before"); };
    m_ds.AfterScroll = [&](TDataSet&) { log.push_back("after"); };

    EXPECT_TRUE(m_ds.Locate("NAME", TVariant("Row3"), {}));
    EXPECT_EQ(Id(), 3);
    EXPECT_TRUE(m_ds.Found());
    EXPECT_EQ(log, (std::vector<std::string>{"before", "after"}));

    log.clear();
    // A failed Locate fires BeforeScroll but not AfterScroll and leaves the cursor on ID 3. The
    // match is case-sensitive unless loCaseInsensitive is given.
    EXPECT_FALSE(m_ds.Locate("NAME", TVariant("row4"), {}));
    EXPECT_FALSE(m_ds.Found());
    EXPECT_EQ(Id(), 3);
    EXPECT_EQ(log, (std::vector<std::string>{"before"}));

    EXPECT_TRUE(m_ds.Locate("NAME", TVariant("row4"), {loCaseInsensitive}));
    EXPECT_EQ(Id(), 4);
    // loPartialKey matches the prefix Row, first found at ID 1; several fields are joined with ;
    // and matched against an array of values.
    EXPECT_TRUE(m_ds.Locate("NAME", TVariant("Row"), {loPartialKey}));
    EXPECT_EQ(Id(), 1);
    EXPECT_TRUE(m_ds.Locate("ID;NAME", TVariant::Array({TVariant(6), TVariant("Row3")}), {}));
    EXPECT_EQ(Id(), 6);
    EXPECT_EQ(m_ds.RecNo(), 6);
}

TEST_F(DataSetCursorTest, LookupReadsAnotherRecordWithoutMoving) {
    Fill(4);
    m_ds.Next();
    int scrolls = 0;
    m_ds.AfterScroll = [&](TDataSet&) { ++scrolls; };
    // Lookup neither moves the cursor off ID 2 nor fires AfterScroll; a miss returns null and
    // clears Found, and naming two result fields returns an array.
    EXPECT_EQ(m_ds.Lookup("ID", TVariant(3), "NAME").AsString(), "Row3");
    EXPECT_TRUE(m_ds.Lookup("ID", TVariant(99), "NAME").IsNull());
    EXPECT_FALSE(m_ds.Found());
    const TVariant both = m_ds.Lookup("NAME", TVariant("Row4"), "ID;NAME");
    ASSERT_TRUE(both.IsArray());
    EXPECT_EQ(both[0].AsInteger(), 4);
    EXPECT_EQ(Id(), 2);
    EXPECT_EQ(scrolls, 0);
    m_ds.Next();
    EXPECT_EQ(Id(), 3);
}

TEST_F(DataSetCursorTest, VisitingTheRecordsLeavesCursorStateAndObserversAlone) {
    Fill(5);
    TEventRecorder recorder(m_ds);
    recorder.SetBufferCount(2);
    m_ds.MoveBy(2);
    m_ds.Edit();
    m_ds.FieldByName("NAME").SetAsString("Edited");
    recorder.Clear();
    std::vector<int> ids;
    std::vector<TBookmark> marks;
    // The callback returns false after four records, ending the walk. The pending edit of ID 3
    // survives, and no event reaches the recorder.
    m_ds.ForEachRecord([&](const TBookmark& mark) {
        ids.push_back(Id());
        marks.push_back(mark);
        return ids.size() < 4;
    });
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(recorder.Log.empty());
    EXPECT_EQ(m_ds.State(), dsEdit);
    EXPECT_TRUE(m_ds.Modified());
    EXPECT_EQ(m_ds.FieldByName("NAME").AsString(), "Edited");
    m_ds.Post();
    EXPECT_EQ(Id(), 3);
    // The Post after the walk still writes the edited name to the third row.
    EXPECT_EQ(m_ds.Rows[2].Values[1], TTestDataSet::Str("Edited", 10));
    m_ds.GotoBookmark(marks[0]);
    EXPECT_EQ(Id(), 1);
    // An exception from the callback propagates, and the cursor stays on ID 1 afterwards.
    EXPECT_THROW(m_ds.ForEachRecord([](const TBookmark&) -> bool { throw EDatabaseError("stop"); }),
                 EDatabaseError);
    EXPECT_EQ(m_ds.State(), dsBrowse);
    m_ds.Next();
    EXPECT_EQ(Id(), 2);
}

TEST_F(DataSetCursorTest, RecordCountAndRecNoFollowTheRows) {
    Fill(4);
    EXPECT_EQ(m_ds.RecordCount(), 4);
    m_ds.Last();
    EXPECT_EQ(m_ds.RecNo(), 4);
    m_ds.Append();
    // While appending, RecNo reads -1.
    EXPECT_EQ(m_ds.RecNo(), -1);
}

}  // namespace
}  // namespace scrivello::testing
