// Versioning and transactions over the shared store, attached tables sharing one store,
// and the store-wide settings that may change only while every table of the store is closed.

#include "store/orbErrors.h"
#include "store/orbMemTable.h"

namespace scrivello {

// --- transactions ---

void TorbCustomMemTable::StartTransaction() {
    // The versioning check comes before the active check, so even a closed table throws on the
    // wrong mode; a closed table with the right mode does nothing.
    if (!m_store->EnableVersioning() || m_store->VersioningMode() != mtvmAllSinceCheckPoint)
        throw EMemTableError("Transactioning requires multiversion versioning.");
    if (!Active()) return;
    TStoreLock lock(*m_store);
    // Each call nests one level deeper; changes are tagged with the level current when they are
    // made.
    m_store->SetTxLevel(m_store->TxLevel() + 1);
}

namespace {

// Null entries are free places in the table list; closed tables have no indexes to reload.
void ReloadIndexesOfOpenTables(TorbCommon& store) {
    for (TorbCustomMemTable* table : store.Tables()) {
        if (table != nullptr && table->IsOpen()) table->Indexes().ReloadAll();
    }
}

}  // namespace

// Merges the current level into the enclosing one: at level 2, records tagged 2 become 1, and the
// level becomes 1. Every open table of the store then reloads its indexes.
void TorbCustomMemTable::Commit() {
    {
        TStoreLock lock(*m_store);
        Progress(0, mtpcCommit);
        const int level = m_store->TxLevel();
        for (TRecord* record : m_store->Slots()) {
            if (record != nullptr && record->TxLevel == level) record->TxLevel = level - 1;
        }
        m_store->SetTxLevel(level - 1);
        ReloadIndexesOfOpenTables(*m_store);
        Progress(100, mtpcCommit);
    }
    if (Active()) Refresh();
}

void TorbCustomMemTable::Rollback() {
    // A pending edit is cancelled before stored versions are restored.
    Cancel();
    {
        TStoreLock lock(*m_store);
        Progress(0, mtpcRollback);
        const int level = m_store->TxLevel();
        const std::size_t slots = m_store->Slots().size();
        for (std::size_t slot = 0; slot < slots; ++slot) {
            TRecord* record = m_store->Slots()[slot];
            // Undoes every change made at this level in a slot, newest first. An insert, or a
            // version with no prior, leaves the store together with its versions. Otherwise the
            // prior version takes the slot and only this block is freed, and the loop goes on with
            // the prior, which may have changed at the same level too.
            while (record != nullptr && record->TxLevel == level &&
                   record->ChangeStatus != csUnmodified) {
                if (record->ChangeStatus == csInserted || record->PriorVersion == nullptr) {
                    m_store->UnstoreRecord(record);
                    m_store->FreeRecordBlock(record, true, true);
                    record = nullptr;
                    break;
                }
                // The deleted version goes away, so the store's deleted count drops with it.
                if (record->ChangeStatus == csDeleted)
                    m_store->SetDeletedCount(m_store->DeletedCount() - 1);
                TRecord* prior = record->PriorVersion;
                m_store->ReplaceSlotRecord(static_cast<std::int32_t>(slot), prior);
                m_store->FreeRecordBlock(record, true, false);
                record = prior;
            }
        }
        m_store->SetTxLevel(level - 1);
        ReloadIndexesOfOpenTables(*m_store);
        Progress(100, mtpcRollback);
    }
    if (Active()) {
        ClearBuffers();
        Refresh();
    }
}

// --- attached tables ---

void TorbCustomMemTable::SetAttachedTo(TorbCustomMemTable* table) {
    if (table == m_attachedTo) return;
    if (table == this) throw EMemTableError("Cant attach memorytable to it self.");
    if (table != nullptr && table->m_attachedTo != nullptr)
        throw EMemTableError("Cant attach to another table which itself is an attachment.");
    // A table whose own store serves attached tables cannot give that store up.
    if (table != nullptr && m_attachedTo == nullptr) {
        for (TorbCustomMemTable* other : m_store->Tables()) {
            if (other != nullptr && other != this)
                throw EMemTableError("Children are attached to this table.");
        }
    }
    // The table is closed before its store changes.
    Close();
    if (m_attachedTo != nullptr) {
        auto& tables = m_store->Tables();
        // The old entry is cleared so a later attachment can reuse it; the list does not shrink.
        if (static_cast<std::size_t>(m_tableNo) < tables.size()) tables[m_tableNo] = nullptr;
        m_attachedTo = nullptr;
    }
    if (table == nullptr) {
        // Detaching gives the table a fresh store of its own, with itself as entry 0.
        m_ownStore = std::make_unique<TorbCommon>(this);
        m_store = m_ownStore.get();
        m_store->Tables()[0] = this;
        m_tableNo = 0;
        return;
    }
    TorbCommon& shared = table->Common();
    auto& tables = shared.Tables();
    // The first free entry is reused; the list grows only when it is full, and only while every
    // table in it is closed.
    std::size_t entry = 0;
    while (entry < tables.size() && tables[entry] != nullptr) ++entry;
    if (entry == tables.size()) {
        for (TorbCustomMemTable* other : tables) {
            if (other != nullptr && other->Active())
                throw EMemTableError("Table must be closed for this operation.");
        }
        tables.push_back(nullptr);
    }
    tables[entry] = this;
    m_tableNo = static_cast<int>(entry);
    m_attachedTo = table;
    m_store = &shared;
    m_ownStore.reset();
    // An attached table takes the field definitions of the table it attaches to.
    GetFieldDefs().Assign(table->GetFieldDefs());
}

void TorbCustomMemTable::SetAttachMaxCount(int value) {
    // Values below 1 throw. The count never drops below the highest used entry plus one: with
    // entries [A, null, B], used is 3, so a value of 2 sets 3.
    if (value < 1) throw EMemTableRangeError("Invalid argument.");
    CheckClosedForSetting();
    const auto& tables = m_store->Tables();
    int used = 0;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        if (tables[i] != nullptr) used = static_cast<int>(i) + 1;
    }
    m_store->SetAttachCount(value < used ? used : value);
}

void TorbCustomMemTable::SetStandalone(bool value) {
    TStoreLock lock(*m_store);
    if (Active()) throw EMemTableError("Table must be closed for this operation.");
    if (m_attachedTo != nullptr) throw EMemTableError("Table is attached to another table.");
    // The size counts null entries too, so a store that an attached table has since left still
    // refuses.
    if (m_store->Tables().size() > 1) throw EMemTableError("Children are attached to this table.");
    m_store->SetStandaloneFlag(value);
}

}  // namespace scrivello
