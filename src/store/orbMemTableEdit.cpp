// Changing the table: the new-record step with its auto-increment value, post of an edited
// or inserted record, cancel, delete, and PutFieldValue(s) for records outside the editing
// states (auto-increment values, key records).

#include <cstring>
#include <utility>

#include "db/Bcd.h"
#include "db/DateTime.h"
#include "db/TextCodec.h"
#include "store/orbErrors.h"
#include "store/orbMemTable.h"

namespace scrivello {

// --- new record ---

void TorbCustomMemTable::DoBeforeInsert() {
    // The record number the cursor is on when the insert starts; PostInserted later passes it to
    // index maintenance as the position hint, unless the new record ends up at EOF.
    m_insertPos = GetRecNo();
    TDataSet::DoBeforeInsert();
}

// Nothing happens on entering insert. The active buffer's contents reach the store only when
// PostInserted runs.
void TorbCustomMemTable::InternalInsert() {}

// Nothing happens on entering edit. The buffer is committed to the stored record by PostEdited at
// post.
void TorbCustomMemTable::InternalEdit() {}

void TorbCustomMemTable::DoOnNewRecord() {
    // Master key values go into the detail's link fields first. Default expressions then fill
    // other fields, except for ftLargeint fields.
    ApplyMasterKeysToNewRecord();
    for (TField* field : FieldList()) {
        if (!field->DefaultExpression().empty() && field->DataType() != ftLargeint)
            field->SetAsString(field->DefaultExpression());
    }
    TDataSet::DoOnNewRecord();
    // While loading, no auto-increment value is given. Otherwise the record gets one more than the
    // store's maximum, e.g. AutoIncMax 41 gives 42. The maximum itself is only raised when the
    // record posts, in DoBeforePost.
    if (!m_loading && m_autoIncField != nullptr) {
        TRecord* record = AsRecord(ActiveBuffer());
        if (record != nullptr)
            PutFieldValue(record, *m_autoIncField,
                          TVariant(static_cast<std::int32_t>(m_store->AutoIncMax() + 1)));
    }
}

// --- post ---

void TorbCustomMemTable::DoBeforePost() {
    TDataSet::DoBeforePost();
    // The check only applies to an edit or insert post on a table that has an auto-increment
    // field.
    if (m_autoIncField == nullptr || (State() != dsEdit && State() != dsInsert)) return;
    TRecord* record = AsRecord(ActiveBuffer());
    const std::uint8_t* slot = m_store->FieldSlot(record, m_autoIncField->FieldNo());
    // slot[0] is the presence marker. A null auto-increment value leaves the store's maximum
    // unchanged.
    if (slot == nullptr || slot[0] == 0) return;
    std::int32_t value;
    // The value is read as the 32-bit integer that follows the marker byte, the same layout
    // PutFieldValue writes for ftAutoInc.
    std::memcpy(&value, slot + 1, sizeof value);
    // Raising the maximum to a larger posted value keeps later values above it. For example,
    // posting 100 while the maximum is 42 makes the next new record 101.
    if (value > m_store->AutoIncMax()) m_store->SetAutoIncMax(value);
}

void TorbCustomMemTable::InternalPost() {
    TDataSet::InternalPost();
    if (State() == dsEdit)
        PostEdited();
    else if (State() == dsInsert)
        PostInserted();
}

void TorbCustomMemTable::PostEdited() {
    TStoreLock lock(*m_store);
    TRecord* buffer = AsRecord(ActiveBuffer());
    // The stored record is found through the buffer's bookmark. If there is none, or the buffer's
    // slot now holds another record, the record at the cursor is used.
    TRecord* stored = m_store->BookmarkRecord(buffer, m_tableNo);
    if (stored == nullptr || m_store->RecordAtSlot(buffer->SlotNo) != stored)
        stored = RecordAtCursor();
    if (stored == nullptr) DatabaseError(kSRecordNotFound, Name());
    // Unique keys are checked before any index or stored data is touched.
    m_indexes->CheckUniqueKeys(buffer, stored);
    if (Modified()) {
        buffer->ChangeStatus = csModified;
        // With versioning on, mtvmAllSinceCheckPoint clones the stored record at every modifying
        // post. Any other mode clones only while the buffer has no prior version yet, so the
        // earliest one is kept.
        if (m_store->EnableVersioning() && (m_store->VersioningMode() == mtvmAllSinceCheckPoint ||
                                            buffer->PriorVersion == nullptr)) {
            TRecord* prior = m_store->CloneRecord(stored, true);
            prior->HeaderFlags |= kHeaderOwnedByStore;
            buffer->PriorVersion = prior;
        }
    }
    // All indexes are updated while the stored record still holds the old values and the buffer
    // the new ones. Only then are the buffer's values moved into the stored record.
    MaintainAllIndexes(icEdit, stored, buffer, m_cursorPos);
    m_store->TransferVarData(buffer, stored);
    m_store->MarkValuesChanged();
    stored->HeaderFlags |= kHeaderOwnedByStore;
    // The stored record is stamped with the store's current transaction level.
    stored->TxLevel = m_store->TxLevel();
}

void TorbCustomMemTable::PostInserted() {
    TStoreLock lock(*m_store);
    TRecord* buffer = AsRecord(ActiveBuffer());
    m_indexes->CheckUniqueKeys(buffer, nullptr);
    // The copy takes the buffer's own blocks; the buffer keeps its markers, so that its reads
    // follow the stored record's slot.
    TRecord* copy = m_store->CloneRecordTakingBlocks(buffer);
    copy->HeaderFlags |= kHeaderOwnedByStore;
    try {
        m_store->StoreRecord(copy);
    } catch (const EMemTableFatalError& e) {
        // The record is stored all the same. The post completes (indexes, browse state) and
        // the error is raised once it has, so that the record is neither hidden nor posted
        // a second time by a retried post.
        m_deferredPostError = e.what();
    }
    // The slot and serial numbers are copied back so the buffer's bookmark and its field reads
    // refer to the stored copy.
    copy->TxLevel = m_store->TxLevel();
    buffer->SlotNo = copy->SlotNo;
    buffer->SerialNo = copy->SerialNo;
    // A record stored at EOF is placed by the indexes without a position hint (-1). Otherwise the
    // hint is the record number saved in DoBeforeInsert.
    const bool appended = m_store->BookmarkFlag(copy, m_tableNo) == bfEOF;
    MaintainAllIndexes(icInsert, copy, nullptr, appended ? -1 : m_insertPos);
    m_store->SetBookmarkRecord(buffer, m_tableNo, copy);
}

void TorbCustomMemTable::MaintainAllIndexes(TorbIndexChange change, TRecord* record,
                                            const TRecord* newValues, int hint) {
    // Every open table on the shared store updates its indexes for the same record. Only this
    // table receives the hint, and only its reposition result is kept, for DoAfterPost.
    for (TorbCustomMemTable* table : m_store->Tables()) {
        if (table == nullptr || !table->IsOpen()) continue;
        int reposition = -1;
        table->m_indexes->MaintainIndexes(change, record, newValues, table == this ? hint : -1,
                                          reposition);
        if (table == this) m_repositionNo = reposition;
    }
}

void TorbCustomMemTable::RefreshOtherTables() {
    for (TorbCustomMemTable* table : m_store->Tables()) {
        // Only other tables in browse state are refreshed. Tables in the middle of an edit or
        // insert keep their buffers.
        if (table != nullptr && table != this && table->Active() && table->State() == dsBrowse)
            table->Refresh();
    }
}

void TorbCustomMemTable::DoAfterPost() {
    if (m_attachedAutoRefresh) RefreshOtherTables();
    // The cursor moves to the position reported by index maintenance. The value is then reset to
    // -1 so a later post does not reuse it.
    if (m_autoReposition && m_repositionNo >= 0) {
        m_cursorPos = m_repositionNo;
        m_repositionNo = -1;
        Resync({});
    }
    TDataSet::DoAfterPost();
    // The deferred store error is raised only after the base after-post work has run.
    // std::exchange empties it first, so it is raised once.
    if (!m_deferredPostError.empty()) {
        const std::string message = std::exchange(m_deferredPostError, std::string());
        throw EMemTableFatalError(message);
    }
}

// --- cancel and delete ---

void TorbCustomMemTable::InternalCancel() {
    // Cancelling frees the variable-length blocks held by the active buffer, such as values
    // written there by PutFieldValue.
    if (TRecordBuffer active = ActiveBuffer()) m_store->FreeVarBlocks(AsRecord(active));
}

void TorbCustomMemTable::InternalDelete() {
    TStoreLock lock(*m_store);
    TRecord* record = RecordAtCursor();
    if (record == nullptr) DatabaseError(kSRecordNotFound, Name());
    const int position = m_cursorPos;
    // Every open table removes the record from its indexes before the record is marked or freed.
    MaintainAllIndexes(icDelete, record, nullptr, position);
    // With versioning, the record stays in the store: it is marked csDeleted with a clone as its
    // prior version, and the deleted count grows. A count above zero makes UpdateFilterState turn
    // record testing on.
    if (m_store->EnableVersioning()) {
        TRecord* prior = m_store->CloneRecord(record, true);
        prior->HeaderFlags |= kHeaderOwnedByStore;
        record->PriorVersion = prior;
        record->ChangeStatus = csDeleted;
        record->TxLevel = m_store->TxLevel();
        m_store->SetDeletedCount(m_store->DeletedCount() + 1);
    } else {
        // Without versioning, the record leaves the store and its block is freed.
        m_store->UnstoreRecord(record);
        m_store->FreeRecordBlock(record, true, true);
    }
    // The cursor rests on the next record the table shows.
    if (IsFiltered())
        m_cursorPos = SeekAcceptedRecord(CurrentIndex(), m_cursorPos, 1, false, false);
}

void TorbCustomMemTable::DoAfterDelete() {
    if (m_attachedAutoRefresh) RefreshOtherTables();
    // The reposition value set by index maintenance during the delete is dropped, so DoAfterPost
    // never applies it.
    m_repositionNo = -1;
    TDataSet::DoAfterDelete();
}

void TorbCustomMemTable::InternalRefresh() {
    TorbIndex& index = CurrentIndex();
    // The cursor is clamped to the index count, one past the last record. For example, count 5 and
    // position 7 give 5.
    if (m_cursorPos > index.Count()) m_cursorPos = index.Count();
}

// --- PutFieldValue ---

namespace {

double VariantToDateTime(const TVariant& value) {
    switch (value.Type()) {
        case varInteger:
        case varSingle:
        case varDouble:
        case varDate:
            // Numeric and date variants are taken as a date-time number. Any other type is parsed
            // from its text.
            return value.AsDouble();
        default:
            return TextToDateTime(value.AsString());
    }
}

}  // namespace

void TorbCustomMemTable::PutFieldValue(TRecord* record, TField& field, const TVariant& value) {
    TStoreLock lock(*m_store);
    std::uint8_t* slot = m_store->FieldSlot(record, field.FieldNo(), field.Offset());
    if (slot == nullptr) return;
    // Only store-owned records mark the store's values as changed. Buffers and the master key
    // record do not.
    if (record->OwnedByStore()) m_store->MarkValuesChanged();
    const TFieldType type = field.DataType();
    const int storageSize = FieldStorageSize(type, field.Size());
    // Null or empty: the marker is cleared. A variable-length data field also has its block freed
    // and its pointer cleared. Any other field has its bytes zeroed.
    if (value.IsNullOrEmpty()) {
        slot[0] = 0;
        if (field.FieldKind() == fkData && field.FieldNo() >= 1 &&
            m_store->IsVarField(field.FieldNo())) {
            FreeVarBlock(TRecordLayout::SlotBlock(slot));
            TRecordLayout::SetSlotBlock(slot, nullptr);
        } else {
            std::memset(slot + 1, 0, static_cast<std::size_t>(storageSize));
        }
        return;
    }
    slot[0] = kMarkerPresent;
    // The staging buffer is zero-filled to the field's storage size, so a shorter value leaves
    // trailing zeros.
    m_putBuffer.assign(static_cast<std::size_t>(storageSize), '\0');
    char* out = m_putBuffer.data();
    switch (type) {
        case ftString:
        case ftFixedChar:
        case ftGuid: {
            const std::string text = value.AsString();
            // The text is cut by Utf8CharPrefix with field.Size() as its limit before it is
            // copied.
            const std::string_view cut =
                Utf8CharPrefix(text, static_cast<std::size_t>(field.Size()));
            std::memcpy(out, cut.data(), cut.size());
            break;
        }
        case ftSmallint: {
            const auto v = static_cast<std::int16_t>(value.AsInteger());
            std::memcpy(out, &v, sizeof v);
            break;
        }
        case ftWord: {
            const auto v = static_cast<std::uint16_t>(value.AsInteger());
            std::memcpy(out, &v, sizeof v);
            break;
        }
        case ftInteger:
        case ftAutoInc: {
            const std::int32_t v = value.AsInteger();
            std::memcpy(out, &v, sizeof v);
            break;
        }
        case ftBoolean: {
            // A boolean is stored as a 16-bit 1 or 0.
            const std::int16_t v = value.AsBoolean() ? 1 : 0;
            std::memcpy(out, &v, sizeof v);
            break;
        }
        case ftFloat:
        case ftCurrency: {
            const double v = value.AsDouble();
            std::memcpy(out, &v, sizeof v);
            break;
        }
        case ftBCD:
        case ftFMTBcd: {
            // The precision is Size + 1 when Size is at least Precision, otherwise Precision,
            // clamped to 1..64. Places is Size capped at the precision and never below 0. For
            // example, Size 2 and Precision 10 give 10 and 2; Size 4 and Precision 3 give 5 and 4.
            int precision =
                field.Size() >= field.Precision() ? field.Size() + 1 : field.Precision();
            if (precision < 1) precision = 1;
            if (precision > 64) precision = 64;
            const int places = field.Size() > precision ? precision : field.Size();
            TBcd bcd;
            // A value CurrToBCD cannot convert raises a field range error naming the field.
            if (!CurrToBCD(value.AsCurrency(), bcd, precision, places < 0 ? 0 : places))
                throw EDatabaseError(FormatMessage(
                    kSFieldRangeError, {value.AsString(), field.DisplayName(), "-", "-"}));
            std::memcpy(out, &bcd, sizeof bcd);
            break;
        }
        case ftDate:
        case ftTime:
        case ftDateTime: {
            const TTimeStamp stamp = DateTimeToTimeStamp(VariantToDateTime(value));
            // A date keeps only the time stamp's date part, a time only its time part, and a
            // date-time the whole stamp as milliseconds in a double.
            if (type == ftDate) {
                std::memcpy(out, &stamp.Date, sizeof stamp.Date);
            } else if (type == ftTime) {
                std::memcpy(out, &stamp.Time, sizeof stamp.Time);
            } else {
                const double msecs = TimeStampToMSecs(stamp);
                std::memcpy(out, &msecs, sizeof msecs);
            }
            break;
        }
        case ftWideString: {
            std::u16string text = value.AsWideString();
            // The text is cut to field.Size() UTF-16 units. It is stored as a 32-bit byte count
            // followed by the units, e.g. "abc" becomes 6 and then six bytes.
            if (text.size() > static_cast<std::size_t>(field.Size()))
                text.resize(static_cast<std::size_t>(field.Size()));
            const auto byteCount = static_cast<std::int32_t>(text.size() * 2);
            std::memcpy(out, &byteCount, sizeof byteCount);
            std::memcpy(out + 4, text.data(), static_cast<std::size_t>(byteCount));
            break;
        }
        case ftLargeint: {
            const std::int64_t v = value.AsInt64();
            std::memcpy(out, &v, sizeof v);
            break;
        }
        case ftTimeStamp: {
            const TSQLTimeStamp stamp = DateTimeToSQLTimeStamp(VariantToDateTime(value));
            std::memcpy(out, &stamp, sizeof stamp);
            break;
        }
        default:
            return;  // nothing is stored; the marker stays set
    }
    // The staged bytes go into the record's slot through StoreFieldBytes.
    StoreFieldBytes(record, field, slot, out, true);
}

void TorbCustomMemTable::PutFieldValues(TRecord* record, std::string_view fieldNames,
                                        const TVariant& values) {
    std::vector<TField*> fields;
    std::size_t pos = 0;
    while (pos < fieldNames.size()) {
        const std::string name = ExtractFieldName(fieldNames, pos);
        // ExtractFieldName advances pos itself. Empty names, as between doubled separators, are
        // skipped.
        if (!name.empty()) fields.push_back(&FieldByName(name));
    }
    // Each item must be a scalar; a nested array is rejected before anything is written.
    if (values.IsArray()) {
        for (const TVariant& item : values.Items()) {
            if (item.IsArray())
                throw EMemTableError("Values variant array has invalid dimension count");
        }
    }
    if (fields.empty()) throw EMemTableError("There must be at least one field");
    // A single value can only go to a single field.
    if (!values.IsArray()) {
        if (fields.size() > 1) throw EMemTableError("More fields than values");
        PutFieldValue(record, *fields[0], values);
        return;
    }
    // Extra values beyond the field count are ignored. For example, fields "A;B" with three values
    // write only the first two.
    if (values.ArrayLength() < fields.size()) throw EMemTableError("More fields than values");
    for (std::size_t i = 0; i < fields.size(); ++i) PutFieldValue(record, *fields[i], values[i]);
}

}  // namespace scrivello
