// The table's cursor over its current index: record buffers, fetching, record count and
// number, bookmarks and the find operations. Fetching allocates nothing.

#include <cstring>

#include "store/orbErrors.h"
#include "store/orbMemTable.h"

namespace scrivello {

TRecordBuffer TorbCustomMemTable::AllocRecordBuffer() {
    return AsBuffer(m_store->NewRecordBlock());
}

void TorbCustomMemTable::FreeRecordBuffer(TRecordBuffer& buffer) {
    // A buffer's own blocks are never shared, so they go with it.
    m_store->FreeRecordBlock(AsRecord(buffer), true, false);
    buffer = nullptr;
}

int TorbCustomMemTable::GetRecordSize() const {
    return m_store->RecordSize();
}

// The cursor runs from -1 (before the first record) to Count (after the last) and moves only when
// a record is found. A failed gmCurrent reports grError rather than grEOF or grBOF.
TGetResult TorbCustomMemTable::GetRecord(TRecordBuffer buffer, TGetMode mode, bool) {
    TStoreLock lock(*m_store);
    TorbIndex& index = CurrentIndex();
    const int count = index.Count();
    const bool filtered = IsFiltered();
    TGetResult result = grOK;
    switch (mode) {
        case gmCurrent:
            if (m_cursorPos >= count)
                result = grEOF;
            else if (m_cursorPos < 0)
                result = grBOF;
            else if (filtered && !AcceptRecord(index.Record(m_cursorPos), false))
                result = grEOF;
            break;
        case gmNext: {
            // From -1 or below this starts at 0; from the last position, 4 of 5, it gives 5, which
            // is past the end, so grEOF is returned and the cursor stays.
            int position = m_cursorPos < -1 ? 0 : m_cursorPos + 1;
            if (filtered) position = SeekAcceptedRecord(index, position, 1, false, false);
            if (position < count)
                m_cursorPos = position;
            else
                result = grEOF;
            break;
        }
        case gmPrior: {
            // A cursor past the end is clamped first, e.g. count 5 and cursor 7 give position 4,
            // the last record.
            int position = (m_cursorPos > count ? count : m_cursorPos) - 1;
            if (filtered) position = SeekAcceptedRecord(index, position, -1, false, false);
            if (position >= 0)
                m_cursorPos = position;
            else
                result = grBOF;
            break;
        }
    }
    if (result != grOK) return mode == gmCurrent ? grError : result;

    FillRecordBuffer(index.Record(m_cursorPos), m_cursorPos, AsRecord(buffer));
    return grOK;
}

void TorbCustomMemTable::FillRecordBuffer(TRecord* stored, int position, TRecord* target) {
    // Drops the buffer's own blocks (markers to 0), then copies header, fixed part and markers.
    m_store->FreeVarBlocks(target);
    m_store->CopyRecordFixed(stored, target);
    target->HeaderFlags = 0;
    // Keeping the index position in the buffer lets InternalSetToRecord restore the cursor without
    // a search.
    target->CursorPos = position;
    m_store->SetBookmarkRecord(target, m_tableNo, stored);
    m_store->SetBookmarkFlag(target, m_tableNo, bfCurrent);
    // Calculated fields are zeroed before any recalculation, so a fetch never shows values left
    // over from the buffer's previous record.
    if (CalcFieldsSize() > 0) ClearCalcFields(AsBuffer(target));
    if (m_recalcOnFetch) GetCalcFields(AsBuffer(target));
}

void TorbCustomMemTable::ClearCalcFields(TRecordBuffer buffer) {
    TRecord* record = AsRecord(buffer);
    // The calculated area runs from CalcStart up to BookmarkStart.
    std::memset(record->DataBlock + m_store->CalcStart(), 0,
                static_cast<std::size_t>(m_store->BookmarkStart() - m_store->CalcStart()));
}

void TorbCustomMemTable::InternalLast() {
    // Placing the cursor one past the last record makes the next gmPrior land on the last record.
    m_cursorPos = CurrentIndex().Count();
}

void TorbCustomMemTable::InternalSetToRecord(TRecordBuffer buffer) {
    TRecord* record = AsRecord(buffer);
    // When the buffer carries no position, the record its bookmark points at is searched for in
    // the current index, and the cursor stays put if it is not found.
    if (record->CursorPos >= 0) {
        m_cursorPos = record->CursorPos;
        return;
    }
    TRecord* stored = m_store->BookmarkRecord(record, m_tableNo);
    if (stored == nullptr) return;
    TStoreLock lock(*m_store);
    const int position = CurrentIndex().FindRecordPosition(stored, false);
    if (position >= 0) m_cursorPos = position;
}

void TorbCustomMemTable::InternalInitRecord(TRecordBuffer buffer) {
    TRecord* record = AsRecord(buffer);
    m_store->FreeVarBlocks(record);
    m_store->InitRecordBlock(record);
}

// --- bookmarks ---

TBookmarkData TorbCustomMemTable::ReadBookmark(const TBookmark& bookmark) {
    TBookmarkData data;
    // Only data of exactly the structure's size is copied; anything else leaves the
    // default-constructed value.
    if (bookmark.Size() == sizeof data) std::memcpy(&data, bookmark.Data(), sizeof data);
    return data;
}

void TorbCustomMemTable::GetBookmarkData(TRecordBuffer buffer, TBookmark& bookmark) {
    bookmark = RecordBookmark(m_store->BookmarkRecord(AsRecord(buffer), m_tableNo));
}

TBookmark TorbCustomMemTable::RecordBookmark(const TRecord* record) const {
    // Bookmarks compare byte for byte, so the padding between the fields is zeroed too.
    TBookmarkData data;
    std::memset(static_cast<void*>(&data), 0, sizeof data);
    // A null record gives slot number -1, and the store's generation is always recorded.
    data.SlotNo = -1;
    data.Record = const_cast<TRecord*>(record);
    data.Generation = m_store->Generation();
    if (record != nullptr) {
        data.SlotNo = record->SlotNo;
        data.SerialNo = record->SerialNo;
    }
    TBookmark bookmark;
    bookmark.Resize(sizeof data);
    std::memcpy(bookmark.Data(), &data, sizeof data);
    return bookmark;
}

void TorbCustomMemTable::SetBookmarkData(TRecordBuffer buffer, const TBookmark& bookmark) {
    m_store->SetBookmarkRecord(AsRecord(buffer), m_tableNo, ReadBookmark(bookmark).Record);
}

TBookmarkFlag TorbCustomMemTable::GetBookmarkFlag(TRecordBuffer buffer) {
    return static_cast<TBookmarkFlag>(m_store->BookmarkFlag(AsRecord(buffer), m_tableNo));
}

void TorbCustomMemTable::SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) {
    m_store->SetBookmarkFlag(AsRecord(buffer), m_tableNo, static_cast<std::uint8_t>(flag));
}

bool TorbCustomMemTable::IsValidBookmarkData(const TBookmarkData& data) const {
    // The generation catches a store emptied since; slot and serial number catch a record
    // deleted since, even when its memory or its slot has been reused.
    return data.Record != nullptr && data.Generation == m_store->Generation() &&
           m_store->IsLiveRecord(data.Record, data.SlotNo, data.SerialNo);
}

bool TorbCustomMemTable::BookmarkValid(const TBookmark& bookmark) {
    // Empty bookmarks and a closed cursor are never valid.
    if (bookmark.IsEmpty() || !m_cursorOpen) return false;
    TStoreLock lock(*m_store);
    return IsValidBookmarkData(ReadBookmark(bookmark));
}

int TorbCustomMemTable::CompareBookmarks(const TBookmark& left, const TBookmark& right) {
    // Empty or invalid bookmarks compare as equal (0).
    if (left.IsEmpty() || right.IsEmpty() || !m_cursorOpen) return 0;
    TStoreLock lock(*m_store);
    const TBookmarkData a = ReadBookmark(left);
    const TBookmarkData b = ReadBookmark(right);
    if (!IsValidBookmarkData(a) || !IsValidBookmarkData(b)) return 0;
    auto sign = [](long long value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); };
    TorbIndex& index = CurrentIndex();
    // In row order the slot number decides; the subtraction is done in long long so it cannot
    // overflow.
    if (index.IsRowOrder()) return sign(static_cast<long long>(a.SlotNo) - b.SlotNo);
    // Otherwise the index fields decide, then the records' cursor positions, then the slot
    // numbers, and the final sign() reduces the result to -1, 0 or 1.
    int result = index.CompareInIndexOrder(index.FieldList(), a.Record, b.Record, false, false);
    if (result == 0)
        result = sign(static_cast<long long>(a.Record->CursorPos) - b.Record->CursorPos);
    if (result == 0) result = sign(static_cast<long long>(a.SlotNo) - b.SlotNo);
    return sign(result);
}

void TorbCustomMemTable::InternalGotoBookmark(const TBookmark& bookmark) {
    if (bookmark.IsEmpty()) return;
    TStoreLock lock(*m_store);
    const TBookmarkData data = ReadBookmark(bookmark);
    // A bookmark of an emptied store or of a deleted record is never followed.
    if (!IsValidBookmarkData(data)) DatabaseError(kSRecordNotFound, Name());
    // A valid record that is absent from the current index leaves the cursor where it was.
    const int position = CurrentIndex().FindRecordPosition(data.Record, false);
    if (position >= 0) m_cursorPos = position;
}

// --- counting and numbering ---

int TorbCustomMemTable::GetRecordCount() {
    if (!m_cursorOpen) DatabaseError(kSDataSetClosed, Name());
    TStoreLock lock(*m_store);
    TorbIndex& index = CurrentIndex();
    // Without a filter the count is the index size; with one, every accepted record is visited by
    // seeking forward from each accepted position.
    if (!IsFiltered()) return index.Count();
    int count = 0;
    const int total = index.Count();
    for (int i = SeekAcceptedRecord(index, 0, 1, false, true); i < total;
         i = SeekAcceptedRecord(index, i + 1, 1, false, true))
        ++count;
    return count;
}

int TorbCustomMemTable::GetRecNo() {
    if (State() == dsInactive) return -1;
    TRecordBuffer active = ActiveBuffer();
    if (active == nullptr || IsEmpty()) return -1;
    const int position = AsRecord(active)->CursorPos;
    // Numbers are 1-based, e.g. CursorPos 0 gives 1; a buffer without a position gives -1.
    return position >= 0 ? position + 1 : -1;
}

void TorbCustomMemTable::SetRecNo(int recNo) {
    const int current = GetRecNo();
    // The current number or one outside 1..Count does nothing.
    if (recNo == current || recNo < 1 || recNo > CurrentIndex().Count()) return;
    if (IsFiltered()) {
        // With a filter the move is made relative to the current number through MoveBy instead of
        // setting the index position directly.
        MoveBy(recNo - current);
        return;
    }
    DoBeforeScroll();
    m_cursorPos = recNo - 1;
    // Resync refills the record buffers around the new cursor position.
    Resync({});
    DoAfterScroll();
}

TUpdateStatus TorbCustomMemTable::GetUpdateStatus() {
    TRecord* record = CurrentRecordForState();
    if (record == nullptr) return usUnmodified;
    return static_cast<TUpdateStatus>(record->ChangeStatus);
}

bool TorbCustomMemTable::FindRecord(bool restart, bool goForward) {
    CheckBrowseMode();
    DoBeforeScroll();
    SetFound(false);
    UpdateCursorPos();
    CursorPosChanged();
    // The position is saved so that a search which finds nothing leaves the cursor unchanged.
    const int saved = m_cursorPos;
    int found = -1;
    {
        TStoreLock lock(*m_store);
        TorbIndex& index = CurrentIndex();
        const int count = index.Count();
        // Restarting puts the cursor before the first or after the last record, so the scan covers
        // the whole index.
        if (restart) m_cursorPos = goForward ? -1 : count;
        if (goForward) {
            for (int i = m_cursorPos < -1 ? 0 : m_cursorPos + 1; i < count; ++i) {
                if (AcceptRecord(index.Record(i), true)) {
                    found = i;
                    break;
                }
            }
        } else {
            for (int i = (m_cursorPos > count ? count : m_cursorPos) - 1; i >= 0; --i) {
                if (AcceptRecord(index.Record(i), true)) {
                    found = i;
                    break;
                }
            }
        }
    }
    // The lock is released before Resync and the scroll events run.
    if (found < 0) {
        m_cursorPos = saved;
        return false;
    }
    m_cursorPos = found;
    Resync({});
    SetFound(true);
    DoAfterScroll();
    return true;
}

}  // namespace scrivello
