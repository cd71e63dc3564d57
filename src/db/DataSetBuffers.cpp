// The data set's record buffers: the window of buffers around the current record, filling
// it from the cursor, and moving through the records.

#include <algorithm>

#include "db/DataSet.h"
#include "db/DataSource.h"

namespace scrivello {

// ---------------------------------------------------------------- buffer window

TRecordBuffer TDataSet::ActiveBuffer() const {
    // m_activeRecord indexes m_buffers, but only while the window holds records; an empty window
    // yields nullptr.
    return m_recordCount > 0 ? m_buffers[static_cast<std::size_t>(m_activeRecord)] : nullptr;
}

void TDataSet::UpdateBufferCount() {
    // Before the internal open completes, there is no window to size yet.
    if (!m_internalOpenComplete) {
        return;
    }
    // The window is as large as the most demanding link on any source and never smaller than 1;
    // for example, links asking for 1 and 10 give 10.
    int count = 1;
    for (const TDataSource* source : m_dataSources) {
        for (const TDataLink* link : source->m_links) {
            count = std::max(count, link->BufferCount());
        }
    }
    SetBufferCount(count);
}

// m_buffers always holds count + 1 buffers: slots 0 to m_recordCount - 1 hold records, and the
// slot at m_recordCount is the spare that GetNextRecord, GetPriorRecord and Resync fetch into.
void TDataSet::SetBufferCount(int count) {
    // A count of 0 frees every buffer and leaves the window empty, with both BOF and EOF set.
    if (count == 0) {
        for (TRecordBuffer& buffer : m_buffers) {
            FreeRecordBuffer(buffer);
        }
        m_buffers.clear();
        m_bufferCount = 0;
        ClearBuffers();
        return;
    }
    if (count == m_bufferCount) {
        return;
    }
    // When shrinking, the kept records are rotated to the front. Example: 10 records, active 7,
    // new count 3 gives start 5, so records 5 to 7 remain with active index 2. The dropped buffers
    // rotate to the back, where the trim below frees them or they become the spare.
    if (m_recordCount > count) {
        // Keep the active record inside the smaller window.
        const int start = std::max(0, m_activeRecord - (count - 1));
        std::rotate(m_buffers.begin(), m_buffers.begin() + start,
                    m_buffers.begin() + m_recordCount);
        m_activeRecord -= start;
        m_recordCount = std::min(m_recordCount - start, count);
        CursorPosChanged();
    }
    // Surplus buffers are freed from the back, and the ones the rotation moved there are among
    // them.
    while (static_cast<int>(m_buffers.size()) > count + 1) {
        FreeRecordBuffer(m_buffers.back());
        m_buffers.pop_back();
    }
    m_buffers.reserve(static_cast<std::size_t>(count) + 1);
    while (static_cast<int>(m_buffers.size()) < count + 1) {
        m_buffers.push_back(AllocRecordBuffer());
    }
    m_bufferCount = count;
    // After resizing, the window is topped up forward first and then backward, in case the end of
    // the data was reached.
    if (m_state == dsBrowse || m_state == dsInactive) {
        GetNextRecords();
        GetPriorRecords();
    }
}

void TDataSet::ClearBuffers() {
    m_recordCount = 0;
    m_activeRecord = 0;
    // -1 matches no buffer index, so the next SetCurrentRecord always repositions the cursor.
    m_currentRecord = -1;
    m_bof = true;
    m_eof = true;
}

// Marks the window as holding the one record just fetched into slot 0.
void TDataSet::ActivateBuffers() {
    m_recordCount = 1;
    m_activeRecord = 0;
    m_currentRecord = 0;
    m_bof = false;
    m_eof = false;
}

// Moves one buffer pointer to a new slot and shifts the ones in between by one. Example: on
// [A,B,C,D], MoveBuffer(0,3) gives [B,C,D,A] and MoveBuffer(3,0) gives [D,A,B,C].
void TDataSet::MoveBuffer(int curIndex, int newIndex) {
    if (curIndex == newIndex) {
        return;
    }
    const auto begin = m_buffers.begin();
    if (curIndex < newIndex) {
        std::rotate(begin + curIndex, begin + curIndex + 1, begin + newIndex + 1);
    } else {
        std::rotate(begin + newIndex, begin + curIndex, begin + curIndex + 1);
    }
}

// Puts the underlying cursor on the record held by buffer index, chosen by the buffer's bookmark
// flag: bfCurrent and bfInserted seek to the buffer's bookmark, bfBOF goes to the first record and
// bfEOF to the last.
void TDataSet::SetCurrentRecord(int index) {
    if (m_currentRecord == index) {
        return;
    }
    TRecordBuffer buffer = m_buffers[static_cast<std::size_t>(index)];
    switch (GetBookmarkFlag(buffer)) {
        case bfCurrent:
        case bfInserted:
            InternalSetToRecord(buffer);
            break;
        case bfBOF:
            InternalFirst();
            break;
        case bfEOF:
            InternalLast();
            break;
    }
    m_currentRecord = index;
}

void TDataSet::UpdateCursorPos() {
    if (m_recordCount > 0) {
        SetCurrentRecord(m_activeRecord);
    }
}

// Fetches the record after the last buffered one into the spare slot. Returns false when there are
// no buffers or the fetch fails.
bool TDataSet::GetNextRecord() {
    if (m_buffers.empty()) {
        return false;
    }
    TGetMode mode = gmNext;
    if (m_recordCount > 0) {
        SetCurrentRecord(m_recordCount - 1);
        // While inserting, if the active record is the last one and is flagged bfCurrent, the
        // fetch asks for the current record instead of the next.
        if (m_state == dsInsert && m_currentRecord == m_activeRecord &&
            GetBookmarkFlag(m_buffers[static_cast<std::size_t>(m_activeRecord)]) == bfCurrent) {
            mode = gmCurrent;
        }
    }
    const bool ok =
        GetRecord(m_buffers[static_cast<std::size_t>(m_recordCount)], mode, true) == grOK;
    if (ok) {
        if (m_recordCount == 0) {
            ActivateBuffers();
        } else {
            if (m_recordCount < m_bufferCount) {
                ++m_recordCount;
            } else {
                // With a full window, the oldest buffer becomes the new spare and the fetched one
                // lands last. Example: count 3, [A,B,C] with D in the spare gives [B,C,D] and A as
                // the spare. m_activeRecord is not adjusted here, so it now refers to one record
                // later; MoveBy accounts for that shift.
                MoveBuffer(0, m_recordCount);
            }
        }
        m_currentRecord = m_recordCount - 1;
    } else {
        // A failed fetch may have moved the cursor, so the data set is told its position changed.
        CursorPosChanged();
    }
    return ok;
}

// Mirrors GetNextRecord: the fetched buffer moves to slot 0 and every other record shifts right by
// one.
bool TDataSet::GetPriorRecord() {
    if (m_buffers.empty()) {
        return false;
    }
    if (m_recordCount > 0) {
        SetCurrentRecord(0);
    }
    const bool ok =
        GetRecord(m_buffers[static_cast<std::size_t>(m_recordCount)], gmPrior, true) == grOK;
    if (ok) {
        if (m_recordCount == 0) {
            ActivateBuffers();
        } else {
            MoveBuffer(m_recordCount, 0);
            // m_activeRecord is raised with the count so it stays on the same record. With a full
            // window the last record falls into the spare slot and the index is left unchanged.
            if (m_recordCount < m_bufferCount) {
                ++m_recordCount;
                ++m_activeRecord;
            }
        }
        m_currentRecord = 0;
    } else {
        CursorPosChanged();
    }
    return ok;
}

// Fills the window until it is full or the fetch fails, and returns how many records were added.
int TDataSet::GetNextRecords() {
    int count = 0;
    while (m_recordCount < m_bufferCount && GetNextRecord()) {
        ++count;
    }
    return count;
}

int TDataSet::GetPriorRecords() {
    int count = 0;
    while (m_recordCount < m_bufferCount && GetPriorRecord()) {
        ++count;
    }
    return count;
}

// Rebuilds the whole window around the cursor's record, which is fetched into the spare slot
// first.
void TDataSet::Resync(TResyncMode mode) {
    if (m_buffers.empty()) {
        return;
    }
    TRecordBuffer spare = m_buffers[static_cast<std::size_t>(m_recordCount)];
    // rmExact requires that exact record, or a record-not-found error is raised; otherwise the
    // next and then the prior record are tried, and if all three fail the window is emptied.
    if (mode.Contains(rmExact)) {
        CursorPosChanged();
        if (GetRecord(spare, gmCurrent, true) != grOK) {
            Error(kSRecordNotFound);
        }
    } else if (GetRecord(spare, gmCurrent, false) != grOK &&
               GetRecord(spare, gmNext, false) != grOK &&
               GetRecord(spare, gmPrior, false) != grOK) {
        ClearBuffers();
        DataEvent(deDataSetChange);
        return;
    }
    // rmCenter places the record mid-window; for example, 7 buffers give 3 records before it.
    // Without it, the record keeps its current active index.
    int count = mode.Contains(rmCenter) ? (m_bufferCount - 1) / 2 : m_activeRecord;
    // The fetched spare moves to slot 0 and becomes the single record. Each successful
    // GetPriorRecord then raises m_activeRecord, so the active record stays on it.
    MoveBuffer(m_recordCount, 0);
    ActivateBuffers();
    try {
        while (count > 0 && GetPriorRecord()) {
            --count;
        }
        GetNextRecords();
        // Fetching prior records again fills any room left when the end of the data was reached.
        GetPriorRecords();
    } catch (...) {
        DataEvent(deDataSetChange);
        throw;
    }
    DataEvent(deDataSetChange);
}

// ---------------------------------------------------------------- navigation

void TDataSet::First() {
    CheckBrowseMode();
    DoBeforeScroll();
    // The window is emptied first, so GetNextRecord starts from an empty window and fills slot 0
    // through ActivateBuffers.
    ClearBuffers();
    try {
        InternalFirst();
        GetNextRecord();
        GetNextRecords();
    } catch (...) {
        // m_bof is set and deDataSetChange is sent whether or not filling succeeds; DoAfterScroll
        // runs only on success.
        m_bof = true;
        DataEvent(deDataSetChange);
        throw;
    }
    m_bof = true;
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

void TDataSet::Last() {
    CheckBrowseMode();
    DoBeforeScroll();
    ClearBuffers();
    try {
        // Mirror of First: the window is filled backward from the last record, and m_eof is set on
        // both paths.
        InternalLast();
        GetPriorRecord();
        GetPriorRecords();
    } catch (...) {
        m_eof = true;
        DataEvent(deDataSetChange);
        throw;
    }
    m_eof = true;
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

// Returns the signed number of records actually moved, which can be smaller than distance at
// either end.
int TDataSet::MoveBy(int distance) {
    CheckBrowseMode();
    int moved = 0;
    DoBeforeScroll();
    // A distance of 0, or moving toward an end already flagged, returns 0 without moving and
    // without DoAfterScroll.
    if (!((distance > 0 && !m_eof) || (distance < 0 && !m_bof))) {
        return 0;
    }
    m_bof = false;
    m_eof = false;
    int scrollCount = 0;
    try {
        while (distance > 0) {
            if (m_activeRecord < m_recordCount - 1) {
                ++m_activeRecord;
            } else {
                // A fetch into a full window drops one record at the far end, so every buffer
                // index shifts by one. scrollCount counts these shifts: negative when scrolling
                // forward and positive when scrolling back.
                const int shift = m_recordCount < m_bufferCount ? 0 : 1;
                if (!GetNextRecord()) {
                    m_eof = true;
                    break;
                }
                scrollCount -= shift;
                // In a full window the active index already points at the new record after the
                // fetch. Example: 3 buffers, active 2, MoveBy(2) keeps active 2 and ends with
                // scrollCount -2 and a return value of 2.
                if (m_activeRecord < m_recordCount - 1) {
                    ++m_activeRecord;
                }
            }
            --distance;
            ++moved;
        }
        while (distance < 0) {
            if (m_activeRecord > 0) {
                --m_activeRecord;
            } else {
                const int shift = m_recordCount < m_bufferCount ? 0 : 1;
                if (!GetPriorRecord()) {
                    m_bof = true;
                    break;
                }
                scrollCount += shift;
                if (m_activeRecord > 0) {
                    --m_activeRecord;
                }
            }
            ++distance;
            --moved;
        }
    } catch (...) {
        // The scroll event carries the shifts made before the failure, so links can realign to the
        // buffers.
        DataEvent(deDataSetScroll, scrollCount);
        throw;
    }
    DataEvent(deDataSetScroll, scrollCount);
    DoAfterScroll();
    return moved;
}

void TDataSet::Refresh() {
    DoBeforeRefresh();
    CheckBrowseMode();
    // The cursor is put on the active record before the internal refresh, so that Resync({})
    // rebuilds the window around the same record at the same index.
    UpdateCursorPos();
    InternalRefresh();
    Resync({});
    DoAfterRefresh();
}

}  // namespace scrivello
