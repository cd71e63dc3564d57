// The direct text walk (ForEachRecordText) against the walk it stands in for (ForEachRecord
// reading the field): for each case two identical libraries are brought into the same state,
// one walked each way, and the rows, their order and bookmarks and the table's cursor
// afterwards must be the same.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "store/StoreTestSupport.h"

namespace scrivello {
namespace {

using testing::AppendFolder;
using testing::DefineCards;
using testing::DefineMemos;
using testing::OpenLinked;

struct TLinkedTables {
    TorbMemTable Cards;
    TorbMemTable Memos;
    // Declared after Cards, so Cards already exists when the data source is built from its
    // address.
    TDataSource CardsSource{&Cards};

    explicit TLinkedTables(TorbPerformance policy) {
        DefineCards(Cards);
        DefineMemos(Memos);
        // Only the detail table's policy varies between test runs.
        Memos.SetPerformance(policy);
        OpenLinked(Cards, Memos, CardsSource);
        for (int f = 1; f <= 4; ++f) AppendFolder(Cards, "Folder " + std::to_string(f));
        // Rows of folders 1 to 3 interleaved (folder 4 stays empty), some without text, one
        // empty, some beyond ASCII.
        const char* texts[] = {"pasta", "", "Brot", "olive", "café", "lemon", "naïve", "fig"};
        // Link off while appending, so rows can be posted for every folder whatever card is
        // current.
        Memos.SetMasterLinkInUse(false);
        for (int i = 0; i < 40; ++i) {
            Memos.Append();
            // Folder 1 gets rows 0, 3, … 39 (14 rows). Folders 2 and 3 get 13 each.
            Memos.FieldByName("FOLDER_ID").SetAsInteger(1 + i % 3);
            // Rows 3, 10, 17 and so on leave TEXT unset. Text "" (every eighth row from row 1) is
            // present but empty.
            if (i % 7 != 3) Memos.FieldByName("TEXT").SetAsString(texts[i % 8]);
            Memos.Post();
        }
        Memos.SetMasterLinkInUse(true);
        // Each case starts with folder 1 current.
        Cards.Locate("FOLDER_ID", TVariant(1), {});
    }

    // Where the table stands: cursor, record number, ends, state, modified flag, current ID.
    std::string Cursor() {
        std::string cursor = std::to_string(Memos.CursorPos()) + " " +
                             std::to_string(Memos.RecNo()) + (Memos.Bof() ? " bof" : "") +
                             (Memos.Eof() ? " eof" : "") + " state " +
                             std::to_string(Memos.State()) + (Memos.Modified() ? " modified" : "");
        // An empty view (folder 4) has no current row whose ID could be read.
        if (!Memos.IsEmpty()) cursor += " id " + Memos.FieldByName("ID").AsString();
        return cursor;
    }
};

struct TRow {
    TBookmark Mark;
    bool Present;
    std::string Text;
    bool operator==(const TRow& other) const {
        // Bookmarks only compare within one table, so rows from two libraries are compared by
        // presence and text instead.
        return Mark == other.Mark && Present == other.Present && Text == other.Text;
    }
};

// The rows as the cursor walk reads them, up to limit rows.
std::vector<TRow> CursorWalk(TorbMemTable& table, std::size_t limit) {
    // dynamic_cast on a reference throws std::bad_cast if TEXT is not a string field.
    auto& text = dynamic_cast<TStringField&>(table.FieldByName("TEXT"));
    std::vector<TRow> rows;
    std::string value;
    table.ForEachRecord([&](const TBookmark& mark) {
        const bool present = text.GetValue(value);
        rows.push_back({mark, present, value});
        // Returning false stops the walk once limit rows are gathered.
        return rows.size() < limit;
    });
    return rows;
}

std::vector<TRow> TextWalk(TorbMemTable& table, std::size_t limit) {
    std::vector<TRow> rows;
    const bool walked = table.ForEachRecordText(
        table.FieldByName("TEXT"), [&](const TBookmark& mark, bool present, std::string_view text) {
            rows.push_back({mark, present, std::string(text)});
            return rows.size() < limit;
        });
    // Every case here must be one the direct walk accepts. A false return means it declined.
    EXPECT_TRUE(walked);
    return rows;
}

// The ID of each row's record (moves the cursor).
std::vector<std::string> Ids(TorbMemTable& table, const std::vector<TRow>& rows) {
    std::vector<std::string> ids;
    for (const TRow& row : rows) {
        // Moves the cursor, so this runs only after the cursor comparisons.
        table.GotoBookmark(row.Mark);
        ids.push_back(table.FieldByName("ID").AsString());
    }
    return ids;
}

struct TWalkCase {
    const char* Name;
    std::function<void(TLinkedTables&)> Setup;
    // Larger than the 40 rows, so by default no walk is cut short.
    std::size_t Limit = 1000;
};

const TWalkCase kWalkCases[] = {
    {"one folder", [](TLinkedTables&) {}},
    {"another folder", [](TLinkedTables& l) { l.Cards.Locate("FOLDER_ID", TVariant(3), {}); }},
    {"an empty folder", [](TLinkedTables& l) { l.Cards.Locate("FOLDER_ID", TVariant(4), {}); }},
    {"every row, the link out of use", [](TLinkedTables& l) { l.Memos.SetMasterLinkInUse(false); }},
    {"a folder searched",
     [](TLinkedTables& l) {
         l.Memos.SetFilter("TEXT LIKE '*a*'");
         l.Memos.SetFiltered(true);
     }},
    {"the cursor inside the folder", [](TLinkedTables& l) { l.Memos.MoveBy(5); }},
    {"the cursor on the last row", [](TLinkedTables& l) { l.Memos.Last(); }},
    {"a walk stopped after three rows", [](TLinkedTables& l) { l.Memos.MoveBy(2); }, 3},
    {"rows deleted and moved to another folder",
     [](TLinkedTables& l) {
         l.Memos.MoveBy(2);
         // Deletes the third row, then edits the row that becomes current and moves it to folder
         // 2.
         l.Memos.Delete();
         l.Memos.Edit();
         l.Memos.FieldByName("FOLDER_ID").SetAsInteger(2);
         l.Memos.Post();
         l.Cards.Locate("FOLDER_ID", TVariant(2), {});
     }},
    {"rows ordered by their text", [](TLinkedTables& l) { l.Memos.SetIndexFieldNames("TEXT"); }},
    {"deleted rows kept as versions",
     [](TLinkedTables& l) {
         // With versioning on, the deleted row stays as a version, and the walk must skip it as
         // the cursor walk does.
         l.Memos.SetEnableVersioning(true);
         l.Memos.MoveBy(1);
         l.Memos.Delete();
     }},
    {"a new row pending",
     [](TLinkedTables& l) {
         // Leaves the table in insert state with an unposted row.
         l.Memos.Append();
         l.Memos.FieldByName("TEXT").SetAsString("new");
     }},
};

class RecordTextWalkTest : public ::testing::TestWithParam<TorbPerformance> {};

TEST_P(RecordTextWalkTest, GivesTheRowsAndCursorOfTheCursorWalk) {
    for (const TWalkCase& walkCase : kWalkCases) {
        SCOPED_TRACE(walkCase.Name);
        // Two libraries, because either walk might move the cursor and its bookmarks belong to its
        // own table.
        TLinkedTables byCursor(GetParam());
        TLinkedTables direct(GetParam());
        walkCase.Setup(byCursor);
        walkCase.Setup(direct);
        ASSERT_EQ(direct.Cursor(), byCursor.Cursor());
        const std::vector<TRow> expected = CursorWalk(byCursor.Memos, walkCase.Limit);
        const std::vector<TRow> rows = TextWalk(direct.Memos, walkCase.Limit);
        // The direct walk must leave the table where the cursor walk leaves it.
        EXPECT_EQ(direct.Cursor(), byCursor.Cursor());
        // Bookmarks are the table's own: compared within one library.
        EXPECT_TRUE(CursorWalk(direct.Memos, walkCase.Limit) == rows);
        ASSERT_EQ(rows.size(), expected.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].Present, expected[i].Present) << "row " << i;
            EXPECT_EQ(rows[i].Text, expected[i].Text) << "row " << i;
        }
        // The ID comparison moves the cursor, so it is skipped while a row is pending.
        if (direct.Memos.State() != dsBrowse) continue;
        EXPECT_EQ(Ids(direct.Memos, rows), Ids(byCursor.Memos, expected));
    }
}

// Runs every walk case under each of the three policies.
INSTANTIATE_TEST_SUITE_P(Policies, RecordTextWalkTest,
                         ::testing::Values(mtpfFast, mtpfBalanced, mtpfSmall));

// Filter and calculation events run code per record, and ID is not a text field. In each case
// ForEachRecordText must return false without calling the callback, leaving the walk to
// ForEachRecord.
TEST(RecordTextWalkTest, LeavesToTheCursorWalkWhatRunsCodePerRecordOrIsNoText) {
    struct TCase {
        const char* Name;
        std::function<void(TLinkedTables&)> Setup;
        const char* Field;
    };
    const TCase cases[] = {
        {"a filter event",
         [](TLinkedTables& l) {
             l.Memos.SetOnFilterRecord([](TDataSet&, bool& accept) { accept = true; });
             l.Memos.SetFiltered(true);
         },
         "TEXT"},
        {"a calculation event", [](TLinkedTables& l) { l.Memos.OnCalcFields = [](TDataSet&) {}; },
         "TEXT"},
        {"calculation on index", [](TLinkedTables& l) { l.Memos.SetRecalcOnIndex(true); }, "TEXT"},
        {"a number field", [](TLinkedTables&) {}, "ID"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Uses mtpfSmall throughout; the policy is not what these cases test.
        TLinkedTables library(mtpfSmall);
        c.Setup(library);
        int visits = 0;
        EXPECT_FALSE(library.Memos.ForEachRecordText(library.Memos.FieldByName(c.Field),
                                                     [&](const TBookmark&, bool, std::string_view) {
                                                         ++visits;
                                                         return true;
                                                     }));
        EXPECT_EQ(visits, 0);
    }
}

}  // namespace
}  // namespace scrivello
