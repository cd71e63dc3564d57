// Locate, lookup and key search of the table: a key record is built from the key values and
// searched in a sorted index led by the key fields, or by a scan of the current index.

#include <memory>

#include "store/orbErrors.h"
#include "store/orbMemTable.h"

namespace scrivello {

namespace {

// An index is looked for only when the current index is ordered and holds more than this many
// records: with 20 records the current index is scanned, with 21 the indexes are searched.
constexpr int kIndexedSearchMinimum = 20;  // an index is looked for only above this many records
// Automatic index names are this prefix plus the joined key names, so the keys Name and City give
// "__MT__AUTO_Name;City".
constexpr const char* kAutoIndexPrefix = "__MT__AUTO_";

// Frees a work record with its own blocks (never with versions: it shares none).
struct TWorkRecordDeleter {
    // The store whose FreeRecordBlock releases the record; it must outlive the work record.
    const TorbCommon* Store;
    void operator()(TRecord* record) const { Store->FreeRecordBlock(record, true, false); }
};
using TWorkRecord = std::unique_ptr<TRecord, TWorkRecordDeleter>;

// Joins the key names in list order, with ';' between them: Name then City gives "Name;City", and
// an empty list gives an empty string.
std::string JoinedFieldNames(const TorbFieldList& keys) {
    std::string names;
    for (const TFieldListEntry& entry : keys) {
        if (!names.empty()) names += ';';
        names += entry.Field->FieldName();
    }
    return names;
}

}  // namespace

// True when the key fields lead the index fields in the same order; with checkCase, each pair must
// also agree on the case-insensitive option, while other options may differ. For example, the keys
// (A,B) fit the index (A,B,C), but the key (B) does not, and an empty key list fits every index.
bool FieldListIsPrefixOf(const TorbFieldList& indexList, const TorbFieldList& keys,
                         bool checkCase) {
    if (indexList.Count() < keys.Count()) return false;
    for (int i = 0; i < keys.Count(); ++i) {
        if (indexList[i].Field != keys[i].Field) return false;
        if (checkCase && ((indexList[i].Options ^ keys[i].Options) & mtifoCaseInsensitive) != 0) {
            return false;
        }
    }
    return true;
}

// Returns true with position set to the record's place in the current index. It first looks for a
// fitting ordered index to search, and otherwise scans the current index; position stays -1 on
// failure.
bool TorbCustomMemTable::FindInIndexes(const TorbFieldList& keys, const TRecord* keyRecord,
                                       bool autoAdd, bool respectFilter, bool nearest,
                                       int& position) {
    position = -1;
    TorbIndex& current = CurrentIndex();
    TorbIndex* chosen = nullptr;
    if (current.Ordered() && current.Count() > kIndexedSearchMinimum) {
        // Goes from the last index down, so the highest-numbered fitting index is the one used.
        for (int i = m_indexes->Count() - 1; i >= 0 && chosen == nullptr; --i) {
            TorbIndex& index = (*m_indexes)[i];
            if (index.Ordered() && FieldListIsPrefixOf(index.FieldList(), keys, true)) {
                chosen = &index;
            }
        }
        if (chosen == nullptr && autoAdd) {
            const std::string names = JoinedFieldNames(keys);
            const std::string name = kAutoIndexPrefix + names;
            // An automatic index of this name exists but does not fit (its case rule
            // differs): the current index is scanned instead of adding a second one.
            if (m_indexes->FindByName(name) == nullptr) {
                chosen = &AddSortedIndex(name, names, {ixCaseInsensitive});
            }
        }
    }

    if (chosen != nullptr) {
        TorbFieldList merged = keys;
        const TorbFieldList& indexFields = chosen->FieldList();
        // Each key takes on the options of its index field, so the search compares values the way
        // that index is ordered; the keys' own options, such as partial, are kept.
        for (int i = 0; i < merged.Count(); ++i) merged[i].Options |= indexFields[i].Options;
        const TKeySearch search =
            chosen->FindKeyPosition(&merged, keyRecord, respectFilter, nearest);
        // A hit needs LastCompare 0, or, when nearest is set, a negative LastCompare.
        if (search.LastCompare != 0 && !(nearest && search.LastCompare < 0)) return false;
        if (search.Position < 0 || search.Position >= chosen->Count()) return false;
        if (chosen == &current) {
            position = search.Position;
        } else {
            // The hit was found in another index, so the same record is looked up in the current
            // index; this gives -1, and so false, when the current index does not yield it.
            position = current.FindRecordPosition(chosen->Record(search.Position), respectFilter);
        }
        return position >= 0;
    }

    // Without a usable index, the first record in current order that passes the same test as the
    // indexed search is the one found.
    const bool filtered = respectFilter && IsFiltered();
    const bool recalc = RecalcOnIndex();
    for (int i = 0; i < current.Count(); ++i) {
        TRecord* record = current.Record(i);
        // Recalculated before the comparison, so that values derived for the index are up to date.
        if (recalc) RecalcIndexRecord(record);
        const int result = current.CompareInIndexOrder(keys, keyRecord, record, false, nearest);
        if (result != 0 && !(nearest && result < 0)) continue;
        if (filtered && !AcceptRecord(record, false)) continue;
        position = i;
        return true;
    }
    return false;
}

// Returns the record's position in the current index, or -1. A nested array among the values is
// rejected before any state or cursor is touched.
int TorbCustomMemTable::FindRecordByKeys(std::string_view keyFields, const TVariant& keyValues,
                                         TLocateOptions options) {
    if (keyValues.IsArray()) {
        for (const TVariant& item : keyValues.Items()) {
            if (item.IsArray()) {
                throw EMemTableError("Values variant array has invalid dimension count");
            }
        }
    }
    CheckBrowseMode();
    CursorPosChanged();

    TorbFieldList keys;
    BuildFieldList(FieldListSource(), keys, keyFields);
    if (options.Contains(loCaseInsensitive)) {
        SetFieldListOption(FieldListSource(), keys, mtifoCaseInsensitive, keyFields);
    }
    if (options.Contains(loPartialKey)) {
        SetFieldListOption(FieldListSource(), keys, mtifoPartial, keyFields);
    }

    TorbCommon& store = Common();
    // The key record is freed on every way out, including an exception from PutFieldValues.
    TWorkRecord keyRecord(store.NewRecordBlock(), TWorkRecordDeleter{&store});
    // The key list's names carry no option letters, which the value store would not accept.
    PutFieldValues(keyRecord.get(), JoinedFieldNames(keys), keyValues);

    int position = -1;
    // The store stays locked for the whole search, including any index added automatically, and is
    // released on return.
    TStoreLock lock(store);
    if (!FindInIndexes(keys, keyRecord.get(), AutoAddIndexes(), true, false, position)) {
        return -1;
    }
    return position;
}

bool TorbCustomMemTable::Locate(std::string_view keyFields, const TVariant& keyValues,
                                TLocateOptions options) {
    // The before-scroll event runs even when nothing is found; the after-scroll event runs only on
    // a find.
    DoBeforeScroll();
    const int position = FindRecordByKeys(keyFields, keyValues, options);
    const bool found = position >= 0;
    SetFound(found);
    if (found) {
        m_cursorPos = position;
        // The cursor is placed at the found position, and the buffers are refetched around it
        // (exact and centered).
        Resync({rmExact, rmCenter});
        DoAfterScroll();
    }
    return found;
}

TVariant TorbCustomMemTable::Lookup(std::string_view keyFields, const TVariant& keyValues,
                                    std::string_view resultFields) {
    TVariant result = TVariant::Null();
    // No locate options, so matching is exact and follows each field's own case rule.
    const int position = FindRecordByKeys(keyFields, keyValues, {});
    const bool found = position >= 0;
    SetFound(found);
    if (!found) return result;

    std::vector<TField*> fields;
    GetFieldList(fields, resultFields);
    // The found record is read in place, without moving the cursor; its calculated fields are
    // computed into it inside the scope.
    TRecordBuffer record = AsBuffer(CurrentIndex().Record(position));
    TCalcFieldsScope calc(*this, record);
    GetCalcFields(record);
    // One result field gives its value alone; several give an array in the order of resultFields.
    // A miss gives Null.
    if (fields.size() == 1) {
        result = fields.front()->AsVariant();
    } else {
        std::vector<TVariant> values;
        values.reserve(fields.size());
        for (const TField* field : fields) values.push_back(field->AsVariant());
        result = TVariant::Array(std::move(values));
    }
    return result;
}

}  // namespace scrivello
