#pragma once
// TorbCommon: the record store shared by one table and the tables attached to it.
// It owns the stored records (the slot list), their numbering (slot and serial numbers,
// the store generation), the record layout, the auto-increment bounds, the comparison
// locale, the versioning settings and a re-entrant lock. Every operation that touches
// stored records runs under Lock()/TorbStoreLock unless the store is Standalone.
//
//   TStoreLock lock(store);
//   store.StoreRecord(copy);          // copy now owned by the store, SlotNo/SerialNo set
//   store.UnstoreRecord(copy);        // slot freed, caller releases the record

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "store/Record.h"

namespace scrivello {

class TorbCustomMemTable;

enum TorbVersioningMode : std::uint8_t { mtvm1SinceCheckPoint, mtvmAllSinceCheckPoint };

inline constexpr std::uint32_t kSerialNoLimit = 2147483599u;  // 0x7FFFFFCF
inline constexpr std::int32_t kStoreGenerationMax = 1073741824;

class TorbCommon : public TRecordLayout {
  public:
    explicit TorbCommon(TorbCustomMemTable* owner);
    ~TorbCommon();

    TorbCustomMemTable* Owner() const { return m_owner; }

    // Slots and numbering.
    // Gives the record a slot (last freed first) and the next serial number and makes it
    // owned by the store. Fails with EMemTableFatalError past the serial limit; the record
    // stays stored.
    void StoreRecord(TRecord* record);
    // A record read by a stream format: takes the next slot (at the end of the slot list,
    // the free-slot list is not consulted) and the next serial number; it and its older
    // versions become owned by the store; a deleted record counts as marked deleted.
    // Defined with the table's loading support (orbMemTableStreaming.cpp).
    void AppendLoadedRecord(TRecord* record);
    // Makes room in the slot list for count records in all.
    void ReserveSlots(std::size_t count) { m_slots.reserve(count); }
    // Gives back slot-list room beyond the records (after a load that reserved too much).
    void TrimSlots() {
        if (m_slots.capacity() > m_slots.size() + m_slots.size() / 8) m_slots.shrink_to_fit();
    }
    // The slab that loaded records and their blocks come from; emptied with the store.
    TStoreArena& Arena() { return m_arena; }
    // An initialised record in the arena, for a stream format to fill and append.
    TRecord* NewLoadRecordBlock() { return NewArenaRecordBlock(m_arena); }
    // Empties the record's slot and puts it on the free-slot list; the record is not released.
    void UnstoreRecord(TRecord* record);
    // Puts another record (a kept version) into an occupied slot in place of the one there.
    void ReplaceSlotRecord(std::int32_t slotNo, TRecord* record);
    // Releases every stored record with its blocks and versions and the arena, resets the
    // counters and draws a new store generation.
    void EmptyStore();
    // Changes whenever a field value of a stored record is written in place (posting an edit,
    // writing a field of a stored record); copies of stored values compare it to stay valid.
    std::uint64_t ValueStamp() const { return m_valueStamp; }
    void MarkValuesChanged() { ++m_valueStamp; }
    // The stored record in a slot, null for an empty or unknown slot.
    TRecord* RecordAtSlot(std::int32_t slotNo) const {
        return slotNo >= 0 && static_cast<std::size_t>(slotNo) < m_slots.size() ? m_slots[slotNo]
                                                                                : nullptr;
    }
    const std::vector<TRecord*>& Slots() const { return m_slots; }
    const std::vector<std::int32_t>& FreeSlots() const { return m_freeSlots; }
    std::int32_t NextSlot() const { return m_nextSlot; }
    std::uint32_t NextSerial() const { return m_nextSerial; }
    std::int32_t Generation() const { return m_generation; }
    // Test and recovery hook: sets the next serial number to hand out.
    void SetNextSerial(std::uint32_t serial) { m_nextSerial = serial; }
    // Number of stored records (slots in use).
    std::size_t StoredCount() const { return m_slots.size() - m_freeSlots.size(); }
    // True when the record is still stored in slot slotNo under serial number serialNo
    // (a record deleted since then fails, even when its memory or slot was reused).
    bool IsLiveRecord(const TRecord* record, std::int32_t slotNo, std::uint32_t serialNo) const {
        return record != nullptr && RecordAtSlot(slotNo) == record && record->SerialNo == serialNo;
    }

    // The variable-length block of a field for a record: its own block or, when its
    // reference is null and its marker set, the stored record's block in the same slot.
    // Null for a null value. Fails with EMemTableInvalidRecord for an unstored record.
    TVarBlock* ResolveVarBlock(const TRecord* record, int fieldNo) const;

    // Auto-increment bounds.
    std::int32_t AutoIncMin() const { return m_autoIncMin; }
    std::int32_t AutoIncMax() const { return m_autoIncMax; }
    // Sets the minimum; a maximum below it becomes value - 1.
    void SetAutoIncMin(std::int32_t value);
    void SetAutoIncMax(std::int32_t value) { m_autoIncMax = value; }
    // The maximum becomes the minimum minus 1 (at every open).
    void ResetAutoIncMax() { m_autoIncMax = m_autoIncMin - 1; }

    TorbPerformance Performance() const { return m_performance; }
    void SetPerformance(TorbPerformance value) { m_performance = value; }

    // Comparison locale and its parts.
    std::uint32_t LocaleID() const { return m_localeId; }
    std::uint32_t LanguageID() const { return m_languageId; }
    std::uint32_t SubLanguageID() const { return m_subLanguageId; }
    std::uint32_t SortID() const { return m_sortId; }
    void SetLocaleID(std::uint32_t value);
    void SetLanguageID(std::uint32_t value);
    void SetSubLanguageID(std::uint32_t value);
    void SetSortID(std::uint32_t value);

    // Versioning and transactions.
    bool EnableVersioning() const { return m_enableVersioning; }
    void SetEnableVersioning(bool value) { m_enableVersioning = value; }
    TorbVersioningMode VersioningMode() const { return m_versioningMode; }
    void SetVersioningMode(TorbVersioningMode value) { m_versioningMode = value; }
    int DeletedCount() const { return m_deletedCount; }
    void SetDeletedCount(int value) { m_deletedCount = value; }
    int TxLevel() const { return m_txLevel; }
    void SetTxLevel(int value) { m_txLevel = value < 0 ? 0 : value; }

    // Locking. With Standalone no lock is taken; a lock taken before a switch of Standalone
    // is released by the matching Unlock whichever way the switch went.
    void Lock();
    void Unlock();
    bool Standalone() const { return m_standalone; }
    void SetStandaloneFlag(bool value) { m_standalone = value; }
    bool ThreadProtected() const { return m_threadProtected; }
    void SetThreadProtected(bool value) { m_threadProtected = value; }

    // Attached tables: entry i holds the table whose table number is i (may be null).
    const std::vector<TorbCustomMemTable*>& Tables() const { return m_tables; }
    std::vector<TorbCustomMemTable*>& Tables() { return m_tables; }
    // The attach count (at least 1); the list is grown or cut to it.
    void SetAttachCount(int count);

  private:
    void DrawGeneration();

    TorbCustomMemTable* m_owner;
    std::vector<TorbCustomMemTable*> m_tables;
    std::vector<TRecord*> m_slots;
    std::vector<std::int32_t> m_freeSlots;
    std::int32_t m_nextSlot = 0;
    std::uint32_t m_nextSerial = 0;
    std::int32_t m_generation = -1;
    std::int32_t m_autoIncMin = 0;
    std::int32_t m_autoIncMax = 0;
    TorbPerformance m_performance = mtpfFast;
    std::uint32_t m_localeId = 1024;
    std::uint32_t m_languageId = 0;
    std::uint32_t m_subLanguageId = 1;
    std::uint32_t m_sortId = 0;
    bool m_enableVersioning = false;
    TorbVersioningMode m_versioningMode = mtvm1SinceCheckPoint;
    int m_deletedCount = 0;
    int m_txLevel = 0;
    bool m_standalone = false;
    bool m_threadProtected = false;
    // Taken once by the outermost Lock of a thread; nested Locks of the holder only count.
    std::mutex m_mutex;
    std::atomic<std::thread::id> m_holder{};
    int m_heldLocks = 0;
    std::uint64_t m_valueStamp = 0;
    TStoreArena m_arena;
};

// Holds the store's lock for a scope (nothing under Standalone).
class TStoreLock {
  public:
    explicit TStoreLock(TorbCommon& store) : m_store(store) { m_store.Lock(); }
    ~TStoreLock() { m_store.Unlock(); }
    TStoreLock(const TStoreLock&) = delete;
    TStoreLock& operator=(const TStoreLock&) = delete;

  private:
    TorbCommon& m_store;
};

}  // namespace scrivello
