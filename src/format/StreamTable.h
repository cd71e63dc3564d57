#pragma once
// The table as a stream format sees it: the narrow set of table operations that saving and
// loading need (fields, definitions, record source, override record, field values, store
// appends, lifecycle switches). The memory table provides it through an adapter
// (MemTableStreamAdapter.h); tests provide small fakes. The format never owns the table.
// Field numbers here are 0-based positions in the table's field list.

#include <cstdint>
#include <string>
#include <vector>

#include "db/FieldTypes.h"
#include "store/Record.h"

namespace scrivello {

// One field of the table, as written to and read from a field-definition entry.
struct TStreamFieldInfo {
    std::string FieldName;
    TFieldType DataType = ftUnknown;
    int Size = 0;
    std::string DisplayName;
    std::string EditMask;
    int DisplayWidth = 0;
    bool Required = false;
    bool ReadOnly = false;
    TFieldKind Kind = fkData;
    std::string DefaultExpression;
    bool Visible = true;
};

// One index definition, as written to and read from an index-definition entry.
struct TStreamIndexInfo {
    std::string Name;
    // On loading, the name the definition finally takes (the entry's display name).
    std::string DisplayName;
    std::string Fields;
    bool Primary = false;
    bool Descending = false;
    bool CaseInsensitive = false;
    bool NonMaintained = false;
    bool Unique = false;
};

// Where the reader may put a loaded value straight into a record: the bytes the field itself
// would store, with nothing else for the field to run.
struct TDirectField {
    TFieldType Type = ftUnknown;  // ftInteger, ftAutoInc or ftString
    int Offset = 0;               // the field's slot in the data block
    bool VarLength = false;       // the value lives in a block of its own
    bool Compressed = false;      // such a block holds the text and its zero only
    int Size = 0;                 // characters a string field keeps
    int StorageSize = 0;          // room of the value (FieldStorageSize)
};

class TStreamTable {
  public:
    virtual ~TStreamTable() = default;

    // ---- shape
    virtual int FieldCount() = 0;
    virtual TStreamFieldInfo FieldInfo(int field) = 0;
    virtual std::vector<TStreamIndexInfo> IndexDefList() = 0;

    // ---- what a run switches and puts back
    virtual void DisableControls() = 0;
    virtual void EnableControls() = 0;
    virtual void LockStore() = 0;
    virtual void UnlockStore() = 0;
    // Reports progress with the save or load code (when the table's flags ask for it).
    virtual void Progress(int percent, bool saving) = 0;
    virtual bool Filtered() = 0;
    // Through the table's setter, which re-evaluates the cursor.
    virtual void SetFiltered(bool value) = 0;
    virtual bool RangeActive() = 0;
    virtual void SetRangeActive(bool value) = 0;
    virtual bool MasterDetailActive() = 0;
    virtual void SetMasterDetailActive(bool value) = 0;
    // Recomputes whether any record filtering is in effect.
    virtual void UpdateFilterState() = 0;
    virtual bool Persistent() = 0;
    virtual void SetPersistent(bool value) = 0;
    virtual bool EnableIndexes() = 0;
    virtual void SetEnableIndexes(bool value) = 0;
    // While on, read-only fields accept values and loaded auto-increment values are kept.
    virtual void SetLoadingAllowances(bool on) = 0;
    // Takes a bookmark of the current record when the table is open, holds a record and
    // repositions automatically; returns whether one was taken.
    virtual bool KeepPosition() = 0;
    // Goes to the kept record when still valid, else to the first; releases the bookmark.
    virtual void ReturnToKeptPosition() = 0;
    // Goes to the first record; nothing on a closed table.
    virtual void First() = 0;
    // Marks every index of the store for rebuilding and rebuilds them.
    virtual void RebuildIndexes() = 0;
    virtual void ClearBuffers() = 0;
    // Refetches the records shown; nothing on a closed table.
    virtual void Refresh() = 0;

    // ---- definitions on loading
    // Closes the table and every table of its store, clears TFieldDefs, destroys the fields.
    virtual void CloseForDefinitions() = 0;
    // Adds a field definition and its field with kind, label, mask, read-only, width, default.
    virtual void AddField(const TStreamFieldInfo& info) = 0;
    // Opens the table (nothing when open).
    virtual void Open() = 0;
    // Drops the table's indexes and clears its TIndexDefs.
    virtual void ClearIndexDefs() = 0;
    virtual void AddIndexDef(const TStreamIndexInfo& info) = 0;
    // Recreates the table's indexes from its TIndexDefs.
    virtual void RebuildIndexesFromDefs() = 0;

    // ---- records on saving
    // Length of the current index's record list (usingIndex) or of the store's slot list.
    virtual std::size_t SourceCount(bool usingIndex) = 0;
    // The record at a position of that list; null for an empty slot.
    virtual TRecord* SourceRecord(bool usingIndex, std::size_t position) = 0;
    virtual void CalculateFields(TRecord* record) = 0;
    // The table's record filter (filter, range, master/detail, deleted records).
    virtual bool AcceptRecord(TRecord* record) = 0;
    // OnSaveRecord / OnLoadRecord (true when accepted or unassigned).
    virtual bool DoSaveRecord() = 0;
    virtual bool DoLoadRecord() = 0;
    // OnSaveField / OnLoadField with the field number.
    virtual void DoSaveField(int field) = 0;
    virtual void DoLoadField(int field) = 0;
    virtual int SaveLimit() = 0;
    virtual int LoadLimit() = 0;
    virtual void SetSaveResult(int savedRecordCount, bool savedCompletely) = 0;
    virtual void SetLoadResult(int loadedRecordCount, bool loadedCompletely) = 0;

    // ---- field values of the override record (the version being written or read)
    virtual void SetOverrideRecord(TRecord* record) = 0;
    virtual bool IsNull(int field) = 0;
    virtual std::int32_t GetInteger(int field) = 0;
    virtual bool GetBoolean(int field) = 0;
    // Float fields, the date-time number of date and time fields, large integers converted.
    virtual double GetFloat(int field) = 0;
    // Currency and BCD as a scaled 64-bit integer (value x 10000).
    virtual std::int64_t GetCurrency(int field) = 0;
    // The text form as UTF-8; a blob's raw bytes; a wide string's UTF-8 bytes.
    virtual std::string GetText(int field) = 0;
    virtual void SetNull(int field) = 0;
    virtual void SetInteger(int field, std::int32_t value) = 0;
    virtual void SetBoolean(int field, bool value) = 0;
    virtual void SetFloat(int field, double value) = 0;
    virtual void SetCurrency(int field, std::int64_t value) = 0;
    virtual void SetText(int field, const std::string& value) = 0;

    // ---- records on loading
    // Enters the temporary insert state that loading runs in / returns to browse.
    virtual void BeginRecordLoad() = 0;
    virtual void EndRecordLoad() = 0;
    // The auto-increment maximum becomes the minimum less one.
    virtual void ResetAutoInc() = 0;
    // A loaded auto-increment value above the maximum becomes the maximum.
    virtual void NoteAutoIncValue(std::int32_t value) = 0;
    // Sizes the store's slot list once for a stream of that many bytes.
    virtual void ReserveForLoad(std::int64_t streamSize) = 0;
    // A new, initialised record block of the store's layout.
    virtual TRecord* NewRecord() = 0;
    // Appends a loaded record (and its older versions) to the store without index upkeep.
    virtual void StoreLoadedRecord(TRecord* record) = 0;
    // Releases a record that was not stored, with its older versions.
    virtual void FreeLoadedRecord(TRecord* record) = 0;
    // Whether the reader may write the field's values into new records itself, as direct
    // says, instead of through the field: only when the field would store those very bytes
    // and run nothing else on the way (no validation, change or calculation handlers).
    virtual bool DirectField(int /*field*/, TDirectField& /*direct*/) { return false; }
    // A block of size bytes, left for the caller to fill, for a record made by NewRecord.
    // REQUIRES: DirectField gave a field kept in blocks.
    virtual TVarBlock* NewLoadBlock(std::int32_t size) { return NewUnfilledVarBlock(size); }
};

}  // namespace scrivello
