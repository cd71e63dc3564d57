/*
 * This file implements the in-memory TTestDataSet's storage hooks and TEventRecorder's wiring.
 * GetRecord moves the cursor m_pos through Rows and copies the row into a TBuf record buffer.
 * InternalPost writes the active buffer back into Rows. GetFieldData and SetFieldData choose the
 * buffer by State(). The edit, post and delete hooks log their names and can be made to fail
 * through the Fail counters. TEventRecorder attaches a handler to every notify event and removes
 * them all when destroyed.
 */
#include "db/TestDataSet.h"

#include <algorithm>

namespace scrivello::testing {

// m_pos ranges from -1, before the first row, to count, after the last. For example, with 3 rows
// and m_pos at 2, gmNext sets m_pos to 3 and returns grEOF. From m_pos 0, gmPrior sets it to -1
// and returns grBOF.
TGetResult TTestDataSet::GetRecord(TRecordBuffer buffer, TGetMode mode, bool) {
    const int count = static_cast<int>(Rows.size());
    switch (mode) {
        case gmCurrent:
            if (m_pos < 0) {
                return grBOF;
            }
            if (m_pos >= count) {
                return grEOF;
            }
            break;
        case gmNext:
            if (m_pos >= count - 1) {
                m_pos = count;
                return grEOF;
            }
            ++m_pos;
            break;
        case gmPrior:
            if (m_pos <= 0) {
                m_pos = -1;
                return grBOF;
            }
            --m_pos;
            break;
    }
    TBuf* b = B(buffer);
    const TRow& row = Rows[static_cast<std::size_t>(m_pos)];
    b->Id = row.Id;
    b->Flag = bfCurrent;
    b->Values = row.Values;
    // Stored rows may hold fewer values than the field list; resizing gives calculated and lookup
    // fields a slot before GetCalcFields fills them.
    b->Values.resize(FieldList().size());
    GetCalcFields(buffer);
    return grOK;
}

void TTestDataSet::InternalOpen() {
    // A missing field definition is an error only when default fields would have to be created
    // from it.
    if (GetFieldDefs().Empty() && DefaultFields()) {
        Error(kSNoFieldDefs);
    }
    if (DefaultFields()) {
        CreateFields();
    }
    BindFields(true);
    // A bookmark holds just the row's int id.
    SetBookmarkSize(sizeof(int));
    m_pos = -1;
    m_open = true;
}

void TTestDataSet::InternalClose() {
    BindFields(false);
    DestroyFields();
    m_pos = -1;
    m_open = false;
}

void TTestDataSet::InternalEdit() {
    Log("InternalEdit");
    // The counter drops before the error is raised, so exactly FailEdits calls fail and the next
    // one succeeds.
    if (FailEdits > 0) {
        --FailEdits;
        Error("Record locked");
    }
}

void TTestDataSet::InternalPost() {
    Log("InternalPost");
    // The base step runs first; a forced failure is raised after it but before Rows changes.
    TDataSet::InternalPost();
    if (FailPosts > 0) {
        --FailPosts;
        Error("Post failed");
    }
    TBuf* b = B(ActiveBuffer());
    if (State() == dsInsert) {
        // A new row takes a fresh id. A buffer flagged bfEOF appends at the end. Otherwise the row
        // goes in front of the row whose id the buffer held, or at index 0 if that row no longer
        // exists. The cursor then follows the new row.
        TRow row{m_nextId++, b->Values};
        int at = static_cast<int>(Rows.size());
        if (b->Flag != bfEOF) {
            const int before = FindRow(b->Id);
            at = before >= 0 ? before : 0;
        }
        Rows.insert(Rows.begin() + at, row);
        m_pos = at;
    } else {
        // An edited record replaces the values of the row under the cursor.
        Rows[static_cast<std::size_t>(m_pos)].Values = b->Values;
    }
}

void TTestDataSet::InternalDelete() {
    Log("InternalDelete");
    if (FailDeletes > 0) {
        --FailDeletes;
        Error("Delete failed");
    }
    Rows.erase(Rows.begin() + m_pos);
}

// Returns the 1-based index of the active buffer's row. It returns -1 when there is no active
// buffer, when the buffer is not a current record, or when its id is no longer in Rows.
int TTestDataSet::GetRecNo() {
    TRecordBuffer active = ActiveBuffer();
    if (active == nullptr || B(active)->Flag != bfCurrent) {
        return -1;
    }
    const int row = FindRow(B(active)->Id);
    return row < 0 ? -1 : row + 1;
}

void TTestDataSet::ClearCalcFields(TRecordBuffer buffer) {
    TBuf* b = B(buffer);
    const auto& list = FieldList();
    b->Values.resize(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Only calculated and lookup slots are cleared to null, while data values stay.
        if (list[i]->FieldKind() == fkCalculated || list[i]->FieldKind() == fkLookup) {
            b->Values[i].reset();
        }
    }
}

// The slot is the field's index in FieldList; an unknown field gives the list size.
int TTestDataSet::SlotOf(const TField& field) const {
    const auto& list = FieldList();
    return static_cast<int>(std::find(list.begin(), list.end(), &field) - list.begin());
}

// Browse, edit and insert read the active buffer, and calc-field state reads the calc buffer. Any
// other state has no record, and the callers then report no data or do nothing.
TTestDataSet::TBuf* TTestDataSet::RecordForState() const {
    switch (State()) {
        case dsBrowse:
        case dsEdit:
        case dsInsert:
            return ActiveBuffer() != nullptr ? B(ActiveBuffer()) : nullptr;
        case dsCalcFields:
            return CalcBuffer() != nullptr ? B(CalcBuffer()) : nullptr;
        default:
            return nullptr;
    }
}

bool TTestDataSet::GetFieldData(const TField& field, void* buffer) {
    TBuf* record = RecordForState();
    const int slot = SlotOf(field);
    // A slot beyond the record's values is treated as null rather than read.
    if (record == nullptr || slot >= static_cast<int>(record->Values.size())) {
        return false;
    }
    const auto& value = record->Values[static_cast<std::size_t>(slot)];
    if (!value) {
        return false;
    }
    // A null buffer only asks whether the value is present.
    if (buffer != nullptr) {
        std::memcpy(buffer, value->data(), value->size());
    }
    return true;
}

void TTestDataSet::SetFieldData(TField& field, const void* buffer) {
    if (State() != dsEdit && State() != dsInsert && State() != dsCalcFields) {
        Error(kSNotEditMode);
    }
    TBuf* record = RecordForState();
    if (record == nullptr) {
        return;
    }
    // Read-only fields can still be written in dsCalcFields, so calculated values can be filled
    // in.
    if (field.ReadOnly() && State() != dsCalcFields) {
        DatabaseErrorFmt(kSFieldReadOnly, {field.DisplayName()});
    }
    field.Validate(buffer);
    auto& value = record->Values[static_cast<std::size_t>(SlotOf(field))];
    if (buffer == nullptr) {
        value.reset();
    } else {
        // The value always takes DataSize bytes from the buffer, whatever the field's current
        // content.
        value = std::string(static_cast<const char*>(buffer),
                            static_cast<std::size_t>(field.DataSize()));
    }
    // No field-change event is sent while calculated fields are being filled.
    if (State() != dsCalcFields) {
        DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(&field));
    }
}

TEventRecorder::~TEventRecorder() {
    // The recorder detaches from the data source first. The loop then clears every handler,
    // because the handlers capture this recorder and must not run after it is gone.
    SetDataSource(nullptr);
    for (TDataSetNotifyEvent* event :
         {&m_dataSet.BeforeOpen, &m_dataSet.AfterOpen, &m_dataSet.BeforeClose,
          &m_dataSet.AfterClose, &m_dataSet.BeforeInsert, &m_dataSet.AfterInsert,
          &m_dataSet.BeforeEdit, &m_dataSet.AfterEdit, &m_dataSet.BeforePost, &m_dataSet.AfterPost,
          &m_dataSet.BeforeCancel, &m_dataSet.AfterCancel, &m_dataSet.BeforeDelete,
          &m_dataSet.AfterDelete, &m_dataSet.BeforeScroll, &m_dataSet.AfterScroll,
          &m_dataSet.OnNewRecord}) {
        *event = nullptr;
    }
    m_dataSet.HookLog = nullptr;
}

TEventRecorder::TEventRecorder(TTestDataSet& dataSet) : m_dataSet(dataSet) {
    const auto add = [this](TDataSetNotifyEvent& event, const char* name) {
        // Each handler captures the recorder and a name literal and appends that name to Log when
        // the event fires.
        event = [this, name](TDataSet&) { Log.push_back(name); };
    };
    add(dataSet.BeforeOpen, "BeforeOpen");
    add(dataSet.AfterOpen, "AfterOpen");
    add(dataSet.BeforeClose, "BeforeClose");
    add(dataSet.AfterClose, "AfterClose");
    add(dataSet.BeforeInsert, "BeforeInsert");
    add(dataSet.AfterInsert, "AfterInsert");
    add(dataSet.BeforeEdit, "BeforeEdit");
    add(dataSet.AfterEdit, "AfterEdit");
    add(dataSet.BeforePost, "BeforePost");
    add(dataSet.AfterPost, "AfterPost");
    add(dataSet.BeforeCancel, "BeforeCancel");
    add(dataSet.AfterCancel, "AfterCancel");
    add(dataSet.BeforeDelete, "BeforeDelete");
    add(dataSet.AfterDelete, "AfterDelete");
    add(dataSet.BeforeScroll, "BeforeScroll");
    add(dataSet.AfterScroll, "AfterScroll");
    add(dataSet.OnNewRecord, "OnNewRecord");
    dataSet.HookLog = &Log;
    m_source.SetDataSet(&dataSet);
    SetDataSource(&m_source);
}

void TEventRecorder::StateChanged() {
    // kNames is indexed by the state's integer value, so its order follows the state enumeration;
    // with no data set attached, the state logged is dsInactive.
    static const char* const kNames[] = {
        "dsInactive",   "dsBrowse",       "dsEdit",     "dsInsert",   "dsSetKey",
        "dsCalcFields", "dsFilter",       "dsNewValue", "dsOldValue", "dsCurValue",
        "dsBlockRead",  "dsInternalCalc", "dsOpening"};
    const TDataSet* dataSet = GetDataSet();
    Log.push_back(std::string("link:State(") +
                  kNames[dataSet != nullptr ? dataSet->State() : dsInactive] + ")");
}

}  // namespace scrivello::testing
