/*
 * Exercises Locate and Lookup on the folder table. A fixture defines and opens the cards table,
 * AddFolders appends names in order so FOLDER_ID follows list position, and CurrentName reads NAME
 * at the cursor. Table-driven cases run one search each and check the return value, Found() and
 * the landing record. Other tests cover the events of a failed search, posting of a pending edit,
 * errors for bad key lists, records hidden by a filter or by a master link, and searches through
 * sorted and automatically added indexes.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "store/StoreTestSupport.h"
#include "store/orbErrors.h"

namespace scrivello {
namespace {

using testing::AppendFolder;
using testing::AppendRow;
using testing::DefineCards;
using testing::DefineMemos;
using testing::OpenLinked;
using testing::TEventLog;

class LocateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        DefineCards(m_cards);
        m_cards.Open();
    }

    // Each name becomes one folder, so with {"Letters", "notes", "Novel", "Notes", "Letters"} the
    // FOLDER_ID values are 1 to 5 in that order, as the FOLDER_ID cases below rely on.
    void AddFolders(const std::vector<std::string>& names) {
        for (const std::string& name : names) AppendFolder(m_cards, name);
    }

    std::string CurrentName() { return m_cards.FieldByName("NAME").AsString(); }

    TorbMemTable m_cards;
};

// One Locate call: semicolon-separated key fields, a single value or an array with one value per
// field, the options, and the NAME expected at the cursor afterwards.
struct TLocateCase {
    const char* Fields;
    TVariant Values;
    TLocateOptions Options;
    const char* ExpectedName;  // null: not found
};

TEST_F(LocateTest, FindsTheFirstMatchInStoredOrder) {
    AddFolders({"Letters", "notes", "Novel", "Notes", "Letters"});
    // Stored order is Letters(1), notes(2), Novel(3), Notes(4), Letters(5). An exact match is
    // case-sensitive, so NOTES finds notes only with loCaseInsensitive. The partial key "No" hits
    // Novel before Notes because Novel is stored first. "Nov" without loPartialKey and "Novels",
    // longer than every name, both miss. The ":C" suffix lets NAME:C find Novel from NOVEL with no
    // options. A multi-field key must match every field, so (1, Novel) misses.
    const TLocateCase cases[] = {
        {"NAME", TVariant("Notes"), {}, "Notes"},
        {"NAME", TVariant("NOTES"), {}, nullptr},
        {"NAME", TVariant("NOTES"), {loCaseInsensitive}, "notes"},
        {"NAME", TVariant("No"), {loPartialKey}, "Novel"},
        {"NAME", TVariant("no"), {loPartialKey, loCaseInsensitive}, "notes"},
        {"NAME", TVariant("Nov"), {}, nullptr},
        {"NAME", TVariant("Novels"), {loPartialKey}, nullptr},
        {"NAME:C", TVariant("NOVEL"), {}, "Novel"},
        {"FOLDER_ID", TVariant(4), {}, "Notes"},
        {"FOLDER_ID;NAME", TVariant::Array({TVariant(5), TVariant("Letters")}), {}, "Letters"},
        {"FOLDER_ID;NAME", TVariant::Array({TVariant(1), TVariant("Novel")}), {}, nullptr},
    };
    for (const TLocateCase& c : cases) {
        // The pointer difference gives the case's index, so a failure names the row of the table
        // that failed.
        SCOPED_TRACE(::testing::Message() << c.Fields << " case " << (&c - cases));
        // Resetting the cursor keeps the cases independent of each other's landing position.
        m_cards.First();
        const bool found = m_cards.Locate(c.Fields, c.Values, c.Options);
        EXPECT_EQ(found, c.ExpectedName != nullptr);
        // Found() must agree with the return value after every call, hit or miss.
        EXPECT_EQ(m_cards.Found(), found);
        if (found) {
            EXPECT_EQ(CurrentName(), c.ExpectedName);
        }
    }
    // Searching from the last record still lands on FOLDER_ID 1, so the search starts at the first
    // stored record, not at the cursor.
    m_cards.Last();
    ASSERT_TRUE(m_cards.Locate("NAME", TVariant("Letters"), {}));
    EXPECT_EQ(m_cards.FieldByName("FOLDER_ID").AsInteger(), 1);  // the first of two equal names
}

TEST_F(LocateTest, FailedLocateFiresOnlyBeforeScrollAndKeepsTheCursor) {
    AddFolders({"Letters", "Notes", "Memos"});
    m_cards.First();
    m_cards.Next();
    TEventLog log(m_cards);
    EXPECT_FALSE(m_cards.Locate("NAME", TVariant("Nothing"), {}));
    // The miss still fires BeforeScroll but no AfterScroll, and the cursor is left on Notes.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"BeforeScroll"}));
    EXPECT_EQ(CurrentName(), "Notes");
    EXPECT_TRUE(m_cards.Locate("NAME", TVariant("Memos"), {}));
    // A hit fires both scroll events, in that order.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"BeforeScroll", "AfterScroll"}));
    EXPECT_EQ(CurrentName(), "Memos");
    m_cards.Close();  // while the log still listens
}

TEST_F(LocateTest, LocatePostsAPendingEditFirst) {
    AddFolders({"Letters"});
    m_cards.Edit();
    m_cards.FieldByName("NAME").SetAsString("Renamed");
    // Locate posts the edit before it searches, so "Renamed" is already stored and the table is
    // back in browse state.
    EXPECT_TRUE(m_cards.Locate("NAME", TVariant("Renamed"), {}));
    EXPECT_EQ(m_cards.State(), dsBrowse);
}

TEST_F(LocateTest, LookupReturnsValuesWithoutMovingTheCursor) {
    AddFolders({"Letters", "Notes", "Memos"});
    m_cards.First();
    const TVariant one = m_cards.Lookup("NAME", TVariant("Notes"), "FOLDER_ID");
    EXPECT_TRUE(m_cards.Found());
    EXPECT_EQ(one.AsInteger(), 2);
    // With two result fields Lookup returns an array in the order the result fields are listed.
    const TVariant both = m_cards.Lookup("FOLDER_ID", TVariant(3), "NAME;FOLDER_ID");
    ASSERT_TRUE(both.IsArray());
    EXPECT_EQ(both[0].AsString(), "Memos");
    EXPECT_EQ(both[1].AsInteger(), 3);
    // Both lookups hit rows further down, yet the cursor is still on the first record.
    EXPECT_EQ(CurrentName(), "Letters");
    EXPECT_EQ(m_cards.State(), dsBrowse);

    // Without options the match is case-sensitive, so "notes" misses: the result is Null and
    // Found() turns false.
    const TVariant missing = m_cards.Lookup("NAME", TVariant("notes"), "FOLDER_ID");
    EXPECT_TRUE(missing.IsNull());
    EXPECT_FALSE(m_cards.Found());
    EXPECT_EQ(CurrentName(), "Letters");
}

TEST_F(LocateTest, BadKeysFailBeforeAnythingIsSearched) {
    AddFolders({"Letters", "Notes"});
    m_cards.Last();
    struct TErrorCase {
        const char* Fields;
        TVariant Values;
        const char* Message;
    };
    // Each malformed argument raises EMemTableError before any search: a nested array, fewer
    // values than fields, and an empty field list. After each one the cursor is still on the last
    // record.
    const TErrorCase cases[] = {
        {"NAME", TVariant::Array({TVariant::Array({TVariant(1)})}),
         "Values variant array has invalid dimension count"},
        {"FOLDER_ID;NAME", TVariant(1), "More fields than values"},
        {"", TVariant(1), "There must be at least one field"},
    };
    for (const TErrorCase& c : cases) {
        try {
            m_cards.Locate(c.Fields, c.Values, {});
            ADD_FAILURE() << "no error for " << c.Message;
        } catch (const EMemTableError& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
        EXPECT_EQ(CurrentName(), "Notes");
    }
    // An unknown field name is reported as EDatabaseError.
    EXPECT_THROW(m_cards.Locate("MISSING", TVariant(1), {}), EDatabaseError);
}

TEST(LocateKeyFieldsTest, ABlobFieldCannotBeAKey) {
    TorbMemTable table;
    table.GetFieldDefs().Add("ID", ftInteger);
    table.GetFieldDefs().Add("NOTE", ftMemo);
    table.Open();
    try {
        // The memo field is refused as a key only when Locate runs; the table opened with it.
        table.Locate("NOTE", TVariant("x"), {});
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Can't index on field NOTE");
    }
}

TEST_F(LocateTest, RecordsHiddenByTheFilterAreNotFound) {
    AddFolders({"Letters", "Notes", "Memos"});
    // The handler rejects Notes. While filtering is on, Locate cannot reach that record; once
    // filtering is off it can.
    m_cards.SetOnFilterRecord([](TDataSet& dataSet, bool& accept) {
        accept = dataSet.FieldByName("NAME").AsString() != "Notes";
    });
    m_cards.SetFiltered(true);
    EXPECT_FALSE(m_cards.Locate("NAME", TVariant("Notes"), {}));
    EXPECT_TRUE(m_cards.Locate("NAME", TVariant("Memos"), {}));
    m_cards.SetFiltered(false);
    EXPECT_TRUE(m_cards.Locate("NAME", TVariant("Notes"), {}));
}

TEST(LocateDetailTest, ARowOfAnotherFolderIsNotFound) {
    TorbMemTable cards;
    TorbMemTable memos;
    DefineCards(cards);
    DefineMemos(memos);
    TDataSource cardsSource(&cards);
    // After the second folder is appended the master sits on FOLDER_ID 2, so the detail shows only
    // "two" and the row of folder 1 cannot be located.
    OpenLinked(cards, memos, cardsSource);
    AppendFolder(cards, "First");
    AppendRow(memos, 1, "one");
    AppendFolder(cards, "Second");
    AppendRow(memos, 2, "two");
    EXPECT_EQ(cards.FieldByName("FOLDER_ID").AsInteger(), 2);
    EXPECT_FALSE(memos.Locate("TEXT", TVariant("one"), {}));
    EXPECT_TRUE(memos.Locate("TEXT", TVariant("two"), {}));
    memos.Close();
    cards.Close();
}

// With a sorted index and more than 20 records the search bisects that index.
class IndexedLocateTest : public LocateTest {
  protected:
    // The loop appends "Folder 100" down to "Folder 61" with FOLDER_ID 1 to 40, so the first
    // "Folder 77" gets FOLDER_ID 24 (i = 23). The extra record makes 41 rows and puts a duplicate
    // key into byName.
    void SetUp() override {
        DefineCards(m_cards);
        m_cards.GetIndexDefs().Add("byName", "NAME");
        m_cards.Open();
        for (int i = 0; i < 40; ++i) {
            AppendFolder(m_cards, "Folder " + std::to_string(100 - i));
        }
        AppendFolder(m_cards, "Folder 77");  // a second 77, FOLDER_ID 41
    }
};

TEST_F(IndexedLocateTest, UsesASortedIndexLedByTheKeyFields) {
    // The defined byName index is not current; searches here still see the table in row order.
    EXPECT_EQ(m_cards.CurrentIndex().Name(), "__MT__ROWORDER");
    // The name index took the second 77 in before the first (a new record goes before equal
    // keys), so the search through it finds FOLDER_ID 41, at its place in the row order.
    ASSERT_TRUE(m_cards.Locate("NAME", TVariant("Folder 77"), {}));
    EXPECT_EQ(m_cards.FieldByName("FOLDER_ID").AsInteger(), 41);
    // No row was deleted, so in row order RecNo equals FOLDER_ID.
    EXPECT_EQ(m_cards.RecNo(), 41);
    // Sorted afresh, equal names follow the slots: FOLDER_ID 24 comes first.
    m_cards.Indexes().MarkIndexesUnsorted();
    // Rebuilding the indexes from their definitions puts equal names in slot order.
    m_cards.SyncIndexesWithDefs();
    ASSERT_TRUE(m_cards.Locate("NAME", TVariant("Folder 77"), {}));
    EXPECT_EQ(m_cards.FieldByName("FOLDER_ID").AsInteger(), 24);
    EXPECT_EQ(m_cards.RecNo(), 24);

    m_cards.SetIndexName("byName");
    ASSERT_TRUE(m_cards.Locate("NAME", TVariant("Folder 77"), {}));
    EXPECT_EQ(m_cards.FieldByName("FOLDER_ID").AsInteger(), 24);
    EXPECT_EQ(m_cards.RecNo(), 18);  // "Folder 61" .. "Folder 77" in name order
    // "Folder 6" as a partial key matches "Folder 61" to "Folder 69"; in name order "Folder 61"
    // comes first.
    EXPECT_TRUE(m_cards.Locate("NAME", TVariant("Folder 6"), {loPartialKey}));
    EXPECT_EQ(CurrentName(), "Folder 61");
    // An exact search through the index is case-sensitive; with loCaseInsensitive the same key
    // matches.
    EXPECT_FALSE(m_cards.Locate("NAME", TVariant("folder 77"), {}));
    EXPECT_TRUE(m_cards.Locate("NAME", TVariant("folder 77"), {loCaseInsensitive}));
}

TEST_F(IndexedLocateTest, AutomaticIndexIsAddedOnceUnderItsName) {
    // With no definitions left only the row-order index remains, so a case-insensitive search has
    // no sorted index to use.
    m_cards.GetIndexDefs().Clear();
    m_cards.SyncIndexesWithDefs();
    m_cards.SetAutoAddIndexes(true);
    ASSERT_TRUE(m_cards.Locate("NAME", TVariant("FOLDER 90"), {loCaseInsensitive}));
    // "FOLDER 90" matches "Folder 90" when case is ignored; 100 - 90 + 1 gives FOLDER_ID 11.
    EXPECT_EQ(m_cards.FieldByName("FOLDER_ID").AsInteger(), 11);
    ASSERT_NE(m_cards.Indexes().FindByName("__MT__AUTO_NAME"), nullptr);
    // Two live indexes: the row-order one and the automatic one.
    EXPECT_EQ(m_cards.Indexes().Count(), 2);
    // A case-sensitive search does not fit the automatic index; it scans instead of adding
    // a second index of the same name.
    ASSERT_TRUE(m_cards.Locate("NAME", TVariant("Folder 77"), {}));
    EXPECT_EQ(m_cards.FieldByName("FOLDER_ID").AsInteger(), 24);
    EXPECT_EQ(m_cards.Indexes().Count(), 2);
    // The definition list holds one entry after both searches, so the case-sensitive search added
    // none.
    EXPECT_EQ(m_cards.GetIndexDefs().Count(), 1);
}

}  // namespace
}  // namespace scrivello
