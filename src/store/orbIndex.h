#pragma once
// Indexes of a table: ordered lists of references to the stored records of the shared store.
// Each table owns one TorbIndexes collection holding the row-order index "__MT__ROWORDER"
// (insertion order, never deleted) and the sorted indexes made from its TIndexDefs. An index
// never owns records. Loading, sorting and searching run under the store's lock; maintenance
// after every insert, edit and delete keeps each index in step (MaintainIndexes).
//
//   TorbIndex* rows = table.Indexes().RowOrder();
//   for (int i = 0; i < rows->Count(); ++i) Use(rows->Record(i));

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/SmallSet.h"
#include "store/Record.h"
#include "store/orbCompare.h"

namespace scrivello {

class TDataSet;
class TIndexDef;
class TorbCustomMemTable;
class TorbIndex;

inline constexpr const char* kRowOrderIndexName = "__MT__ROWORDER";

enum TorbIndexKind : std::uint8_t { ikRowOrder, ikSorted };

// A change of a stored record that the indexes follow.
enum TorbIndexChange : std::uint8_t { icInsert, icEdit, icDelete };

using TorbChangeStatuses = TSmallSet<TorbChangeStatus>;

// Decides whether an index lists the record under test; the table's field values read
// from that record while it runs.
using TIndexFilterMethod = std::function<bool(TorbIndex& index)>;

// The table's index filter event: (TDataSet, Index, Accept).
using TorbOnFilterIndex = std::function<void(TDataSet* dataSet, TorbIndex* index, bool& accept)>;

// Outcome of a key search in one index.
struct TKeySearch {
    bool Found = false;
    int Position = -1;
    int LastCompare = 0;
};

// A list of record references that keeps a gap at the place of the last change, so that
// runs of inserts and removals at one place (the cursor) cost no more than appends.
// On request it also keeps, in step with the references, one small integer field of each listed
// record (the tracked key), read when the reference is listed, and for each key the places of
// its records in ascending order, so that finding the records of one key costs the number of
// its own records. The places are those in the backing array (the gap not skipped): listing
// or unlisting at the gap moves no other reference, and moving the gap moves the places of
// only the references it passes.
class TRecordList {
  public:
    // The tracked key of a record whose field is null; no stored value maps to it.
    static constexpr std::int64_t kNullKey = -1;
    // The key of a record: the field's stored bytes (at most 4) at the slot offset, or kNullKey.
    static std::int64_t KeyOf(const TRecord* record, int offset, int valueSize);

    int Count() const { return static_cast<int>(m_items.size() - m_gapLength); }
    TRecord* At(int i) const { return m_items[Place(i)]; }
    void Set(int i, TRecord* record);
    void Insert(int i, TRecord* record);
    void Append(TRecord* record) { Insert(Count(), record); }
    void RemoveAt(int i);
    void Clear();
    void Reserve(int capacity);
    // The references as one array of Count() entries (closes the gap); the caller may reorder
    // them, so the tracked keys are dropped.
    TRecord** Contiguous();

    // Reads the key of every listed record and keeps the keys in step from now on.
    void TrackKeys(int offset, int valueSize);
    // Whether the keys of the field at offset, of valueSize bytes, are kept (not after
    // Contiguous or StopTrackingKeys).
    bool TracksKeys(int offset, int valueSize) const {
        return m_keysValid && m_keyOffset == offset && m_keySize == valueSize;
    }
    void StopTrackingKeys();
    // From position on, stepping by step (1 or -1), the first position whose tracked key is
    // key; Count() (step 1) or -1 (step -1) when none. REQUIRES: keys tracked;
    // -1 <= position <= Count().
    int SeekKey(int position, int step, std::int64_t key) const;

  private:
    // The places of one key's references, ascending: Items from Front on. A removal in the
    // first half moves the entries before it up, so that removing a key's records from first
    // to last costs no more than from last to first.
    struct TKeyPlaces {
        std::vector<std::int32_t> Items;
        std::size_t Front = 0;
    };

    static std::span<std::int32_t> Live(TKeyPlaces& places);
    static std::span<const std::int32_t> Live(const TKeyPlaces& places);
    // The place in the backing array of a position, and back.
    std::size_t Place(int i) const {
        const auto index = static_cast<std::size_t>(i);
        return index < m_gapStart ? index : index + m_gapLength;
    }
    int PositionOf(std::size_t place) const {
        return static_cast<int>(place < m_gapStart ? place : place - m_gapLength);
    }
    void MoveGapTo(std::size_t position);
    // Moves the places of the references in [from, to) of the backing array by shift.
    void ShiftPlaces(std::size_t from, std::size_t to, std::ptrdiff_t shift);
    // The number standing for a key in m_keyIds (a new one for a key not seen before).
    std::int32_t KeyIdOf(std::int64_t key);
    // Files or unfiles the tracked key of the reference at a place.
    void ListPlace(std::size_t place, TRecord* record);
    void UnlistPlace(std::size_t place);
    void DropKeys();

    std::vector<TRecord*> m_items;
    std::size_t m_gapStart = 0;
    std::size_t m_gapLength = 0;
    // While keys are tracked: each reference's key number, laid out exactly as m_items (same
    // gap); for each key number the places of its references; each key's number.
    std::vector<std::int32_t> m_keyIds;
    std::vector<TKeyPlaces> m_keyPlaces;
    std::unordered_map<std::int64_t, std::int32_t> m_keyIdOf;
    bool m_keysValid = false;
    int m_keyOffset = -1;
    int m_keySize = 0;
    // Scratch of ShiftPlaces: per key number, the stamp of the shift that last met it and the
    // index in its places of its next reference to move.
    std::vector<std::uint32_t> m_shiftSeen;
    std::vector<std::int32_t> m_shiftNext;
    std::uint32_t m_shiftStamp = 0;
};

class TorbIndex {
  public:
    // Builds the field list from fieldNames and applies the per-field options of options.
    // Ordered exactly when the store holds no records.
    TorbIndex(TorbCustomMemTable& table, std::string name, std::string fieldNames,
              TorbMemTableCompareOptions options, TorbIndexKind kind);
    TorbIndex(const TorbIndex&) = delete;
    TorbIndex& operator=(const TorbIndex&) = delete;

    const std::string& Name() const { return m_name; }
    const std::string& FieldNames() const { return m_fieldNames; }
    const TorbFieldList& FieldList() const { return m_fieldList; }
    TorbMemTableCompareOptions Options() const { return m_options; }
    TorbIndexKind Kind() const { return m_kind; }
    bool IsRowOrder() const { return m_kind == ikRowOrder; }
    // The row-order index is internal: it shows no name or fields in IndexName/IndexFieldNames.
    bool Internal() const { return m_kind == ikRowOrder; }
    TorbCustomMemTable& Table() const { return m_table; }
    int Position() const { return m_position; }
    void SetPosition(int position) { m_position = position; }

    bool Ordered() const { return m_ordered; }
    void SetOrdered(bool ordered) { m_ordered = ordered; }
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool View() const { return m_view; }
    void SetView(bool view) { m_view = view; }
    TorbChangeStatuses AcceptedStatuses() const { return m_acceptedStatuses; }
    void SetAcceptedStatuses(TorbChangeStatuses statuses) { m_acceptedStatuses = statuses; }

    // Index filter: the flag, a method and an expression evaluator (with its text).
    bool IndexFilter() const { return m_indexFilter; }
    void SetIndexFilter(bool on) { m_indexFilter = on; }
    void SetFilterMethod(TIndexFilterMethod method) { m_filterMethod = std::move(method); }
    const std::string& FilterExpression() const { return m_filterExpression; }
    void SetFilterExpression(std::string text, TIndexFilterMethod evaluator);
    // Whether the record passes the index filter (always true without one).
    bool AcceptsRecord(TRecord* record);

    // The record list.
    int Count() const { return m_records.Count(); }
    bool Empty() const { return m_records.Count() == 0; }
    // REQUIRES: 0 <= position < Count().
    TRecord* Record(int position) const { return m_records.At(position); }
    void InsertRecord(int position, TRecord* record) { m_records.Insert(position, record); }
    void AppendRecord(TRecord* record) { m_records.Append(record); }
    void RemoveRecord(int position) { m_records.RemoveAt(position); }
    // Tracked keys of the record list (see TRecordList).
    void TrackKeys(int offset, int valueSize) { m_records.TrackKeys(offset, valueSize); }
    bool TracksKeys(int offset, int valueSize) const {
        return m_records.TracksKeys(offset, valueSize);
    }
    void StopTrackingKeys() { m_records.StopTrackingKeys(); }
    int SeekKey(int position, int step, std::int64_t key) const {
        return m_records.SeekKey(position, step, key);
    }
    // Empties the record list (the ordered flag is kept).
    void Clear() { m_records.Clear(); }

    // Refills the list from the store's slots in SlotNo order; clears the ordered flag.
    void Load();
    // Load (unless a view) and sort on an open table; on a closed table only sets ordered.
    void Reload();
    // Sorts the list (the row-order index only becomes ordered). Raises EMemTableDupKey for
    // equal keys in a unique index; the list stays sorted and ordered then.
    void Sort();

    // Orders key against record over list (ignore-null off, lexical), with the SlotNo tie-break.
    int CompareInIndexOrder(const TorbFieldList& list, const TRecord* key, const TRecord* record,
                            bool tieBreak, bool partial) const;

    // Searches key (list null: the index's own list); bisection on ordered sorted indexes of
    // more than 20 records, else a scan. Found records pass the table's filter when
    // respectFilter is set; with nearest, the first record the key sorts below is taken too.
    TKeySearch FindKeyPosition(const TorbFieldList* list, const TRecord* key, bool respectFilter,
                               bool nearest);
    // Position of the stored record (same SlotNo), or -1.
    int FindRecordPosition(const TRecord* record, bool respectFilter);
    // Position of the record with this SlotNo, or -1. A hint is tried first when given.
    int FindRecordIdPosition(std::int32_t slotNo, int hint = -1);

    // Follows one change of a stored record. Returns the record's position in this index
    // after the change (-1 when not listed or unknown). hint: see TorbIndexes::MaintainIndexes.
    int Maintain(TorbIndexChange change, TRecord* record, const TRecord* newValues, int hint,
                 bool isCurrent);

  private:
    void ScanForKey(const TorbFieldList& list, const TRecord* key, bool respectFilter, bool nearest,
                    TKeySearch& search);
    void Bisect(const TorbFieldList& list, const TRecord* key, bool respectFilter, bool nearest,
                TKeySearch& search);
    int InsertSorted(TRecord* record, const TRecord* keyValues);
    bool RecordFilterAccepts(TRecord* record) const;
    void QuickSort(TRecord** items, int left, int right);
    void InsertionSort(TRecord** items, int count);
    bool HasFilter() const;

    TorbCustomMemTable& m_table;
    std::string m_name;
    std::string m_fieldNames;
    TorbFieldList m_fieldList;
    TorbMemTableCompareOptions m_options;
    TorbIndexKind m_kind;
    TRecordList m_records;
    int m_position = -1;
    bool m_ordered = false;
    bool m_enabled = true;
    bool m_view = false;
    bool m_indexFilter = false;
    TIndexFilterMethod m_filterMethod;
    std::string m_filterExpression;
    TIndexFilterMethod m_filterEvaluator;
    TorbChangeStatuses m_acceptedStatuses{csUnmodified, csModified, csInserted};
};

// True when indexList has at least as many fields as keys and begins with the key fields in
// the same order; with checkCase each pair must also agree on mtifoCaseInsensitive.
bool FieldListIsPrefixOf(const TorbFieldList& indexList, const TorbFieldList& keys, bool checkCase);

// The indexes of one table; always holds the row-order index at position 0.
class TorbIndexes {
  public:
    explicit TorbIndexes(TorbCustomMemTable& table);
    TorbIndexes(const TorbIndexes&) = delete;
    TorbIndexes& operator=(const TorbIndexes&) = delete;
    ~TorbIndexes();

    int Count() const { return static_cast<int>(m_indexes.size()); }
    TorbIndex& operator[](int i) const { return *m_indexes[static_cast<std::size_t>(i)]; }
    TorbIndex* RowOrder() const { return m_rowOrder; }
    // The table's current index (the row-order index unless another is chosen).
    TorbIndex* Current() const { return m_current; }
    void SetCurrent(TorbIndex* index) { m_current = index != nullptr ? index : m_rowOrder; }

    // First index whose name equals name, ignoring ASCII case; or null.
    TorbIndex* FindByName(std::string_view name) const;
    // First index whose field-name string equals fieldNames, ignoring ASCII case; or null.
    TorbIndex* FindByFieldNames(std::string_view fieldNames) const;

    // Creates and appends a sorted index from a definition; raises EMemTableError
    // "Missing Name or FieldNames in TIndexDef!" for a definition without fields.
    TorbIndex& AddIndexDef(const TIndexDef& def);
    // Appends an index and records its position.
    TorbIndex& Add(std::unique_ptr<TorbIndex> index);
    // Takes an index out (never the row-order index; null then). A current index is
    // replaced by the row-order index; later positions move down by one.
    std::unique_ptr<TorbIndex> Remove(TorbIndex* index);
    // Frees every index but the row-order index, which is emptied.
    void Clear();
    void EmptyAll();
    void ReloadAll();
    void MarkIndexesUnsorted();

    // Passes one change of a stored record to every index. hint: for an insert the 1-based
    // record number current when the insert began (-1 for an append), for an edit the
    // record's position in the current index, else -1. repositionNo receives the record's
    // new position in the current index when that index is maintained.
    void MaintainIndexes(TorbIndexChange change, TRecord* record, const TRecord* newValues,
                         int hint, int& repositionNo);
    // Raises EMemTableDupKey "Duplicate index value. Operation aborted." when a maintained,
    // enabled unique index already holds newValues' key at a record other than edited.
    void CheckUniqueKeys(const TRecord* newValues, const TRecord* edited);
    // Whether the index follows changes of the given kind now.
    bool IsMaintained(const TorbIndex& index, TorbIndexChange change) const;

  private:
    TorbCustomMemTable& m_table;
    std::vector<std::unique_ptr<TorbIndex>> m_indexes;
    TorbIndex* m_rowOrder = nullptr;
    TorbIndex* m_current = nullptr;
};

}  // namespace scrivello
