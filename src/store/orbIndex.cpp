// TorbIndex: loading, sorting, searching and maintenance of one index.

#include "store/orbIndex.h"

#include <utility>

#include "store/orbErrors.h"
#include "store/orbMemTable.h"

namespace scrivello {

namespace {

constexpr int kBisectMinimum = 20;       // bisection only above this many records
constexpr int kRecordLookupMinimum = 5;  // record lookups by key only above this many
// Linear scans report progress once every this many records.
constexpr int kProgressStep = 100;

const char* const kDuplicateIndexValue = "Duplicate index value. Operation aborted.";

// Reports progress 0 on construction and 100 on destruction, and holds the store's lock.
class TProgressScope {
  public:
    // Progress 0 is reported before the lock is taken. The destructor unlocks before reporting
    // 100, so the progress callbacks never run under the lock.
    TProgressScope(TorbCustomMemTable& table, TorbProgressCode code)
        : m_table(table), m_code(code) {
        m_table.Progress(0, m_code);
        m_table.Common().Lock();
    }
    ~TProgressScope() {
        m_table.Common().Unlock();
        m_table.Progress(100, m_code);
    }
    TProgressScope(const TProgressScope&) = delete;
    TProgressScope& operator=(const TProgressScope&) = delete;

  private:
    TorbCustomMemTable& m_table;
    TorbProgressCode m_code;
};

// Pairs an index-wide compare option with the field option that carries the same meaning on each
// key field.
struct TOptionPair {
    TorbMemTableCompareOption Compare;
    TorbifoOption Field;
};

// Each option set on the index is copied onto every field of the key list by the constructor.
constexpr TOptionPair kFieldWideOptions[] = {
    {mtcoDescending, mtifoDescending},     {mtcoCaseInsensitive, mtifoCaseInsensitive},
    {mtcoPartialKey, mtifoPartial},        {mtcoIgnoreNullKey, mtifoIgnoreNull},
    {mtcoIgnoreLocale, mtifoIgnoreLocale},
};

}  // namespace

TorbIndex::TorbIndex(TorbCustomMemTable& table, std::string name, std::string fieldNames,
                     TorbMemTableCompareOptions options, TorbIndexKind kind)
    : m_table(table),
      m_name(std::move(name)),
      m_fieldNames(std::move(fieldNames)),
      m_options(options),
      m_kind(kind) {
    BuildFieldList(m_table.FieldListSource(), m_fieldList, m_fieldNames);
    for (const TOptionPair& pair : kFieldWideOptions) {
        if ((m_options & pair.Compare) != 0) {
            SetFieldListOption(m_table.FieldListSource(), m_fieldList, pair.Field, m_fieldNames);
        }
    }
    // An index created over an empty store is ordered by definition; otherwise it stays unordered
    // until Sort runs.
    m_ordered = m_table.Common().StoredCount() == 0;
}

void TorbIndex::SetFilterExpression(std::string text, TIndexFilterMethod evaluator) {
    m_filterExpression = std::move(text);
    m_filterEvaluator = std::move(evaluator);
}

bool TorbIndex::HasFilter() const {
    // Any of the four sources counts, including the table-wide OnFilterIndex event.
    return m_indexFilter || m_filterMethod || !m_filterExpression.empty() ||
           static_cast<bool>(m_table.OnFilterIndex);
}

bool TorbIndex::AcceptsRecord(TRecord* record) {
    if (!HasFilter()) return true;
    // The scope is held until return, so all three filters below see the record under test. The
    // first rejection ends the test.
    TOverrideRecordScope scope(m_table, record);
    if (m_filterMethod && !m_filterMethod(*this)) return false;
    if (m_table.OnFilterIndex) {
        bool accept = true;
        m_table.OnFilterIndex(&m_table, this, accept);
        if (!accept) return false;
    }
    if (m_filterEvaluator && !m_filterEvaluator(*this)) return false;
    return true;
}

// Applies the table's record filter, not the index filter; Bisect and ScanForKey use it to skip
// records hidden by the table.
bool TorbIndex::RecordFilterAccepts(TRecord* record) const {
    return m_table.AcceptRecord(record, false);
}

void TorbIndex::Load() {
    TorbCommon& store = m_table.Common();
    TStoreLock lock(store);
    m_records.Clear();
    m_ordered = false;
    // With a filter the final count is unknown, so only a small reserve is made; otherwise there
    // is room for every stored record.
    m_records.Reserve(HasFilter() ? 100 : static_cast<int>(store.StoredCount()));
    const bool versioning = store.EnableVersioning();
    const bool filtered = HasFilter();
    const std::vector<TRecord*>& slots = store.Slots();
    const std::size_t count = slots.size();
    // Each record is read once, in slot order: fetching a few ahead hides the memory latency.
    constexpr std::size_t kAhead = 8;
    for (std::size_t at = 0; at < count; ++at) {
        if (at + kAhead < count && slots[at + kAhead] != nullptr)
            __builtin_prefetch(slots[at + kAhead]);
        TRecord* record = slots[at];
        if (record == nullptr) continue;
        const auto status = static_cast<TorbChangeStatus>(record->ChangeStatus);
        if (!m_acceptedStatuses.Contains(status)) continue;
        // Deleted records are taken only when versioning is on, even if the index accepts the
        // deleted status.
        if (status == csDeleted && !versioning) continue;
        if (filtered && !AcceptsRecord(record)) continue;
        m_records.Append(record);
    }
}

void TorbIndex::Reload() {
    if (m_table.IsOpen()) {
        // A view keeps the records it holds and is only re-sorted.
        if (!m_view) Load();
        if (Empty()) {
            m_ordered = true;
        } else {
            Sort();
        }
    } else {
        m_ordered = true;
    }
    // Clamps the table cursor when the current index shrank. An empty index sets it to -1.
    if (m_table.Indexes().Current() == this && m_table.CursorPos() >= Count()) {
        m_table.SetCursorPos(Count() - 1);
    }
}

int TorbIndex::CompareInIndexOrder(const TorbFieldList& list, const TRecord* key,
                                   const TRecord* record, bool tieBreak, bool partial) const {
    int result =
        CompareRecordKeys(m_table.Common(), list, 0, key, record, false, partial, cmLexical);
    if (result != 0 || !tieBreak) return result;
    // Stored records keep the position they last had in some index, which says nothing
    // about their order here: they count as having none, so equal keys order by SlotNo.
    const std::int32_t keyPos = key->OwnedByStore() ? -1 : key->CursorPos;
    const std::int32_t recordPos = record->OwnedByStore() ? -1 : record->CursorPos;
    // Example: two stored records with equal keys in slots 4 and 9 give -1. A stored record sorts
    // before one with a cursor position; two records that both have positions stay equal.
    if (keyPos < 0 && recordPos < 0) {
        result = key->SlotNo < record->SlotNo ? -1 : (key->SlotNo > record->SlotNo ? 1 : 0);
    } else if (keyPos < 0) {
        result = -1;
    } else if (recordPos < 0) {
        result = 1;
    }
    // Only the tie-break result reaches this line, because a non-zero key result returned earlier;
    // a descending first field reverses slot order too.
    if (!list.Empty() && (list[0].Options & mtifoDescending) != 0) result = -result;
    return result;
}

void TorbIndex::Sort() {
    if (IsRowOrder()) {
        m_ordered = true;
        return;
    }
    TProgressScope progress(m_table, mtpcSort);
    const int count = Count();
    TRecord** items = m_records.Contiguous();
    // Calculated key fields are refreshed before sorting so the comparisons see current values.
    if (m_table.RecalcOnIndex()) {
        for (int i = 0; i < count; ++i) m_table.RecalcIndexRecord(items[i]);
    }
    if (count > 1) {
        // QuickSort leaves runs of at most five records unsorted. The insertion pass then finishes
        // those cheaply.
        QuickSort(items, 0, count - 1);
        InsertionSort(items, count);
    }
    m_ordered = true;
    // Duplicates are found as equal neighbours compared without tie-break. m_ordered is already
    // true when the error is raised.
    if ((m_options & mtcoUnique) != 0) {
        for (int i = 1; i < count; ++i) {
            if (CompareInIndexOrder(m_fieldList, items[i - 1], items[i], false, false) == 0) {
                throw EMemTableDupKey(kDuplicateIndexValue);
            }
        }
    }
}

void TorbIndex::QuickSort(TRecord** items, int left, int right) {
    auto greater = [&](int a, int b) {
        return CompareInIndexOrder(m_fieldList, items[a], items[b], true, false) > 0;
    };
    // Recurses into the smaller part and loops on the larger, so the depth stays logarithmic.
    while (right - left > 4) {
        const int middle = (left + right) / 2;
        // Median of three puts the smallest of left, middle and right at left and the largest at
        // right. Those two act as sentinels, so the inner loops below need no bounds checks.
        if (greater(left, middle)) std::swap(items[left], items[middle]);
        if (greater(left, right)) std::swap(items[left], items[right]);
        if (greater(middle, right)) std::swap(items[middle], items[right]);
        // The median is parked at right - 1 and used as the pivot; the partition works over left +
        // 1 to right - 2.
        std::swap(items[middle], items[right - 1]);
        TRecord* pivot = items[right - 1];
        int i = left;
        int j = right - 1;
        for (;;) {
            do {
                ++i;
            } while (CompareInIndexOrder(m_fieldList, items[i], pivot, true, false) < 0);
            do {
                --j;
            } while (CompareInIndexOrder(m_fieldList, items[j], pivot, true, false) > 0);
            if (i >= j) break;
            std::swap(items[i], items[j]);
        }
        // Puts the pivot back between the two parts.
        std::swap(items[i], items[right - 1]);
        if (j - left < right - (i + 1)) {
            QuickSort(items, left, j);
            left = i + 1;
        } else {
            QuickSort(items, i + 1, right);
            right = j;
        }
    }
}

void TorbIndex::InsertionSort(TRecord** items, int count) {
    for (int i = 1; i < count; ++i) {
        TRecord* current = items[i];
        int j = i;
        // The tie-break keeps records with equal keys in a fixed order, so repeated sorts give the
        // same sequence.
        while (j > 0 && CompareInIndexOrder(m_fieldList, items[j - 1], current, true, false) > 0) {
            items[j] = items[j - 1];
            --j;
        }
        items[j] = current;
    }
}

TKeySearch TorbIndex::FindKeyPosition(const TorbFieldList* list, const TRecord* key,
                                      bool respectFilter, bool nearest) {
    TKeySearch search;
    TProgressScope progress(m_table, mtpcSearch);
    if (Empty()) return search;
    const TorbFieldList& fields = list != nullptr ? *list : m_fieldList;
    // Bisection needs a key-ordered index with more than kBisectMinimum records; row-order,
    // unsorted or small indexes are scanned.
    if (m_ordered && !IsRowOrder() && Count() > kBisectMinimum) {
        Bisect(fields, key, respectFilter, nearest, search);
    } else {
        ScanForKey(fields, key, respectFilter, nearest, search);
    }
    return search;
}

void TorbIndex::Bisect(const TorbFieldList& list, const TRecord* key, bool respectFilter,
                       bool nearest, TKeySearch& search) {
    const int count = Count();
    int left = 0;
    int right = count - 1;
    search.Found = false;
    while (left <= right) {
        const int middle = (left + right) / 2;
        // Example: keys [1, 3, 5] and key 4. Middle 1 gives 4 > 3, so left becomes 2; middle 2
        // gives 4 < 5, so right becomes 1. The loop ends with Position 2, Found false and
        // LastCompare -1.
        const int result = CompareInIndexOrder(list, key, Record(middle), false, false);
        search.LastCompare = result;
        if (result < 0) {
            right = middle - 1;
        } else if (result > 0) {
            left = middle + 1;
        } else {
            left = middle;
            // Walks back to the first record equal to the key; with nearest the walk compares as a
            // partial key.
            for (int i = middle - 1;
                 i >= 0 && CompareInIndexOrder(list, key, Record(i), false, nearest) == 0; --i) {
                left = i;
            }
            search.Found = true;
            search.LastCompare = 0;
            break;
        }
    }
    // If the table filter hides the record found, the scan moves forward to the next visible
    // record that is equal or, with nearest, greater. If none is found, Position is count and
    // LastCompare is 1.
    if (m_table.IsFiltered() && respectFilter && left < count &&
        !RecordFilterAccepts(Record(left))) {
        search.Found = false;
        const int start = left;
        left = count;
        search.LastCompare = 1;
        for (int i = start + 1; i < count; ++i) {
            TRecord* record = Record(i);
            const int result = CompareInIndexOrder(list, key, record, false, nearest);
            if ((result == 0 || (nearest && result < 0)) && RecordFilterAccepts(record)) {
                search.Found = true;
                search.LastCompare = result;
                left = i;
                break;
            }
        }
    }
    search.Position = left;
}

void TorbIndex::ScanForKey(const TorbFieldList& list, const TRecord* key, bool respectFilter,
                           bool nearest, TKeySearch& search) {
    const int count = Count();
    const bool filtered = respectFilter && m_table.IsFiltered();
    const bool recalc = m_table.RecalcOnIndex();
    search.Found = false;
    for (int i = 0; i < count; ++i) {
        if (i > 0 && i % kProgressStep == 0) {
            m_table.Progress(static_cast<int>(static_cast<long long>(i) * 100 / count), mtpcSearch);
        }
        TRecord* record = Record(i);
        if (recalc) m_table.RecalcIndexRecord(record);
        const int result = CompareInIndexOrder(list, key, record, false, nearest);
        search.LastCompare = result;
        // With nearest, the first record not below the key is taken in index order, which only
        // means the nearest one when the index is sorted.
        if ((result == 0 || (nearest && result < 0)) &&
            !(filtered && !RecordFilterAccepts(record))) {
            search.Found = true;
            search.Position = i;
            return;
        }
    }
    // Not found: Position is one past the end, and LastCompare holds the last comparison made.
    search.Position = count;
}

int TorbIndex::FindRecordPosition(const TRecord* record, bool respectFilter) {
    if (record == nullptr) return -1;
    TProgressScope progress(m_table, mtpcSearch);
    const int count = Count();
    const std::int32_t slotNo = record->SlotNo;
    // Position hints are trusted only when no filter applies: the record's own CursorPos first,
    // then the stored copy's, each checked by slot number.
    if (!respectFilter || !m_table.IsFiltered()) {
        // The position the record last had is tried first; it is exact when it still holds.
        const TRecord* stored = m_table.Common().RecordAtSlot(slotNo);
        for (const TRecord* candidate : {record, stored}) {
            if (candidate == nullptr) continue;
            const int hint = candidate->CursorPos;
            if (hint >= 0 && hint < count && Record(hint)->SlotNo == slotNo) return hint;
        }
    }
    int start = 0;
    if (m_ordered && count > kRecordLookupMinimum) {
        if (IsRowOrder()) {
            const int position = FindRecordIdPosition(slotNo);
            if (position >= 0) return position;
        } else {
            TKeySearch search;
            Bisect(m_fieldList, record, respectFilter, false, search);
            // Equal keys are adjacent in an ordered index, so the slot search starts at the first
            // equal key; when the key is not found it starts at 0.
            if (search.Found) start = search.Position;
        }
    }
    for (int i = start; i < count; ++i) {
        if (Record(i)->SlotNo == slotNo) return i;
    }
    return -1;
}

int TorbIndex::FindRecordIdPosition(std::int32_t slotNo, int hint) {
    const int count = Count();
    if (hint >= 0 && hint < count && Record(hint)->SlotNo == slotNo) return hint;
    if (IsRowOrder() && m_ordered && count > 0) {
        // A row-order index may hold slots ascending or descending, so both directions are
        // bisected before the linear fallback.
        for (const bool ascending : {true, false}) {
            int left = 0;
            int right = count - 1;
            while (left <= right) {
                const int middle = (left + right + 1) / 2;
                const std::int32_t found = Record(middle)->SlotNo;
                if (found == slotNo) return middle;
                if ((found < slotNo) == ascending) {
                    left = middle + 1;
                } else {
                    right = middle - 1;
                }
            }
        }
    }
    for (int i = 0; i < count; ++i) {
        if (i > 0 && i % kProgressStep == 0) {
            m_table.Progress(static_cast<int>(static_cast<long long>(i) * 100 / count), mtpcSearch);
        }
        if (Record(i)->SlotNo == slotNo) return i;
    }
    return -1;
}

int TorbIndex::InsertSorted(TRecord* record, const TRecord* keyValues) {
    const bool wasEmpty = Empty();
    const TKeySearch search = FindKeyPosition(nullptr, keyValues, false, true);
    // The search gives the first record not below the key; past the end means append.
    if (wasEmpty || search.Position < 0 || search.Position >= Count()) {
        m_records.Append(record);
        return Count() - 1;
    }
    m_records.Insert(search.Position, record);
    return search.Position;
}

int TorbIndex::Maintain(TorbIndexChange change, TRecord* record, const TRecord* newValues, int hint,
                        bool isCurrent) {
    switch (change) {
        case icInsert: {
            if (!m_acceptedStatuses.Contains(csInserted) || !AcceptsRecord(record)) return -1;
            if (IsRowOrder()) {
                // With a usable hint, a row-order insert goes to hint - 1; hint 3, for example,
                // puts the record at position 2. Otherwise it is appended.
                if (isCurrent && hint > 0 && hint - 1 <= Count()) {
                    m_records.Insert(hint - 1, record);
                    return hint - 1;
                }
                m_records.Append(record);
                return Count() - 1;
            }
            return InsertSorted(record, record);
        }
        case icEdit: {
            const int edited = newValues != nullptr ? newValues->CursorPos : -1;
            if (IsRowOrder()) return edited;
            if (!m_acceptedStatuses.Contains(csModified) || newValues == nullptr) return -1;
            // An edit that leaves the key unchanged keeps the record where it is and returns the
            // edited values' position.
            if (CompareRecordKeys(m_table.Common(), m_fieldList, 0, record, newValues, false, false,
                                  cmLexical) == 0) {
                return edited;
            }
            int old = -1;
            if (isCurrent && hint >= 0 && hint < Count() && Record(hint) == record) {
                old = hint;
            } else {
                old = FindRecordPosition(record, false);
            }
            // The old entry is removed first. If the new values fail the index filter, the record
            // stays out and -1 is returned.
            if (old >= 0) m_records.RemoveAt(old);
            if (!AcceptsRecord(const_cast<TRecord*>(newValues))) return -1;
            return InsertSorted(record, newValues);
        }
        case icDelete: {
            int position = -1;
            if (IsRowOrder()) {
                const int count = Count();
                const int known = record->CursorPos;
                position = (known >= 0 && known < count && Record(known) == record)
                               ? known
                               : FindRecordIdPosition(record->SlotNo, hint);
            } else {
                position = FindRecordPosition(record, false);
            }
            // With versioning on, an index that accepts deleted records keeps the record in place,
            // and its position is still returned.
            const bool keepsDeleted =
                m_table.Common().EnableVersioning() && m_acceptedStatuses.Contains(csDeleted);
            if (position >= 0 && !keepsDeleted) m_records.RemoveAt(position);
            return position;
        }
    }
    return -1;
}

}  // namespace scrivello
