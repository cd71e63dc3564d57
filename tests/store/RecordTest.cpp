/*
 * Checks TRecordLayout, which turns field definitions into byte offsets inside a record's data
 * block. It also checks the helpers that create, copy, transfer and free records and their
 * variable-length blocks. The layout tests trace the expected offsets: each fixed field takes one
 * marker byte plus its storage size. Long strings and blobs move to separate blocks depending on
 * the performance policy and an optional setup hook. The fixture tests build records from one
 * Balanced layout with two bookmark tables and check header defaults, copying, block transfer,
 * cloning and per-table bookmark entries.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "store/Record.h"
#include "store/orbErrors.h"

namespace scrivello {
namespace {

// Passes the name for both of the first two members, with the last member zero.
TLayoutField Def(const char* name, TFieldType type, int size = 0) {
    return TLayoutField{name, name, type, size, 0};
}

struct TLayoutCase {
    const char* Name;
    std::vector<TLayoutField> Fields;
    std::vector<int> Offsets;
    int BookmarkStart;
    int DataSize;
};

TEST(RecordLayoutTest, ApplicationTablesKeepEveryFieldInsideTheRecord) {
    // Folders: FOLDER_ID takes 1+4 bytes at 0, so NAME starts at 5. NAME takes 1+201, so
    // DATE_CREATED starts at 207 and ends at 216. Details: TEXT starts at 10 and takes 1+12001,
    // ending at 12012. Each layout here has one bookmark entry after the fields.
    const TLayoutCase cases[] = {
        {"folders",
         {Def("FOLDER_ID", ftAutoInc), Def("NAME", ftString, 50), Def("DATE_CREATED", ftDateTime)},
         {0, 5, 207},
         216,
         216 + kBookmarkEntrySize},
        {"details",
         {Def("ID", ftAutoInc), Def("FOLDER_ID", ftInteger), Def("TEXT", ftString, 3000)},
         {0, 5, 10},
         12012,
         12012 + kBookmarkEntrySize},
    };
    for (const TLayoutCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRecordLayout layout;
        layout.ComputeLayout(c.Fields, 0, 1, mtpfFast, nullptr);
        for (std::size_t i = 0; i < c.Offsets.size(); ++i)
            EXPECT_EQ(layout.FieldOffset(static_cast<int>(i) + 1), c.Offsets[i]);
        // No calculated fields, so calculated data would start exactly where bookmarks start.
        EXPECT_EQ(layout.CalcStart(), c.BookmarkStart);
        EXPECT_EQ(layout.BookmarkStart(), c.BookmarkStart);
        EXPECT_EQ(layout.FixedSize(), c.DataSize);
        EXPECT_EQ(layout.DataSize(), c.DataSize);
        EXPECT_TRUE(layout.VarFields().empty());
        // The header precedes the data block in one allocation.
        EXPECT_EQ(layout.RecordSize(), static_cast<int>(sizeof(TRecord)) + c.DataSize);
    }
}

// String-like sizes take four bytes per character plus one, for example 50 gives 201 and a fixed
// char of 3 gives 13. Blobs, memos and the other types listed with 0 take no fixed bytes.
TEST(RecordLayoutTest, StorageSizesFollowTypeAndSize) {
    struct TCase {
        TFieldType Type;
        int size;
        int Bytes;
    } const cases[] = {
        {ftString, 50, 201},  {ftSmallint, 0, 2},    {ftInteger, 0, 4},    {ftWord, 0, 2},
        {ftBoolean, 0, 2},    {ftFloat, 0, 8},       {ftCurrency, 0, 8},   {ftBCD, 4, 34},
        {ftDate, 0, 4},       {ftTime, 0, 4},        {ftDateTime, 0, 8},   {ftBytes, 7, 7},
        {ftVarBytes, 7, 9},   {ftAutoInc, 0, 4},     {ftBlob, 9, 0},       {ftMemo, 9, 0},
        {ftFixedChar, 3, 13}, {ftWideString, 5, 14}, {ftLargeint, 0, 8},   {ftADT, 0, 0},
        {ftArray, 3, 0},      {ftGuid, 0, 39},       {ftTimeStamp, 0, 16}, {ftFMTBcd, 8, 34},
        {ftVariant, 0, 0},    {ftUnknown, 0, 0},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FieldStorageSize(c.Type, c.size), c.Bytes) << FieldTypeName(c.Type);
}

// A string of 12 stays in the record. One of 13 moves to a block except under mtpfFast. A blob
// always lives in a block, and only mtpfSmall marks blocks compressed.
TEST(RecordLayoutTest, LongStringsMoveToBlocksOnlyUnderBalancedAndSmall) {
    for (TorbPerformance policy : {mtpfFast, mtpfBalanced, mtpfSmall}) {
        SCOPED_TRACE(static_cast<int>(policy));
        TRecordLayout layout;
        layout.ComputeLayout({Def("A", ftString, 12), Def("B", ftString, 13), Def("C", ftBlob)}, 0,
                             1, policy, nullptr);
        EXPECT_FALSE(layout.IsVarField(1));
        EXPECT_EQ(layout.IsVarField(2), policy != mtpfFast);
        EXPECT_TRUE(layout.IsVarField(3));
        EXPECT_EQ(layout.IsCompressedField(2), policy == mtpfSmall);
        EXPECT_EQ(layout.IsCompressedField(3), policy == mtpfSmall);
        EXPECT_GE(layout.FieldOffset(3), layout.VarStart());
        // Variable fields end the data block, one kVarSlotSize slot each.
        EXPECT_EQ(layout.DataSize(),
                  layout.VarStart() + static_cast<int>(layout.VarFields().size()) * kVarSlotSize);
    }
}

TEST(RecordLayoutTest, SetupHookMayKeepALongStringInsideTheRecord) {
    TRecordLayout layout;
    // Under Balanced a 40-character string would move to a block. The hook gets 0-based field
    // indices and clears the flag, so A stays at offset 0.
    layout.ComputeLayout({Def("A", ftString, 40), Def("B", ftBlob)}, 0, 1, mtpfBalanced,
                         [](int index, std::uint8_t& flags) {
                             EXPECT_EQ(index, 0);  // never called for a blob
                             flags &= static_cast<std::uint8_t>(~kFieldFlagVarLength);
                         });
    EXPECT_FALSE(layout.IsVarField(1));
    EXPECT_EQ(layout.FieldOffset(1), 0);
    EXPECT_TRUE(layout.IsVarField(2));
}

TEST(RecordLayoutTest, RefusedLayoutsFailWithTheirMessages) {
    // Returns the EMemTableError text, or "no error" if ComputeLayout accepted the fields.
    auto message = [](std::vector<TLayoutField> fields) {
        TRecordLayout layout;
        try {
            layout.ComputeLayout(fields, 0, 1, mtpfFast, nullptr);
        } catch (const EMemTableError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message({}), "There must be at least one field");
    EXPECT_EQ(message({Def("OK", ftInteger), Def("X", ftVariant)}),
              "Fielddef X (X) Datatype 32 not supported.");
    for (TFieldType refused :
         {ftUnknown, ftCursor, ftReference, ftDataSet, ftVariant, ftInterface, ftIDispatch})
        EXPECT_NE(message({Def("X", refused)}).find("not supported."), std::string::npos);
    // 257 fields exceed the field limit.
    EXPECT_EQ(message(std::vector<TLayoutField>(257, Def("F", ftInteger))),
              "Too many fielddefs. Please raise ORB_MAX_FIELDS value.");
}

class RecordBlocksTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Balanced with two bookmark tables. S (30 characters) and B (a blob) both live in blocks.
        m_layout.ComputeLayout({Def("N", ftInteger), Def("S", ftString, 30), Def("B", ftBlob)}, 0,
                               2, mtpfBalanced, nullptr);
    }
    struct TFree {
        const TRecordLayout* Layout;
        // Lets unique_ptr free each record through the layout that made it.
        void operator()(TRecord* r) const { Layout->FreeRecordBlock(r, true, false); }
    };
    using TRecordPtr = std::unique_ptr<TRecord, TFree>;
    TRecordPtr New() { return TRecordPtr(m_layout.NewRecordBlock(), TFree{&m_layout}); }
    void SetBlock(TRecord* r, int fieldNo, const char* text) {
        std::uint8_t* slot = m_layout.FieldSlot(r, fieldNo);
        // Marks the field present before attaching a block built from the text.
        slot[0] = kMarkerPresent;
        TRecordLayout::SetSlotBlock(slot,
                                    NewVarBlockFrom(text, static_cast<int>(std::strlen(text))));
    }
    TVarBlock* Block(TRecord* r, int fieldNo) {
        return TRecordLayout::SlotBlock(m_layout.FieldSlot(r, fieldNo));
    }
    TRecordLayout m_layout;
};

TEST_F(RecordBlocksTest, FreshRecordHasInitialHeaderAndEveryFieldNull) {
    TRecordPtr r = New();
    // Header values of a new record: position -1, serial all ones, unmodified, no prior version.
    EXPECT_EQ(r->CursorPos, -1);
    EXPECT_EQ(r->SlotNo, -1);
    EXPECT_EQ(r->SerialNo, 0xFFFFFFFFu);
    EXPECT_EQ(r->TxLevel, -1);
    EXPECT_EQ(r->ChangeStatus, csUnmodified);
    EXPECT_EQ(r->PriorVersion, nullptr);
    for (int fieldNo = 1; fieldNo <= 3; ++fieldNo)
        EXPECT_EQ(m_layout.FieldSlot(r.get(), fieldNo)[0], 0);
    EXPECT_EQ(m_layout.BookmarkRecord(r.get(), 1), nullptr);
}

TEST_F(RecordBlocksTest, CopyRecordFixedCarriesMarkersButNoBlocks) {
    TRecordPtr source = New();
    TRecordPtr target = New();
    source->SlotNo = 4;
    source->HeaderFlags = kHeaderOwnedByStore;
    SetBlock(source.get(), 2, "hello");
    // Copies the slot number and each field's marker, but not the owned-by-store flag or the block
    // pointers, so the two records never hold the same block.
    m_layout.CopyRecordFixed(source.get(), target.get());
    EXPECT_EQ(target->SlotNo, 4);
    EXPECT_EQ(target->HeaderFlags, 0);
    EXPECT_EQ(m_layout.FieldSlot(target.get(), 2)[0], kMarkerPresent);
    EXPECT_EQ(Block(target.get(), 2), nullptr);
}

TEST_F(RecordBlocksTest, TransferMovesWrittenBlocksDropsNulledAndKeepsUntouched) {
    TRecordPtr stored = New();
    TRecordPtr buffer = New();
    SetBlock(stored.get(), 2, "old string");
    SetBlock(stored.get(), 3, "old blob");
    m_layout.CopyRecordFixed(stored.get(), buffer.get());
    // The buffer writes a new string and leaves the blob untouched.
    TRecordLayout::SetSlotBlock(m_layout.FieldSlot(buffer.get(), 2), NewVarBlockFrom("new", 3));
    // The buffer's new block replaces the stored one and leaves the buffer's slot empty. The blob
    // slot still has its marker but no block, so the stored blob ("old blob", 8 bytes) stays.
    m_layout.TransferVarData(buffer.get(), stored.get());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(Block(stored.get(), 2)->Data()), 3), "new");
    EXPECT_EQ(Block(buffer.get(), 2), nullptr);
    EXPECT_EQ(Block(stored.get(), 3)->Size, 8);
    // Now the buffer sets the blob to null: the stored record drops its block.
    m_layout.FieldSlot(buffer.get(), 3)[0] = 0;
    // A cleared marker in the buffer makes the transfer drop the stored record's block and clear
    // its marker too.
    m_layout.TransferVarData(buffer.get(), stored.get());
    EXPECT_EQ(Block(stored.get(), 3), nullptr);
    EXPECT_EQ(m_layout.FieldSlot(stored.get(), 3)[0], 0);
}

TEST_F(RecordBlocksTest, CloneWithBlocksOwnsCopiesAndFreeReleasesVersions) {
    TRecordPtr source = New();
    SetBlock(source.get(), 3, "blob");
    // Passing true copies blocks, so the clone owns its own copy of the blob.
    TRecord* clone = m_layout.CloneRecord(source.get(), true);
    ASSERT_NE(Block(clone, 3), nullptr);
    EXPECT_NE(Block(clone, 3), Block(source.get(), 3));
    // A stored record frees its chain of prior versions; the sanitizer build checks leaks.
    clone->HeaderFlags = kHeaderOwnedByStore;
    clone->PriorVersion = m_layout.CloneRecord(clone, true);
    clone->PriorVersion->HeaderFlags = kHeaderOwnedByStore;
    // Freeing with the last flag set releases the prior-version chain. Freeing nullptr must be
    // accepted.
    m_layout.FreeRecordBlock(clone, true, true);
    m_layout.FreeRecordBlock(nullptr, true, true);
}

TEST_F(RecordBlocksTest, BookmarkEntriesAreSeparatePerTable) {
    TRecordPtr r = New();
    TRecordPtr target = New();
    // The fixture's layout has two bookmark tables. Setting entry 1 must leave entry 0 empty.
    m_layout.SetBookmarkRecord(r.get(), 1, target.get());
    m_layout.SetBookmarkFlag(r.get(), 1, 2);
    EXPECT_EQ(m_layout.BookmarkRecord(r.get(), 0), nullptr);
    EXPECT_EQ(m_layout.BookmarkRecord(r.get(), 1), target.get());
    EXPECT_EQ(m_layout.BookmarkFlag(r.get(), 1), 2);
    EXPECT_EQ(m_layout.BookmarkFlag(r.get(), 0), 0);
}

}  // namespace
}  // namespace scrivello
