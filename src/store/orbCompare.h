#pragma once
// Comparison of stored values and of records over a list of fields. Every ordering and
// matching decision of the engine (index sort and search, locate, master/detail match,
// ranges) goes through CompareRecordKeys. A TorbFieldList names the fields and per-field
// options of one comparison; it refers to the table's field objects without owning them and
// reaches the table only through the handlers in its TCompareHooks.
// The comparisons read records without locking; callers hold the store's lock as needed.
//
//   TorbFieldList keys;
//   BuildFieldList(table.FieldListSource(), keys, "NAME:C;DATE_CREATED:D");
//   int order = CompareRecordKeys(store, keys, 0, keyRecord, record, false, false, cmLexical);

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "db/FieldTypes.h"
#include "db/IndexDefs.h"
#include "store/orbCommon.h"

namespace scrivello {

class TDataSet;
class TField;

// Per-field comparison options, a set of bits in one byte.
enum TorbifoOption : std::uint8_t {
    mtifoDescending = 0x01,
    mtifoCaseInsensitive = 0x02,
    mtifoPartial = 0x04,
    mtifoIgnoreNull = 0x08,
    mtifoIgnoreLocale = 0x10,
};
using TorbifoOptions = std::uint8_t;

// Options of an index or a sort, a set of bits in one byte. Bits 0 to 4 mean what the
// TorbifoOption bits in the same places mean.
enum TorbMemTableCompareOption : std::uint8_t {
    mtcoDescending = 0x01,
    mtcoCaseInsensitive = 0x02,
    mtcoPartialKey = 0x04,
    mtcoIgnoreNullKey = 0x08,
    mtcoIgnoreLocale = 0x10,
    mtcoUnique = 0x20,
    mtcoNonMaintained = 0x40,
};
using TorbMemTableCompareOptions = std::uint8_t;

inline constexpr std::uint8_t kFieldOptionBits = 0x1F;

constexpr TorbifoOptions FieldOptionsFromCompareOptions(TorbMemTableCompareOptions options) {
    return static_cast<TorbifoOptions>(options & kFieldOptionBits);
}

enum TorbCompareMode : std::uint8_t {
    cmLexical,
    cmStopOnLess,
    cmStopOnGreater,
    cmStopOnLessOrEqual,
    cmStopOnGreaterOrEqual,
};

// Replaces CompareFieldValues for every field comparison of a table when assigned:
// (TDataSet, AFld, KeyField, AField, FieldType, Options, FullCompare, Result).
using TorbOnCompareFields = std::function<void(
    TDataSet* dataSet, TField* field, const void* keyField, const void* aField,
    TFieldType fieldType, TorbifoOptions options, bool& fullCompare, int& result)>;

// (TDataSet, Field, const Buffer, var Size, var ResultBuffer): the handler may replace the
// bytes (ResultBuffer) and their count (Size).
using TorbOnCompressField =
    std::function<void(TDataSet& dataSet, TField& field, const std::string& buffer, int& size,
                       std::string& resultBuffer)>;
using TorbOnDecompressField = TorbOnCompressField;

// The table's part in its comparisons: the data set handed to the handlers and the two
// handlers (either may be unassigned; they are read at each comparison).
struct TCompareHooks {
    TDataSet* Table = nullptr;
    const TorbOnCompareFields* OnCompareFields = nullptr;
    const TorbOnDecompressField* OnDecompressField = nullptr;
};

// What building a field list reads of a table: the data set owning the fields, the store
// laying out their records, the comparison handlers, and the flag a calculated field sets.
struct TFieldListSource {
    TDataSet* Fields = nullptr;
    const TorbCommon* Store = nullptr;
    TCompareHooks Hooks;
    bool* RecalcOnIndex = nullptr;
};

// One field of a comparison.
struct TFieldListEntry {
    TField* Field = nullptr;
    TorbifoOptions Options = 0;
    int Offset = -1;  // slot offset (null marker) in a record's data block
    int FieldNo = 0;  // positive for stored fields
    TFieldType Type = ftUnknown;
    int ValueSize = 0;        // bytes of an in-record value (FieldStorageSize)
    bool VarLength = false;   // value lives in a variable-length block
    bool Compressed = false;  // block holds compressed bytes
};

// An ordered list of at most ORB_MAX_FIELDS fields with their options.
class TorbFieldList {
  public:
    int Count() const { return static_cast<int>(m_entries.size()); }
    bool Empty() const { return m_entries.empty(); }
    const TFieldListEntry& operator[](int i) const {
        return m_entries[static_cast<std::size_t>(i)];
    }
    TFieldListEntry& operator[](int i) { return m_entries[static_cast<std::size_t>(i)]; }
    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }
    auto begin() { return m_entries.begin(); }
    auto end() { return m_entries.end(); }

    // Appends a field. REQUIRES: Count() < ORB_MAX_FIELDS (raises EMemTableError otherwise).
    void Add(TField* field, TorbifoOptions options);
    void Clear();
    // Index of the entry for the field, or -1.
    int IndexOf(const TField* field) const;

    // The comparison handlers of the table whose fields the list names (set by BuildFieldList).
    const TCompareHooks& Hooks() const { return m_hooks; }
    void SetHooks(const TCompareHooks& hooks) { m_hooks = hooks; }

  private:
    std::vector<TFieldListEntry> m_entries;
    TCompareHooks m_hooks;
};

// Orders a stored key value against a stored record value of one field type; negative
// when the key comes first. Both pointers address values without their null markers.
// Sets fullCompare (false after a partial string match). Raises EMemTableInvalidLocale
// "Invalid locale." when the locale cannot be used for a string comparison.
int CompareFieldValues(const void* keyValue, const void* recordValue, TFieldType fieldType,
                       std::uint32_t localeId, TorbifoOptions options, bool& fullCompare);

// As CompareFieldValues, with each value's room in bytes (strings are not read past it).
int CompareStoredValues(const void* keyValue, std::size_t keyLimit, const void* recordValue,
                        std::size_t recordLimit, TFieldType fieldType, std::uint32_t localeId,
                        TorbifoOptions options, bool& fullCompare);

// Orders keyRecord against record over the first maxFields fields of the list (all when
// maxFields is not between 1 and Count() - 1). Allocates nothing for fixed-size fields.
int CompareRecordKeys(const TorbCommon& store, const TorbFieldList& list, int maxFields,
                      const TRecord* keyRecord, const TRecord* record, bool ignoreNull,
                      bool partial, TorbCompareMode mode);

// Clears the list and fills it from a ';'-separated field-name string; a name may carry
// option letters after a colon (C, D, N, P, L). Raises "Can't index on field %s" for a
// field that cannot take part in a comparison; the list keeps the fields added before it.
// A calculated field in the list sets *source.RecalcOnIndex.
void BuildFieldList(const TFieldListSource& source, TorbFieldList& list,
                    std::string_view fieldNames);

// Sets option on every entry whose field is named in fieldNames and clears it on the others.
void SetFieldListOption(const TFieldListSource& source, TorbFieldList& list, TorbifoOption option,
                        std::string_view fieldNames);

// The compare options of an index definition's options: ixUnique, ixDescending,
// ixCaseInsensitive and ixNonMaintained map to their mtco options; the others are dropped.
TorbMemTableCompareOptions CompareOptionsFromIndexOptions(TIndexOptions options);

// Whether a field of the type can take part in a comparison.
bool IsComparableFieldType(TFieldType type);

}  // namespace scrivello
