// The application's two tables through the whole table contract: layout, auto-increment,
// slots, events, cursor, bookmarks and the failure messages.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "store/StoreTestSupport.h"
#include "store/orbErrors.h"
#include "store/orbMemTable.h"

namespace scrivello {
namespace {

using testing::AppendFolder;
using testing::AppendRow;
using testing::Column;
using testing::TEventLog;

class AppTables : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::DefineCards(cards);
        testing::DefineMemos(memos);
        cards.Open();
        memos.Open();
    }
    TorbMemTable cards;
    TorbMemTable memos;
};

// Runs action and returns the message of the database error it raises ("" when none).
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EDatabaseError& e) {
        return e.what();
    }
    return "";
}

TEST_F(AppTables, LayoutKeepsEveryFieldInsideTheRecord) {
    const TorbCommon& folders = cards.Common();
    EXPECT_EQ(folders.FieldOffset(1), 0);
    EXPECT_EQ(folders.FieldOffset(2), 5);
    EXPECT_EQ(folders.FieldOffset(3), 5 + 1 + 50 * 4 + 1);
    EXPECT_EQ(folders.BookmarkStart(), 216);
    EXPECT_EQ(folders.DataSize(), 216 + kBookmarkEntrySize);
    const TorbCommon& rows = memos.Common();
    EXPECT_EQ(rows.FieldOffset(3), 10);
    EXPECT_EQ(rows.BookmarkStart(), 10 + 1 + 3000 * 4 + 1);
    EXPECT_EQ(rows.DataSize(), 12012 + kBookmarkEntrySize);
    EXPECT_TRUE(rows.VarFields().empty());
    EXPECT_EQ(memos.FieldByName("TEXT").FieldNo(), 3);
}

TEST_F(AppTables, PublishedSettingsHaveTheirDefaults) {
    EXPECT_EQ(cards.Version(), "5.52");
    cards.SetVersion("1.0");
    EXPECT_EQ(cards.Version(), "5.52");
    EXPECT_EQ(cards.AttachMaxCount(), 1);
    EXPECT_TRUE(cards.AttachedAutoRefresh());
    EXPECT_TRUE(cards.DesignActivation());
    EXPECT_EQ(cards.AutoIncMinValue(), 0);
    EXPECT_EQ(cards.Performance(), mtpfFast);
    EXPECT_FALSE(cards.ReadOnly());
    EXPECT_TRUE(cards.RecalcOnFetch());
    EXPECT_TRUE(cards.EnableIndexes());
    EXPECT_FALSE(cards.AutoAddIndexes());
    EXPECT_EQ(cards.LoadLimit(), -1);
    EXPECT_EQ(cards.SaveLimit(), -1);
    EXPECT_TRUE(cards.RangeIgnoreNullKeyValues());
    EXPECT_EQ(cards.ProgressFlags(), (TorbProgressCodes{mtpcLoad, mtpcSave, mtpcCopy}));
    EXPECT_EQ(cards.LocaleID(), 1024u);
    EXPECT_EQ(cards.LanguageID(), 0u);
    EXPECT_EQ(cards.SubLanguageID(), 1u);
    EXPECT_EQ(cards.SortID(), 0u);
    EXPECT_FALSE(cards.EnableVersioning());
    EXPECT_EQ(cards.VersioningMode(), mtvm1SinceCheckPoint);
    EXPECT_FALSE(cards.Standalone());
}

TEST_F(AppTables, FirstFolderGetsOneAndFirstRowGetsZero) {
    AppendFolder(cards, "Letters");
    EXPECT_EQ(cards.FieldByName("FOLDER_ID").AsInteger(), 1);
    AppendRow(memos, 1, "Dear Sir");
    EXPECT_EQ(memos.FieldByName("ID").AsInteger(), 0);
    AppendRow(memos, 1, "Yours faithfully");
    EXPECT_EQ(memos.FieldByName("ID").AsInteger(), 1);
}

TEST_F(AppTables, CancelledNewRecordHandsItsNumberOn) {
    AppendRow(memos, 1, "a");
    memos.Append();
    EXPECT_EQ(memos.FieldByName("ID").AsInteger(), 1);
    memos.Cancel();
    memos.Append();
    EXPECT_EQ(memos.FieldByName("ID").AsInteger(), 1);
    memos.Cancel();
}

TEST_F(AppTables, NumberSetByHandRaisesTheNextNumber) {
    memos.Append();
    memos.FieldByName("ID").SetAsInteger(100);
    memos.FieldByName("FOLDER_ID").SetAsInteger(1);
    memos.Post();
    memos.Append();
    EXPECT_EQ(memos.FieldByName("ID").AsInteger(), 101);
    memos.Cancel();
}

TEST_F(AppTables, DeletedTopNumberIsNotReusedUntilReopen) {
    AppendRow(memos, 1, "a");
    AppendRow(memos, 1, "b");
    memos.Last();
    memos.Delete();
    AppendRow(memos, 1, "c");
    EXPECT_EQ(memos.FieldByName("ID").AsInteger(), 2);
    memos.Close();
    memos.Open();
    EXPECT_EQ(memos.RecordCount(), 0);
    EXPECT_EQ(memos.Common().AutoIncMax(), -1);
    AppendRow(memos, 1, "d");
    EXPECT_EQ(memos.FieldByName("ID").AsInteger(), 0);
}

TEST_F(AppTables, DeletedSlotsAreReusedLastFreedFirst) {
    for (const char* text : {"a", "b", "c", "d"}) AppendRow(memos, 1, text);
    memos.First();
    memos.Next();
    memos.Delete();  // b, slot 1
    memos.Delete();  // c, slot 2
    AppendRow(memos, 1, "e");
    AppendRow(memos, 1, "f");
    const TorbCommon& store = memos.Common();
    ASSERT_NE(store.RecordAtSlot(2), nullptr);
    ASSERT_NE(store.RecordAtSlot(1), nullptr);
    EXPECT_EQ(store.RecordAtSlot(2)->SerialNo, 4u);  // e took the slot freed last
    EXPECT_EQ(store.RecordAtSlot(1)->SerialNo, 5u);
    EXPECT_EQ(store.NextSerial(), 6u);
    EXPECT_EQ(Column(memos, "TEXT"), (std::vector<std::string>{"a", "d", "e", "f"}));
}

TEST_F(AppTables, LongNameIsCutToFiftyCharacters) {
    AppendFolder(cards, std::string(60, 'x'));
    EXPECT_EQ(cards.FieldByName("NAME").AsString(), std::string(50, 'x'));
}

TEST_F(AppTables, ChangeStatusFollowsEditsThatWrote) {
    AppendFolder(cards, "A");
    EXPECT_EQ(cards.UpdateStatus(), usUnmodified);
    cards.Edit();
    cards.Post();  // nothing written: cancelled, status kept
    EXPECT_EQ(cards.UpdateStatus(), usUnmodified);
    cards.Edit();
    cards.FieldByName("NAME").SetAsString("B");
    cards.Post();
    EXPECT_EQ(cards.UpdateStatus(), usModified);
    EXPECT_EQ(cards.FieldByName("NAME").AsString(), "B");
}

struct TEventCase {
    const char* name;
    std::function<void(TorbMemTable&)> Action;
    std::vector<std::string> Events;
};

TEST_F(AppTables, OperationsFireTheirEventsInOrder) {
    AppendRow(memos, 1, "first");
    AppendRow(memos, 1, "second");
    memos.First();
    const TEventCase cases[] = {
        {"append",
         [](TorbMemTable& t) { t.Append(); },
         {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}},
        {"post insert",
         [](TorbMemTable& t) {
             t.FieldByName("FOLDER_ID").SetAsInteger(1);
             t.Post();
         },
         {"BeforePost", "AfterPost"}},
        {"edit", [](TorbMemTable& t) { t.Edit(); }, {"BeforeEdit", "AfterEdit"}},
        {"cancel edit", [](TorbMemTable& t) { t.Cancel(); }, {"BeforeCancel", "AfterCancel"}},
        {"insert",
         [](TorbMemTable& t) { t.Insert(); },
         {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}},
        {"cancel insert",
         [](TorbMemTable& t) { t.Cancel(); },
         {"BeforeCancel", "BeforeScroll", "AfterCancel", "AfterScroll"}},
        {"delete",
         [](TorbMemTable& t) { t.Delete(); },
         {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}},
        {"unwritten new record is cancelled by a move",
         [](TorbMemTable& t) {
             t.Append();
             t.First();
         },
         {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll",
          "BeforeCancel", "BeforeScroll", "AfterCancel", "AfterScroll", "BeforeScroll",
          "AfterScroll"}},
        {"close", [](TorbMemTable& t) { t.Close(); }, {"BeforeClose", "AfterClose"}},
    };
    TEventLog log(memos);
    for (const TEventCase& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        c.Action(memos);
        EXPECT_EQ(log.Take(), c.Events);
    }
}

TEST_F(AppTables, NewRecordStepRunsBeforeTheNumberIsDrawn) {
    std::vector<std::string> seen;
    memos.OnNewRecord = [&](TDataSet& d) {
        seen.push_back(d.FieldByName("ID").IsNull() ? "null" : "set");
        d.FieldByName("FOLDER_ID").SetAsInteger(7);
    };
    memos.Append();
    EXPECT_EQ(seen, (std::vector<std::string>{"null"}));
    EXPECT_EQ(memos.FieldByName("ID").AsInteger(), 0);
    EXPECT_FALSE(memos.Modified());
    memos.Post();
    EXPECT_EQ(memos.FieldByName("FOLDER_ID").AsInteger(), 7);
}

TEST_F(AppTables, InsertGoesBeforeTheCurrentRowAndAppendGoesLast) {
    for (const char* text : {"a", "b", "c"}) AppendRow(memos, 1, text);
    memos.First();
    memos.Next();  // b
    memos.Insert();
    memos.FieldByName("FOLDER_ID").SetAsInteger(1);
    memos.FieldByName("TEXT").SetAsString("x");
    memos.Post();
    EXPECT_EQ(memos.FieldByName("TEXT").AsString(), "x");
    EXPECT_EQ(memos.RecNo(), 2);
    AppendRow(memos, 1, "z");
    EXPECT_EQ(memos.RecNo(), 5);
    EXPECT_EQ(Column(memos, "TEXT"), (std::vector<std::string>{"a", "x", "b", "c", "z"}));
}

TEST_F(AppTables, DeleteLeavesTheCursorOnTheNextOrNewLastRecord) {
    for (const char* text : {"a", "b", "c"}) AppendRow(memos, 1, text);
    memos.First();
    memos.Delete();
    EXPECT_EQ(memos.FieldByName("TEXT").AsString(), "b");
    memos.Last();
    memos.Delete();
    EXPECT_EQ(memos.FieldByName("TEXT").AsString(), "b");
    EXPECT_EQ(memos.RecordCount(), 1);
    memos.Delete();
    EXPECT_TRUE(memos.IsEmpty());
    EXPECT_EQ(memos.State(), dsBrowse);
    EXPECT_EQ(memos.RecNo(), -1);
}

TEST_F(AppTables, CursorCountAndRecordNumberFollowTheRowOrder) {
    for (const char* text : {"a", "b", "c", "d"}) AppendRow(memos, 1, text);
    EXPECT_EQ(memos.RecordCount(), 4);
    memos.First();
    EXPECT_TRUE(memos.Bof());
    EXPECT_EQ(memos.RecNo(), 1);
    memos.MoveBy(2);
    EXPECT_EQ(memos.RecNo(), 3);
    memos.SetRecNo(2);
    EXPECT_EQ(memos.FieldByName("TEXT").AsString(), "b");
    memos.SetRecNo(9);  // out of range: nothing happens
    EXPECT_EQ(memos.RecNo(), 2);
    memos.Last();
    memos.Next();
    EXPECT_TRUE(memos.Eof());
    EXPECT_EQ(memos.FieldByName("TEXT").AsString(), "d");
    EXPECT_TRUE(memos.IsSequenced());
}

TEST_F(AppTables, HiddenRowIsSkippedButKeepsItsRecordNumber) {
    for (const char* text : {"hide", "b", "c"}) AppendRow(memos, 1, text);
    memos.SetOnFilterRecord(
        [](TDataSet& d, bool& accept) { accept = d.FieldByName("TEXT").AsString() != "hide"; });
    memos.SetFiltered(true);
    memos.First();
    EXPECT_EQ(memos.FieldByName("TEXT").AsString(), "b");
    EXPECT_EQ(memos.RecNo(), 2);  // position among all rows plus one
    EXPECT_EQ(memos.RecordCount(), 2);
    memos.Prior();
    EXPECT_TRUE(memos.Bof());
    EXPECT_EQ(memos.FieldByName("TEXT").AsString(), "b");
    EXPECT_FALSE(memos.IsSequenced());
}

TEST_F(AppTables, BookmarkReturnsToItsRecord) {
    for (const char* text : {"a", "b", "c"}) AppendRow(memos, 1, text);
    memos.First();
    memos.Next();
    const TBookmark b = memos.GetBookmark();
    memos.Last();
    const TBookmark c = memos.GetBookmark();
    EXPECT_TRUE(memos.BookmarkValid(b));
    EXPECT_EQ(memos.CompareBookmarks(b, c), -1);
    EXPECT_EQ(memos.CompareBookmarks(c, b), 1);
    EXPECT_EQ(memos.CompareBookmarks(b, b), 0);
    memos.GotoBookmark(b);
    EXPECT_EQ(memos.FieldByName("TEXT").AsString(), "b");
}

TEST_F(AppTables, BookmarksOfTheSameRecordAreEqualByteForByte) {
    for (const char* text : {"a", "b", "c"}) AppendRow(memos, 1, text);
    std::vector<TBookmark> visited;
    memos.ForEachRecord([&](const TBookmark& bookmark) {
        visited.push_back(bookmark);
        return true;
    });
    ASSERT_EQ(visited.size(), 3u);
    memos.First();
    for (const TBookmark& bookmark : visited) {
        // Taken from another buffer, at another time: still the same bytes.
        EXPECT_TRUE(memos.GetBookmark() == bookmark);
        memos.Next();
    }
    EXPECT_FALSE(visited[0] == visited[1]);
}

TEST_F(AppTables, BookmarkOfADeletedRecordIsInvalidAndNotFollowed) {
    for (const char* text : {"a", "b", "c"}) AppendRow(memos, 1, text);
    memos.First();
    memos.Next();
    const TBookmark b = memos.GetBookmark();
    memos.Delete();
    AppendRow(memos, 1, "reuses the slot");  // may even take the same memory
    EXPECT_FALSE(memos.BookmarkValid(b));
    memos.First();
    EXPECT_EQ(ErrorOf([&] { memos.GotoBookmark(b); }), "orbMemos: Record not found");
    EXPECT_EQ(memos.CompareBookmarks(b, memos.GetBookmark()), 0);
}

TEST_F(AppTables, BookmarkTakenBeforeCloseIsInvalidAfterReopen) {
    AppendRow(memos, 1, "a");
    const TBookmark a = memos.GetBookmark();
    memos.Close();
    memos.Open();
    AppendRow(memos, 1, "a again");
    EXPECT_FALSE(memos.BookmarkValid(a));
}

TEST_F(AppTables, ClosingDiscardsRecordsAndAPendingInsert) {
    AppendFolder(cards, "A");
    cards.Append();
    cards.FieldByName("NAME").SetAsString("pending");
    cards.Close();
    cards.Open();
    EXPECT_EQ(cards.RecordCount(), 0);
    EXPECT_TRUE(cards.Common().Slots().empty());
}

TEST_F(AppTables, EmptyTableKeepsTheTableOpenAndInvalidatesBookmarks) {
    AppendRow(memos, 1, "a");
    const TBookmark a = memos.GetBookmark();
    memos.EmptyTable();
    EXPECT_TRUE(memos.Active());
    EXPECT_TRUE(memos.IsEmpty());
    EXPECT_EQ(memos.RecordCount(), 0);
    EXPECT_FALSE(memos.BookmarkValid(a));
    AppendRow(memos, 1, "b");
    EXPECT_EQ(Column(memos, "TEXT"), (std::vector<std::string>{"b"}));
}

TEST_F(AppTables, EditingAnEmptyTableStartsAnInsert) {
    memos.Edit();
    EXPECT_EQ(memos.State(), dsInsert);
    memos.Cancel();
}

TEST_F(AppTables, FailuresCarryTheComponentPrefixOnlyWhereDue) {
    struct TCase {
        const char* name;
        std::function<void()> Action;
        std::string Message;
    } const cases[] = {
        {"write while browsing", [&] { memos.FieldByName("TEXT").SetAsString("x"); },
         "orbMemos: Dataset is not in edit mode."},
        {"delete on empty", [&] { memos.Delete(); },
         "orbMemos: Cannot perform this operation on an empty dataset"},
        {"post while browsing", [&] { memos.Post(); },
         "orbMemos: Dataset not in edit or insert mode"},
        {"required field",
         [&] {
             cards.Append();
             cards.Post();
         },
         "Field 'NAME' must have a value"},
        {"read-only table",
         [&] {
             cards.Cancel();
             cards.SetReadOnly(true);
             cards.Append();
         },
         "orbCards: Cannot modify a read-only dataset"},
        {"count of a closed table",
         [&] {
             cards.SetReadOnly(false);
             cards.Close();
             cards.RecordCount();
         },
         "orbCards: Cannot perform this operation on a closed dataset"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorOf(c.Action), c.Message);
    }
}

TEST_F(AppTables, ReadOnlyFieldRefusesWritesWithoutPrefix) {
    cards.Close();
    cards.GetFieldDefs()[1].SetAttributes({faReadonly});
    cards.Open();
    cards.Append();
    EXPECT_EQ(ErrorOf([&] { cards.FieldByName("NAME").SetAsString("x"); }),
              "Field NAME is read only");
    EXPECT_TRUE(cards.FieldByName("NAME").IsNull());
    cards.Cancel();
}

TEST_F(AppTables, RefusedValueLeavesTheFieldAsItWas) {
    memos.FieldByName("FOLDER_ID").OnValidate = [](TField&) { throw EDatabaseError("refused"); };
    memos.Append();
    EXPECT_EQ(ErrorOf([&] { memos.FieldByName("FOLDER_ID").SetAsInteger(5); }), "refused");
    EXPECT_TRUE(memos.FieldByName("FOLDER_ID").IsNull());
    memos.Cancel();
}

TEST_F(AppTables, WritingWhileBrowsingChangesNothing) {
    AppendRow(memos, 1, "kept");
    EXPECT_NE(ErrorOf([&] { memos.FieldByName("TEXT").SetAsString("x"); }), "");
    EXPECT_EQ(memos.FieldByName("TEXT").AsString(), "kept");
}

TEST_F(AppTables, OpeningWithoutFieldsFailsAndStaysClosed) {
    TorbMemTable empty;
    empty.SetName("empty");
    try {
        empty.Open();
        FAIL() << "no error";
    } catch (const EMemTableError& e) {
        EXPECT_STREQ(e.what(), "There must be at least one field");
    }
    EXPECT_FALSE(empty.Active());
}

TEST_F(AppTables, RefusedFieldTypeKeepsTheTableClosed) {
    TorbMemTable table;
    table.GetFieldDefs().Add("OK", ftInteger);
    table.GetFieldDefs().Add("X", ftVariant);
    try {
        table.Open();
        FAIL() << "no error";
    } catch (const EMemTableError& e) {
        EXPECT_STREQ(e.what(), "Fielddef X (X) Datatype 32 not supported.");
    }
    EXPECT_FALSE(table.Active());
}

TEST_F(AppTables, PutFieldValuesRefusesBadValueLists) {
    TRecord* key = memos.Common().NewRecordBlock();
    struct TCase {
        const char* Fields;
        TVariant Values;
        const char* Message;
    } const cases[] = {
        {"ID;FOLDER_ID", TVariant(1), "More fields than values"},
        {"", TVariant(1), "There must be at least one field"},
        {"ID", TVariant::Array({TVariant::Array({TVariant(1)})}),
         "Values variant array has invalid dimension count"},
    };
    for (const TCase& c : cases) {
        try {
            memos.PutFieldValues(key, c.Fields, c.Values);
            ADD_FAILURE() << c.Message;
        } catch (const EMemTableError& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
    }
    memos.PutFieldValues(key, "ID;TEXT", TVariant::Array({TVariant(5), TVariant("five")}));
    EXPECT_EQ(memos.GetRecordFieldValue(key, memos.FieldByName("ID")).AsInteger(), 5);
    EXPECT_EQ(memos.GetRecordFieldValue(key, memos.FieldByName("TEXT")).AsString(), "five");
    EXPECT_TRUE(memos.GetRecordFieldValue(key, memos.FieldByName("FOLDER_ID")).IsNull());
    memos.Common().FreeRecordBlock(key, true, false);
}

TEST_F(AppTables, PutFieldValueConvertsDateTimesAndText) {
    TRecord* key = cards.Common().NewRecordBlock();
    cards.PutFieldValue(key, cards.FieldByName("DATE_CREATED"), TVariant("2026-12-12 10:30:00"));
    const TVariant value = cards.GetRecordFieldValue(key, cards.FieldByName("DATE_CREATED"));
    EXPECT_EQ(value.AsString(), "2026-12-12 10:30:00");
    cards.PutFieldValue(key, cards.FieldByName("DATE_CREATED"), TVariant::Null());
    EXPECT_TRUE(cards.GetRecordFieldValue(key, cards.FieldByName("DATE_CREATED")).IsNull());
    cards.Common().FreeRecordBlock(key, true, false);
}

TEST_F(AppTables, SerialLimitRaisesOnceThePostedRowIsInPlace) {
    AppendRow(memos, 1, "before");
    memos.Common().SetNextSerial(kSerialNoLimit);
    memos.Append();
    memos.FieldByName("FOLDER_ID").SetAsInteger(1);
    memos.FieldByName("TEXT").SetAsString("last");
    try {
        memos.Post();
        FAIL() << "no error";
    } catch (const EMemTableFatalError& e) {
        EXPECT_STREQ(e.what(), "Bookmark counter is out of range. Please close and reopen table.");
    }
    EXPECT_EQ(memos.State(), dsBrowse);
    EXPECT_EQ(memos.FieldByName("TEXT").AsString(), "last");
    EXPECT_EQ(memos.RecordCount(), 2);
    memos.Close();
    memos.Open();
    EXPECT_EQ(memos.Common().NextSerial(), 0u);
}

TEST_F(AppTables, AutoRepositionFollowsThePostedRecordInASortedIndex) {
    memos.Close();
    memos.GetIndexDefs().Add("BY_TEXT", "TEXT");
    memos.Open();
    memos.SetIndexName("BY_TEXT");
    for (const char* text : {"m", "c", "x"}) AppendRow(memos, 1, text);
    EXPECT_EQ(Column(memos, "TEXT"), (std::vector<std::string>{"c", "m", "x"}));
    memos.SetAutoReposition(true);
    AppendRow(memos, 1, "a");
    EXPECT_EQ(memos.FieldByName("TEXT").AsString(), "a");
    EXPECT_EQ(memos.RecNo(), 1);
    memos.Last();
    memos.Edit();
    memos.FieldByName("TEXT").SetAsString("b");
    memos.Post();
    EXPECT_EQ(memos.FieldByName("TEXT").AsString(), "b");
    EXPECT_EQ(memos.RecNo(), 2);
}

}  // namespace
}  // namespace scrivello
