// Record comparison over a field list (CompareRecordKeys) and the field list itself.

#include "store/orbCompare.h"

#include "store/orbErrors.h"

namespace scrivello {

namespace {

// Stands in for a variable-length value whose block is missing or too short to read.
constexpr std::uint8_t kZeroValue[64] = {};

std::size_t MinimumValueSize(TFieldType type) { return type == ftWideString ? 4 : 1; }

struct ValueRef {
    const void* data;
    std::size_t limit;
};

ValueRef ValueOf(const TorbCommon& store, const TorbFieldListEntry& entry,
                 const TorbRecord* record, const std::uint8_t* slot) {
    if (!entry.varLength) {
        return {slot + 1, static_cast<std::size_t>(entry.valueSize)};
    }
    const TorbVarBlock* block = store.ResolveVarBlock(record, entry.fieldNo);
    if (block == nullptr || block->Size < 0 ||
        static_cast<std::size_t>(block->Size) < MinimumValueSize(entry.type)) {
        return {kZeroValue, 0};
    }
    return {block->Data(), static_cast<std::size_t>(block->Size)};
}

// The table's handlers that take part in a comparison.
struct CompareHooks {
    DataSet* dataSet = nullptr;
    const TorbOnCompareFields* compareFields = nullptr;
};

CompareHooks CompareHooksOf(TorbCustomMemTable* table) {
    CompareHooks hooks;
    (void)table;
    return hooks;
}

bool StopsHere(TorbCompareMode mode, int result, bool fullCompare) {
    switch (mode) {
        case cmLexical:
            return result != 0 || !fullCompare;
        case cmStopOnLess:
            return result < 0;
        case cmStopOnGreater:
            return result > 0;
        case cmStopOnLessOrEqual:
            return result <= 0;
        case cmStopOnGreaterOrEqual:
            return result >= 0;
    }
    return false;
}

}  // namespace

void TorbFieldList::Add(Field* field, TorbifoOptions options) {
    if (Count() >= ORB_MAX_FIELDS) {
        throw EMemTableError("Too many fields in a field list.");
    }
    TorbFieldListEntry entry;
    entry.field = field;
    entry.options = options;
    m_entries.push_back(entry);
}

void TorbFieldList::Clear() { m_entries.clear(); }

int TorbFieldList::IndexOf(const Field* field) const {
    for (int i = 0; i < Count(); ++i) {
        if (m_entries[static_cast<std::size_t>(i)].field == field) return i;
    }
    return -1;
}

int CompareRecordKeys(const TorbCommon& store, const TorbFieldList& list, int maxFields,
                      const TorbRecord* keyRecord, const TorbRecord* record, bool ignoreNull,
                      bool partial, TorbCompareMode mode) {
    if (keyRecord == nullptr || record == nullptr) return 0;
    int count = list.Count();
    if (maxFields > 0 && maxFields < count) count = maxFields;

    const std::uint32_t localeId = store.LocaleID();
    const CompareHooks hooks = CompareHooksOf(list.Table());
    bool fullCompare = true;
    bool compared = false;
    int result = 0;
    for (int i = 0; i < count; ++i) {
        const TorbFieldListEntry& entry = list[i];
        TorbifoOptions options = entry.options;
        if (mode != cmLexical) options &= static_cast<TorbifoOptions>(~mtifoDescending);
        if (partial) options |= mtifoPartial;

        const std::uint8_t* keySlot = keyRecord->DataBlock + entry.offset;
        const std::uint8_t* recordSlot = record->DataBlock + entry.offset;
        const bool keyNull = keySlot[0] == 0;
        if (keyNull && (ignoreNull || (options & mtifoIgnoreNull) != 0)) continue;
        const bool recordNull = recordSlot[0] == 0;
        const bool descending = (options & mtifoDescending) != 0;

        if (!keyNull && !recordNull) {
            ValueRef keyValue = ValueOf(store, entry, keyRecord, keySlot);
            ValueRef recordValue = ValueOf(store, entry, record, recordSlot);
            if (hooks.compareFields != nullptr) {
                result = 0;
                (*hooks.compareFields)(hooks.dataSet, entry.field, keyValue.data, recordValue.data,
                                    entry.type, options, fullCompare, result);
            } else {
                result = CompareStoredValues(keyValue.data, keyValue.limit, recordValue.data,
                                             recordValue.limit, entry.type, localeId, options,
                                             fullCompare);
            }
        } else if (!keyNull) {
            result = descending ? -1 : 1;
        } else if (!recordNull) {
            result = descending ? 1 : -1;
        } else {
            result = 0;
        }
        compared = true;
        if (StopsHere(mode, result, fullCompare)) return result;
    }
    return compared ? result : 0;
}

}  // namespace scrivello
