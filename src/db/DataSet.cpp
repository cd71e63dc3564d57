/*
 * Implements the core of TDataSet: opening and closing, state switching, suspension of observers,
 * notification, bookmark basics, guards on the filter settings and the before/after event steps.
 * Opening runs DoBeforeOpen, OpenCursor (InternalOpen, then sizing the buffer window), dsBrowse,
 * DoAfterOpen and, when a record exists, DoAfterScroll; closing discards a pending edit and runs
 * the steps in reverse. Every notification goes through DataEvent to the registered TDataSource
 * objects unless controls are disabled or the state is dsBlockRead. TBookmark keeps its unused
 * bytes zero, so memcmp over the stored size decides equality.
 */
#include "db/DataSet.h"

#include <algorithm>
#include <cstring>

#include "db/DataSource.h"

namespace scrivello {

// dsBrowse, dsOldValue, dsCurValue, dsBlockRead, dsInactive and dsOpening fall to false.
bool IsWritingState(TDataSetState state) {
    switch (state) {
        case dsEdit:
        case dsInsert:
        case dsSetKey:
        case dsCalcFields:
        case dsFilter:
        case dsNewValue:
        case dsInternalCalc:
            return true;
        default:
            return false;
    }
}

// ---------------------------------------------------------------- Bookmark

void TBookmark::Resize(std::size_t size) {
    // A size over kCapacity (24) raises EDatabaseError and leaves the bookmark unchanged.
    if (size > kCapacity) {
        throw EDatabaseError(std::string(kSInvalidBookmark));
    }
    // Shrinking from 8 to 4 zeroes bytes 4 to 7, so the tail past m_size stays zero and a later
    // grow exposes only zero bytes.
    for (std::size_t i = size; i < m_size; ++i) {
        m_bytes[i] = 0;
    }
    m_size = static_cast<std::uint8_t>(size);
}

// Sizes must match first; only the first m_size bytes are compared.
bool TBookmark::operator==(const TBookmark& other) const {
    return m_size == other.m_size && std::memcmp(m_bytes.data(), other.m_bytes.data(), m_size) == 0;
}

// ---------------------------------------------------------------- construction

TDataSet::TDataSet() : m_fields(this) {}

// Each source is detached and marked inactive; Close is not called here, so the derived hooks
// never run from this destructor.
TDataSet::~TDataSet() {
    for (TDataSource* source : m_dataSources) {
        source->m_dataSet = nullptr;
        source->m_state = dsInactive;
    }
}

void TDataSet::Error(std::string_view message) const {
    DatabaseError(message, m_name);
}

void TDataSet::CheckActive() const {
    if (m_state == dsInactive) {
        Error(kSDataSetClosed);
    }
}

void TDataSet::CheckInactive() const {
    if (m_state != dsInactive) {
        Error(kSDataSetOpen);
    }
}

// ---------------------------------------------------------------- opening and closing

void TDataSet::SetActive(bool active) {
    // Setting the current state again fires no events.
    if (active == Active()) {
        return;
    }
    if (active) {
        DoBeforeOpen();
        // On a failed OpenCursor, the state is set back to inactive and CloseCursor lets
        // InternalClose undo a partial InternalOpen; the exception then propagates and AfterOpen
        // never fires.
        try {
            OpenCursor();
        } catch (...) {
            m_state = dsInactive;
            CloseCursor();
            throw;
        }
        SetState(dsBrowse);
        DoAfterOpen();
        // AfterScroll fires only when the open left a current record.
        if (!IsEmpty()) {
            DoAfterScroll();
        }
    } else {
        // A pending edit or insert is cancelled, not posted.
        if (m_state == dsEdit || m_state == dsInsert) {
            Cancel();
        }
        DoBeforeClose();
        // Observers hear deUpdateState before the buffers are freed.
        SetState(dsInactive);
        CloseCursor();
        DoAfterClose();
    }
}

void TDataSet::OpenCursor() {
    // Fields count as default when none existed before InternalOpen created them.
    m_defaultFields = m_fields.Empty();
    InternalOpen();
    m_internalOpenComplete = true;
    UpdateBufferCount();
    // A freshly opened cursor stands before the first record.
    m_bof = true;
}

void TDataSet::CloseCursor() {
    m_internalOpenComplete = false;
    ClearBuffers();
    SetBufferCount(0);
    // The calculation buffer is dropped together with the window.
    m_calcBuffer = nullptr;
    InternalClose();
}

// ---------------------------------------------------------------- state and notifications

void TDataSet::SetState(TDataSetState state) {
    // A repeated state neither clears the modified flag nor notifies.
    if (m_state != state) {
        m_state = state;
        m_modified = false;
        DataEvent(deUpdateState);
    }
}

// Raising m_disableCount silences DataEvent forwarding until the paired RestoreState lowers it
// again.
TDataSetState TDataSet::SetTempState(TDataSetState state) {
    const TDataSetState previous = m_state;
    m_state = state;
    ++m_disableCount;
    m_modified = false;
    return previous;
}

void TDataSet::RestoreState(TDataSetState state) {
    m_state = state;
    --m_disableCount;
    m_modified = false;
}

// The members save the old calculation buffer and the old state before the buffer is switched.
TDataSet::TCalcFieldsScope::TCalcFieldsScope(TDataSet& dataSet, TRecordBuffer buffer)
    : m_dataSet(dataSet),
      m_calcBuffer(dataSet.m_calcBuffer),
      m_state(dataSet.SetTempState(dsCalcFields)) {
    m_dataSet.m_calcBuffer = buffer;
}

// The destructor restores the state first, then the old calculation buffer.
TDataSet::TCalcFieldsScope::~TCalcFieldsScope() {
    m_dataSet.RestoreState(m_state);
    m_dataSet.m_calcBuffer = m_calcBuffer;
}

void TDataSet::DisableControls() {
    // Only the outermost call records the state; nested calls just count.
    if (m_disableCount == 0) {
        m_disableState = m_state;
    }
    ++m_disableCount;
}

void TDataSet::EnableControls() {
    // Unpaired calls are ignored, so the counter never goes negative.
    if (m_disableCount == 0) {
        return;
    }
    if (--m_disableCount == 0) {
        // For example, disabled in dsBrowse and closed meanwhile: only deUpdateState is sent,
        // since deDataSetChange needs both states open.
        if (m_disableState != m_state) {
            DataEvent(deUpdateState);
        }
        if (m_disableState != dsInactive && m_state != dsInactive) {
            DataEvent(deDataSetChange);
        }
    }
}

void TDataSet::DataEvent(TDataEvent event, std::intptr_t info) {
    if (event == deFieldChange) {
        auto* field = reinterpret_cast<TField*>(info);
        if (field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc) {
            m_modified = true;
        }
        // The active buffer's calculated fields are recomputed unless keys are being set, there
        // are no calculated fields or the window is empty.
        if (m_state != dsSetKey && m_autoCalcFields && m_calcFieldsSize > 0 && m_recordCount > 0) {
            GetCalcFields(m_buffers[static_cast<std::size_t>(m_activeRecord)]);
        }
        field->Changed();
    }
    // Modified-flag and recalculation work above runs even while observers are suppressed.
    if (ControlsDisabled() || m_state == dsBlockRead) {
        return;
    }
    // By index, without a copy: a notification may detach a source, and stepping the cursor
    // must not allocate.
    for (std::size_t i = 0; i < m_dataSources.size(); ++i) {
        m_dataSources[i]->DataEvent(event, info);
    }
}

// ---------------------------------------------------------------- bookmarks and counting

bool TDataSet::BookmarkAvailable() {
    // Inserted, BOF and EOF buffers give no bookmark, nor does an empty window.
    return (m_state == dsBrowse || m_state == dsEdit || m_state == dsInsert) && m_recordCount > 0 &&
           GetBookmarkFlag(m_buffers[static_cast<std::size_t>(m_activeRecord)]) == bfCurrent;
}

TBookmark TDataSet::GetBookmark() {
    TBookmark bookmark;
    if (BookmarkAvailable()) {
        // A bookmark size above 24 makes Resize raise here.
        bookmark.Resize(static_cast<std::size_t>(m_bookmarkSize));
        GetBookmarkData(m_buffers[static_cast<std::size_t>(m_activeRecord)], bookmark);
    }
    return bookmark;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
    // An empty bookmark fires no scroll events.
    if (bookmark.IsEmpty()) {
        return;
    }
    // Pending edits are settled before BeforeScroll fires.
    CheckBrowseMode();
    DoBeforeScroll();
    InternalGotoBookmark(bookmark);
    Resync({rmExact, rmCenter});
    DoAfterScroll();
}

// The base treats every bookmark as invalid.
bool TDataSet::BookmarkValid(const TBookmark&) {
    return false;
}

int TDataSet::CompareBookmarks(const TBookmark& left, const TBookmark& right) {
    if (left.IsEmpty() || right.IsEmpty()) {
        // Empty sorts before non-empty; two empties compare equal.
        return left.IsEmpty() == right.IsEmpty() ? 0 : (left.IsEmpty() ? -1 : 1);
    }
    // Only the common prefix is compared: sizes 4 and 8 agreeing on 4 bytes give 0.
    const int c = std::memcmp(left.Data(), right.Data(), std::min(left.Size(), right.Size()));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int TDataSet::RecordCount() {
    CheckActive();
    return GetRecordCount();
}

bool TDataSet::FindRecord(bool, bool) {
    return false;
}

// ---------------------------------------------------------------- filtering settings

void TDataSet::SetFiltered(bool filtered) {
    if (filtered == m_filtered) {
        return;
    }
    // Turning filtering on while open settles pending edits; turning it off does not.
    if (Active() && filtered) {
        CheckBrowseMode();
    }
    m_filtered = filtered;
}

void TDataSet::SetFilter(std::string text) {
    // Changing the text settles edits only while a filter is in effect.
    if (Active() && m_filtered) {
        CheckBrowseMode();
    }
    m_filterText = std::move(text);
}

void TDataSet::SetFilterOptions(TFilterOptions options) {
    if (Active() && m_filtered) {
        CheckBrowseMode();
    }
    m_filterOptions = options;
}

void TDataSet::SetOnFilterRecord(TFilterRecordEvent handler) {
    m_onFilterRecord = std::move(handler);
}

bool TDataSet::IsLinkedTo(const TDataSource* source) const {
    // Follows the master chain: the source's data set, then that data set's master source, until
    // this data set or a null link.
    while (source != nullptr) {
        const TDataSet* dataSet = source->GetDataSet();
        if (dataSet == nullptr) {
            return false;
        }
        if (dataSet == this) {
            return true;
        }
        source = dataSet->GetDataSource();
    }
    return false;
}

void TDataSet::AddDataSource(TDataSource* source) {
    m_dataSources.push_back(source);
    // The window may grow because the new observer can want more rows.
    UpdateBufferCount();
}

void TDataSet::RemoveDataSource(TDataSource* source) {
    // Every occurrence of the source is removed, then the window is resized.
    m_dataSources.erase(std::remove(m_dataSources.begin(), m_dataSources.end(), source),
                        m_dataSources.end());
    UpdateBufferCount();
}

// ---------------------------------------------------------------- event steps

namespace {

void Fire(const TDataSetNotifyEvent& event, TDataSet& dataSet) {
    // An unset handler is skipped.
    if (event) {
        event(dataSet);
    }
}

}  // namespace

// Each step only fires its handler; derived classes override a step to add work around it.
void TDataSet::DoBeforeOpen() {
    Fire(BeforeOpen, *this);
}
void TDataSet::DoAfterOpen() {
    Fire(AfterOpen, *this);
}
void TDataSet::DoBeforeClose() {
    Fire(BeforeClose, *this);
}
void TDataSet::DoAfterClose() {
    Fire(AfterClose, *this);
}
void TDataSet::DoBeforeInsert() {
    Fire(BeforeInsert, *this);
}
void TDataSet::DoAfterInsert() {
    Fire(AfterInsert, *this);
}
void TDataSet::DoBeforeEdit() {
    Fire(BeforeEdit, *this);
}
void TDataSet::DoAfterEdit() {
    Fire(AfterEdit, *this);
}
void TDataSet::DoBeforePost() {
    Fire(BeforePost, *this);
}
void TDataSet::DoAfterPost() {
    Fire(AfterPost, *this);
}
void TDataSet::DoBeforeCancel() {
    Fire(BeforeCancel, *this);
}
void TDataSet::DoAfterCancel() {
    Fire(AfterCancel, *this);
}
void TDataSet::DoBeforeDelete() {
    Fire(BeforeDelete, *this);
}
void TDataSet::DoAfterDelete() {
    Fire(AfterDelete, *this);
}
void TDataSet::DoBeforeScroll() {
    Fire(BeforeScroll, *this);
}
void TDataSet::DoAfterScroll() {
    Fire(AfterScroll, *this);
}
void TDataSet::DoBeforeRefresh() {
    Fire(BeforeRefresh, *this);
}
void TDataSet::DoAfterRefresh() {
    Fire(AfterRefresh, *this);
}
void TDataSet::DoOnCalcFields() {
    Fire(OnCalcFields, *this);
}
void TDataSet::DoOnNewRecord() {
    Fire(OnNewRecord, *this);
}

}  // namespace scrivello
