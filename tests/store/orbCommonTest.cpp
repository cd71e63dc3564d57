/*
 * Tests the record store's slot and serial bookkeeping, its reset of counters on emptying, record
 * liveness, auto-increment bounds, locale identifier parts, variable-length block lookup for
 * copied buffers and its lock. Each test starts from a store laid out in SetUp with an integer N
 * and a 40-character string S. Store1 allocates a block and stores it, taking a slot and a serial.
 * Delete unstores and then frees a record, which puts its slot on the free list, so tests can open
 * gaps and watch how the next stores fill them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "store/orbCommon.h"
#include "store/orbErrors.h"

namespace scrivello {
namespace {

class StoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_store.ComputeLayout({{"N", "N", ftInteger, 0, 0}, {"S", "S", ftString, 40, 0}}, 0, 1,
                              mtpfBalanced, nullptr);
    }
    TRecord* Store1() {
        TRecord* r = m_store.NewRecordBlock();
        m_store.StoreRecord(r);
        return r;
    }
    // Unstoring comes first so the slot is released to the free list before the block itself is
    // freed.
    void Delete(TRecord* r) {
        m_store.UnstoreRecord(r);
        m_store.FreeRecordBlock(r, true, true);
    }
    TorbCommon m_store{nullptr};
};

// Four stores take slots and serials 0 to 3. Deleting 1 then 2 leaves free slots {1, 2}; the next
// three stores take 2 (last freed), then 1, then a new slot 4, while serials keep counting 4, 5,
// 6. The count is 4 - 2 + 3 = 5.
TEST_F(StoreTest, DeletedSlotsAreReusedLastFreedFirstWhileSerialsGrow) {
    TRecord* r[4];
    for (int i = 0; i < 4; ++i) r[i] = Store1();
    EXPECT_EQ(r[3]->SlotNo, 3);
    EXPECT_EQ(r[3]->SerialNo, 3u);
    EXPECT_TRUE(r[0]->OwnedByStore());
    Delete(r[1]);
    Delete(r[2]);
    EXPECT_EQ(m_store.RecordAtSlot(1), nullptr);
    EXPECT_EQ(m_store.FreeSlots(), (std::vector<std::int32_t>{1, 2}));
    TRecord* a = Store1();
    TRecord* b = Store1();
    TRecord* c = Store1();
    EXPECT_EQ(a->SlotNo, 2);
    EXPECT_EQ(b->SlotNo, 1);
    EXPECT_EQ(c->SlotNo, 4);
    EXPECT_EQ(a->SerialNo, 4u);
    EXPECT_EQ(c->SerialNo, 6u);
    EXPECT_EQ(m_store.StoredCount(), 5u);
}

// With the next serial at kSerialNoLimit - 1 the first store succeeds. The next store draws
// kSerialNoLimit itself and throws a fatal error, yet the record is already in its slot and keeps
// that serial.
TEST_F(StoreTest, SerialLimitFailsFatallyButKeepsTheRecordStored) {
    m_store.SetNextSerial(kSerialNoLimit - 1);
    TRecord* ok = Store1();
    EXPECT_EQ(ok->SerialNo, kSerialNoLimit - 1);
    TRecord* last = m_store.NewRecordBlock();
    try {
        m_store.StoreRecord(last);
        FAIL() << "no error";
    } catch (const EMemTableFatalError& e) {
        EXPECT_STREQ(e.what(), "Bookmark counter is out of range. Please close and reopen table.");
    }
    EXPECT_EQ(m_store.RecordAtSlot(last->SlotNo), last);
    EXPECT_EQ(last->SerialNo, kSerialNoLimit);
    // A freed slot is reused without the range check.
    Delete(ok);
    EXPECT_NO_THROW(Store1());
}

// Emptying draws a generation different from the old one, within 0 to kStoreGenerationMax, and
// zeroes the slot and serial counters, so the next record takes slot 0 again.
TEST_F(StoreTest, EmptyStoreResetsCountersAndDrawsANewGeneration) {
    Store1();
    Delete(Store1());
    std::int32_t generation = m_store.Generation();
    m_store.EmptyStore();
    EXPECT_NE(m_store.Generation(), generation);
    EXPECT_GE(m_store.Generation(), 0);
    EXPECT_LE(m_store.Generation(), kStoreGenerationMax);
    EXPECT_EQ(m_store.NextSlot(), 0);
    EXPECT_EQ(m_store.NextSerial(), 0u);
    EXPECT_TRUE(m_store.Slots().empty());
    EXPECT_TRUE(m_store.FreeSlots().empty());
    EXPECT_EQ(Store1()->SlotNo, 0);
}

// A record stays live only while its slot and serial still match. The record reusing the slot
// carries a newer serial, so the old pair fails, and a null record never counts as live.
TEST_F(StoreTest, DeletedRecordIsNotLiveEvenWhenItsSlotIsReused) {
    TRecord* r = Store1();
    std::int32_t slot = r->SlotNo;
    std::uint32_t serial = r->SerialNo;
    EXPECT_TRUE(m_store.IsLiveRecord(r, slot, serial));
    Delete(r);
    TRecord* reuse = Store1();
    EXPECT_EQ(reuse->SlotNo, slot);
    EXPECT_FALSE(m_store.IsLiveRecord(reuse, slot, serial));
    EXPECT_FALSE(m_store.IsLiveRecord(nullptr, slot, serial));
}

// Raising the minimum pulls the maximum up to minimum - 1 (10 gives 9) but never lowers it: 50
// survives a minimum of 20. ResetAutoIncMax drops it back to 20 - 1 = 19.
TEST_F(StoreTest, AutoIncMinimumPullsTheMaximumUpOnly) {
    EXPECT_EQ(m_store.AutoIncMin(), 0);
    EXPECT_EQ(m_store.AutoIncMax(), 0);
    m_store.SetAutoIncMin(1);
    EXPECT_EQ(m_store.AutoIncMax(), 0);  // not below 1 - 1
    m_store.SetAutoIncMin(10);
    EXPECT_EQ(m_store.AutoIncMax(), 9);
    m_store.SetAutoIncMax(50);
    m_store.SetAutoIncMin(20);
    EXPECT_EQ(m_store.AutoIncMax(), 50);
    m_store.ResetAutoIncMax();
    EXPECT_EQ(m_store.AutoIncMax(), 19);
}

// The default 1024 is 0x0400: language 0 in the low 10 bits, sublanguage 1 above them, sort 0.
// 0x00050407 splits into language 0x07, sublanguage 1 and sort 5. Sublanguage 2 with language 0x09
// recomposes to (2 << 10) | 9 = 0x0809.
TEST_F(StoreTest, LocaleIdentifierSplitsIntoPartsAndPartsRecompose) {
    EXPECT_EQ(m_store.LocaleID(), 1024u);
    EXPECT_EQ(m_store.LanguageID(), 0u);
    EXPECT_EQ(m_store.SubLanguageID(), 1u);
    EXPECT_EQ(m_store.SortID(), 0u);
    m_store.SetLocaleID(0x00050407);
    EXPECT_EQ(m_store.LanguageID(), 0x07u);
    EXPECT_EQ(m_store.SubLanguageID(), 1u);
    EXPECT_EQ(m_store.SortID(), 5u);
    m_store.SetSortID(0);
    EXPECT_EQ(m_store.LocaleID(), 0x0407u);
    m_store.SetSubLanguageID(2);
    m_store.SetLanguageID(0x09);
    EXPECT_EQ(m_store.LocaleID(), 0x0809u);
}

// The buffer gets only the fixed part of the stored record. ResolveVarBlock therefore finds the
// block through the buffer's slot number, and a slot number of -1 makes it throw.
TEST_F(StoreTest, BufferWithoutBlockReadsTheStoredRecordsBlock) {
    TRecord* stored = Store1();
    std::uint8_t* slot = m_store.FieldSlot(stored, 2);
    slot[0] = kMarkerPresent;
    TRecordLayout::SetSlotBlock(slot, NewVarBlockFrom("abc", 3));
    TRecord* buffer = m_store.NewRecordBlock();
    m_store.CopyRecordFixed(stored, buffer);
    EXPECT_EQ(m_store.ResolveVarBlock(buffer, 2), TRecordLayout::SlotBlock(slot));
    buffer->SlotNo = -1;
    try {
        m_store.ResolveVarBlock(buffer, 2);
        FAIL() << "no error";
    } catch (const EMemTableInvalidRecord& e) {
        EXPECT_STREQ(e.what(), "Invalid record ");
    }
    m_store.FreeRecordBlock(buffer, true, false);
}

// A lock taken before switching to standalone and released after it must still be released, or the
// second thread below would block.
TEST_F(StoreTest, LockTakenBeforeAStandaloneSwitchIsReleasedAfterIt) {
    m_store.Lock();
    m_store.SetStandaloneFlag(true);
    m_store.Unlock();
    m_store.Lock();
    m_store.SetStandaloneFlag(false);
    m_store.Unlock();
    // The store is free again: another thread can take the lock.
    bool taken = false;
    std::thread other([&] {
        m_store.Lock();
        taken = true;
        m_store.Unlock();
    });
    other.join();
    EXPECT_TRUE(taken);
}

}  // namespace
}  // namespace scrivello
