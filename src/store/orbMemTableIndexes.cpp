// The table's index operations: switching the current index, IndexName and IndexFieldNames,
// keeping the indexes in step with TIndexDefs, and automatic sorted indexes.

#include "store/orbMemTable.h"

namespace scrivello {

void TorbCustomMemTable::SwitchIndex(TorbIndex* index) {
    // A null index means the row-order index.
    TorbIndex* target = index != nullptr ? index : m_indexes->RowOrder();
    if (target == m_indexes->Current()) return;
    CheckBrowseMode();
    std::int32_t slotNo = -1;
    // The active record's slot number is kept so the same record can be found in the new index.
    if (TRecordBuffer active = ActiveBuffer(); active != nullptr && !IsEmpty()) {
        slotNo = AsRecord(active)->SlotNo;
    }
    if (!target->Ordered()) target->Reload();
    // An internal index leaves both the index name and the field names empty.
    m_indexName = target->Internal() ? std::string() : target->Name();
    m_indexFieldNames = target->Internal() ? std::string() : target->FieldNames();
    m_indexes->SetCurrent(target);
    m_currentIndexFields = target->FieldList();
    try {
        if (m_cursorPos >= target->Count()) m_cursorPos = target->Count() - 1;
        const int position = slotNo >= 0 ? target->FindRecordIdPosition(slotNo) : -1;
        // A record not found in the target, or rejected by the filter, leaves the cursor before
        // the first record (-1).
        if (position < 0 || (IsFiltered() && !AcceptRecord(target->Record(position), false))) {
            m_cursorPos = -1;
        } else {
            m_cursorPos = position;
        }
        Resync({});
    } catch (...) {
        Close();
        throw;
    }
}

void TorbCustomMemTable::SetIndexName(std::string name) {
    // While closed, the value is only stored for use when the table opens.
    if (!IsOpen()) {
        m_indexName = std::move(name);
        return;
    }
    if (name.empty()) {
        SwitchIndex(nullptr);
    } else if (TorbIndex* index = m_indexes->FindByName(name)) {
        SwitchIndex(index);
    }
}

void TorbCustomMemTable::SetIndexFieldNames(std::string names) {
    if (!IsOpen()) {
        m_indexFieldNames = std::move(names);
        return;
    }
    if (names.empty()) {
        SwitchIndex(nullptr);
    } else if (TorbIndex* index = m_indexes->FindByFieldNames(names)) {
        SwitchIndex(index);
    }
}

void TorbCustomMemTable::SyncIndexesWithDefs() {
    TorbIndexes& indexes = *m_indexes;
    bool currentChanged = false;
    // Indexes are walked backwards, so removing one does not skip the next.
    for (int i = indexes.Count() - 1; i >= 0; --i) {
        TorbIndex& index = indexes[i];
        if (index.IsRowOrder() || m_indexDefs.FindIndex(index.Name()) != nullptr) continue;
        if (&index == indexes.Current()) currentChanged = true;
        indexes.Remove(&index);
    }
    // When the current index is removed, the table falls back to row order and the row-order field
    // list.
    if (currentChanged) {
        indexes.SetCurrent(nullptr);
        m_indexFieldNames.clear();
        m_currentIndexFields = indexes.RowOrder()->FieldList();
    }
    for (int i = 0; i < m_indexDefs.Count(); ++i) {
        const TIndexDef& def = m_indexDefs[i];
        if (indexes.FindByName(def.Name()) == nullptr) indexes.AddIndexDef(def);
    }
    // Every unordered index is reloaded. Reloading the current one refreshes an open table.
    for (int i = 0; i < indexes.Count(); ++i) {
        TorbIndex& index = indexes[i];
        if (index.Ordered()) continue;
        index.Reload();
        if (&index == indexes.Current()) currentChanged = true;
    }
    if (currentChanged && IsOpen()) Refresh();
}

TorbIndex& TorbCustomMemTable::AddSortedIndex(std::string name, std::string fieldNames,
                                              TIndexOptions options) {
    // The definition is added first. If building the index fails, the definition is removed and
    // the indexes are synced back before the error is rethrown.
    m_indexDefs.Add(name, fieldNames, options);
    try {
        auto index = std::make_unique<TorbIndex>(*this, name, fieldNames,
                                                 CompareOptionsFromIndexOptions(options), ikSorted);
        index->SetAcceptedStatuses({csUnmodified, csModified, csInserted});
        TorbIndex& added = m_indexes->Add(std::move(index));
        SyncIndexesWithDefs();
        return added;
    } catch (...) {
        const int def = m_indexDefs.IndexOf(name);
        if (def >= 0) m_indexDefs.Delete(def);
        SyncIndexesWithDefs();
        throw;
    }
}

TFieldListSource TorbCustomMemTable::FieldListSource() {
    return {this, m_store, {this, &OnCompareFields, &OnDecompressField}, &m_recalcOnIndex};
}

void TorbCustomMemTable::RecalcIndexRecord(TRecord* record) {
    // Calculated fields are computed into the record only when the table has any.
    if (CalcFieldsSize() > 0) GetCalcFields(AsBuffer(record));
}

}  // namespace scrivello
