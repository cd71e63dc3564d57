#pragma once
// TDataSet: the base of every data set. It owns the state machine, the window of record
// buffers shown to observers (plus the active buffer and the calculation buffer), the fields,
// the event order of every public operation and the notification of observers (TDataSource ->
// TDataLink). A derived class (the table) supplies the records through the protected hooks.
// Record buffers are opaque to this layer: the derived class allocates, fills and frees them.
// Single-threaded: a data set and its observers are used from one thread.
//
// REQUIRES of derived classes: call Close() in their own destructor (the base cannot reach the
// derived hooks from its destructor).
//
// Members are defined in: DataSet.cpp (opening, state, notifications, bookmarks, filter
// settings, events), DataSetFields.cpp (field objects), DataSetBuffers.cpp (the buffer window
// and navigation), DataSetEdit.cpp (editing and calculated fields), DataSetSearch.cpp (key
// searches).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/DbError.h"
#include "db/FieldDefs.h"
#include "db/Fields.h"
#include "db/SmallSet.h"
#include "db/Variant.h"

namespace scrivello {

class TDataSource;

enum TDataSetState : std::uint8_t {
    dsInactive,
    dsBrowse,
    dsEdit,
    dsInsert,
    dsSetKey,
    dsCalcFields,
    dsFilter,
    dsNewValue,
    dsOldValue,
    dsCurValue,
    dsBlockRead,
    dsInternalCalc,
    dsOpening
};

// Whether field values may be written in the state (the editing and internal states).
bool IsWritingState(TDataSetState state);

enum TDataEvent : std::uint8_t {
    deFieldChange,
    deRecordChange,
    deDataSetChange,
    deDataSetScroll,
    deLayoutChange,
    deUpdateRecord,
    deUpdateState,
    deCheckBrowseMode,
    dePropertyChange,
    deFieldListChange,
    deFocusControl,
    deDisabledStateChange
};

enum TGetMode : std::uint8_t { gmCurrent, gmNext, gmPrior };
enum TGetResult : std::uint8_t { grOK, grBOF, grEOF, grError };
enum TBookmarkFlag : std::uint8_t { bfCurrent, bfBOF, bfEOF, bfInserted };
enum TDataAction : std::uint8_t { daFail, daAbort, daRetry };
enum TUpdateStatus : std::uint8_t { usUnmodified, usModified, usInserted, usDeleted };
enum TLocateOption : std::uint8_t { loCaseInsensitive, loPartialKey };
using TLocateOptions = TSmallSet<TLocateOption>;
enum TResyncModeItem : std::uint8_t { rmExact, rmCenter };
using TResyncMode = TSmallSet<TResyncModeItem>;
enum TFilterOption : std::uint8_t { foCaseInsensitive, foNoPartialCompare };
using TFilterOptions = TSmallSet<TFilterOption>;

using TRecordBuffer = std::uint8_t*;

// A bookmark: up to kCapacity bytes that the derived class writes (GetBookmarkData) and reads
// back (InternalGotoBookmark). A value type without heap; an empty bookmark means "none".
class TBookmark {
  public:
    static constexpr std::size_t kCapacity = 24;

    TBookmark() = default;
    bool IsEmpty() const { return m_size == 0; }
    std::size_t Size() const { return m_size; }
    const std::uint8_t* Data() const { return m_bytes.data(); }
    std::uint8_t* Data() { return m_bytes.data(); }
    void Resize(std::size_t size);  // REQUIRES: size <= kCapacity; new bytes are zero
    void Clear() { Resize(0); }
    bool operator==(const TBookmark& other) const;

  private:
    std::array<std::uint8_t, kCapacity> m_bytes{};
    std::uint8_t m_size = 0;
};

using TDataSetNotifyEvent = std::function<void(TDataSet& dataSet)>;
using TDataSetErrorEvent =
    std::function<void(TDataSet& dataSet, EDatabaseError& error, TDataAction& action)>;
using TFilterRecordEvent = std::function<void(TDataSet& dataSet, bool& accept)>;
// Gets a visited record's bookmark and its text (present false for a null value, the text then
// empty); the text is valid during the call only. Returns false to stop.
using TRecordTextVisitor =
    std::function<bool(const TBookmark& bookmark, bool present, std::string_view text)>;
// Gets a visited record's bookmark, the fields reading that record during the call. Returns
// false to stop.
using TRecordVisitor = std::function<bool(const TBookmark& bookmark)>;

class TDataSet {
  public:
    TDataSet();
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    // The component name; errors raised on behalf of the data set read "<Name>: <message>".
    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

    // --- opening and closing ---
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    bool Active() const { return m_state != dsInactive; }
    void SetActive(bool active);
    TDataSetState State() const { return m_state; }

    // --- navigation (each settles pending changes first) ---
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    int MoveBy(int distance);  // returns the number of records actually moved (signed)
    bool Bof() const { return m_bof; }
    bool Eof() const { return m_eof; }
    bool IsEmpty() const { return m_activeRecord >= m_recordCount; }
    void Refresh();
    // Refetches the window around the cursor; rmExact: the current record must still exist
    // ("Record not found"); rmCenter: the current record goes to the middle of the window.
    void Resync(TResyncMode mode);

    // --- editing ---
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // In edit or insert state: lets observers write pending edits, then posts when modified and
    // cancels otherwise; in set-key state posts. A closed data set raises the closed error.
    void CheckBrowseMode();
    // Lets the observers write their pending edits (REQUIRES: a writing state).
    void UpdateRecord();
    bool Modified() const { return m_modified; }
    bool CanModify() { return GetCanModify(); }

    // --- observers ---
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount != 0; }

    // --- bookmarks, counting, searching ---
    TBookmark GetBookmark();                       // empty when there is no current record
    void GotoBookmark(const TBookmark& bookmark);  // nothing for an empty bookmark
    virtual bool BookmarkValid(const TBookmark& bookmark);
    virtual int CompareBookmarks(const TBookmark& left, const TBookmark& right);
    bool BookmarkAvailable();
    int RecordCount();  // the closed error when not open
    int RecNo() { return GetRecNo(); }
    // Record number of the current record (1-based), -1 when there is none.
    virtual int GetRecNo() { return -1; }
    // Moves to record number recNo; the base does nothing.
    virtual void SetRecNo(int) {}
    bool IsSequenced() { return GetIsSequenced(); }
    virtual bool Locate(std::string_view keyFields, const TVariant& keyValues,
                        TLocateOptions options);
    virtual TVariant Lookup(std::string_view keyFields, const TVariant& keyValues,
                            std::string_view resultFields);
    // Visits the records the cursor can reach, in cursor order, without moving the cursor or
    // the window: during a visit the fields read the visited record; visit gets its bookmark
    // and returns false to stop. Nothing is notified and no event fires; the state and the
    // modified flag are as before afterwards. The base walks the cursor through a scratch
    // buffer (the state reads dsCalcFields during a visit); a data set that can read its
    // records where they are stored walks them there instead.
    // REQUIRES: the data set is open; the visitor only reads field values.
    virtual void ForEachRecord(const TRecordVisitor& visit);
    // ForEachRecord reading one string field: the same records in the same order with the
    // same bookmarks, each with the value the field would give during that visit, read
    // straight from the stored records without fetching them; the cursor, window, state and
    // modified flag end as ForEachRecord leaves them. False, having done nothing, when the data
    // set has no such path for the field (the caller then uses ForEachRecord).
    // REQUIRES: the data set is open; field is a string field of this data set.
    bool ForEachRecordText(const TField& field, const TRecordTextVisitor& visit);
    bool FindFirst() { return FindRecord(true, true); }
    bool FindLast() { return FindRecord(true, false); }
    bool FindNext() { return FindRecord(false, true); }
    bool FindPrior() { return FindRecord(false, false); }
    bool Found() const { return m_found; }
    TUpdateStatus UpdateStatus() { return GetUpdateStatus(); }

    // --- fields ---
    TFieldDefs& GetFieldDefs() { return m_fieldDefs; }
    const TFieldDefs& GetFieldDefs() const { return m_fieldDefs; }
    TFields& GetFields() { return m_fields; }
    const TFields& GetFields() const { return m_fields; }
    // Every field, children included, depth first (the order of field numbers).
    const std::vector<TField*>& FieldList() const { return m_fieldList; }
    int FieldCount() const { return m_fields.Count(); }
    TField* FindField(std::string_view name) const { return m_fields.FindField(name); }
    TField& FieldByName(std::string_view name) const { return m_fields.FieldByName(name); }
    TField* FieldByNumber(int fieldNo) const { return m_fields.FieldByNumber(fieldNo); }
    // The fields named in a ';'-separated list, in order (unknown names raise).
    void GetFieldList(std::vector<TField*>& list, std::string_view names) const;
    // Adds a field object of its own (a persistent field). REQUIRES: the data set is closed.
    TField& AddField(std::unique_ptr<TField> field);
    bool DefaultFields() const { return m_defaultFields; }
    bool AutoCalcFields() const { return m_autoCalcFields; }
    void SetAutoCalcFields(bool on) { m_autoCalcFields = on; }
    int CalcFieldsSize() const { return m_calcFieldsSize; }

    // --- filtering (the derived class gives them effect) ---
    bool Filtered() const { return m_filtered; }
    virtual void SetFiltered(bool filtered);
    const std::string& Filter() const { return m_filterText; }
    virtual void SetFilter(std::string text);
    TFilterOptions FilterOptions() const { return m_filterOptions; }
    virtual void SetFilterOptions(TFilterOptions options);
    const TFilterRecordEvent& OnFilterRecord() const { return m_onFilterRecord; }
    virtual void SetOnFilterRecord(TFilterRecordEvent handler);

    // The master data source of a detail data set, or null.
    virtual TDataSource* GetDataSource() const { return nullptr; }
    // True when this data set is the data set of `source` or a master of it, however deep.
    bool IsLinkedTo(const TDataSource* source) const;

    // --- field value access of the current record (called by Field) ---
    virtual bool GetFieldData(const TField& field, void* buffer) = 0;
    virtual void SetFieldData(TField& field, const void* buffer) = 0;
    // A string field's text read or written without a buffer of the field's whole room; false
    // when the data set has no such path, and the field then uses GetFieldData/SetFieldData.
    // REQUIRES for SetFieldText: text holds no zero byte and fits the field's room.
    virtual bool GetFieldText(const TField&, std::string& /*text*/, bool& /*present*/) {
        return false;
    }
    virtual bool SetFieldText(TField&, std::string_view /*text*/) { return false; }
    // Whole blob values; by default EDatabaseError "Capability not supported".
    virtual bool ReadBlobData(const TField& field, std::string& bytes);
    virtual void WriteBlobData(TField& field, std::string_view bytes);

    // Sends a notification to the observers (subject to suppression); for deFieldChange the
    // info is the Field* and the modified flag is set for data and internal-calculated fields.
    virtual void DataEvent(TDataEvent event, std::intptr_t info = 0);

    // The buffer field values are read from in browse, edit and insert states (null when none).
    TRecordBuffer ActiveBuffer() const;

    // --- events ---
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent BeforeRefresh, AfterRefresh, OnNewRecord, OnCalcFields;
    TDataSetErrorEvent OnPostError, OnEditError, OnDeleteError;

  protected:
    // --- hooks the derived class implements ---
    virtual TRecordBuffer AllocRecordBuffer() = 0;
    virtual void FreeRecordBuffer(TRecordBuffer& buffer) = 0;  // sets buffer to null
    virtual int GetRecordSize() const = 0;
    // Fills buffer with the current, next or prior record and moves the cursor accordingly.
    virtual TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) = 0;
    virtual void InternalOpen() = 0;  // creates/binds fields, allocates the cursor
    // Releases what InternalOpen made; also runs after a failed InternalOpen to undo it.
    virtual void InternalClose() = 0;
    virtual void InternalInitFieldDefs() = 0;
    virtual bool IsCursorOpen() const = 0;
    virtual void InternalFirst() = 0;  // cursor before the first record
    virtual void InternalLast() = 0;   // cursor after the last record
    virtual void InternalSetToRecord(TRecordBuffer buffer) = 0;
    virtual void InternalInitRecord(TRecordBuffer buffer) = 0;
    virtual void InternalInsert() {}
    virtual void InternalEdit() {}
    virtual void InternalPost();  // the base checks the required fields
    virtual void InternalCancel() {}
    virtual void InternalDelete() = 0;
    virtual void InternalRefresh() {}
    virtual void InternalGotoBookmark(const TBookmark& bookmark) = 0;
    virtual void GetBookmarkData(TRecordBuffer buffer, TBookmark& bookmark) = 0;
    virtual void SetBookmarkData(TRecordBuffer buffer, const TBookmark& bookmark) = 0;
    virtual TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) = 0;
    virtual void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) = 0;
    virtual int GetRecordCount() { return -1; }
    virtual bool GetIsSequenced() { return false; }
    virtual bool GetCanModify() { return true; }
    virtual TUpdateStatus GetUpdateStatus() { return usUnmodified; }
    // The find step of FindFirst/Last/Next/Prior; the base finds nothing.
    virtual bool FindRecord(bool restart, bool goForward);
    // Whether ReadRecordTexts gives the field's values as the field reads them during a visit
    // of ForEachRecord; the base has no such path.
    virtual bool CanReadRecordTexts(const TField&) const { return false; }
    // The walk of ForEachRecordText, leaving the cursor, window, state and modified flag as
    // they were. REQUIRES: CanReadRecordTexts.
    virtual void ReadRecordTexts(const TField&, const TRecordTextVisitor&) {}
    // Zeroes the calculated area of a buffer; the base does nothing.
    virtual void ClearCalcFields(TRecordBuffer buffer);
    // Computes the calculated and lookup fields of the calculation buffer.
    virtual void CalculateFields(TRecordBuffer buffer);

    // Event steps; the derived class may add its own steps around them.
    virtual void DoBeforeOpen();
    virtual void DoAfterOpen();
    virtual void DoBeforeClose();
    virtual void DoAfterClose();
    virtual void DoBeforeInsert();
    virtual void DoAfterInsert();
    virtual void DoBeforeEdit();
    virtual void DoAfterEdit();
    virtual void DoBeforePost();
    virtual void DoAfterPost();
    virtual void DoBeforeCancel();
    virtual void DoAfterCancel();
    virtual void DoBeforeDelete();
    virtual void DoAfterDelete();
    virtual void DoBeforeScroll();
    virtual void DoAfterScroll();
    virtual void DoBeforeRefresh();
    virtual void DoAfterRefresh();
    virtual void DoOnCalcFields();
    virtual void DoOnNewRecord();  // the new-record step; the base fires OnNewRecord

    // --- services for the derived class ---
    void SetState(TDataSetState state);  // clears the modified flag, notifies on change
    // Switches the state for an internal step: raises the suspension counter, clears the
    // modified flag, no notification; returns the previous state for RestoreState.
    TDataSetState SetTempState(TDataSetState state);
    void RestoreState(TDataSetState state);
    // While it lives, the data set is in the calculated-fields state with its calculation
    // buffer at buffer (through SetTempState); state and buffer come back when it ends,
    // however it ends.
    class TCalcFieldsScope {
      public:
        TCalcFieldsScope(TDataSet& dataSet, TRecordBuffer buffer);
        ~TCalcFieldsScope();
        TCalcFieldsScope(const TCalcFieldsScope&) = delete;
        TCalcFieldsScope& operator=(const TCalcFieldsScope&) = delete;

      private:
        TDataSet& m_dataSet;
        TRecordBuffer m_calcBuffer;
        TDataSetState m_state;
    };
    void SetModified(bool modified) { m_modified = modified; }
    void SetFound(bool found) { m_found = found; }
    void SetBookmarkSize(int size) { m_bookmarkSize = size; }
    int BookmarkSize() const { return m_bookmarkSize; }
    void CheckActive() const;     // the closed error when inactive
    void CheckInactive() const;   // the open error when active
    void CheckCanModifyOrFail();  // "Cannot modify a read-only dataset"
    void CheckRequiredFields();   // "Field '%s' must have a value"
    // Raises EDatabaseError with the message prefixed by this data set's name.
    [[noreturn]] void Error(std::string_view message) const;

    // Field objects made from the field definitions (default fields), bound, unbound.
    void CreateFields();
    void DestroyFields();  // removes default fields only
    void BindFields(bool binding);
    // Rebuilds the field definitions from fields of kind data and internal-calculated.
    void InitFieldDefsFromFields();

    // Buffer window.
    TRecordBuffer CalcBuffer() const { return m_calcBuffer; }
    void SetCalcBuffer(TRecordBuffer buffer) { m_calcBuffer = buffer; }
    void GetCalcFields(TRecordBuffer buffer);  // computes calculated fields of buffer
    int BufferCount() const { return m_bufferCount; }
    int WindowRecordCount() const { return m_recordCount; }  // filled buffers in the window
    int ActiveRecord() const { return m_activeRecord; }
    TRecordBuffer Buffer(int index) const { return m_buffers[static_cast<std::size_t>(index)]; }
    TRecordBuffer TempBuffer() const { return m_buffers[static_cast<std::size_t>(m_recordCount)]; }
    void ClearBuffers();
    void CursorPosChanged() { m_currentRecord = -1; }
    void UpdateCursorPos();
    bool GetNextRecord();
    bool GetPriorRecord();
    int GetNextRecords();
    int GetPriorRecords();
    // Observers ask for more rows: the window becomes the largest count any TDataLink wants.
    void UpdateBufferCount();

  private:
    friend class TDataSource;
    friend class TDataLink;

    void OpenCursor();
    void CloseCursor();
    void SetBufferCount(int count);
    void ActivateBuffers();
    void SetCurrentRecord(int index);
    void MoveBuffer(int curIndex, int newIndex);
    void InitRecord(TRecordBuffer buffer);
    void BeginInsertAppend();
    void EndInsertAppend();
    void CheckOperation(void (TDataSet::*operation)(), const TDataSetErrorEvent& errorEvent);
    void RebuildFieldList();
    void AddDataSource(TDataSource* source);
    void RemoveDataSource(TDataSource* source);
    // Puts back the modified flag and the cursor (on the active record) when a walk over the
    // records ends, however it ends.
    struct TWalkRestore;

    std::string m_name;
    TDataSetState m_state = dsInactive;
    TDataSetState m_disableState = dsInactive;
    int m_disableCount = 0;
    bool m_modified = false;
    bool m_bof = true;
    bool m_eof = true;
    bool m_found = false;
    bool m_defaultFields = false;
    bool m_autoCalcFields = true;
    bool m_internalOpenComplete = false;
    bool m_filtered = false;
    std::string m_filterText;
    TFilterOptions m_filterOptions;
    TFilterRecordEvent m_onFilterRecord;
    int m_bookmarkSize = 0;
    int m_calcFieldsSize = 0;

    std::vector<TRecordBuffer> m_buffers;  // m_bufferCount + 1 (the last free one is the spare)
    int m_bufferCount = 0;
    int m_recordCount = 0;     // filled buffers in the window
    int m_activeRecord = 0;    // index of the active buffer
    int m_currentRecord = -1;  // buffer the cursor stands on, -1 when unknown
    TRecordBuffer m_calcBuffer = nullptr;

    TFieldDefs m_fieldDefs;
    TFields m_fields;
    std::vector<TField*> m_fieldList;
    std::vector<TDataSource*> m_dataSources;
};

}  // namespace scrivello
