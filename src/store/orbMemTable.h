#pragma once
// TorbCustomMemTable / TorbMemTable: the in-memory table. It fulfils the TDataSet contract
// over a record store (TorbCommon) that it owns, or shares with the table it is attached to.
// The table owns its indexes (TorbIndexes; the row-order index is the cursor's default
// order), its cursor and the record buffers handed to the TDataSet window. Stored records
// belong to the store. Single-threaded use; every step that touches the store takes the
// store's lock (nothing under Standalone).
//
//   TorbMemTable cards;
//   cards.GetFieldDefs().Add("NAME", ftString, 50, true);
//   cards.Open();
//   cards.Append(); cards.FieldByName("NAME").SetAsString("Letters"); cards.Post();
//
// Members are defined in: orbMemTable.cpp (settings, open/close, field values),
// orbMemTableCursor.cpp (buffers, fetch, count, bookmarks, find),
// orbMemTableEdit.cpp (new record, post, cancel, delete, auto-increment, PutFieldValue),
// orbMemTableVersions.cpp (versioning, transactions, attached tables), orbMemTableIndexes.cpp
// (index switching), orbMemTableCopy.cpp (copying), orbMemTableFilter.cpp (record filter,
// master/detail, the compiled filter TTableFilter), orbMemTableVisit.cpp (the walk over the
// stored records, ForEachRecord).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/DataSet.h"
#include "db/DataSource.h"
#include "db/IndexDefs.h"
#include "store/LinkKeyShadow.h"
#include "store/Record.h"
#include "store/StreamFormatBase.h"
#include "store/orbCommon.h"
#include "store/orbCompare.h"
#include "store/orbIndex.h"

namespace scrivello {

class TorbMemTable;
class TorbCustomMemTable;

enum TorbProgressCode : std::uint8_t {
    mtpcLoad,
    mtpcSave,
    mtpcCopy,
    mtpcEmpty,
    mtpcSearch,
    mtpcSort,
    mtpcCommit,
    mtpcRollback,
    mtpcTransaction,
    mtpcCheckPoint,
    mtpcDeInitIndex,
    mtpcInitIndex,
    mtpcUpdateIndex
};
using TorbProgressCodes = TSmallSet<TorbProgressCode>;

using TorbOnProgress =
    std::function<void(TDataSet& dataSet, int percentage, TorbProgressCode code)>;
// (TDataSet, Field, var FieldFlags): may change the layout flags of a non-blob field.
using TorbOnSetupField = std::function<void(TDataSet& dataSet, TField& field, std::uint8_t& flags)>;
// (TDataSet, Field, FromStream content, var ToStream content).
using TOnCompressBlobStream =
    std::function<void(TDataSet& dataSet, TField& field, const std::string& from, std::string& to)>;
using TOnDecompressBlobStream = TOnCompressBlobStream;

// (TDataSet, Field): may adjust a field's display properties when fields are created.
using TOnSetupFieldProperties = std::function<void(TDataSet& dataSet, TField& field)>;

class TDeltaHandler;
class TTableFilter;

inline constexpr const char* kMemTableVersion = "5.52";

// Where a save goes to or a load comes from, as OnSave and OnLoad are told.
enum TorbMemTableStorageType : std::uint8_t {
    mtstDataSet,
    mtstStream,
    mtstBinaryStream,
    mtstFile,
    mtstBinaryFile
};
using TorbOnSave =
    std::function<void(TDataSet& dataSet, TorbMemTableStorageType storageType, TStream& stream)>;
using TorbOnLoad = TorbOnSave;
// (TDataSet, var Accept): a false Accept leaves the record out of the save or load.
using TOnSaveRecord = std::function<void(TDataSet& dataSet, bool& accept)>;
using TOnLoadRecord = TOnSaveRecord;
// (TDataSet, field number, Field): called for each field of a record saved or loaded.
using TOnSaveField = std::function<void(TDataSet& dataSet, int fieldNo, TField& field)>;
using TOnLoadField = TOnSaveField;

// The bookmark the table writes: the stored record, the store generation, and the record's
// slot and serial number, by which a record deleted since the bookmark was taken is detected.
struct TBookmarkData {
    TRecord* Record = nullptr;
    std::int32_t Generation = -1;
    std::int32_t SlotNo = -1;
    std::uint32_t SerialNo = 0;
};

// Whether a walk of the stored records (ForEachRecord) passes over the records that the
// table's filter or master link hides, or visits them too.
enum class THiddenRecords : std::uint8_t { Skip, Visit };

class TorbCustomMemTable : public TDataSet {
  public:
    TorbCustomMemTable();
    ~TorbCustomMemTable() override;

    // --- store, indexes, cursor (engine services for indexes, filter, formats) ---
    TorbCommon& Common() const { return *m_store; }
    TorbIndexes& Indexes() const { return *m_indexes; }
    TorbIndex& CurrentIndex() const { return *m_indexes->Current(); }
    int TableNo() const { return m_tableNo; }
    // Whether the cursor is open (between the open and close steps).
    bool IsOpen() const { return m_cursorOpen; }
    // Position of the cursor in the current index (-1 before first, Count() after last).
    int CursorPos() const { return m_cursorPos; }
    void SetCursorPos(int position) { m_cursorPos = position; }
    // The record field values are read from and written to in the current state.
    TRecord* CurrentRecordForState() const;
    // A stored record that field access reaches ahead of every state (index filters, filter
    // expressions, formats); null ends the override.
    TRecord* OverrideRecord() const { return m_overrideRecord; }
    void SetOverrideRecord(TRecord* record) { m_overrideRecord = record; }

    // Whether the record filter is in force (recomputed by UpdateFilterState).
    bool IsFiltered() const { return m_isFiltered; }
    // --- record filter and master/detail (orbMemTableFilter.cpp) ---
    // Whether the table shows the stored record; force runs the event and expression
    // stages even when Filtered is false.
    bool AcceptRecord(TRecord* record, bool force);
    // Recomputes IsFiltered().
    void UpdateFilterState();
    // The new-record step of a detail table: copies the master's key values into the new
    // record when the master link is active.
    void ApplyMasterKeysToNewRecord();
    // Filter settings: each recompiles, recomputes IsFiltered() and refreshes as needed.
    void SetFilter(std::string text) override;
    void SetFiltered(bool filtered) override;
    void SetOnFilterRecord(TFilterRecordEvent handler) override;
    // The compiled filter expression, or null.
    TTableFilter* CompiledFilter() const { return m_compiledFilter.get(); }
    // Master/detail link: the master's data source ("Selfreferencing master/detail relations
    // not allowed." when it leads back to this table).
    TDataSource* MasterSource() const { return m_masterLink->GetDataSource(); }
    void SetMasterSource(TDataSource* source);
    TDataSource* GetDataSource() const override { return MasterSource(); }
    // The link-in-use switch (a stream format may turn it off around a save).
    bool MasterLinkInUse() const { return m_masterLinkInUse; }
    void SetMasterLinkInUse(bool inUse);
    // Whether the master/detail stage of the record filter runs.
    bool MasterLinkInForce() const;
    // Master notifications (called through the master link).
    void MasterChanged();
    void MasterDisabled();
    // Engine steps: at the end of opening (key lists, filter compilation, IsFiltered) and
    // at closing (releases the compiled filter and the master key record).
    void OpenFilterAndLink();
    void CloseFilterAndLink();

    // --- field values ---
    // Whether the field of the current record has a value; copies it into buffer when given.
    bool ReadFieldValue(const TField& field, void* buffer);
    // Stores buffer (null: null) into the current record's field.
    void WriteFieldValue(TField& field, const void* buffer);
    // Stores a variant (null/empty clears) into a record without state, read-only or
    // validation checks and without notification.
    void PutFieldValue(TRecord* record, TField& field, const TVariant& value);
    // PutFieldValue for each name of a ';'-separated list with a value or a value array.
    void PutFieldValues(TRecord* record, std::string_view fieldNames, const TVariant& values);
    // A field value read straight from a record (the store's encoding), or null.
    TVariant GetRecordFieldValue(const TRecord* record, const TField& field);
    // The bookmark of a stored record, as GetBookmark gives it while the cursor is on it.
    TBookmark RecordBookmark(const TRecord* record) const;

    // --- visiting the stored records (orbMemTableVisit.cpp) ---
    // Visits the stored records in the table's order (its current index), under the store's
    // lock and without moving the cursor or the record window. hidden tells whether the
    // records that the filter or the master link hides are passed over or visited; a deleted
    // record never is. During a visit the fields read the visited record as a fetch gives it:
    // its stored values, calculated fields computed; a pending edit or insert is not seen.
    // visit gets the record's bookmark and returns false to stop. Nothing is notified and no
    // event fires but the calculation and filter events; the state and the modified flag are
    // as before afterwards. Costs no allocation per record.
    // REQUIRES: the table is open (the closed-dataset error otherwise); visit only reads.
    //
    //   orbMemos.ForEachRecord(THiddenRecords::Visit, [&](const TBookmark&) {
    //       texts.push_back(orbMemos.FieldByName("TEXT").AsString());
    //       return true;
    //   });
    void ForEachRecord(THiddenRecords hidden, const TRecordVisitor& visit);
    // The data set's walk: ForEachRecord passing over the hidden records.
    void ForEachRecord(const TRecordVisitor& visit) override;

    // TDataSet cursor services.
    int GetRecNo() override;
    void SetRecNo(int recNo) override;
    bool BookmarkValid(const TBookmark& bookmark) override;
    int CompareBookmarks(const TBookmark& left, const TBookmark& right) override;

    // TDataSet field access.
    bool GetFieldData(const TField& field, void* buffer) override;
    void SetFieldData(TField& field, const void* buffer) override;
    // Straight between a string field's slot or block and the text, as ReadFieldValue and
    // WriteFieldValue would; false where a handler needs the field's whole room
    // (OnValidate, OnCompressField, OnDecompressField).
    bool GetFieldText(const TField& field, std::string& text, bool& present) override;
    bool SetFieldText(TField& field, std::string_view text) override;
    bool ReadBlobData(const TField& field, std::string& bytes) override;
    void WriteBlobData(TField& field, std::string_view bytes) override;
    void DataEvent(TDataEvent event, std::intptr_t info = 0) override;

    // --- published settings ---
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value) { m_readOnly = value; }
    std::int32_t AutoIncMinValue() const { return m_store->AutoIncMin(); }
    void SetAutoIncMinValue(std::int32_t value) { m_store->SetAutoIncMin(value); }
    TField* AutoIncField() const { return m_autoIncField; }
    bool EnableVersioning() const { return m_store->EnableVersioning(); }
    void SetEnableVersioning(bool value);
    TorbVersioningMode VersioningMode() const { return m_store->VersioningMode(); }
    void SetVersioningMode(TorbVersioningMode value) { m_store->SetVersioningMode(value); }
    TorbPerformance Performance() const { return m_store->Performance(); }
    // REQUIRES: the table is closed ("Table must be closed for this operation.").
    void SetPerformance(TorbPerformance value);
    bool Standalone() const { return m_store->Standalone(); }
    void SetStandalone(bool value);
    int AttachMaxCount() const { return static_cast<int>(m_store->Tables().size()); }
    void SetAttachMaxCount(int value);
    TorbCustomMemTable* AttachedTo() const { return m_attachedTo; }
    void SetAttachedTo(TorbCustomMemTable* table);
    bool AttachedAutoRefresh() const { return m_attachedAutoRefresh; }
    void SetAttachedAutoRefresh(bool value) { m_attachedAutoRefresh = value; }
    bool DesignActivation() const { return m_designActivation; }
    void SetDesignActivation(bool value) { m_designActivation = value; }
    bool PersistentBackup() const { return m_persistentBackup; }
    void SetPersistentBackup(bool value) { m_persistentBackup = value; }
    const std::string& PersistentBackupExt() const { return m_persistentBackupExt; }
    void SetPersistentBackupExt(std::string value) { m_persistentBackupExt = std::move(value); }
    bool Persistent() const { return m_persistent; }
    void SetPersistent(bool value) { m_persistent = value; }
    const std::string& PersistentFile() const { return m_persistentFile; }
    void SetPersistentFile(std::string value) { m_persistentFile = std::move(value); }
    bool StoreDataOnForm() const { return m_storeDataOnForm; }
    void SetStoreDataOnForm(bool value) { m_storeDataOnForm = value; }
    TorbProgressCodes ProgressFlags() const { return m_progressFlags; }
    void SetProgressFlags(TorbProgressCodes value) { m_progressFlags = value; }
    bool LoadedCompletely() const { return m_loadedCompletely; }
    void SetLoadedCompletely(bool value) { m_loadedCompletely = value; }
    bool SavedCompletely() const { return m_savedCompletely; }
    void SetSavedCompletely(bool value) { m_savedCompletely = value; }
    int LoadLimit() const { return m_loadLimit; }
    void SetLoadLimit(int value) { m_loadLimit = value; }
    int SaveLimit() const { return m_saveLimit; }
    void SetSaveLimit(int value) { m_saveLimit = value; }
    bool RecalcOnFetch() const { return m_recalcOnFetch; }
    void SetRecalcOnFetch(bool value) { m_recalcOnFetch = value; }
    bool RecalcOnIndex() const { return m_recalcOnIndex; }
    void SetRecalcOnIndex(bool value) { m_recalcOnIndex = value; }
    bool EnableIndexes() const { return m_enableIndexes; }
    void SetEnableIndexes(bool value) { m_enableIndexes = value; }
    bool AutoAddIndexes() const { return m_autoAddIndexes; }
    void SetAutoAddIndexes(bool value) { m_autoAddIndexes = value; }
    bool AutoReposition() const { return m_autoReposition; }
    void SetAutoReposition(bool value) { m_autoReposition = value; }
    bool RangeIgnoreNullKeyValues() const { return m_rangeIgnoreNullKeyValues; }
    void SetRangeIgnoreNullKeyValues(bool value) { m_rangeIgnoreNullKeyValues = value; }
    TorbMemTableCompareOptions SortOptions() const { return m_sortOptions; }
    void SetSortOptions(TorbMemTableCompareOptions value) { m_sortOptions = value; }
    const std::string& SortFields() const { return m_sortFields; }
    void SetSortFields(std::string value) { m_sortFields = std::move(value); }
    std::string Version() const { return kMemTableVersion; }
    void SetVersion(std::string_view) {}
    std::uint32_t LocaleID() const { return m_store->LocaleID(); }
    void SetLocaleID(std::uint32_t value) { m_store->SetLocaleID(value); }
    std::uint32_t LanguageID() const { return m_store->LanguageID(); }
    void SetLanguageID(std::uint32_t value) { m_store->SetLanguageID(value); }
    std::uint32_t SubLanguageID() const { return m_store->SubLanguageID(); }
    void SetSubLanguageID(std::uint32_t value) { m_store->SetSubLanguageID(value); }
    std::uint32_t SortID() const { return m_store->SortID(); }
    void SetSortID(std::uint32_t value) { m_store->SetSortID(value); }
    TIndexDefs& GetIndexDefs() { return m_indexDefs; }
    const TIndexDefs& GetIndexDefs() const { return m_indexDefs; }
    const std::string& IndexName() const { return m_indexName; }
    const std::string& IndexFieldNames() const { return m_indexFieldNames; }
    const std::string& MasterFields() const { return m_masterFields; }
    void SetMasterFields(std::string value);
    const std::string& DetailFields() const { return m_detailFields; }
    void SetDetailFields(std::string value);

    // --- events of the engine ---
    TorbOnProgress OnProgress;
    TorbOnSetupField OnSetupField;
    TorbOnCompressField OnCompressField;
    TorbOnDecompressField OnDecompressField;
    TOnCompressBlobStream OnCompressBlobStream;
    TOnDecompressBlobStream OnDecompressBlobStream;
    TorbOnCompareFields OnCompareFields;
    TorbOnFilterIndex OnFilterIndex;
    TOnSetupFieldProperties OnSetupFieldProperties;
    // The delta handler that resolves changes against another store (none by default).
    TDeltaHandler* DeltaHandler() const { return m_deltaHandler; }
    void SetDeltaHandler(TDeltaHandler* handler) { m_deltaHandler = handler; }

    // Reports progress when code is in ProgressFlags and a handler is assigned.
    void Progress(int percentage, TorbProgressCode code);

    // --- loading support for stream formats ---
    // While set, writes skip read-only checks and new records get no auto-increment value.
    bool Loading() const { return m_loading; }
    void SetLoading(bool loading) { m_loading = loading; }
    // Raises the auto-increment maximum to value when greater (a loaded record).
    void NoteLoadedAutoIncValue(std::int32_t value);

    // --- store operations of the table ---
    // Empties the records of this table's store (all attached tables follow).
    void EmptyTable();
    // Takes the store's lock for this table from outside; no notifications while locked.
    void LockTable();
    void UnlockTable();

    // --- saving and loading through a stream format (orbMemTableStreaming.cpp) ---
    // Saves the table to a file. REQUIRES: open (the closed-dataset error otherwise).
    // Fails with EMemTableError "No format specified." when format is null.
    void WriteToFile(const std::string& fileName, TStreamFormatBase* format);
    // Loads the table from a file, which others may read but not write meanwhile.
    void ReadFromFile(const std::string& fileName, TStreamFormatBase* format);
    // Loads the table from a stream the caller owns.
    void ReadFromStream(TStream& stream, TStreamFormatBase* format);
    // The save and load cores of the three above.
    void RunSave(TStream& stream, TStreamFormatBase* format);
    void RunLoad(TStream& stream, TStreamFormatBase* format);
    // Saves to PersistentFile through PersistentFormat: written to the name with ".$$$",
    // then the old file becomes the backup (PersistentBackup) or is deleted, and the new
    // file takes its name. Nothing without a file name or a format.
    void SavePersistentFile();
    // Loads PersistentFile through PersistentFormat when it exists and goes to the first record.
    void LoadPersistentFile();
    TStreamFormatBase* PersistentFormat() const { return m_persistentFormat; }
    void SetPersistentFormat(TStreamFormatBase* format) { m_persistentFormat = format; }
    // The other format settings, kept for callers that choose a format by role.
    TStreamFormatBase* DefaultFormat() const { return m_defaultFormat; }
    void SetDefaultFormat(TStreamFormatBase* format) { m_defaultFormat = format; }
    TStreamFormatBase* CommaTextFormat() const { return m_commaTextFormat; }
    void SetCommaTextFormat(TStreamFormatBase* format) { m_commaTextFormat = format; }
    TStreamFormatBase* AllDataFormat() const { return m_allDataFormat; }
    void SetAllDataFormat(TStreamFormatBase* format) { m_allDataFormat = format; }
    TStreamFormatBase* FormFormat() const { return m_formFormat; }
    void SetFormFormat(TStreamFormatBase* format) { m_formFormat = format; }
    int SavedRecordCount() const { return m_savedRecordCount; }
    void SetSavedRecordCount(int value) { m_savedRecordCount = value; }
    int LoadedRecordCount() const { return m_loadedRecordCount; }
    void SetLoadedRecordCount(int value) { m_loadedRecordCount = value; }
    TorbOnSave OnSave;
    TorbOnLoad OnLoad;
    TOnSaveRecord OnSaveRecord;
    TOnSaveField OnSaveField;
    TOnLoadRecord OnLoadRecord;
    TOnLoadField OnLoadField;
    // Enters the temporary insert state in which a format loads records; returns the state
    // to hand to LeaveLoadState.
    TDataSetState EnterLoadState();
    void LeaveLoadState(TDataSetState previous);
    // Empties the record-buffer window (the records it showed may be gone after a load).
    void ClearRecordBuffers();

    // --- versioning and transactions (orbMemTableVersions.cpp) ---
    void StartTransaction();
    void Commit();
    void Rollback();
    int TransactionLevel() const { return m_store->TxLevel(); }

    // --- copying (orbMemTableCopy.cpp) ---
    // Copies the records (and with copyStructure the field definitions first) of source;
    // without append the table is emptied first. Returns the number of records copied.
    int LoadFromDataSet(TDataSet& source, bool copyStructure, bool append);

    // --- indexes of the table (orbMemTableIndexes.cpp) ---
    // Makes index current (null: the row-order index), keeping the current record.
    void SwitchIndex(TorbIndex* index);
    void SetIndexName(std::string name);
    void SetIndexFieldNames(std::string names);
    // Drops indexes without definition, adds one for each new definition, reloads unordered.
    void SyncIndexesWithDefs();
    // Adds a definition and a sorted index for it; removed again when anything fails.
    TorbIndex& AddSortedIndex(std::string name, std::string fieldNames, TIndexOptions options);
    // --- locate and lookup (orbMemTableLocate.cpp) ---
    bool Locate(std::string_view keyFields, const TVariant& keyValues,
                TLocateOptions options) override;
    TVariant Lookup(std::string_view keyFields, const TVariant& keyValues,
                    std::string_view resultFields) override;
    // Position in the current index of the first visible record whose key fields equal
    // keyValues (options: case-insensitive, partial key), or -1.
    int FindRecordByKeys(std::string_view keyFields, const TVariant& keyValues,
                         TLocateOptions options);
    // Searches keyRecord over keys in an ordered index led by the key fields (added under
    // autoAdd) or by a scan of the current index; position is in the current index.
    bool FindInIndexes(const TorbFieldList& keys, const TRecord* keyRecord, bool autoAdd,
                       bool respectFilter, bool nearest, int& position);

    int RepositionNo() const { return m_repositionNo; }
    void SetRepositionNo(int value) { m_repositionNo = value; }
    const TorbFieldList& CurrentIndexFieldList() const { return m_currentIndexFields; }
    // The index-field test: whether the field is one of the current index's fields.
    bool IsIndexField(const TField& field) const {
        return m_currentIndexFields.IndexOf(&field) >= 0;
    }
    // Computes the calculated fields of a stored record about to be compared.
    void RecalcIndexRecord(TRecord* record);
    // What field lists of this table are built from (BuildFieldList, SetFieldListOption).
    TFieldListSource FieldListSource();

    // Insert position of the last insert (record number current when it began).
    int InsertPosition() const { return m_insertPos; }

  protected:
    // TDataSet hooks.
    TRecordBuffer AllocRecordBuffer() override;
    void FreeRecordBuffer(TRecordBuffer& buffer) override;
    int GetRecordSize() const override;
    TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) override;
    void InternalOpen() override;
    void InternalClose() override;
    void InternalInitFieldDefs() override;
    bool IsCursorOpen() const override { return m_cursorOpen; }
    void InternalFirst() override { m_cursorPos = -1; }
    void InternalLast() override;
    void InternalSetToRecord(TRecordBuffer buffer) override;
    void InternalInitRecord(TRecordBuffer buffer) override;
    void InternalInsert() override;
    void InternalEdit() override;
    void InternalPost() override;
    void InternalCancel() override;
    void InternalDelete() override;
    void InternalRefresh() override;
    void InternalGotoBookmark(const TBookmark& bookmark) override;
    void GetBookmarkData(TRecordBuffer buffer, TBookmark& bookmark) override;
    void SetBookmarkData(TRecordBuffer buffer, const TBookmark& bookmark) override;
    TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) override;
    void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) override;
    int GetRecordCount() override;
    bool GetIsSequenced() override { return !Filtered(); }
    bool GetCanModify() override { return !m_readOnly; }
    TUpdateStatus GetUpdateStatus() override;
    bool FindRecord(bool restart, bool goForward) override;
    void ClearCalcFields(TRecordBuffer buffer) override;
    bool CanReadRecordTexts(const TField& field) const override;
    void ReadRecordTexts(const TField& field, const TRecordTextVisitor& visit) override;

    void DoAfterOpen() override;
    void DoBeforeClose() override;
    void DoBeforeInsert() override;
    void DoBeforePost() override;
    void DoOnNewRecord() override;
    void DoAfterPost() override;
    void DoAfterDelete() override;

    static TRecord* AsRecord(TRecordBuffer buffer) { return reinterpret_cast<TRecord*>(buffer); }
    static TRecordBuffer AsBuffer(TRecord* record) {
        return reinterpret_cast<TRecordBuffer>(record);
    }

  private:
    friend class TorbBlobStream;

    // The stored record at the cursor, or null when the cursor is off the records.
    TRecord* RecordAtCursor() const;
    // Fills a record buffer from the stored record at position of the current index, as a
    // fetch does (calculated fields computed when RecalcOnFetch).
    void FillRecordBuffer(TRecord* stored, int position, TRecord* target);
    // Holds the store's lock for a walk of the stored records and puts back, when it ends,
    // what the walk changes (orbMemTableVisit.cpp).
    class TRecordWalk;
    // Calls onRecord(record, position) for each stored record of the current index that the
    // walk visits (see ForEachRecord) until it returns false. REQUIRES: a TRecordWalk lives.
    template <class TOnRecord>
    void WalkStoredRecords(THiddenRecords hidden, TOnRecord onRecord);
    // From position on, stepping by step (1 or -1), the first position of the index whose
    // record AcceptRecord(record, force) accepts; index.Count() or -1 when none. Rows of other
    // masters are passed over by the index's tracked link keys where that cannot change any
    // outcome; wholeIndex tells that the scan is expected to cover the index
    // (orbMemTableLinkScan.cpp).
    int SeekAcceptedRecord(TorbIndex& index, int position, int step, bool force, bool wholeIndex);
    // Broadcasts to the open tables of this table's store.
    void MaintainAllIndexes(TorbIndexChange change, TRecord* record, const TRecord* newValues,
                            int hint);
    void RefreshOtherTables();
    void ComputeStoreLayout();
    void LookupAutoIncField();
    void EmptyOtherTables();
    void ResetCursorAndIndexes();
    bool IsValidBookmarkData(const TBookmarkData& data) const;
    static TBookmarkData ReadBookmark(const TBookmark& bookmark);
    void StoreFieldBytes(TRecord* record, const TField& field, std::uint8_t* slot,
                         const void* buffer, bool notNull);
    // The checks and lookups a field write starts with; the slot to write, or null when the
    // write does nothing.
    std::uint8_t* BeginFieldWrite(TField& field, TDataSetState& state);
    // A block of size bytes for a value of record, its bytes left to fill: in the store's
    // arena while a format loads the record, else on the heap.
    TVarBlock* NewValueBlock(const TRecord* record, std::int32_t size) const;
    void RaiseReadOnlyField(const TField& field) const;
    void CheckClosedForSetting() const;
    void PostEdited();
    void PostInserted();

    std::unique_ptr<TorbCommon> m_ownStore;
    TorbCommon* m_store = nullptr;
    std::unique_ptr<TorbIndexes> m_indexes;
    TorbCustomMemTable* m_attachedTo = nullptr;
    int m_tableNo = 0;
    int m_cursorPos = -1;
    bool m_cursorOpen = false;
    bool m_afterOpenRunning = false;
    bool m_isFiltered = false;
    bool m_loading = false;
    TRecord* m_overrideRecord = nullptr;
    TRecord* m_filterRecord = nullptr;
    TRecord* m_keyRecord = nullptr;
    TField* m_autoIncField = nullptr;
    int m_insertPos = -1;
    int m_repositionNo = -1;
    TorbFieldList m_currentIndexFields;
    std::string m_scratch;            // reused for variable-length reads
    std::string m_putBuffer;          // reused by PutFieldValue
    std::string m_deferredPostError;  // raised once a post that stored its record completes

    bool m_readOnly = false;
    bool m_attachedAutoRefresh = true;
    bool m_designActivation = true;
    bool m_persistentBackup = false;
    std::string m_persistentBackupExt = ".bak";
    bool m_persistent = false;
    std::string m_persistentFile;
    bool m_storeDataOnForm = false;
    TorbProgressCodes m_progressFlags{mtpcLoad, mtpcSave, mtpcCopy};
    bool m_loadedCompletely = false;
    bool m_savedCompletely = false;
    int m_loadLimit = -1;
    int m_saveLimit = -1;
    bool m_recalcOnFetch = true;
    bool m_recalcOnIndex = false;
    bool m_enableIndexes = true;
    bool m_autoAddIndexes = false;
    bool m_autoReposition = false;
    bool m_rangeIgnoreNullKeyValues = true;
    TorbMemTableCompareOptions m_sortOptions = 0;
    std::string m_sortFields;
    TIndexDefs m_indexDefs;
    std::string m_indexName;
    std::string m_indexFieldNames;
    std::string m_masterFields;
    std::string m_detailFields;

    // Record filter and master/detail (orbMemTableFilter.cpp).
    const TorbFieldList& LinkKeyList() const;
    // Trims text and compiles it with options into the table's expression (none when empty).
    void CompileFilter(std::string_view text, TFilterOptions options);
    void ReleaseMasterKeyRecord();
    // The master key record, made empty when there is none.
    TRecord* MasterKeyRecord();
    // Stores the master's current values into the master key record, master field i into the
    // slot of key field i (matched by position).
    void TakeMasterKey(const std::vector<TField*>& masterFields, const TorbFieldList& keys);
    std::unique_ptr<TTableFilter> m_compiledFilter;
    std::unique_ptr<TMasterDataLink> m_masterLink = std::make_unique<TMasterDataLink>(this);
    TorbFieldList m_detailKeys;
    TRecord* m_masterKeyRecord = nullptr;
    bool m_masterLinkInUse = true;
    // The master key as a tracked-key value when the index's tracked link keys can stand in
    // for the master/detail stage; takes the keys afresh when stale and rebuild is set.
    bool LinkShadowKey(TorbIndex& index, bool rebuild, std::int64_t& key);
    TLinkKeyShadow m_linkKeyShadow;
    // Records tested one by one by scans since the link keys were last taken.
    std::int64_t m_linkScanSlowRows = 0;

    // Saving and loading (orbMemTableStreaming.cpp).
    TStreamFormatBase* m_persistentFormat = nullptr;
    TStreamFormatBase* m_defaultFormat = nullptr;
    TStreamFormatBase* m_commaTextFormat = nullptr;
    TStreamFormatBase* m_allDataFormat = nullptr;
    TStreamFormatBase* m_formFormat = nullptr;
    TDeltaHandler* m_deltaHandler = nullptr;
    int m_savedRecordCount = 0;
    int m_loadedRecordCount = 0;
};

// While it lives, the table's field values are read from and written to record (its
// override record); the previous override comes back when it ends, however it ends.
class TOverrideRecordScope {
  public:
    TOverrideRecordScope(TorbCustomMemTable& table, TRecord* record)
        : m_table(table), m_previous(table.OverrideRecord()) {
        m_table.SetOverrideRecord(record);
    }
    ~TOverrideRecordScope() { m_table.SetOverrideRecord(m_previous); }
    TOverrideRecordScope(const TOverrideRecordScope&) = delete;
    TOverrideRecordScope& operator=(const TOverrideRecordScope&) = delete;

  private:
    TorbCustomMemTable& m_table;
    TRecord* m_previous;
};

class TorbMemTable : public TorbCustomMemTable {
  public:
    TorbMemTable() = default;
};

}  // namespace scrivello
