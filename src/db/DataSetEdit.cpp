// Editing a data set: append, insert, edit, post, cancel and delete with their events, and
// the calculated fields of a record.

#include "db/DataSet.h"

namespace scrivello {

// ---------------------------------------------------------------- editing

void TDataSet::CheckBrowseMode() {
    // The deCheckBrowseMode notice runs first, so each link can act before the pending edit is
    // posted or cancelled.
    CheckActive();
    DataEvent(deCheckBrowseMode);
    switch (m_state) {
        case dsEdit:
        case dsInsert:
            // Links write their pending values before the modified flag decides between Post and
            // Cancel.
            UpdateRecord();
            if (m_modified) {
                Post();
            } else {
                Cancel();
            }
            break;
        case dsSetKey:
            Post();
            break;
        default:
            break;
    }
}

void TDataSet::UpdateRecord() {
    if (!IsWritingState(m_state)) {
        Error(kSNotEditing);
    }
    // Each link's UpdateData runs here, and its RecordChanged calls are suppressed while it
    // writes.
    DataEvent(deUpdateRecord);
}

void TDataSet::CheckCanModifyOrFail() {
    if (!GetCanModify()) {
        Error(kSDataSetReadOnly);
    }
}

void TDataSet::InitRecord(TRecordBuffer buffer) {
    InternalInitRecord(buffer);
    ClearCalcFields(buffer);
    // A new record is flagged bfInserted; Append and Insert then override the flag or the
    // bookmark.
    SetBookmarkFlag(buffer, bfInserted);
}

// Order matters: any pending edit is finished first, then write access is checked, then
// BeforeInsert and BeforeScroll fire.
void TDataSet::BeginInsertAppend() {
    CheckBrowseMode();
    CheckCanModifyOrFail();
    DoBeforeInsert();
    DoBeforeScroll();
}

void TDataSet::EndInsertAppend() {
    SetState(dsInsert);
    try {
        DoOnNewRecord();
    } catch (...) {
        UpdateCursorPos();
        InternalCancel();
        SetState(dsBrowse);
        Resync({});
        throw;
    }
    // Reset after OnNewRecord, so values assigned in that handler do not count as modifications.
    m_modified = false;
    DataEvent(deDataSetChange);
    DoAfterInsert();
    DoAfterScroll();
}

void TDataSet::Append() {
    BeginInsertAppend();
    ClearBuffers();
    TRecordBuffer buffer = m_buffers[0];
    InternalInsert();
    InitRecord(buffer);
    // The bfEOF flag makes SetCurrentRecord(0) move the cursor to the last record, so
    // GetPriorRecords fills the window with the final records. The appended record stays active at
    // the end, because each prior fetch raises m_activeRecord.
    SetBookmarkFlag(buffer, bfEOF);
    m_recordCount = 1;
    m_bof = false;
    GetPriorRecords();
    EndInsertAppend();
}

void TDataSet::Insert() {
    BeginInsertAppend();
    const TBookmark oldCurrent = GetBookmark();
    // The spare buffer is moved into the active slot, which pushes the old active record and those
    // after it right by one.
    MoveBuffer(m_recordCount, m_activeRecord);
    TRecordBuffer buffer = m_buffers[static_cast<std::size_t>(m_activeRecord)];
    InternalInsert();
    InitRecord(buffer);
    if (m_recordCount == 0) {
        SetBookmarkFlag(buffer, bfBOF);
    } else {
        // The new buffer carries the former current record's bookmark, so repositioning on it
        // finds that record again.
        SetBookmarkData(buffer, oldCurrent);
    }
    // With a full window, the count stays put and the last record drops into the spare slot.
    if (m_recordCount < m_bufferCount) {
        ++m_recordCount;
    }
    EndInsertAppend();
}

void TDataSet::Edit() {
    if (m_state == dsEdit || m_state == dsInsert) {
        return;
    }
    // With no record to edit, Edit starts an insert instead.
    if (m_recordCount == 0) {
        Insert();
        return;
    }
    CheckBrowseMode();
    CheckCanModifyOrFail();
    DoBeforeEdit();
    // InternalEdit is retried or aborted according to the OnEditError handler.
    CheckOperation(&TDataSet::InternalEdit, OnEditError);
    GetCalcFields(m_buffers[static_cast<std::size_t>(m_activeRecord)]);
    SetState(dsEdit);
    DataEvent(deRecordChange);
    DoAfterEdit();
}

void TDataSet::Post() {
    if (m_state != dsEdit && m_state != dsInsert && m_state != dsSetKey) {
        Error(kSNotEditing);
    }
    DataEvent(deUpdateRecord);
    // In dsSetKey the links' values are collected and nothing more happens; the state stays
    // dsSetKey.
    if (m_state == dsSetKey) {
        return;
    }
    DataEvent(deCheckBrowseMode);
    DoBeforePost();
    CheckOperation(&TDataSet::InternalPost, OnPostError);
    SetState(dsBrowse);
    Resync({});
    DoAfterPost();
}

void TDataSet::Cancel() {
    if (m_state != dsEdit && m_state != dsInsert) {
        return;
    }
    DataEvent(deCheckBrowseMode);
    DoBeforeCancel();
    // Only cancelling an insert changes which records the window shows, so only that case fires
    // the scroll events.
    const bool scrollEvents = m_state == dsInsert;
    if (scrollEvents) {
        DoBeforeScroll();
    }
    UpdateCursorPos();
    InternalCancel();
    SetState(dsBrowse);
    Resync({});
    DoAfterCancel();
    if (scrollEvents) {
        DoAfterScroll();
    }
}

void TDataSet::Delete() {
    CheckActive();
    if (m_state == dsInsert || m_state == dsSetKey) {
        Cancel();
        return;
    }
    if (m_recordCount == 0) {
        Error(kSDataSetEmpty);
    }
    // CheckBrowseMode may post or cancel and then resync, which can empty the window, so the count
    // is checked again.
    CheckBrowseMode();
    if (m_recordCount == 0) {
        Error(kSDataSetEmpty);
    }
    DoBeforeDelete();
    DoBeforeScroll();
    CheckOperation(&TDataSet::InternalDelete, OnDeleteError);
    SetState(dsBrowse);
    Resync({});
    DoAfterDelete();
    DoAfterScroll();
}

// Runs operation until it succeeds. On a database error, the handler picks an action: daFail
// rethrows the error, daAbort throws EAbort, and any other action retries, repositioning the
// cursor first.
void TDataSet::CheckOperation(void (TDataSet::*operation)(), const TDataSetErrorEvent& errorEvent) {
    for (;;) {
        try {
            UpdateCursorPos();
            (this->*operation)();
            return;
        } catch (EDatabaseError& error) {
            TDataAction action = daFail;
            if (errorEvent) {
                errorEvent(*this, error, action);
            }
            if (action == daFail) {
                throw;
            }
            if (action == daAbort) {
                throw EAbort();
            }
        }
    }
}

void TDataSet::InternalPost() {
    CheckRequiredFields();
}

// Raises an error for the first required, writable data field that is null; calculated, lookup and
// read-only fields are skipped.
void TDataSet::CheckRequiredFields() {
    for (TField* field : m_fieldList) {
        if (field->Required() && !field->ReadOnly() && field->FieldKind() == fkData &&
            field->IsNull()) {
            DatabaseErrorFmt(kSFieldRequired, {field->DisplayName()});
        }
    }
}

// ---------------------------------------------------------------- calculated fields

void TDataSet::GetCalcFields(TRecordBuffer buffer) {
    // When there is no calculated-field storage and no OnCalcFields handler, there is nothing to
    // compute.
    if (m_calcFieldsSize == 0 && !OnCalcFields) {
        return;
    }
    // The state is switched to dsCalcFields for the computation and restored on both normal and
    // exceptional exit.
    const TDataSetState saved = m_state;
    m_state = dsCalcFields;
    try {
        CalculateFields(buffer);
    } catch (...) {
        m_state = saved;
        throw;
    }
    m_state = saved;
}

void TDataSet::ClearCalcFields(TRecordBuffer) {}

void TDataSet::CalculateFields(TRecordBuffer buffer) {
    // m_calcBuffer is set to the buffer whose fields are being computed.
    m_calcBuffer = buffer;
    // In dsInternalCalc the clear and the lookups are skipped, and only the OnCalcFields handler
    // runs.
    if (m_state != dsInternalCalc) {
        ClearCalcFields(buffer);
        for (TField* field : m_fieldList) {
            TDataSet* lookup = field->LookupDataSet();
            // Lookup fields are filled only when their lookup data set exists and is active.
            if (field->FieldKind() != fkLookup || lookup == nullptr || !lookup->Active()) {
                continue;
            }
            std::vector<TField*> keyFields;
            GetFieldList(keyFields, field->KeyFields());
            TVariant keys;
            // A single key is passed as a plain value, and several keys as an array in KeyFields
            // order.
            if (keyFields.size() == 1) {
                keys = keyFields[0]->AsVariant();
            } else {
                std::vector<TVariant> values;
                for (TField* key : keyFields) {
                    values.push_back(key->AsVariant());
                }
                keys = TVariant::Array(std::move(values));
            }
            field->SetAsVariant(
                lookup->Lookup(field->LookupKeyFields(), keys, field->LookupResultField()));
        }
    }
    DoOnCalcFields();
}

}  // namespace scrivello
