// Engine features the application does not use: versioning and transactions, attached
// tables, blob streams, variable-length storage with compression events, copying.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "store/StoreTestSupport.h"
#include "store/orbBlobStream.h"
#include "store/orbErrors.h"
#include "store/orbMemTable.h"

namespace scrivello {
namespace {

using testing::Column;

// Returns the message of any std::exception the action throws, or an empty string when the action
// completes, so an empty result means no exception was raised.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// A table with an integer key, a long string and a blob.
void DefineDocs(TorbMemTable& table) {
    table.SetName("docs");
    // Clearing first lets a table be defined again. Fields are numbered 1 N, 2 TITLE and 3 DATA,
    // the numbers that IsVarField and ResolveVarBlock take below.
    table.GetFieldDefs().Clear();
    table.GetFieldDefs().Add("N", ftInteger);
    table.GetFieldDefs().Add("TITLE", ftString, 40);
    table.GetFieldDefs().Add("DATA", ftBlob);
}

void AppendDoc(TorbMemTable& table, int n, const std::string& title) {
    // DATA is never written here, so every appended doc starts with a null blob.
    table.Append();
    table.FieldByName("N").SetAsInteger(n);
    table.FieldByName("TITLE").SetAsString(title);
    table.Post();
}

// --- versioning and transactions ---

class VersionedTest : public ::testing::Test {
  protected:
    void SetUp() override {
        DefineDocs(m_table);
        // StartTransaction needs versioning switched on together with the all-since-checkpoint
        // mode; the transaction tests below show that versioning alone is refused.
        m_table.SetEnableVersioning(true);
        m_table.SetVersioningMode(mtvmAllSinceCheckPoint);
        m_table.Open();
        AppendDoc(m_table, 1, "one");
        AppendDoc(m_table, 2, "two");
    }
    TorbMemTable m_table;
};

TEST_F(VersionedTest, EditKeepsThePriorVersionAndDeleteKeepsTheRecord) {
    m_table.First();
    // Under versioning a freshly appended record reports usInserted rather than usUnmodified.
    EXPECT_EQ(m_table.UpdateStatus(), usInserted);
    m_table.Edit();
    m_table.FieldByName("TITLE").SetAsString("uno");
    m_table.Post();
    // Slot 0 holds the first appended record. The edit keeps its old image as PriorVersion, so
    // TITLE still reads "one" there.
    TRecord* stored = m_table.Common().RecordAtSlot(0);
    ASSERT_NE(stored->PriorVersion, nullptr);
    EXPECT_EQ(
        m_table.GetRecordFieldValue(stored->PriorVersion, m_table.FieldByName("TITLE")).AsString(),
        "one");
    EXPECT_EQ(stored->ChangeStatus, csModified);
    m_table.Last();
    m_table.Delete();
    // The deleted record stays in its slot, marked csDeleted and counted in DeletedCount, while
    // the cursor view no longer shows it.
    EXPECT_EQ(m_table.Common().StoredCount(), 2u);
    EXPECT_EQ(m_table.Common().RecordAtSlot(1)->ChangeStatus, csDeleted);
    EXPECT_EQ(m_table.Common().DeletedCount(), 1);
    EXPECT_EQ(Column(m_table, "TITLE"), (std::vector<std::string>{"uno"}));
}

TEST_F(VersionedTest, RollbackUndoesInsertsEditsAndDeletesOfTheTransaction) {
    m_table.StartTransaction();
    EXPECT_EQ(m_table.TransactionLevel(), 1);
    m_table.First();
    m_table.Edit();
    m_table.FieldByName("TITLE").SetAsString("changed");
    m_table.Post();
    m_table.Last();
    m_table.Delete();
    AppendDoc(m_table, 3, "three");
    // Rollback reverts the edit, restores the deleted record and removes the appended one, leaving
    // transaction level 0 and no deleted records.
    m_table.Rollback();
    EXPECT_EQ(m_table.TransactionLevel(), 0);
    EXPECT_EQ(Column(m_table, "TITLE"), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(m_table.Common().DeletedCount(), 0);
}

TEST_F(VersionedTest, CommitKeepsTheChanges) {
    m_table.StartTransaction();
    AppendDoc(m_table, 3, "three");
    // Commit keeps the appended record and closes the transaction level.
    m_table.Commit();
    EXPECT_EQ(m_table.TransactionLevel(), 0);
    EXPECT_EQ(Column(m_table, "TITLE"), (std::vector<std::string>{"one", "two", "three"}));
}

TEST(TransactionsTest, RequireMultiversionVersioning) {
    TorbMemTable table;
    DefineDocs(table);
    table.Open();
    // Without versioning, and again with versioning in its default mode, StartTransaction raises
    // the same message.
    EXPECT_EQ(ErrorOf([&] { table.StartTransaction(); }),
              "Transactioning requires multiversion versioning.");
    table.SetEnableVersioning(true);
    EXPECT_EQ(ErrorOf([&] { table.StartTransaction(); }),
              "Transactioning requires multiversion versioning.");
}

// --- attached tables ---

TEST(AttachedTablesTest, ShareRecordsAndKeepTheirOwnCursors) {
    TorbMemTable owner;
    DefineDocs(owner);
    owner.Open();
    AppendDoc(owner, 1, "one");
    TorbMemTable view;
    // The attached list grows only while every table of the store is closed.
    EXPECT_EQ(ErrorOf([&] { view.SetAttachedTo(&owner); }),
              "Table must be closed for this operation.");
    owner.Close();
    view.SetAttachedTo(&owner);
    // Once attached, the view reports an attach limit of two and table number 1.
    EXPECT_EQ(view.AttachMaxCount(), 2);
    EXPECT_EQ(view.TableNo(), 1);
    owner.Open();
    view.Open();
    AppendDoc(owner, 2, "two");
    // Closing the owner emptied the shared store, so "one" is gone. "two", appended through the
    // owner, appears in the view.
    EXPECT_EQ(Column(view, "TITLE"), (std::vector<std::string>{"two"}));
    AppendDoc(view, 3, "three");
    // A record appended through the view is counted by the owner too, so the two tables share one
    // set of records.
    EXPECT_EQ(owner.RecordCount(), 2);
    view.First();
    owner.Last();
    // Each table keeps its own cursor: the view is on the first record (N 2) and the owner on the
    // last (N 3).
    EXPECT_EQ(view.FieldByName("N").AsInteger(), 2);
    EXPECT_EQ(owner.FieldByName("N").AsInteger(), 3);
    owner.Close();  // the owner empties the store and closes the attached tables
    EXPECT_FALSE(view.Active());
    EXPECT_TRUE(owner.Common().Slots().empty());
}

TEST(AttachedTablesTest, RefuseSelfChainsAndSettingsWhileOpen) {
    TorbMemTable a;
    TorbMemTable b;
    TorbMemTable c;
    DefineDocs(a);
    EXPECT_EQ(ErrorOf([&] { a.SetAttachedTo(&a); }), "Cant attach memorytable to it self.");
    // The attachment succeeds here because none of the three tables is open.
    b.SetAttachedTo(&a);
    EXPECT_EQ(ErrorOf([&] { c.SetAttachedTo(&b); }),
              "Cant attach to another table which itself is an attachment.");
    EXPECT_EQ(ErrorOf([&] { a.SetAttachedTo(&c); }), "Children are attached to this table.");
    EXPECT_EQ(ErrorOf([&] { b.SetStandalone(true); }), "Table is attached to another table.");
    EXPECT_EQ(ErrorOf([&] { a.SetStandalone(true); }), "Children are attached to this table.");
    // An attach limit of zero is refused as an invalid argument.
    EXPECT_EQ(ErrorOf([&] { a.SetAttachMaxCount(0); }), "Invalid argument.");
    a.Open();
    EXPECT_EQ(ErrorOf([&] { a.SetAttachMaxCount(3); }), "Table must be closed for this operation.");
    a.Close();
    // Detaching gives b its own store again. a still refuses standalone mode until its attach
    // limit is lowered to 1.
    b.SetAttachedTo(nullptr);
    EXPECT_NE(&b.Common(), &a.Common());
    EXPECT_EQ(ErrorOf([&] { a.SetStandalone(true); }), "Children are attached to this table.");
    a.SetAttachMaxCount(1);
    a.SetStandalone(true);
    EXPECT_TRUE(a.Standalone());
}

// --- blob streams ---

class BlobsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        DefineDocs(m_table);
        m_table.Open();
        AppendDoc(m_table, 1, "one");
    }
    // The inner scope ends the stream before Post, so Post sees what the stream left in the edit
    // buffer.
    void WriteBlob(const std::string& bytes) {
        m_table.Edit();
        {
            TorbBlobStream blob(m_table.FieldByName("DATA"), bmWrite);
            blob.WriteBuffer(bytes.data(), bytes.size());
        }
        m_table.Post();
    }
    std::string ReadBlob() {
        TorbBlobStream blob(m_table.FieldByName("DATA"), bmRead);
        return blob.Content();
    }
    TorbMemTable m_table;
};

TEST_F(BlobsTest, WrittenBytesAreReadBackAfterPost) {
    // The embedded zero byte survives the round trip, so the stream carries binary data and is not
    // cut at a terminator.
    WriteBlob(std::string("abc\0def", 7));
    EXPECT_EQ(ReadBlob(), std::string("abc\0def", 7));
    EXPECT_FALSE(m_table.FieldByName("DATA").IsNull());
    // Editing another field keeps the stored blob.
    m_table.Edit();
    m_table.FieldByName("TITLE").SetAsString("uno");
    m_table.Post();
    EXPECT_EQ(ReadBlob(), std::string("abc\0def", 7));
    // Writing zero bytes leaves the field null rather than holding an empty blob.
    WriteBlob("");
    EXPECT_TRUE(m_table.FieldByName("DATA").IsNull());
}

TEST_F(BlobsTest, CompressionEventsWrapTheStoredBytes) {
    // The handler reverses the bytes, so what is stored differs visibly from the field's content.
    // Using the same handler to decompress reverses the bytes back.
    m_table.OnCompressBlobStream = [](TDataSet&, TField&, const std::string& from,
                                      std::string& to) {
        to = from;
        std::reverse(to.begin(), to.end());
    };
    m_table.OnDecompressBlobStream = m_table.OnCompressBlobStream;
    WriteBlob("hello");
    // Field 3 is DATA; its block for the record in slot 0 holds the reversed bytes.
    const TVarBlock* block = m_table.Common().ResolveVarBlock(m_table.Common().RecordAtSlot(0), 3);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block->Data()), 5), "olleh");
    EXPECT_EQ(ReadBlob(), "hello");
}

TEST_F(BlobsTest, WritingNeedsEditStateAndAWritableField) {
    // A write stream cannot be opened in browse state. A read-only field refuses a read-write
    // stream even in edit state.
    EXPECT_EQ(ErrorOf([&] { TorbBlobStream blob(m_table.FieldByName("DATA"), bmWrite); }),
              "Dataset is not in edit mode.");
    m_table.FieldByName("DATA").SetReadOnly(true);
    m_table.Edit();
    EXPECT_EQ(ErrorOf([&] { TorbBlobStream blob(m_table.FieldByName("DATA"), bmReadWrite); }),
              "Field DATA is read only");
    m_table.Cancel();
}

TEST_F(BlobsTest, CancelledEditLeavesTheStoredBlob) {
    WriteBlob("kept");
    m_table.Edit();
    {
        TorbBlobStream blob(m_table.FieldByName("DATA"), bmWrite);
        blob.WriteBuffer("dropped", 7);
    }
    // Cancel discards the bytes written during the edit, and the blob from the last Post stays.
    m_table.Cancel();
    EXPECT_EQ(ReadBlob(), "kept");
}

// --- variable-length storage ---

class PoliciesTest : public ::testing::TestWithParam<TorbPerformance> {};

TEST_P(PoliciesTest, LongStringsRoundTripUnderEveryPolicy) {
    TorbMemTable table;
    DefineDocs(table);
    table.SetPerformance(GetParam());
    table.Open();
    // Under mtpfFast TITLE is kept inside the record; mtpfBalanced and mtpfSmall store it as a
    // variable-length field.
    EXPECT_EQ(table.Common().IsVarField(2), GetParam() != mtpfFast);
    AppendDoc(table, 1, "a title longer than twelve");
    AppendDoc(table, 2, "short");
    table.First();
    table.Edit();
    table.FieldByName("N").SetAsInteger(10);  // the string is not written: its block stays
    table.Post();
    // The first title, longer than twelve characters, is unchanged after an edit that wrote only
    // N.
    EXPECT_EQ(Column(table, "TITLE"),
              (std::vector<std::string>{"a title longer than twelve", "short"}));
    table.Last();
    table.Edit();
    // Clearing the string makes the field null under every policy.
    table.FieldByName("TITLE").Clear();
    table.Post();
    EXPECT_TRUE(table.FieldByName("TITLE").IsNull());
}

INSTANTIATE_TEST_SUITE_P(EveryPolicy, PoliciesTest,
                         ::testing::Values(mtpfFast, mtpfBalanced, mtpfSmall));

TEST(CompressedFieldsTest, EventsSeeAndReplaceTheStoredBytes) {
    TorbMemTable table;
    DefineDocs(table);
    table.SetPerformance(mtpfSmall);
    int compressed = 0;
    table.OnCompressField = [&](TDataSet&, TField&, const std::string& buffer, int& size,
                                std::string& result) {
        ++compressed;
        // c_str() stops at the first zero byte, so text holds only the characters before the
        // terminator.
        const std::string text(buffer.c_str());
        result = "Z" + text;
        size = static_cast<int>(result.size());
    };
    table.OnDecompressField = [](TDataSet&, TField&, const std::string& buffer, int& size,
                                 std::string& result) {
        // Dropping the leading "Z" and appending a zero restores the terminated form the field
        // reads back.
        result = buffer.substr(1) + std::string(1, '\0');
        size = static_cast<int>(result.size());
    };
    table.Open();
    EXPECT_TRUE(table.Common().IsCompressedField(2));
    AppendDoc(table, 1, "compressed title");
    // One Append and Post calls the compress handler once.
    EXPECT_EQ(compressed, 1);
    const TVarBlock* block = table.Common().ResolveVarBlock(table.Common().RecordAtSlot(0), 2);
    ASSERT_NE(block, nullptr);
    // The block holds exactly the handler's result, with no terminator: 17 bytes for "Zcompressed
    // title", with Size taken from size.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block->Data()),
                          static_cast<std::size_t>(block->Size)),
              "Zcompressed title");
    EXPECT_EQ(table.FieldByName("TITLE").AsString(), "compressed title");
}

TEST(CompressedFieldsTest, WithoutHandlerOnlyTheUsedBytesAreKept) {
    TorbMemTable table;
    DefineDocs(table);
    table.SetPerformance(mtpfSmall);
    table.Open();
    // With no handler set, the 16-character title is stored as it is, taking far less than TITLE's
    // 40 characters.
    AppendDoc(table, 1, "abcdefghijklmnop");
    const TVarBlock* block = table.Common().ResolveVarBlock(table.Common().RecordAtSlot(0), 2);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->Size, 17);  // 16 characters and the terminating zero
    EXPECT_EQ(table.FieldByName("TITLE").AsString(), "abcdefghijklmnop");
}

TEST(SetupFieldTest, HandlerKeepsALongStringInsideTheRecord) {
    TorbMemTable table;
    DefineDocs(table);
    table.SetPerformance(mtpfBalanced);
    std::vector<std::string> seen;
    // Setting flags to 0 keeps TITLE inside the record even under mtpfBalanced. The blob is never
    // offered to the handler and stays variable-length.
    table.OnSetupField = [&](TDataSet&, TField& field, std::uint8_t& flags) {
        seen.push_back(field.FieldName());
        flags = 0;
    };
    table.Open();
    EXPECT_EQ(seen, (std::vector<std::string>{"N", "TITLE"}));  // never the blob
    EXPECT_FALSE(table.Common().IsVarField(2));
    EXPECT_TRUE(table.Common().IsVarField(3));
}

// --- calculated fields ---

TEST(InternalCalcFieldsTest, StayInsideTheRecordUnderEveryPolicy) {
    TorbMemTable table;
    DefineDocs(table);
    // The 30-character internal calculated field stays inside the record (field 4), while TITLE,
    // field 2, is variable-length under mtpfBalanced.
    table.GetFieldDefs().Add("NOTE", ftString, 30).SetInternalCalcField(true);
    table.SetPerformance(mtpfBalanced);
    table.Open();
    EXPECT_TRUE(table.Common().IsVarField(2));
    EXPECT_FALSE(table.Common().IsVarField(4));
    table.Append();
    table.FieldByName("NOTE").SetAsString("a note of more than twelve");
    table.Post();
    EXPECT_EQ(table.FieldByName("NOTE").AsString(), "a note of more than twelve");
}

TEST(CalculatedFieldsTest, LiveInTheCalculatedAreaAndAreComputedOnFetch) {
    TorbMemTable table;
    testing::DefineDoubling(table);
    table.Open();
    EXPECT_EQ(table.GetFieldDefs().Count(), 1);  // definitions come from the data fields
    // The single data field ends at byte 5, where the calculated area starts; bookmarks begin
    // after the calculated area's 5 bytes, at 10.
    EXPECT_EQ(table.Common().CalcStart(), 5);
    EXPECT_EQ(table.Common().BookmarkStart(), 5 + 5);
    for (int n : {1, 2, 3}) {
        table.Append();
        table.FieldByName("N").SetAsInteger(n);
        table.Post();
    }
    // Each value is computed when the record is fetched: 2, 4 and 6 for N = 1, 2 and 3.
    EXPECT_EQ(Column(table, "TWICE"), (std::vector<std::string>{"2", "4", "6"}));
}

TEST(LockedTableTest, SendsNoNotificationsButStillCountsEdits) {
    TorbMemTable table;
    testing::DefineMemos(table);
    table.Open();
    testing::TEventLog log(table);
    log.Notifications = true;
    table.Append();
    log.Clear();
    // While the table is locked, the field write sends no notification but still marks the record
    // modified.
    table.LockTable();
    table.FieldByName("FOLDER_ID").SetAsInteger(3);
    table.UnlockTable();
    EXPECT_TRUE(log.Take().empty());
    EXPECT_TRUE(table.Modified());
    table.FieldByName("TEXT").SetAsString("x");
    // After UnlockTable a field write notifies again.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"field-change"}));
    table.Post();
}

// --- copying and progress ---

TEST(CopyingTest, RecordsAndStructureComeFromAnotherDataSet) {
    TorbMemTable source;
    testing::DefineMemos(source);
    source.Open();
    testing::AppendRow(source, 4, "first");
    testing::AppendRow(source, 4, "second");
    TorbMemTable copy;
    std::vector<int> progress;
    copy.OnProgress = [&](TDataSet&, int percentage, TorbProgressCode code) {
        if (code == mtpcCopy) progress.push_back(percentage);
    };
    // Copying the structure together with the records builds the copy's fields from source. Both
    // rows are copied, and the copy progress runs from 0 to 100.
    EXPECT_EQ(copy.LoadFromDataSet(source, true, false), 2);
    EXPECT_EQ(Column(copy, "TEXT"), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(copy.FieldByName("ID").AsInteger(), 1);
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress.back(), 100);
    // Appending adds the two source rows to the two already there; without appending, the contents
    // are replaced, leaving two.
    EXPECT_EQ(copy.LoadFromDataSet(source, false, true), 2);
    EXPECT_EQ(copy.RecordCount(), 4);
    EXPECT_EQ(copy.LoadFromDataSet(source, false, false), 2);
    EXPECT_EQ(copy.RecordCount(), 2);
    // Appending and copying the structure at once are refused together.
    EXPECT_EQ(ErrorOf([&] { copy.LoadFromDataSet(source, true, true); }),
              "Cannot both append and copy structure.");
}

TEST(CopyingTest, MoreThanTheFieldLimitIsRefused) {
    TorbMemTable source;
    // The loop runs to ORB_MAX_FIELDS inclusive, one definition more than the limit.
    for (int i = 0; i <= ORB_MAX_FIELDS; ++i)
        source.GetFieldDefs().Add("F" + std::to_string(i), ftInteger);
    TorbMemTable copy;
    EXPECT_EQ(ErrorOf([&] { copy.LoadFromDataSet(source, true, false); }),
              "Too many fielddefs. Please raise ORB_MAX_FIELDS value.");
}

TEST(ProgressTest, EmptyingReportsOnlyCodesInProgressFlags) {
    TorbMemTable table;
    DefineDocs(table);
    std::vector<int> seen;
    table.OnProgress = [&](TDataSet&, int percentage, TorbProgressCode code) {
        if (code == mtpcEmpty) seen.push_back(percentage);
    };
    table.Open();
    table.Close();
    EXPECT_TRUE(seen.empty());  // not in the default flags
    // With mtpcEmpty in the flags, one Open and Close cycle reports the emptying at 0 and 100.
    table.SetProgressFlags({mtpcEmpty});
    table.Open();
    table.Close();
    EXPECT_EQ(seen, (std::vector<int>{0, 100}));
}

}  // namespace
}  // namespace scrivello
