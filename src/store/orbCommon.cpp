/*
 * Records are kept in a slot table that gives each one a slot number and an increasing serial
 * number; freed slots are reused last-freed first. EmptyStore releases every record and the arena,
 * resets the counters and draws a generation that differs from the last one. The locale ID and its
 * language, sublanguage and sort parts are kept consistent in both directions. Lock is re-entrant:
 * it records the holder thread and counts nested calls.
 */
#include "store/orbCommon.h"

#include <random>

#include "store/orbErrors.h"

namespace scrivello {

namespace {

std::int32_t RandomGeneration() {
    // Seeded once and shared by every store.
    static std::mt19937 engine{std::random_device{}()};
    std::uniform_int_distribution<std::int32_t> draw(0, kStoreGenerationMax);
    return draw(engine);
}

}  // namespace

TorbCommon::TorbCommon(TorbCustomMemTable* owner) : m_owner(owner), m_tables(1, nullptr) {
    DrawGeneration();
}

TorbCommon::~TorbCommon() {
    EmptyStore();
}

void TorbCommon::DrawGeneration() {
    std::int32_t previous = m_generation;
    // Repeats the draw until it differs from the previous generation, so each empty is visible to
    // anything that compares generations. The initial -1 lies outside the drawn range, so the
    // first draw is always accepted.
    do {
        m_generation = RandomGeneration();
    } while (m_generation == previous);
}

void TorbCommon::StoreRecord(TRecord* record) {
    TStoreLock lock(*this);
    // With no free slot the record is appended at the end of the slot list.
    if (m_freeSlots.empty()) {
        record->SlotNo = m_nextSlot++;
        record->SerialNo = m_nextSerial++;
        record->HeaderFlags |= kHeaderOwnedByStore;
        m_slots.push_back(record);
        if (m_enableVersioning) record->ChangeStatus = csInserted;
        // Checked after the record is stored, so it stays stored when this throws; for example,
        // handing out serial 2147483599 leaves the counter at 2147483600, which exceeds the limit.
        if (m_nextSerial > kSerialNoLimit)
            throw EMemTableFatalError(
                "Bookmark counter is out of range. Please close and reopen table.");
        return;
    }
    // The last freed slot is reused first.
    record->SlotNo = m_freeSlots.back();
    m_freeSlots.pop_back();
    record->SerialNo = m_nextSerial++;
    m_slots[record->SlotNo] = record;
    record->HeaderFlags |= kHeaderOwnedByStore;
    if (m_enableVersioning) record->ChangeStatus = csInserted;
}

void TorbCommon::UnstoreRecord(TRecord* record) {
    TStoreLock lock(*this);
    std::int32_t slotNo = record->SlotNo;
    // A record that no longer sits in its slot is ignored, so unstoring it twice does not free the
    // slot twice.
    if (RecordAtSlot(slotNo) != record) return;
    m_slots[slotNo] = nullptr;
    m_freeSlots.push_back(slotNo);
}

void TorbCommon::ReplaceSlotRecord(std::int32_t slotNo, TRecord* record) {
    // Only occupied slots can be replaced.
    if (RecordAtSlot(slotNo) == nullptr) return;
    m_slots[static_cast<std::size_t>(slotNo)] = record;
    record->SlotNo = slotNo;
    record->HeaderFlags |= kHeaderOwnedByStore;
}

void TorbCommon::EmptyStore() {
    TStoreLock lock(*this);
    for (TRecord* record : m_slots) FreeRecordBlock(record, true, true);
    // Records are released before the arena is cleared.
    m_arena.Clear();
    m_slots.clear();
    m_freeSlots.clear();
    m_nextSlot = 0;
    m_nextSerial = 0;
    m_deletedCount = 0;
    DrawGeneration();
}

TVarBlock* TorbCommon::ResolveVarBlock(const TRecord* record, int fieldNo) const {
    const std::uint8_t* slot = FieldSlot(record, fieldNo);
    // Marker 0 means null.
    if (slot == nullptr || slot[0] == 0) return nullptr;
    if (TVarBlock* own = SlotBlock(slot)) return own;
    // Only a stored record can borrow a block from its slot.
    if (record->SlotNo < 0) throw EMemTableInvalidRecord("Invalid record ");
    const TRecord* stored = RecordAtSlot(record->SlotNo);
    // A record that is itself the stored one, with a null reference and its marker set, resolves
    // to null.
    if (stored == nullptr || stored == record) return nullptr;
    return SlotBlock(FieldSlot(stored, fieldNo));
}

void TorbCommon::SetAutoIncMin(std::int32_t value) {
    m_autoIncMin = value;
    // For example, min 10 with max 5 makes max 9, an empty range.
    if (m_autoIncMax < value) m_autoIncMax = value - 1;
}

void TorbCommon::SetLocaleID(std::uint32_t value) {
    m_localeId = value;
    // For example, 0x0409 gives language 0x09, sublanguage 1 and sort 0. The default 1024 (0x400)
    // gives language 0 and sublanguage 1, matching the field defaults.
    m_sortId = (value >> 16) & 0x0F;
    m_languageId = value & 0xFF;
    m_subLanguageId = (value >> 10) & 0x3F;
}

namespace {
std::uint32_t ComposeLocale(std::uint32_t language, std::uint32_t subLanguage, std::uint32_t sort) {
    return (((subLanguage << 10) | language) & 0xFFFF) | (sort << 16);
}
}  // namespace

void TorbCommon::SetLanguageID(std::uint32_t value) {
    m_languageId = value;
    m_localeId = ComposeLocale(m_languageId, m_subLanguageId, m_sortId);
}

void TorbCommon::SetSubLanguageID(std::uint32_t value) {
    m_subLanguageId = value;
    m_localeId = ComposeLocale(m_languageId, m_subLanguageId, m_sortId);
}

void TorbCommon::SetSortID(std::uint32_t value) {
    m_sortId = value;
    m_localeId = ComposeLocale(m_languageId, m_subLanguageId, m_sortId);
}

void TorbCommon::Lock() {
    if (m_standalone) return;
    const std::thread::id self = std::this_thread::get_id();
    // Relaxed loads are enough here: only this thread can have stored its own ID.
    if (m_holder.load(std::memory_order_relaxed) == self) {
        ++m_heldLocks;
        return;
    }
    m_mutex.lock();
    m_holder.store(self, std::memory_order_relaxed);
    ++m_heldLocks;
}

void TorbCommon::Unlock() {
    // An Unlock without a held lock does nothing.
    if (m_heldLocks == 0) return;
    if (--m_heldLocks > 0) return;
    // The holder is cleared before the mutex is released, while this thread still owns it.
    m_holder.store(std::thread::id(), std::memory_order_relaxed);
    m_mutex.unlock();
}

void TorbCommon::SetAttachCount(int count) {
    if (count < 1) count = 1;
    m_tables.resize(static_cast<std::size_t>(count), nullptr);
}

}  // namespace scrivello
