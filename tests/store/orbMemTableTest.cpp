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

class AppTablesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::DefineCards(m_cards);
        testing::DefineMemos(m_memos);
        m_cards.Open();
        m_memos.Open();
    }
    TorbMemTable m_cards;
    TorbMemTable m_memos;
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

TEST_F(AppTablesTest, LayoutKeepsEveryFieldInsideTheRecord) {
    const TorbCommon& folders = m_cards.Common();
    // Offsets add up field by field. The first field spans bytes 0 to 4, NAME starts at 5, and the
    // bookmark area follows the last field at 216. DataSize adds one bookmark entry after that.
    EXPECT_EQ(folders.FieldOffset(1), 0);
    EXPECT_EQ(folders.FieldOffset(2), 5);
    EXPECT_EQ(folders.FieldOffset(3), 5 + 1 + 50 * 4 + 1);
    EXPECT_EQ(folders.BookmarkStart(), 216);
    EXPECT_EQ(folders.DataSize(), 216 + kBookmarkEntrySize);
    const TorbCommon& rows = m_memos.Common();
    EXPECT_EQ(rows.FieldOffset(3), 10);
    // The 3000-character TEXT field still takes its full width inside the record, so the memos
    // table has no variable-length fields.
    EXPECT_EQ(rows.BookmarkStart(), 10 + 1 + 3000 * 4 + 1);
    EXPECT_EQ(rows.DataSize(), 12012 + kBookmarkEntrySize);
    EXPECT_TRUE(rows.VarFields().empty());
    EXPECT_EQ(m_memos.FieldByName("TEXT").FieldNo(), 3);
}

TEST_F(AppTablesTest, PublishedSettingsHaveTheirDefaults) {
    EXPECT_EQ(m_cards.Version(), "5.52");
    m_cards.SetVersion("1.0");
    // SetVersion is ignored; the version string stays fixed.
    EXPECT_EQ(m_cards.Version(), "5.52");
    EXPECT_EQ(m_cards.AttachMaxCount(), 1);
    EXPECT_TRUE(m_cards.AttachedAutoRefresh());
    EXPECT_TRUE(m_cards.DesignActivation());
    EXPECT_EQ(m_cards.AutoIncMinValue(), 0);
    EXPECT_EQ(m_cards.Performance(), mtpfFast);
    EXPECT_FALSE(m_cards.ReadOnly());
    EXPECT_TRUE(m_cards.RecalcOnFetch());
    EXPECT_TRUE(m_cards.EnableIndexes());
    EXPECT_FALSE(m_cards.AutoAddIndexes());
    EXPECT_EQ(m_cards.LoadLimit(), -1);
    EXPECT_EQ(m_cards.SaveLimit(), -1);
    EXPECT_TRUE(m_cards.RangeIgnoreNullKeyValues());
    EXPECT_EQ(m_cards.ProgressFlags(), (TorbProgressCodes{mtpcLoad, mtpcSave, mtpcCopy}));
    EXPECT_EQ(m_cards.LocaleID(), 1024u);
    EXPECT_EQ(m_cards.LanguageID(), 0u);
    EXPECT_EQ(m_cards.SubLanguageID(), 1u);
    EXPECT_EQ(m_cards.SortID(), 0u);
    EXPECT_FALSE(m_cards.EnableVersioning());
    EXPECT_EQ(m_cards.VersioningMode(), mtvm1SinceCheckPoint);
    EXPECT_FALSE(m_cards.Standalone());
}

TEST_F(AppTablesTest, FirstFolderGetsOneAndFirstRowGetsZero) {
    AppendFolder(m_cards, "Letters");
    EXPECT_EQ(m_cards.FieldByName("FOLDER_ID").AsInteger(), 1);
    // Cards number from 1 and memos from 0, though both report AutoIncMinValue 0.
    AppendRow(m_memos, 1, "Dear Sir");
    EXPECT_EQ(m_memos.FieldByName("ID").AsInteger(), 0);
    AppendRow(m_memos, 1, "Yours faithfully");
    EXPECT_EQ(m_memos.FieldByName("ID").AsInteger(), 1);
}

TEST_F(AppTablesTest, CancelledNewRecordHandsItsNumberOn) {
    AppendRow(m_memos, 1, "a");
    m_memos.Append();
    // Append draws the next ID at once. Cancelling hands the number back, so the next Append shows
    // 1 again.
    EXPECT_EQ(m_memos.FieldByName("ID").AsInteger(), 1);
    m_memos.Cancel();
    m_memos.Append();
    EXPECT_EQ(m_memos.FieldByName("ID").AsInteger(), 1);
    m_memos.Cancel();
}

TEST_F(AppTablesTest, NumberSetByHandRaisesTheNextNumber) {
    m_memos.Append();
    m_memos.FieldByName("ID").SetAsInteger(100);
    m_memos.FieldByName("FOLDER_ID").SetAsInteger(1);
    m_memos.Post();
    m_memos.Append();
    // A hand-set ID of 100 raises the counter, so the next number drawn is 101.
    EXPECT_EQ(m_memos.FieldByName("ID").AsInteger(), 101);
    m_memos.Cancel();
}

TEST_F(AppTablesTest, DeletedTopNumberIsNotReusedUntilReopen) {
    AppendRow(m_memos, 1, "a");
    AppendRow(m_memos, 1, "b");
    m_memos.Last();
    m_memos.Delete();
    AppendRow(m_memos, 1, "c");
    // After the row with ID 1 is deleted the next number is still 2, because the counter keeps the
    // highest number handed out.
    EXPECT_EQ(m_memos.FieldByName("ID").AsInteger(), 2);
    m_memos.Close();
    m_memos.Open();
    EXPECT_EQ(m_memos.RecordCount(), 0);
    // Reopening empties the table and resets the counter to -1, so the next ID is 0 again.
    EXPECT_EQ(m_memos.Common().AutoIncMax(), -1);
    AppendRow(m_memos, 1, "d");
    EXPECT_EQ(m_memos.FieldByName("ID").AsInteger(), 0);
}

TEST_F(AppTablesTest, DeletedSlotsAreReusedLastFreedFirst) {
    for (const char* text : {"a", "b", "c", "d"}) AppendRow(m_memos, 1, text);
    m_memos.First();
    m_memos.Next();
    m_memos.Delete();  // b, slot 1
    m_memos.Delete();  // c, slot 2
    // Serial numbers keep rising whichever slot is reused: a to d took 0 to 3, so e gets 4 and f
    // gets 5.
    AppendRow(m_memos, 1, "e");
    AppendRow(m_memos, 1, "f");
    const TorbCommon& store = m_memos.Common();
    ASSERT_NE(store.RecordAtSlot(2), nullptr);
    ASSERT_NE(store.RecordAtSlot(1), nullptr);
    EXPECT_EQ(store.RecordAtSlot(2)->SerialNo, 4u);  // e took the slot freed last
    EXPECT_EQ(store.RecordAtSlot(1)->SerialNo, 5u);
    EXPECT_EQ(store.NextSerial(), 6u);
    // e and f come after d although they sit in slots 2 and 1, so row order does not follow slot
    // numbers.
    EXPECT_EQ(Column(m_memos, "TEXT"), (std::vector<std::string>{"a", "d", "e", "f"}));
}

TEST_F(AppTablesTest, LongNameIsCutToFiftyCharacters) {
    AppendFolder(m_cards, std::string(60, 'x'));
    // The extra 10 characters are dropped without an error.
    EXPECT_EQ(m_cards.FieldByName("NAME").AsString(), std::string(50, 'x'));
}

TEST_F(AppTablesTest, ChangeStatusFollowsEditsThatWrote) {
    AppendFolder(m_cards, "A");
    // Without versioning an appended record reports usUnmodified.
    EXPECT_EQ(m_cards.UpdateStatus(), usUnmodified);
    m_cards.Edit();
    m_cards.Post();  // nothing written: cancelled, status kept
    EXPECT_EQ(m_cards.UpdateStatus(), usUnmodified);
    m_cards.Edit();
    m_cards.FieldByName("NAME").SetAsString("B");
    m_cards.Post();
    EXPECT_EQ(m_cards.UpdateStatus(), usModified);
    EXPECT_EQ(m_cards.FieldByName("NAME").AsString(), "B");
}

struct TEventCase {
    const char* Name;
    std::function<void(TorbMemTable&)> Action;
    std::vector<std::string> Events;
};

TEST_F(AppTablesTest, OperationsFireTheirEventsInOrder) {
    AppendRow(m_memos, 1, "first");
    AppendRow(m_memos, 1, "second");
    m_memos.First();
    // The cases run in sequence on one table, each starting where the last one left it. The append
    // leaves an insert that "post insert" finishes, the edit is cancelled by the next case, and
    // the insert is undone by "cancel insert".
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
             // The new record was never written, so the move to First cancels it first, then
             // scrolls.
             t.Append();
             t.First();
         },
         {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll",
          "BeforeCancel", "BeforeScroll", "AfterCancel", "AfterScroll", "BeforeScroll",
          "AfterScroll"}},
        {"close", [](TorbMemTable& t) { t.Close(); }, {"BeforeClose", "AfterClose"}},
    };
    TEventLog log(m_memos);
    for (const TEventCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Clearing before each action keeps every case's expected events to its own.
        log.Clear();
        c.Action(m_memos);
        EXPECT_EQ(log.Take(), c.Events);
    }
}

TEST_F(AppTablesTest, NewRecordStepRunsBeforeTheNumberIsDrawn) {
    std::vector<std::string> seen;
    m_memos.OnNewRecord = [&](TDataSet& d) {
        // ID is still null inside OnNewRecord, so the number is drawn after the handler runs.
        seen.push_back(d.FieldByName("ID").IsNull() ? "null" : "set");
        d.FieldByName("FOLDER_ID").SetAsInteger(7);
    };
    m_memos.Append();
    EXPECT_EQ(seen, (std::vector<std::string>{"null"}));
    EXPECT_EQ(m_memos.FieldByName("ID").AsInteger(), 0);
    // The handler's FOLDER_ID write does not count as a modification of the new record.
    EXPECT_FALSE(m_memos.Modified());
    m_memos.Post();
    EXPECT_EQ(m_memos.FieldByName("FOLDER_ID").AsInteger(), 7);
}

TEST_F(AppTablesTest, InsertGoesBeforeTheCurrentRowAndAppendGoesLast) {
    for (const char* text : {"a", "b", "c"}) AppendRow(m_memos, 1, text);
    m_memos.First();
    m_memos.Next();  // b
    m_memos.Insert();
    m_memos.FieldByName("FOLDER_ID").SetAsInteger(1);
    m_memos.FieldByName("TEXT").SetAsString("x");
    m_memos.Post();
    EXPECT_EQ(m_memos.FieldByName("TEXT").AsString(), "x");
    // Insert placed x before b, at position 2; Append always adds at the end, here RecNo 5.
    EXPECT_EQ(m_memos.RecNo(), 2);
    AppendRow(m_memos, 1, "z");
    EXPECT_EQ(m_memos.RecNo(), 5);
    EXPECT_EQ(Column(m_memos, "TEXT"), (std::vector<std::string>{"a", "x", "b", "c", "z"}));
}

TEST_F(AppTablesTest, DeleteLeavesTheCursorOnTheNextOrNewLastRecord) {
    for (const char* text : {"a", "b", "c"}) AppendRow(m_memos, 1, text);
    m_memos.First();
    m_memos.Delete();
    // Deleting the first record moves the cursor to the next one, b.
    EXPECT_EQ(m_memos.FieldByName("TEXT").AsString(), "b");
    m_memos.Last();
    m_memos.Delete();
    // Deleting the last record moves the cursor back to the new last record, b again.
    EXPECT_EQ(m_memos.FieldByName("TEXT").AsString(), "b");
    EXPECT_EQ(m_memos.RecordCount(), 1);
    m_memos.Delete();
    EXPECT_TRUE(m_memos.IsEmpty());
    EXPECT_EQ(m_memos.State(), dsBrowse);
    // The empty table reports RecNo -1 and stays in browse state.
    EXPECT_EQ(m_memos.RecNo(), -1);
}

TEST_F(AppTablesTest, CursorCountAndRecordNumberFollowTheRowOrder) {
    for (const char* text : {"a", "b", "c", "d"}) AppendRow(m_memos, 1, text);
    EXPECT_EQ(m_memos.RecordCount(), 4);
    m_memos.First();
    EXPECT_TRUE(m_memos.Bof());
    EXPECT_EQ(m_memos.RecNo(), 1);
    m_memos.MoveBy(2);
    EXPECT_EQ(m_memos.RecNo(), 3);
    m_memos.SetRecNo(2);
    EXPECT_EQ(m_memos.FieldByName("TEXT").AsString(), "b");
    m_memos.SetRecNo(9);  // out of range: nothing happens
    EXPECT_EQ(m_memos.RecNo(), 2);
    m_memos.Last();
    m_memos.Next();
    // Next from the last record sets Eof and keeps d current.
    EXPECT_TRUE(m_memos.Eof());
    EXPECT_EQ(m_memos.FieldByName("TEXT").AsString(), "d");
    // Unfiltered, the table is sequenced: RecNo matches the record's position.
    EXPECT_TRUE(m_memos.IsSequenced());
}

TEST_F(AppTablesTest, HiddenRowIsSkippedButKeepsItsRecordNumber) {
    for (const char* text : {"hide", "b", "c"}) AppendRow(m_memos, 1, text);
    m_memos.SetOnFilterRecord(
        [](TDataSet& d, bool& accept) { accept = d.FieldByName("TEXT").AsString() != "hide"; });
    m_memos.SetFiltered(true);
    m_memos.First();
    EXPECT_EQ(m_memos.FieldByName("TEXT").AsString(), "b");
    EXPECT_EQ(m_memos.RecNo(), 2);  // position among all rows plus one
    EXPECT_EQ(m_memos.RecordCount(), 2);
    m_memos.Prior();
    // Prior from the first visible row sets Bof without moving onto the hidden row.
    EXPECT_TRUE(m_memos.Bof());
    EXPECT_EQ(m_memos.FieldByName("TEXT").AsString(), "b");
    // With a filter on, the table is no longer sequenced, since record numbers skip the hidden
    // row.
    EXPECT_FALSE(m_memos.IsSequenced());
}

TEST_F(AppTablesTest, BookmarkReturnsToItsRecord) {
    for (const char* text : {"a", "b", "c"}) AppendRow(m_memos, 1, text);
    m_memos.First();
    m_memos.Next();
    const TBookmark b = m_memos.GetBookmark();
    m_memos.Last();
    const TBookmark c = m_memos.GetBookmark();
    EXPECT_TRUE(m_memos.BookmarkValid(b));
    // Bookmarks compare by row order: b before c gives -1, the reverse gives 1, and equal
    // bookmarks give 0.
    EXPECT_EQ(m_memos.CompareBookmarks(b, c), -1);
    EXPECT_EQ(m_memos.CompareBookmarks(c, b), 1);
    EXPECT_EQ(m_memos.CompareBookmarks(b, b), 0);
    m_memos.GotoBookmark(b);
    EXPECT_EQ(m_memos.FieldByName("TEXT").AsString(), "b");
}

TEST_F(AppTablesTest, BookmarksOfTheSameRecordAreEqualByteForByte) {
    for (const char* text : {"a", "b", "c"}) AppendRow(m_memos, 1, text);
    std::vector<TBookmark> visited;
    // Returning true each time lets ForEachRecord visit all three rows, in row order.
    m_memos.ForEachRecord([&](const TBookmark& bookmark) {
        visited.push_back(bookmark);
        return true;
    });
    ASSERT_EQ(visited.size(), 3u);
    m_memos.First();
    for (const TBookmark& bookmark : visited) {
        // Taken from another buffer, at another time: still the same bytes.
        EXPECT_TRUE(m_memos.GetBookmark() == bookmark);
        m_memos.Next();
    }
    // Different records give bookmarks with different bytes.
    EXPECT_FALSE(visited[0] == visited[1]);
}

TEST_F(AppTablesTest, BookmarkOfADeletedRecordIsInvalidAndNotFollowed) {
    for (const char* text : {"a", "b", "c"}) AppendRow(m_memos, 1, text);
    m_memos.First();
    m_memos.Next();
    const TBookmark b = m_memos.GetBookmark();
    m_memos.Delete();
    AppendRow(m_memos, 1, "reuses the slot");  // may even take the same memory
    // The bookmark stays invalid even if the new row reuses b's slot or memory.
    EXPECT_FALSE(m_memos.BookmarkValid(b));
    m_memos.First();
    // Following it raises the prefixed "Record not found". Comparing it with a valid bookmark
    // gives 0.
    EXPECT_EQ(ErrorOf([&] { m_memos.GotoBookmark(b); }), "orbMemos: Record not found");
    EXPECT_EQ(m_memos.CompareBookmarks(b, m_memos.GetBookmark()), 0);
}

TEST_F(AppTablesTest, BookmarkTakenBeforeCloseIsInvalidAfterReopen) {
    AppendRow(m_memos, 1, "a");
    const TBookmark a = m_memos.GetBookmark();
    m_memos.Close();
    m_memos.Open();
    AppendRow(m_memos, 1, "a again");
    // Close discarded "a". Its bookmark does not become valid for the first record of the reopened
    // table.
    EXPECT_FALSE(m_memos.BookmarkValid(a));
}

TEST_F(AppTablesTest, ClosingDiscardsRecordsAndAPendingInsert) {
    AppendFolder(m_cards, "A");
    m_cards.Append();
    m_cards.FieldByName("NAME").SetAsString("pending");
    // Close drops the unposted insert along with the stored folder, and every slot is freed.
    m_cards.Close();
    m_cards.Open();
    EXPECT_EQ(m_cards.RecordCount(), 0);
    EXPECT_TRUE(m_cards.Common().Slots().empty());
}

TEST_F(AppTablesTest, EmptyTableKeepsTheTableOpenAndInvalidatesBookmarks) {
    AppendRow(m_memos, 1, "a");
    const TBookmark a = m_memos.GetBookmark();
    // Unlike Close, EmptyTable keeps the table active while removing its rows and invalidating
    // earlier bookmarks.
    m_memos.EmptyTable();
    EXPECT_TRUE(m_memos.Active());
    EXPECT_TRUE(m_memos.IsEmpty());
    EXPECT_EQ(m_memos.RecordCount(), 0);
    EXPECT_FALSE(m_memos.BookmarkValid(a));
    AppendRow(m_memos, 1, "b");
    EXPECT_EQ(Column(m_memos, "TEXT"), (std::vector<std::string>{"b"}));
}

TEST_F(AppTablesTest, EditingAnEmptyTableStartsAnInsert) {
    // On an empty table Edit switches to insert state instead of failing.
    m_memos.Edit();
    EXPECT_EQ(m_memos.State(), dsInsert);
    m_memos.Cancel();
}

TEST_F(AppTablesTest, FailuresCarryTheComponentPrefixOnlyWhereDue) {
    struct TCase {
        const char* Name;
        std::function<void()> Action;
        std::string Message;
    } const cases[] = {
        {"write while browsing", [&] { m_memos.FieldByName("TEXT").SetAsString("x"); },
         "orbMemos: Dataset is not in edit mode."},
        {"delete on empty", [&] { m_memos.Delete(); },
         "orbMemos: Cannot perform this operation on an empty dataset"},
        {"post while browsing", [&] { m_memos.Post(); },
         "orbMemos: Dataset not in edit or insert mode"},
        {"required field",
         [&] {
             m_cards.Append();
             m_cards.Post();
         },
         "Field 'NAME' must have a value"},
        {"read-only table",
         [&] {
             m_cards.Cancel();
             m_cards.SetReadOnly(true);
             m_cards.Append();
         },
         "orbCards: Cannot modify a read-only dataset"},
        {"count of a closed table",
         [&] {
             m_cards.SetReadOnly(false);
             m_cards.Close();
             m_cards.RecordCount();
         },
         "orbCards: Cannot perform this operation on a closed dataset"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ErrorOf(c.Action), c.Message);
    }
}

TEST_F(AppTablesTest, ReadOnlyFieldRefusesWritesWithoutPrefix) {
    m_cards.Close();
    // Definition 1 is the second field, NAME. It is changed while the table is closed, so Open
    // builds the field with the read-only attribute.
    m_cards.GetFieldDefs()[1].SetAttributes({faReadonly});
    m_cards.Open();
    m_cards.Append();
    EXPECT_EQ(ErrorOf([&] { m_cards.FieldByName("NAME").SetAsString("x"); }),
              "Field NAME is read only");
    // The refused write leaves NAME null.
    EXPECT_TRUE(m_cards.FieldByName("NAME").IsNull());
    m_cards.Cancel();
}

TEST_F(AppTablesTest, RefusedValueLeavesTheFieldAsItWas) {
    // The validate handler runs before the value is stored. Its throw reaches the caller and
    // leaves FOLDER_ID null.
    m_memos.FieldByName("FOLDER_ID").OnValidate = [](TField&) { throw EDatabaseError("refused"); };
    m_memos.Append();
    EXPECT_EQ(ErrorOf([&] { m_memos.FieldByName("FOLDER_ID").SetAsInteger(5); }), "refused");
    EXPECT_TRUE(m_memos.FieldByName("FOLDER_ID").IsNull());
    m_memos.Cancel();
}

TEST_F(AppTablesTest, WritingWhileBrowsingChangesNothing) {
    AppendRow(m_memos, 1, "kept");
    EXPECT_NE(ErrorOf([&] { m_memos.FieldByName("TEXT").SetAsString("x"); }), "");
    // The refused write in browse state leaves the stored text unchanged.
    EXPECT_EQ(m_memos.FieldByName("TEXT").AsString(), "kept");
}

TEST_F(AppTablesTest, OpeningWithoutFieldsFailsAndStaysClosed) {
    TorbMemTable empty;
    empty.SetName("empty");
    try {
        empty.Open();
        FAIL() << "no error";
    } catch (const EMemTableError& e) {
        EXPECT_STREQ(e.what(), "There must be at least one field");
    }
    // A failed Open leaves the table inactive.
    EXPECT_FALSE(empty.Active());
}

TEST_F(AppTablesTest, RefusedFieldTypeKeepsTheTableClosed) {
    TorbMemTable table;
    table.GetFieldDefs().Add("OK", ftInteger);
    table.GetFieldDefs().Add("X", ftVariant);
    try {
        table.Open();
        FAIL() << "no error";
    } catch (const EMemTableError& e) {
        // The message names the refused field definition.
        EXPECT_STREQ(e.what(), "Fielddef X (X) Datatype 32 not supported.");
    }
    EXPECT_FALSE(table.Active());
}

TEST_F(AppTablesTest, PutFieldValuesRefusesBadValueLists) {
    // NewRecordBlock gives a record buffer outside the table, which is filled here and freed at
    // the end.
    TRecord* key = m_memos.Common().NewRecordBlock();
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
            m_memos.PutFieldValues(key, c.Fields, c.Values);
            ADD_FAILURE() << c.Message;
        } catch (const EMemTableError& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
    }
    // Fields that are not listed, such as FOLDER_ID, stay null.
    m_memos.PutFieldValues(key, "ID;TEXT", TVariant::Array({TVariant(5), TVariant("five")}));
    EXPECT_EQ(m_memos.GetRecordFieldValue(key, m_memos.FieldByName("ID")).AsInteger(), 5);
    EXPECT_EQ(m_memos.GetRecordFieldValue(key, m_memos.FieldByName("TEXT")).AsString(), "five");
    EXPECT_TRUE(m_memos.GetRecordFieldValue(key, m_memos.FieldByName("FOLDER_ID")).IsNull());
    m_memos.Common().FreeRecordBlock(key, true, false);
}

TEST_F(AppTablesTest, PutFieldValueConvertsDateTimesAndText) {
    TRecord* key = m_cards.Common().NewRecordBlock();
    m_cards.PutFieldValue(key, m_cards.FieldByName("DATE_CREATED"),
                          TVariant("2026-12-12 10:30:00"));
    const TVariant value = m_cards.GetRecordFieldValue(key, m_cards.FieldByName("DATE_CREATED"));
    // Text is converted to a date-time when stored and read back in the same format; storing Null
    // then clears the field.
    EXPECT_EQ(value.AsString(), "2026-12-12 10:30:00");
    m_cards.PutFieldValue(key, m_cards.FieldByName("DATE_CREATED"), TVariant::Null());
    EXPECT_TRUE(m_cards.GetRecordFieldValue(key, m_cards.FieldByName("DATE_CREATED")).IsNull());
    m_cards.Common().FreeRecordBlock(key, true, false);
}

TEST_F(AppTablesTest, SerialLimitRaisesOnceThePostedRowIsInPlace) {
    AppendRow(m_memos, 1, "before");
    // Moving the next serial to the limit makes the next posted record the one that reaches it.
    m_memos.Common().SetNextSerial(kSerialNoLimit);
    m_memos.Append();
    m_memos.FieldByName("FOLDER_ID").SetAsInteger(1);
    m_memos.FieldByName("TEXT").SetAsString("last");
    try {
        m_memos.Post();
        FAIL() << "no error";
    } catch (const EMemTableFatalError& e) {
        EXPECT_STREQ(e.what(), "Bookmark counter is out of range. Please close and reopen table.");
    }
    // The fatal error comes after the record is stored: the state is browse, the new row is
    // current and both rows count.
    EXPECT_EQ(m_memos.State(), dsBrowse);
    EXPECT_EQ(m_memos.FieldByName("TEXT").AsString(), "last");
    EXPECT_EQ(m_memos.RecordCount(), 2);
    m_memos.Close();
    m_memos.Open();
    // Reopening restarts the serial counter at 0.
    EXPECT_EQ(m_memos.Common().NextSerial(), 0u);
}

TEST_F(AppTablesTest, AutoRepositionFollowsThePostedRecordInASortedIndex) {
    m_memos.Close();
    // The index is defined while the table is closed, so Open builds it.
    m_memos.GetIndexDefs().Add("BY_TEXT", "TEXT");
    m_memos.Open();
    m_memos.SetIndexName("BY_TEXT");
    for (const char* text : {"m", "c", "x"}) AppendRow(m_memos, 1, text);
    // Through BY_TEXT the rows read in text order, whatever their insertion order.
    EXPECT_EQ(Column(m_memos, "TEXT"), (std::vector<std::string>{"c", "m", "x"}));
    m_memos.SetAutoReposition(true);
    AppendRow(m_memos, 1, "a");
    // With AutoReposition on, the cursor follows the posted "a" to its sorted place, RecNo 1.
    EXPECT_EQ(m_memos.FieldByName("TEXT").AsString(), "a");
    EXPECT_EQ(m_memos.RecNo(), 1);
    m_memos.Last();
    m_memos.Edit();
    m_memos.FieldByName("TEXT").SetAsString("b");
    m_memos.Post();
    EXPECT_EQ(m_memos.FieldByName("TEXT").AsString(), "b");
    // Renaming x to b moves the record to position 2, between a and c, and the cursor follows it.
    EXPECT_EQ(m_memos.RecNo(), 2);
}

}  // namespace
}  // namespace scrivello
