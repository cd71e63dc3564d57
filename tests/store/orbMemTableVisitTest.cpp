// The walk over a table's stored records (ForEachRecord): which records it visits and in
// what order, with hidden records passed over or visited, and that it leaves the table as it
// found it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "store/StoreTestSupport.h"

namespace scrivello {
namespace {

using testing::AppendFolder;
using testing::AppendRow;
using testing::DefineCards;
using testing::DefineMemos;
using testing::OpenLinked;

// Folders 1 "Letters", 2 "Notes" and 3 "Empty" with the detail rows linked to them, folder 1
// current; rows by ID: 0 pear (folder 1), 1 apple (2), 2 fig (1), 3 banana (2), 4 apricot (1),
// 5 without text (1).
struct TSampleTables {
    // Cards holds the folders and Memos the detail rows; OpenLinked ties Memos to Cards through
    // CardsSource, so Memos can show only the current folder's rows.
    TorbMemTable Cards;
    TorbMemTable Memos;
    TDataSource CardsSource{&Cards};

    TSampleTables() {
        DefineCards(Cards);
        DefineMemos(Memos);
        OpenLinked(Cards, Memos, CardsSource);
        for (const char* name : {"Letters", "Notes", "Empty"}) AppendFolder(Cards, name);
        // The link is off while the rows of different folders are appended and is switched back on
        // afterwards, so the cursor again shows only the current folder's rows.
        Memos.SetMasterLinkInUse(false);
        for (const auto& [folder, text] :
             {std::pair{1, "pear"}, std::pair{2, "apple"}, std::pair{1, "fig"},
              std::pair{2, "banana"}, std::pair{1, "apricot"}})
            AppendRow(Memos, folder, text);
        // Row 5 gets only its folder and no text, which is why it sorts first under the text
        // index.
        Memos.Append();
        Memos.FieldByName("FOLDER_ID").SetAsInteger(1);
        Memos.Post();
        Memos.SetMasterLinkInUse(true);
        // With folder 1 current the cursor shows rows 0, 2, 4 and 5.
        GoToFolder(1);
    }

    // ASSERT_TRUE in a helper returns only from the helper, so a failed Locate records a failure
    // but the calling test goes on.
    void GoToFolder(int id) { ASSERT_TRUE(Cards.Locate("FOLDER_ID", TVariant(id), {})); }
    void GoToRow(int id) { ASSERT_TRUE(Memos.Locate("ID", TVariant(id), {})); }

    // The IDs ForEachRecord visits, up to limit of them.
    std::vector<int> Visited(THiddenRecords hidden, std::size_t limit = 100) {
        std::vector<int> ids;
        // The callback returns false to stop the walk: with limit 2, the first visit gives size 1
        // < 2 and goes on, and the second gives 2 < 2 and stops.
        Memos.ForEachRecord(hidden, [&](const TBookmark&) {
            // The bookmark is ignored; the ID is read from the field, which must show the record
            // being visited.
            ids.push_back(Memos.FieldByName("ID").AsInteger());
            return ids.size() < limit;
        });
        return ids;
    }

    // The IDs the cursor shows, from the first row on (moves the cursor).
    std::vector<int> Shown() {
        std::vector<int> ids;
        // Runs after the Visited checks in each case because it moves the cursor.
        for (Memos.First(); !Memos.Eof(); Memos.Next())
            ids.push_back(Memos.FieldByName("ID").AsInteger());
        return ids;
    }
};

TEST(RecordVisitTest, VisitsInTheTablesOrderWithHiddenRecordsSkippedOrVisited) {
    struct TCase {
        const char* Name;
        std::function<void(TSampleTables&)> Setup;
        std::vector<int> Skipping;
        std::vector<int> Visiting;
        bool CursorShowsSkipping = true;  // whether the cursor shows what Skip visits
    };
    // Skipping lists the current folder's rows that pass the setup's filters; Visiting lists every
    // stored record in the table's order, whatever the folder or filter.
    const TCase cases[] = {
        {"the row order", [](TSampleTables&) {}, {0, 2, 4, 5}, {0, 1, 2, 3, 4, 5}},
        {"an index on the text, no text first",
         [](TSampleTables& t) {
             // Empty text sorts first, so Skip gives 5, apricot 4, fig 2, pear 0, and Visit adds
             // apple 1 and banana 3: 5, 1, 4, 3, 2, 0.
             t.Memos.AddSortedIndex("ByText", "TEXT", {});
             t.Memos.SetIndexName("ByText");
         },
         {5, 4, 2, 0},
         {5, 1, 4, 3, 2, 0}},
        {"another folder", [](TSampleTables& t) { t.GoToFolder(2); }, {1, 3}, {0, 1, 2, 3, 4, 5}},
        {"a folder without rows",
         [](TSampleTables& t) { t.GoToFolder(3); },
         {},
         {0, 1, 2, 3, 4, 5}},
        {"a filter expression",
         [](TSampleTables& t) {
             // Of folder 1's rows, only pear and apricot contain a p, so Skip gives 0 and 4; apple
             // is in folder 2 and is already hidden.
             t.Memos.SetFilter("TEXT LIKE '*p*'");
             t.Memos.SetFiltered(true);
         },
         {0, 4},
         {0, 1, 2, 3, 4, 5}},
        {"a filter event reading the record under test",
         [](TSampleTables& t) {
             // The event reads the text of the record it is judging, so only fig (row 2) is
             // refused and Skip gives 0, 4, 5.
             t.Memos.SetOnFilterRecord([](TDataSet& memos, bool& accept) {
                 accept = memos.FieldByName("TEXT").AsString() != "fig";
             });
             t.Memos.SetFiltered(true);
         },
         {0, 4, 5},
         {0, 1, 2, 3, 4, 5}},
        {"a deleted row",
         [](TSampleTables& t) {
             t.GoToRow(2);
             // The deleted row is gone from both walks: Visit gives 0, 1, 3, 4, 5.
             t.Memos.Delete();
         },
         {0, 4, 5},
         {0, 1, 3, 4, 5}},
        {"deleted rows kept as versions and listed by the index",
         [](TSampleTables& t) {
             // Versioning keeps deleted rows, and the index is told to accept deleted ones too;
             // even so, neither walk visits rows 2 and 3.
             t.Memos.SetEnableVersioning(true);
             t.Memos.CurrentIndex().SetAcceptedStatuses(
                 {csUnmodified, csModified, csInserted, csDeleted});
             t.GoToRow(2);
             t.Memos.Delete();
             // Row 3 is in folder 2, so the link is switched off to reach it from folder 1.
             t.Memos.SetMasterLinkInUse(false);
             t.GoToRow(3);
             t.Memos.Delete();
             t.Memos.SetMasterLinkInUse(true);
         },
         {0, 4, 5},
         {0, 1, 4, 5},
         false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case builds fresh tables, so no setup carries over into the next case.
        TSampleTables tables;
        c.Setup(tables);
        EXPECT_EQ(tables.Visited(THiddenRecords::Skip), c.Skipping);
        EXPECT_EQ(tables.Visited(THiddenRecords::Visit), c.Visiting);
        if (c.CursorShowsSkipping) {
            EXPECT_EQ(tables.Shown(), c.Skipping);
        }
    }
}

TEST(RecordVisitTest, StopsWhenAskedAndLeavesCursorAndWindowAsTheyWere) {
    TSampleTables tables;
    TorbMemTable& memos = tables.Memos;
    memos.First();
    memos.Next();  // on fig, the second row of the folder
    // The cursor's place is saved so the checks after the walks can show it came back unchanged.
    const int recNo = memos.RecNo();
    const int cursorPos = memos.CursorPos();
    // With notifications on, the log records every event the table raises; the walks must raise
    // none.
    testing::TEventLog log(memos);
    log.Notifications = true;
    for (const THiddenRecords hidden : {THiddenRecords::Skip, THiddenRecords::Visit}) {
        // A limit of 2 stops each walk after two visits; a full walk gives 4 with Skip (folder 1)
        // and 6 with Visit.
        EXPECT_EQ(tables.Visited(hidden, 2).size(), 2u);
        EXPECT_EQ(tables.Visited(hidden).size(), hidden == THiddenRecords::Skip ? 4u : 6u);
    }
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(memos.CursorPos(), cursorPos);
    EXPECT_EQ(memos.RecNo(), recNo);
    EXPECT_EQ(memos.FieldByName("TEXT").AsString(), "fig");
    // Next reaching apricot shows the cursor kept its place inside the folder, not just its
    // record.
    memos.Next();
    EXPECT_EQ(memos.FieldByName("TEXT").AsString(), "apricot");
}

TEST(RecordVisitTest, PendingEditIsNotSeenAndSurvivesTheWalk) {
    TSampleTables tables;
    TorbMemTable& memos = tables.Memos;
    tables.GoToRow(2);
    memos.Edit();
    memos.FieldByName("TEXT").SetAsString("grape");
    std::vector<std::string> texts;
    // The walk reads stored records, so row 2 shows "fig" rather than the pending "grape".
    memos.ForEachRecord(THiddenRecords::Skip, [&](const TBookmark&) {
        texts.push_back(memos.FieldByName("TEXT").AsString());
        return true;
    });
    EXPECT_EQ(texts, (std::vector<std::string>{"pear", "fig", "apricot", ""}));
    // A visit cannot write into the stored record it reads.
    EXPECT_THROW(memos.ForEachRecord(THiddenRecords::Visit,
                                     [&](const TBookmark&) {
                                         memos.FieldByName("TEXT").SetAsString("lost");
                                         return true;
                                     }),
                 EDatabaseError);
    // After the throw, the edit is still open and its pending value is intact.
    EXPECT_EQ(memos.State(), dsEdit);
    EXPECT_TRUE(memos.Modified());
    EXPECT_EQ(memos.FieldByName("TEXT").AsString(), "grape");
    // Once posted, the stored record holds grape, and the walk sees it.
    memos.Post();
    texts.clear();
    memos.ForEachRecord(THiddenRecords::Skip, [&](const TBookmark&) {
        texts.push_back(memos.FieldByName("TEXT").AsString());
        return true;
    });
    EXPECT_EQ(texts, (std::vector<std::string>{"pear", "grape", "apricot", ""}));

    // The row being appended is not stored yet, so Visit still gives six IDs, and the insert stays
    // open.
    memos.Append();
    memos.FieldByName("TEXT").SetAsString("new");
    EXPECT_EQ(tables.Visited(THiddenRecords::Visit), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(memos.State(), dsInsert);
    EXPECT_EQ(memos.FieldByName("TEXT").AsString(), "new");
}

TEST(RecordVisitCalculatedTest, CalculatedFieldsAreComputedForEachVisitedRecord) {
    TorbMemTable table;
    testing::DefineDoubling(table);
    table.Open();
    for (int n : {1, 2, 3}) {
        table.Append();
        table.FieldByName("N").SetAsInteger(n);
        table.Post();
    }
    // With N = 2 hidden, Skip reads TWICE as 2 and 6, while Visit also reaches the hidden record
    // and reads 4.
    table.SetOnFilterRecord(
        [](TDataSet& d, bool& accept) { accept = d.FieldByName("N").AsInteger() != 2; });
    table.SetFiltered(true);
    for (const THiddenRecords hidden : {THiddenRecords::Skip, THiddenRecords::Visit}) {
        std::vector<int> values;
        table.ForEachRecord(hidden, [&](const TBookmark&) {
            values.push_back(table.FieldByName("TWICE").AsInteger());
            return true;
        });
        const std::vector<int> expected =
            hidden == THiddenRecords::Skip ? std::vector<int>{2, 6} : std::vector<int>{2, 4, 6};
        EXPECT_EQ(values, expected);
    }
    // After the walks, the cursor's calculated field is 6 again for the last row, and the table is
    // back in browse.
    table.Last();
    EXPECT_EQ(table.FieldByName("TWICE").AsInteger(), 6);
    EXPECT_EQ(table.State(), dsBrowse);
}

}  // namespace
}  // namespace scrivello
