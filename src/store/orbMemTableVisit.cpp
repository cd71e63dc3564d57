// The walk over the stored records of a table in its order: ForEachRecord, and the direct
// text walk of the data set's ForEachRecordText. Both read each record where it is stored;
// neither moves the cursor nor allocates per record.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#include "store/orbMemTable.h"

namespace scrivello {

namespace {

// Points a bookmark the table wrote (RecordBookmark) at another stored record of the same
// store generation, without building a new one.
void PointBookmarkAt(TBookmark& bookmark, const TRecord* record) {
    std::uint8_t* bytes = bookmark.Data();
    std::memcpy(bytes + offsetof(TBookmarkData, Record), &record, sizeof record);
    std::memcpy(bytes + offsetof(TBookmarkData, SlotNo), &record->SlotNo, sizeof record->SlotNo);
    std::memcpy(bytes + offsetof(TBookmarkData, SerialNo), &record->SerialNo,
                sizeof record->SerialNo);
}

}  // namespace

class TorbCustomMemTable::TRecordWalk {
  public:
    // Takes the store's lock; no override record while records are tested, and a state in
    // which no field can be written, so a visit cannot change a stored record.
    explicit TRecordWalk(TorbCustomMemTable& table)
        : m_table(table),
          m_lock(*table.m_store),
          m_override(std::exchange(table.m_overrideRecord, nullptr)),
          m_modified(table.Modified()),
          m_state(table.SetTempState(dsBrowse)) {}
    // Testing a record clears the modified flag, which a pending edit needs back.
    ~TRecordWalk() {
        m_table.RestoreState(m_state);
        m_table.m_overrideRecord = m_override;
        m_table.SetModified(m_modified);
    }
    TRecordWalk(const TRecordWalk&) = delete;
    TRecordWalk& operator=(const TRecordWalk&) = delete;

  private:
    TorbCustomMemTable& m_table;
    TStoreLock m_lock;
    TRecord* m_override;
    bool m_modified;
    TDataSetState m_state;
};

template <class TOnRecord>
void TorbCustomMemTable::WalkStoredRecords(THiddenRecords hidden, TOnRecord onRecord) {
    TorbIndex& index = CurrentIndex();
    const int count = index.Count();
    const bool skipHidden = hidden == THiddenRecords::Skip && IsFiltered();
    for (int position = 0; position < count; ++position) {
        // Hidden records are passed over as the cursor passes over them.
        if (skipHidden) position = SeekAcceptedRecord(index, position, 1, false, true);
        if (position >= count) return;
        TRecord* record = index.Record(position);
        // An index may list the deleted versions that versioning keeps; they are no records.
        if (IsShownRecord(record) && !onRecord(record, position)) return;
    }
}

void TorbCustomMemTable::ForEachRecord(THiddenRecords hidden, const TRecordVisitor& visit) {
    CheckActive();
    TRecordWalk walk(*this);
    TBookmark mark = RecordBookmark(nullptr);
    if (CalcFieldsSize() == 0 && !OnCalcFields) {
        // Nothing to compute: the fields read the stored record itself.
        WalkStoredRecords(hidden, [&](TRecord* record, int) {
            PointBookmarkAt(mark, record);
            m_overrideRecord = record;
            const bool more = visit(mark);
            m_overrideRecord = nullptr;
            return more;
        });
        return;
    }
    // The calculated fields are computed in a copy of the record, as a fetch computes them, and
    // the fields read that copy.
    struct TWalkBuffer {
        TorbCustomMemTable& Table;
        TRecordBuffer Buffer;
        ~TWalkBuffer() { Table.FreeRecordBuffer(Buffer); }
    } copy{*this, AllocRecordBuffer()};
    TCalcFieldsScope calc(*this, copy.Buffer);
    WalkStoredRecords(hidden, [&](TRecord* record, int position) {
        FillRecordBuffer(record, position, AsRecord(copy.Buffer));
        // Testing a record may have computed another record's fields in its place.
        SetCalcBuffer(copy.Buffer);
        PointBookmarkAt(mark, record);
        return visit(mark);
    });
}

void TorbCustomMemTable::ForEachRecord(const TRecordVisitor& visit) {
    ForEachRecord(THiddenRecords::Skip, visit);
}

bool TorbCustomMemTable::CanReadRecordTexts(const TField& field) const {
    // A fetch computes calculated fields and a filter event runs code of its own; a field in
    // validation or an override record reads other bytes; only a handler can decompress.
    const int fieldNo = field.FieldNo();
    const TFieldType type = field.DataType();
    if (!m_cursorOpen || field.GetDataSet() != this || field.FieldKind() != fkData || fieldNo < 1 ||
        fieldNo > m_store->FieldCount() || m_store->FieldOffset(fieldNo) < 0 ||
        (type != ftString && type != ftFixedChar && type != ftGuid) || field.InValidation())
        return false;
    if (CalcFieldsSize() > 0 || OnCalcFields || OnFilterRecord() || m_recalcOnIndex ||
        m_overrideRecord != nullptr)
        return false;
    return !(m_store->IsVarField(fieldNo) && m_store->IsCompressedField(fieldNo) &&
             OnDecompressField);
}

void TorbCustomMemTable::ReadRecordTexts(const TField& field, const TRecordTextVisitor& visit) {
    TRecordWalk walk(*this);
    const int fieldNo = field.FieldNo();
    const bool varField = m_store->IsVarField(fieldNo);
    const auto room = static_cast<std::size_t>(FieldStorageSize(field.DataType(), field.Size()));
    TBookmark mark = RecordBookmark(nullptr);
    // The bytes the field reads during a visit of ForEachRecord, taken without a copy.
    WalkStoredRecords(THiddenRecords::Skip, [&](const TRecord* record, int) {
        const std::uint8_t* slot = m_store->FieldSlot(record, fieldNo, field.Offset());
        const bool present = slot != nullptr && slot[0] != 0;
        std::string_view text;
        if (present) {
            const char* bytes = reinterpret_cast<const char*>(slot + 1);
            std::size_t limit = room;
            if (varField) {
                const TVarBlock* block = m_store->ResolveVarBlock(record, fieldNo);
                bytes = block != nullptr && block->Size > 0
                            ? reinterpret_cast<const char*>(block->Data())
                            : nullptr;
                limit =
                    bytes != nullptr ? std::min(room, static_cast<std::size_t>(block->Size)) : 0;
            }
            if (bytes != nullptr) text = std::string_view(bytes, ::strnlen(bytes, limit));
        }
        PointBookmarkAt(mark, record);
        return visit(mark, present, text);
    });
}

}  // namespace scrivello
