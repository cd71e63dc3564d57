/*
 * Tests the indexes of the memory table: the built-in row-order index "__MT__ROWORDER", sorted
 * indexes declared as index defs and built by SyncIndexesWithDefs, and the searches done over
 * them. The fixture defines ID, NAME and GRP. Its helpers append rows, collect IDs either by
 * walking the cursor in the current index's order or straight from an index's record list without
 * moving the cursor, and add an index def that is built at once when the table is open. The cases
 * cover equal keys kept in slot order, descending, case-insensitive and unique indexes, the upkeep
 * of indexes on insert, edit and delete, switching indexes, bisection checked against a scan,
 * index filters, compressed fields and the index collection.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "store/orbErrors.h"
#include "store/orbIndex.h"
#include "store/orbMemTable.h"

namespace scrivello {
namespace {

// A table with an integer key ID, a text NAME and a group number GRP.
class IndexTest : public ::testing::Test {
  protected:
    // Only the field defs are set here, so each test can set table options before it calls Open.
    void SetUp() override {
        TFieldDefs& defs = m_table.GetFieldDefs();
        defs.Add("ID", ftInteger);
        defs.Add("NAME", ftString, 20);
        defs.Add("GRP", ftInteger);
    }

    // An empty name leaves NAME null instead of setting it to an empty string.
    void Add(int id, const std::string& name = "", int grp = 0) {
        m_table.Append();
        m_table.FieldByName("ID").SetAsInteger(id);
        if (!name.empty()) m_table.FieldByName("NAME").SetAsString(name);
        m_table.FieldByName("GRP").SetAsInteger(grp);
        m_table.Post();
    }

    // The IDs in the order of the current index (moves the cursor).
    std::vector<int> Ids() {
        std::vector<int> ids;
        for (m_table.First(); !m_table.Eof(); m_table.Next())
            ids.push_back(m_table.FieldByName("ID").AsInteger());
        return ids;
    }

    // IDs listed by an index, read straight from its records.
    std::vector<int> IdsOf(const TorbIndex& index) {
        // Reads each record through GetRecordFieldValue, so the cursor and the current index play
        // no part.
        std::vector<int> ids;
        for (int i = 0; i < index.Count(); ++i) {
            ids.push_back(m_table.GetRecordFieldValue(index.Record(i), m_table.FieldByName("ID"))
                              .AsInteger());
        }
        return ids;
    }

    // A linear walk in the current order. FAIL marks the test failed and returns only from this
    // helper.
    void GoToId(int id) {
        for (m_table.First(); !m_table.Eof(); m_table.Next()) {
            if (m_table.FieldByName("ID").AsInteger() == id) return;
        }
        FAIL() << "no record " << id;
    }

    // On a closed table the def waits for Open. On an open one, the sync builds the index now.
    void AddIndex(const char* name, const char* fields, TIndexOptions options = {}) {
        m_table.GetIndexDefs().Add(name, fields, options);
        if (m_table.IsOpen()) m_table.SyncIndexesWithDefs();
    }

    TorbMemTable m_table;
};

// Insert places the new row before the current row 2, and Append adds 4 at the end. While the
// row-order index is current, IndexName reports an empty name.
TEST_F(IndexTest, RowOrderKeepsInsertionOrderAndInsertsBeforeTheCurrentRecord) {
    m_table.Open();
    for (int id : {1, 2, 3}) Add(id);
    GoToId(2);
    m_table.Insert();
    m_table.FieldByName("ID").SetAsInteger(9);
    m_table.Post();
    EXPECT_EQ(m_table.FieldByName("ID").AsInteger(), 9);
    Add(4);
    EXPECT_EQ(Ids(), (std::vector<int>{1, 9, 2, 3, 4}));
    EXPECT_EQ(m_table.CurrentIndex().Name(), "__MT__ROWORDER");
    EXPECT_EQ(m_table.IndexName(), "");
}

// Deleting ID 1 frees slot 0, and 4 reuses it. The row order still lists 4 last until Reload
// rebuilds it in slot order.
TEST_F(IndexTest, ReloadListsTheRowOrderBySlot) {
    m_table.Open();
    for (int id : {1, 2, 3}) Add(id);
    GoToId(1);
    m_table.Delete();
    Add(4);  // takes the freed slot 0
    EXPECT_EQ(Ids(), (std::vector<int>{2, 3, 4}));
    m_table.Indexes().RowOrder()->Reload();
    EXPECT_EQ(IdsOf(*m_table.Indexes().RowOrder()), (std::vector<int>{4, 2, 3}));
}

// With ids 1 to 6 and GRP 5,3,5,1,3,5, ascending gives 4; 2,5; 1,3,6. The descending index
// reverses all of it, equal keys included: 6,3,1; 5,2; 4.
TEST_F(IndexTest, SortedIndexOrdersEqualKeysBySlot) {
    m_table.Open();
    const std::vector<std::pair<int, int>> rows = {{1, 5}, {2, 3}, {3, 5}, {4, 1}, {5, 3}, {6, 5}};
    for (auto [id, grp] : rows) Add(id, "", grp);
    AddIndex("byGrp", "GRP");
    AddIndex("byGrpDesc", "GRP", {ixDescending});
    m_table.SetIndexName("byGrp");
    EXPECT_EQ(m_table.IndexName(), "byGrp");
    EXPECT_EQ(m_table.IndexFieldNames(), "GRP");
    EXPECT_EQ(Ids(), (std::vector<int>{4, 2, 5, 1, 3, 6}));
    m_table.SetIndexName("BYGRPDESC");  // names are found regardless of case
    EXPECT_EQ(Ids(), (std::vector<int>{6, 3, 1, 5, 2, 4}));
    // An empty field list goes back to the row-order index.
    m_table.SetIndexFieldNames("");
    EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

// 3000 rows over 40 groups, from a fixed seed. A stable sort of (GRP, ID) pairs, with IDs equal to
// slot order because nothing is deleted, gives the order the index must match.
TEST_F(IndexTest, SortMatchesAStableOrderOverManyRecords) {
    m_table.Open();
    std::mt19937 random(11);
    std::vector<std::pair<int, int>> model;  // (grp, id); ids follow slot order
    for (int id = 0; id < 3000; ++id) {
        const int grp = static_cast<int>(random() % 40);
        Add(id, "", grp);
        model.emplace_back(grp, id);
    }
    std::stable_sort(model.begin(), model.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    AddIndex("byGrp", "GRP");
    TorbIndex* index = m_table.Indexes().FindByName("byGrp");
    ASSERT_NE(index, nullptr);
    EXPECT_TRUE(index->Ordered());
    std::vector<int> expected;
    for (const auto& [grp, id] : model) expected.push_back(id);
    EXPECT_EQ(IdsOf(*index), expected);
}

// Reloading an empty index that is marked unordered marks it ordered. With five records, Reload
// sorts them by ID.
TEST_F(IndexTest, SortingFewRecordsOnlyOrdersThem) {
    m_table.Open();
    AddIndex("byId", "ID");
    TorbIndex* index = m_table.Indexes().FindByName("byId");
    index->SetOrdered(false);
    index->Reload();
    EXPECT_TRUE(index->Ordered());
    for (int id : {5, 3, 4, 1, 2}) Add(id);
    index->SetOrdered(false);
    index->Reload();
    EXPECT_EQ(IdsOf(*index), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(IndexTest, InsertedRecordGoesBeforeEqualKeys) {
    // Few records are searched by a scan, many by bisection; both place the new record first.
    for (int count : {4, 40}) {
        SCOPED_TRACE(count);
        // Each round starts from a closed table with no index defs, so the index is rebuilt for
        // that row count.
        m_table.Close();
        m_table.GetIndexDefs().Clear();
        m_table.SetAutoReposition(true);
        m_table.Open();
        AddIndex("byGrp", "GRP");
        m_table.SetIndexName("byGrp");
        // GRP is id % 4, so key 2 already exists before 1000 is added with the same key.
        for (int id = 0; id < count; ++id) Add(id, "", id % 4);
        Add(1000, "", 2);
        const std::vector<int> ids = IdsOf(*m_table.Indexes().FindByName("byGrp"));
        // The first entry with key 2 must be the new record.
        const auto firstOfTwo =
            std::find_if(ids.begin(), ids.end(), [](int id) { return id == 1000 || id % 4 == 2; });
        ASSERT_NE(firstOfTwo, ids.end());
        EXPECT_EQ(*firstOfTwo, 1000);
        EXPECT_EQ(m_table.FieldByName("ID").AsInteger(), 1000);  // repositioned onto it
    }
}

// Changing NAME leaves the GRP key as it was, so the row stays in place. GRP 45 moves row 2
// between 40 and 50. The row-order index does not change.
TEST_F(IndexTest, EditMovesTheRecordToItsNewKeyAndKeepsItOtherwise) {
    m_table.Open();
    AddIndex("byGrp", "GRP");
    m_table.SetIndexName("byGrp");
    for (int id = 1; id <= 5; ++id) Add(id, "", id * 10);
    GoToId(2);
    m_table.Edit();
    m_table.FieldByName("NAME").SetAsString("same key");
    m_table.Post();
    EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3, 4, 5}));
    GoToId(2);
    m_table.Edit();
    m_table.FieldByName("GRP").SetAsInteger(45);
    m_table.Post();
    EXPECT_EQ(Ids(), (std::vector<int>{1, 3, 4, 2, 5}));
    EXPECT_EQ(IdsOf(*m_table.Indexes().RowOrder()), (std::vector<int>{1, 2, 3, 4, 5}));
}

// 30 rows with GRP = id % 7. After the delete, neither index may list 14.
TEST_F(IndexTest, DeleteRemovesTheRecordFromEveryIndex) {
    m_table.Open();
    AddIndex("byGrp", "GRP:D");
    m_table.SetIndexName("byGrp");
    for (int id = 1; id <= 30; ++id) Add(id, "", id % 7);
    GoToId(14);
    m_table.Delete();
    const std::vector<int> sorted = IdsOf(*m_table.Indexes().FindByName("byGrp"));
    const std::vector<int> rows = IdsOf(*m_table.Indexes().RowOrder());
    EXPECT_EQ(sorted.size(), 29u);
    EXPECT_EQ(rows.size(), 29u);
    EXPECT_EQ(std::count(sorted.begin(), sorted.end(), 14), 0);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), 14), 0);
}

// A refused Post leaves the table in dsInsert, so the row can be fixed or cancelled. Cancel
// discards it.
TEST_F(IndexTest, UniqueIndexRefusesASecondEqualKey) {
    m_table.Open();
    AddIndex("pk", "ID", {ixUnique});
    Add(1, "one");
    Add(2, "two");
    m_table.Append();
    m_table.FieldByName("ID").SetAsInteger(2);
    try {
        m_table.Post();
        FAIL() << "duplicate accepted";
    } catch (const EMemTableDupKey& e) {
        EXPECT_STREQ(e.what(), "Duplicate index value. Operation aborted.");
    }
    EXPECT_EQ(m_table.State(), dsInsert);
    m_table.Cancel();
    EXPECT_EQ(m_table.RecordCount(), 2);

    GoToId(1);
    m_table.Edit();
    // Posting a record whose key is unchanged must not count as a clash with itself.
    m_table.FieldByName("NAME").SetAsString("still one");  // keeps its own key
    m_table.Post();
    m_table.Edit();
    m_table.FieldByName("ID").SetAsInteger(2);
    EXPECT_THROW(m_table.Post(), EMemTableDupKey);
    m_table.Cancel();
    // After the refused edit and Cancel, the unique index still lists 1 and 2.
    EXPECT_EQ(IdsOf(*m_table.Indexes().FindByName("pk")), (std::vector<int>{1, 2}));
}

// Data with 3,1,3 makes the unique sort throw, but the index is left in the collection, ordered
// and listing the duplicate.
TEST_F(IndexTest, UniqueIndexOverDuplicateDataFailsToSort) {
    m_table.Open();
    for (int id : {3, 1, 3}) Add(id);
    EXPECT_THROW(AddIndex("pk", "ID", {ixUnique}), EMemTableDupKey);
    TorbIndex* index = m_table.Indexes().FindByName("pk");
    ASSERT_NE(index, nullptr);
    EXPECT_TRUE(index->Ordered());
    EXPECT_EQ(IdsOf(*index), (std::vector<int>{1, 3, 3}));
}

// An unknown name, or a field list that no index has, leaves the current index as it was.
TEST_F(IndexTest, SwitchingToAnUnknownIndexChangesNothing) {
    m_table.Open();
    AddIndex("byGrp", "GRP");
    m_table.SetIndexName("byGrp");
    m_table.SetIndexName("nothing");
    m_table.SetIndexFieldNames("NAME");
    EXPECT_EQ(m_table.CurrentIndex().Name(), "byGrp");
    EXPECT_EQ(m_table.IndexName(), "byGrp");
}

TEST_F(IndexTest, IndexFieldTestFollowsTheCurrentIndex) {
    m_table.Open();
    AddIndex("byGrp", "GRP");
    TField& grp = m_table.FieldByName("GRP");
    EXPECT_FALSE(m_table.IsIndexField(grp));  // the row-order index has no fields
    m_table.SetIndexName("byGrp");
    EXPECT_TRUE(m_table.IsIndexField(grp));
    EXPECT_FALSE(m_table.IsIndexField(m_table.FieldByName("ID")));
    m_table.SetIndexName("");
    EXPECT_FALSE(m_table.IsIndexField(grp));
}

// This index lists IDs 8 down to 1, so ID 3 is record 6. Switching in either direction keeps the
// cursor on ID 3.
TEST_F(IndexTest, SwitchingKeepsTheCurrentRecord) {
    m_table.Open();
    AddIndex("byGrp", "GRP:D");
    for (int id = 1; id <= 8; ++id) Add(id, "", id);
    GoToId(3);
    m_table.SetIndexName("byGrp");
    EXPECT_EQ(m_table.FieldByName("ID").AsInteger(), 3);
    EXPECT_EQ(m_table.RecNo(), 6);
    m_table.SetIndexName("");
    EXPECT_EQ(m_table.FieldByName("ID").AsInteger(), 3);
    EXPECT_EQ(m_table.RecNo(), 3);
}

// Names b,A,c,a,B go to IDs 0 to 4. Case-insensitive, each letter's rows keep slot order:
// A(1),a(3),b(0),B(4),c(2). Case-sensitive puts the lower-case letter first within each letter:
// a(3),A(1),b(0),B(4),c(2).
TEST_F(IndexTest, CaseInsensitiveIndexFoldsCase) {
    m_table.Open();
    const std::vector<std::string> names = {"b", "A", "c", "a", "B"};
    for (int i = 0; i < static_cast<int>(names.size()); ++i)
        Add(i, names[static_cast<std::size_t>(i)]);
    AddIndex("byName", "NAME", {ixCaseInsensitive});
    AddIndex("byNameCase", "NAME");
    EXPECT_EQ(IdsOf(*m_table.Indexes().FindByName("byName")), (std::vector<int>{1, 3, 0, 4, 2}));
    EXPECT_EQ(IdsOf(*m_table.Indexes().FindByName("byNameCase")),
              (std::vector<int>{3, 1, 0, 4, 2}));
}

TEST_F(IndexTest, IndexFilterLimitsTheListedRecords) {
    // The handler reads GRP through the table's field while a record is tested. Only the index
    // named "evens" drops odd keys; every other index accepts all rows.
    m_table.OnFilterIndex = [this](TDataSet*, TorbIndex* index, bool& accept) {
        accept = index->Name() != "evens" || m_table.FieldByName("GRP").AsInteger() % 2 == 0;
    };
    m_table.Open();
    for (int id = 1; id <= 6; ++id) Add(id, "", id);
    AddIndex("evens", "GRP");
    EXPECT_EQ(IdsOf(*m_table.Indexes().FindByName("evens")), (std::vector<int>{2, 4, 6}));
    // Records added later also pass through the handler. The row-order index keeps all 8.
    Add(7, "", 7);
    Add(8, "", 8);
    EXPECT_EQ(IdsOf(*m_table.Indexes().FindByName("evens")), (std::vector<int>{2, 4, 6, 8}));
    EXPECT_EQ(m_table.Indexes().RowOrder()->Count(), 8);
}

// A def with a name but no fields makes the sync throw.
TEST_F(IndexTest, MissingFieldsInADefinitionAreRefused) {
    m_table.Open();
    TIndexDef& def = m_table.GetIndexDefs().AddIndexDef();
    def.SetName("empty");
    try {
        m_table.SyncIndexesWithDefs();
        FAIL() << "no error";
    } catch (const EMemTableError& e) {
        EXPECT_STREQ(e.what(), "Missing Name or FieldNames in IndexDef!");
    }
}

// Since 7 and 50 have no common factor, ids 0 to 199 give each even key from 0 to 98 four times.
// Values from -1 to 101 test exact and nearest searches by bisection against a scan. Positions
// agree whenever the key is found or nearest is asked. With nearest, the scan reports Found
// whenever some key is at least the value, so it does up to 98, while bisection stays exact.
TEST_F(IndexTest, KeySearchByBisectionAgreesWithAScan) {
    m_table.Open();
    for (int id = 0; id < 200; ++id) Add(id, "", (id * 7) % 50 * 2);  // even keys, repeated
    AddIndex("byGrp", "GRP");
    TorbIndex& index = *m_table.Indexes().FindByName("byGrp");
    TorbCommon& store = m_table.Common();
    // A scratch record from the store holds the search key. It is freed at the end.
    TRecord* key = store.NewRecordBlock();
    for (int value = -1; value <= 101; ++value) {
        m_table.PutFieldValue(key, m_table.FieldByName("GRP"), TVariant(value));
        for (bool nearest : {false, true}) {
            // Ordered selects bisection; when it is cleared, the same call scans.
            index.SetOrdered(true);
            const TKeySearch bisected = index.FindKeyPosition(nullptr, key, false, nearest);
            index.SetOrdered(false);
            const TKeySearch scanned = index.FindKeyPosition(nullptr, key, false, nearest);
            SCOPED_TRACE(testing::Message() << "value " << value << " nearest " << nearest);
            EXPECT_EQ(bisected.Found, value % 2 == 0 && value >= 0 && value < 100);
            if (bisected.Found || nearest) {
                EXPECT_EQ(bisected.Position, scanned.Position);
            }
            EXPECT_EQ(scanned.Found, nearest ? value < 99 : bisected.Found);
        }
    }
    // Ordered is restored before the key block is freed.
    index.SetOrdered(true);
    store.FreeRecordBlock(key, true, false);
}

TEST_F(IndexTest, RecordAndSlotSearchesFindEveryRecord) {
    m_table.Open();
    for (int id = 0; id < 60; ++id) Add(id, "", id % 9);
    AddIndex("byGrp", "GRP");
    TorbIndex& sorted = *m_table.Indexes().FindByName("byGrp");
    TorbIndex& rows = *m_table.Indexes().RowOrder();
    for (int i = 0; i < rows.Count(); ++i) {
        TRecord* record = rows.Record(i);
        record->CursorPos = -1;  // no usable hint: the searches proper run
        EXPECT_EQ(rows.FindRecordIdPosition(record->SlotNo), i);
        const int position = sorted.FindRecordPosition(record, false);
        ASSERT_GE(position, 0);
        EXPECT_EQ(sorted.Record(position), record);
    }
    EXPECT_EQ(rows.FindRecordIdPosition(999), -1);
}

// GRP values 9,8,7 for IDs 1 to 3. While indexes are disabled, ID 4 is not added, and the index is
// marked unordered with 3 entries.
TEST_F(IndexTest, IndexesLeftUnmaintainedAreReloadedBySync) {
    m_table.Open();
    AddIndex("byGrp", "GRP");
    for (int id = 1; id <= 3; ++id) Add(id, "", 10 - id);
    TorbIndex& index = *m_table.Indexes().FindByName("byGrp");
    m_table.SetEnableIndexes(false);
    Add(4, "", 0);
    EXPECT_FALSE(index.Ordered());
    EXPECT_EQ(index.Count(), 3);
    m_table.SetEnableIndexes(true);
    // Enabling indexes again does not bring back ID 4. The sync reloads the index, sorting GRP
    // 0,7,8,9,100 to give 4,3,2,1,5.
    Add(5, "", 100);
    EXPECT_FALSE(index.Ordered());  // still missing a record: it stays unordered
    m_table.SyncIndexesWithDefs();
    EXPECT_TRUE(index.Ordered());
    EXPECT_EQ(IdsOf(index), (std::vector<int>{4, 3, 2, 1, 5}));
}

// Compressed values are compared as the decompression handler gives them back.
TEST(CompressedIndexTest, SortsByTheDecompressedValues) {
    // Used both to compress and to decompress. It reverses the text up to its first NUL, appends a
    // terminator and reports the size including it.
    auto reverseText = [](TDataSet&, TField&, const std::string& buffer, int& size,
                          std::string& result) {
        const std::string text(buffer.c_str());
        result.assign(text.rbegin(), text.rend());
        result.push_back('\0');
        size = static_cast<int>(result.size());
    };
    TorbMemTable table;
    table.GetFieldDefs().Add("TITLE", ftString, 20);
    table.SetPerformance(mtpfSmall);
    table.OnCompressField = reverseText;
    table.OnDecompressField = reverseText;
    table.Open();
    // With these handlers and this performance setting, field 1 is compressed.
    ASSERT_TRUE(table.Common().IsCompressedField(1));
    for (const char* title : {"ba", "ca", "ab"}) {
        table.Append();
        table.FieldByName("TITLE").SetAsString(title);
        table.Post();
    }
    table.GetIndexDefs().Add("byTitle", "TITLE");
    table.SyncIndexesWithDefs();
    table.SetIndexName("byTitle");
    std::vector<std::string> titles;
    for (table.First(); !table.Eof(); table.Next())
        titles.push_back(table.FieldByName("TITLE").AsString());
    // The stored forms "ab","ac","ba" would sort as ba,ca,ab. The result ab,ba,ca shows that the
    // keys are compared after decompression.
    EXPECT_EQ(titles, (std::vector<std::string>{"ab", "ba", "ca"}));
}

// The collection holds the row-order index plus byId, at position 1, and finds both by name or
// field list regardless of case. Removing the row-order index is refused with null. Removing the
// current index hands it back and falls back to the row-order index.
TEST(IndexCollectionTest, FindsByNameAndFieldsAndKeepsTheRowOrderIndex) {
    TorbMemTable table;
    table.GetFieldDefs().Add("ID", ftInteger);
    table.GetIndexDefs().Add("byId", "ID");
    table.Open();
    TorbIndexes& indexes = table.Indexes();
    ASSERT_EQ(indexes.Count(), 2);
    EXPECT_EQ(indexes.FindByName("__mt__roworder"), indexes.RowOrder());
    EXPECT_EQ(indexes.FindByFieldNames("id"), indexes.FindByName("BYID"));
    EXPECT_EQ(indexes.FindByName("BYID")->Position(), 1);
    EXPECT_EQ(indexes.Remove(indexes.RowOrder()), nullptr);
    table.SetIndexName("byId");
    std::unique_ptr<TorbIndex> removed = indexes.Remove(indexes.FindByName("byId"));
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(indexes.Current(), indexes.RowOrder());
    EXPECT_EQ(indexes.Count(), 1);
}

}  // namespace
}  // namespace scrivello
