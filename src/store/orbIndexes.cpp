// TorbIndexes: a table's collection of indexes, their maintenance and the unique-key check.

#include <algorithm>

#include "db/IndexDefs.h"
#include "store/orbErrors.h"
#include "store/orbIndex.h"
#include "store/orbMemTable.h"

namespace scrivello {

// The row-order index has an empty field-name string and compare options 0, and Add gives it
// position 0. Remove refuses it and Clear keeps it at 0, so operator[](0) is always the row-order
// index.
TorbIndexes::TorbIndexes(TorbCustomMemTable& table) : m_table(table) {
    auto rowOrder = std::make_unique<TorbIndex>(table, kRowOrderIndexName, "", 0, ikRowOrder);
    m_rowOrder = rowOrder.get();
    m_current = m_rowOrder;
    Add(std::move(rowOrder));
}

TorbIndexes::~TorbIndexes() = default;

TorbIndex* TorbIndexes::FindByName(std::string_view name) const {
    for (const auto& index : m_indexes) {
        if (SameText(index->Name(), name)) return index.get();
    }
    return nullptr;
}

// The row-order index comes first and its field-name string is empty, so an empty fieldNames finds
// the row-order index.
TorbIndex* TorbIndexes::FindByFieldNames(std::string_view fieldNames) const {
    for (const auto& index : m_indexes) {
        if (SameText(index->FieldNames(), fieldNames)) return index.get();
    }
    return nullptr;
}

TorbIndex& TorbIndexes::AddIndexDef(const TIndexDef& def) {
    if (def.Fields().empty()) {
        throw EMemTableError("Missing Name or FieldNames in IndexDef!");
    }
    return Add(std::make_unique<TorbIndex>(m_table, def.Name(), def.Fields(),
                                           CompareOptionsFromIndexOptions(def.Options()),
                                           ikSorted));
}

// Position mirrors the index's place in m_indexes; Remove keeps later positions in step.
TorbIndex& TorbIndexes::Add(std::unique_ptr<TorbIndex> index) {
    index->SetPosition(Count());
    m_indexes.push_back(std::move(index));
    return *m_indexes.back();
}

std::unique_ptr<TorbIndex> TorbIndexes::Remove(TorbIndex* index) {
    if (index == nullptr || index == m_rowOrder) return nullptr;
    auto it = std::find_if(m_indexes.begin(), m_indexes.end(),
                           [index](const auto& item) { return item.get() == index; });
    if (it == m_indexes.end()) return nullptr;
    if (m_current == index) m_current = m_rowOrder;
    std::unique_ptr<TorbIndex> removed = std::move(*it);
    it = m_indexes.erase(it);
    // Removing position 2 of five indexes turns positions 3 and 4 into 2 and 3.
    for (; it != m_indexes.end(); ++it) (*it)->SetPosition((*it)->Position() - 1);
    return removed;
}

void TorbIndexes::Clear() {
    // The row-order index survives; its list is emptied but its ordered flag is kept.
    std::erase_if(m_indexes, [this](const auto& index) { return index.get() != m_rowOrder; });
    m_rowOrder->SetPosition(0);
    m_rowOrder->Clear();
    m_current = m_rowOrder;
}

void TorbIndexes::EmptyAll() {
    for (const auto& index : m_indexes) index->Clear();
}

void TorbIndexes::ReloadAll() {
    for (const auto& index : m_indexes) index->Reload();
}

void TorbIndexes::MarkIndexesUnsorted() {
    for (const auto& index : m_indexes) index->SetOrdered(false);
}

// mtcoNonMaintained shuts an index out of every change. A delete still reaches the current index
// when indexes or that index are disabled, so the index the cursor moves on stops listing the
// removed record.
bool TorbIndexes::IsMaintained(const TorbIndex& index, TorbIndexChange change) const {
    if ((index.Options() & mtcoNonMaintained) != 0) return false;
    return (m_table.EnableIndexes() && index.Enabled()) ||
           (change == icDelete && &index == m_current);
}

void TorbIndexes::MaintainIndexes(TorbIndexChange change, TRecord* record, const TRecord* newValues,
                                  int hint, int& repositionNo) {
    for (const auto& index : m_indexes) {
        const bool isCurrent = index.get() == m_current;
        if (!IsMaintained(*index, change)) {
            // A skipped index is marked unordered, so FindKeyPosition scans it instead of
            // bisecting. The row-order index keeps its flag on an edit, because an edit does not
            // change insertion order.
            if (!(index->IsRowOrder() && change == icEdit)) index->SetOrdered(false);
            continue;
        }
        // The hint is a place in the current index, so every other index gets -1.
        const int position =
            index->Maintain(change, record, newValues, isCurrent ? hint : -1, isCurrent);
        if (isCurrent) {
            // When the current index is not maintained, repositionNo keeps its previous value and
            // CursorPos is untouched.
            repositionNo = position;
            if (change != icDelete && position >= 0) record->CursorPos = position;
        }
    }
}

void TorbIndexes::CheckUniqueKeys(const TRecord* newValues, const TRecord* edited) {
    if (!m_table.EnableIndexes()) return;
    for (const auto& index : m_indexes) {
        if ((index->Options() & mtcoUnique) == 0 || !index->Enabled() ||
            !IsMaintained(*index, icInsert)) {
            continue;
        }
        // No table filter and no nearest match: a record hidden by the filter still counts as a
        // duplicate, and only an equal key matches.
        const TKeySearch search = index->FindKeyPosition(nullptr, newValues, false, false);
        if (!search.Found || search.LastCompare != 0 || search.Position < 0 ||
            search.Position >= index->Count()) {
            continue;
        }
        const TRecord* match = index->Record(search.Position);
        // Matching by SlotNo lets an edit that keeps its own key pass, since the match found is
        // then the edited record itself.
        if (edited != nullptr && match->SlotNo == edited->SlotNo) continue;
        throw EMemTableDupKey("Duplicate index value. Operation aborted.");
    }
}

}  // namespace scrivello
