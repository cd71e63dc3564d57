/*
 * Tests the filter of the memory table: SetFilter compiles a LIKE search expression, SetFiltered
 * turns the narrowing of rows on and off, and the Find operations apply the filter either way. The
 * fixture fills an unlinked detail table with 15 rows: 14 texts in folder 1 chosen to probe case
 * folding, the ? and * wildcards, character sets, quotes and a long fragment, and one row whose
 * text is null. The tests check the visible rows and counts, whether a compiled expression exists,
 * change notifications, the record event, and what is left after a mask or compile error.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "db/Mask.h"
#include "store/StoreTestSupport.h"
#include "store/orbErrors.h"

namespace scrivello {
namespace {

using testing::AppendRow;
using testing::Column;
using testing::DefineMemos;
using testing::TEventLog;

// A run of 300 characters that appears inside exactly one row, between "pre" and "post", and is
// also used as a search fragment.
const std::string kLongFragment(300, 'w');

// The detail rows table, unlinked, with rows chosen for the search cases below.
class FilterTest : public ::testing::Test {
  protected:
    // Every test relies on the 15 rows added here; unfiltered, RecordCount is 15.
    void SetUp() override {
        DefineMemos(m_memos);
        m_memos.Open();
        for (const std::string& text : std::vector<std::string>{
                 "Xab", "AB", "cAbd", "a b", "CAFÉ", "un café", "aXc", "abbbc", "x-ray",
                 "don't stop", "Sunday", "UNSUNG", "suit", "pre" + kLongFragment + "post"})
            AppendRow(m_memos, 1, text);
        m_memos.Append();  // a row whose text is null
        // The null-text row is still given folder 1, like the appended rows.
        m_memos.FieldByName("FOLDER_ID").SetAsInteger(1);
        m_memos.Post();
    }

    // Wraps the fragment in * on both sides so LIKE tests for containment; for example "ab" gives
    // "UPPER( TEXT ) LIKE UPPER( '*ab*' )". The fragment is inserted as it is, with no escaping of
    // quotes.
    static std::string SearchExpression(const std::string& fragment,
                                        const char* field = "UPPER( TEXT )") {
        return std::string(field) + " LIKE UPPER( '*" + fragment + "*' )";
    }

    TorbMemTable m_memos;
};

struct TSearchCase {
    std::string Fragment;
    std::vector<std::string> Rows;
};

TEST_F(FilterTest, SearchTextNarrowsRowsToThoseContainingIt) {
    // The expected rows follow the fixture's row order. "[xy]" takes Sunday through its Y, and
    // "a?c" misses "abbbc" because ? stands for exactly one character.
    const TSearchCase cases[] = {
        {"ab", {"Xab", "AB", "cAbd", "abbbc"}},
        {"café", {"un café"}},  // only "a" to "z" fold: CAFÉ does not match
        {"a?c", {"aXc"}},
        {"a*c", {"aXc", "abbbc"}},
        {"[xy]", {"Xab", "aXc", "x-ray", "Sunday"}},
        {"don't", {"don't stop"}},
        {"sun", {"Sunday", "UNSUNG"}},
        {kLongFragment, {"pre" + kLongFragment + "post"}},  // the whole fragment is kept
    };
    for (const TSearchCase& c : cases) {
        // The field read straight from its slot and through its field object agree.
        for (const char* field : {"UPPER( TEXT )", "TRIM( TEXT )"}) {
            // Each case is run twice, once through UPPER and once through TRIM of the same field.
            m_memos.SetFilter(SearchExpression(c.Fragment, field));
            m_memos.SetFiltered(true);
            EXPECT_EQ(Column(m_memos, "TEXT"), c.Rows) << c.Fragment << " via " << field;
            // While filtered, RecordCount counts only the rows that pass.
            EXPECT_EQ(m_memos.RecordCount(), static_cast<int>(c.Rows.size())) << c.Fragment;
            // Turned off again so that the next case starts from all rows.
            m_memos.SetFiltered(false);
        }
    }
}

// "[ab" opens a set and never closes it. It still compiles, and the error comes only when a record
// is tested. The message shows the mask after UPPER, with the position of the fault.
TEST_F(FilterTest, UnclosedSetCompilesButFailsAtEveryRecordTest) {
    m_memos.SetFilter(SearchExpression("[ab"));
    ASSERT_NE(m_memos.CompiledFilter(), nullptr);
    // Run twice to show that the error is raised again on a second attempt.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            m_memos.FindFirst();
            ADD_FAILURE() << "no error";
        } catch (const EMaskException& e) {
            EXPECT_STREQ(e.what(), "'*[AB*' is an invalid mask at (2)");
        }
    }
    EXPECT_EQ(m_memos.State(), dsBrowse);  // the filtering state was left again
}

// Before the bad text, the filter "ab" shows 4 rows. After the compile fails, the new text is
// kept, there is no expression and no row is hidden.
TEST_F(FilterTest, FailedCompileKeepsTextDropsExpressionAndShowsAllRows) {
    m_memos.SetFilter(SearchExpression("ab"));
    m_memos.SetFiltered(true);
    ASSERT_EQ(m_memos.RecordCount(), 4);
    EXPECT_THROW(m_memos.SetFilter(SearchExpression("5'2")), EDatabaseError);
    EXPECT_EQ(m_memos.Filter(), SearchExpression("5'2"));
    EXPECT_EQ(m_memos.CompiledFilter(), nullptr);
    EXPECT_TRUE(m_memos.Filtered());
    EXPECT_TRUE(m_memos.IsFiltered());  // the flag keeps its previous value
    EXPECT_EQ(m_memos.RecordCount(), 15);
}

// With filtering off, the failed compile leaves both flags false and all 15 rows in view.
TEST_F(FilterTest, FailedCompileWithFilterOffChangesNothingVisible) {
    EXPECT_THROW(m_memos.SetFilter(SearchExpression("5'2")), EDatabaseError);
    EXPECT_FALSE(m_memos.Filtered());
    EXPECT_FALSE(m_memos.IsFiltered());
    EXPECT_EQ(m_memos.RecordCount(), 15);
}

// Setting Filtered to the value it already has must send no notification.
TEST_F(FilterTest, FilteredSetTwiceRefreshesOnce) {
    m_memos.SetFilter(SearchExpression("ab"));
    TEventLog log(m_memos);
    log.Notifications = true;
    m_memos.SetFiltered(true);
    const auto first = log.Take();
    EXPECT_NE(std::count(first.begin(), first.end(), "dataset-change"), 0);
    m_memos.SetFiltered(true);
    EXPECT_TRUE(log.Take().empty());
    m_memos.Close();  // while the log that observes the events still exists
}

TEST_F(FilterTest, FilterSetWhileUnfilteredCompilesWithoutRefreshing) {
    m_memos.Last();
    TEventLog log(m_memos);
    log.Notifications = true;
    m_memos.SetFilter(SearchExpression("ab"));
    EXPECT_NE(m_memos.CompiledFilter(), nullptr);
    EXPECT_FALSE(m_memos.IsFiltered());
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(m_memos.RecordCount(), 15);
    EXPECT_TRUE(m_memos.FieldByName("TEXT").IsNull());  // still on the last row
    m_memos.Close();  // while the log that observes the events still exists
}

// Text made only of blanks compiles to no expression, so IsFiltered stays false even though
// Filtered was set to true.
TEST_F(FilterTest, BlankFilterIsNoExpression) {
    m_memos.SetFilter("   \t ");
    m_memos.SetFiltered(true);
    EXPECT_EQ(m_memos.CompiledFilter(), nullptr);
    EXPECT_FALSE(m_memos.IsFiltered());
    EXPECT_EQ(m_memos.RecordCount(), 15);
}

// On a closed table, the text and flag are only stored. Open compiles the expression and Close
// drops it.
TEST_F(FilterTest, FilterTextSetWhileClosedIsCompiledAtOpen) {
    TorbMemTable table;
    DefineMemos(table);
    table.SetFilter("TEXT = 'two'");
    table.SetFiltered(true);
    EXPECT_EQ(table.CompiledFilter(), nullptr);
    table.Open();
    AppendRow(table, 1, "one");
    AppendRow(table, 1, "two");
    ASSERT_NE(table.CompiledFilter(), nullptr);
    EXPECT_EQ(Column(table, "TEXT"), std::vector<std::string>{"two"});
    table.Close();
    EXPECT_EQ(table.CompiledFilter(), nullptr);
}

// The event rejects first, and the expression sees only the 3-character texts; all three of these
// contain "a".
TEST_F(FilterTest, RecordEventRunsBeforeTheExpression) {
    int calls = 0;
    m_memos.SetOnFilterRecord([&](TDataSet& dataSet, bool& accept) {
        ++calls;
        accept = dataSet.FieldByName("TEXT").AsString().size() == 3;
    });
    m_memos.SetFilter(SearchExpression("a"));
    m_memos.SetFiltered(true);
    EXPECT_EQ(Column(m_memos, "TEXT"), (std::vector<std::string>{"Xab", "a b", "aXc"}));
    EXPECT_GT(calls, 0);
    // Rows the event rejects never reach an expression that would fail on them.
    m_memos.SetOnFilterRecord([](TDataSet&, bool& accept) { accept = false; });
    // "[x" would fail on any record it tests, but the event rejects every row first, so no error
    // is raised.
    m_memos.SetFilter(SearchExpression("[x"));
    EXPECT_EQ(m_memos.RecordCount(), 0);
}

// Filtered stays false, yet the Find calls skip rows that fail the filter. FindLast lands on
// "x-ray", and the full count of 15 shows that the view was not narrowed.
TEST_F(FilterTest, FindOperationsApplyTheFilterEvenWhenNotFiltered) {
    m_memos.SetFilter("TEXT = 'AB' OR TEXT = 'x-ray'");
    ASSERT_FALSE(m_memos.Filtered());
    EXPECT_TRUE(m_memos.FindFirst());
    EXPECT_EQ(m_memos.FieldByName("TEXT").AsString(), "AB");
    EXPECT_TRUE(m_memos.FindNext());
    EXPECT_EQ(m_memos.FieldByName("TEXT").AsString(), "x-ray");
    EXPECT_FALSE(m_memos.FindNext());
    EXPECT_TRUE(m_memos.FindLast());
    EXPECT_EQ(m_memos.FieldByName("TEXT").AsString(), "x-ray");
    EXPECT_TRUE(m_memos.FindPrior());
    EXPECT_EQ(m_memos.FieldByName("TEXT").AsString(), "AB");
    EXPECT_EQ(m_memos.RecordCount(), 15);
}

}  // namespace
}  // namespace scrivello
