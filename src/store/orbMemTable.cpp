/*
 * Field-value access, settings and the open/close steps of the in-memory table over its record
 * store. CurrentRecordForState picks the record that field reads and writes reach in each dataset
 * state, and ReadFieldValue, StoreFieldBytes and the text shortcuts then work on that record's
 * field slot. In a slot, byte 0 is the presence marker; a variable-length field keeps a block
 * pointer there instead of its bytes. Opening builds definitions and fields, lays out the store
 * (only when not attached) and rebuilds the indexes; closing by the store's owner empties the
 * store and closes the other tables that share it. Most steps hold the store's lock (TStoreLock)
 * for their whole run.
 */
#include "store/orbMemTable.h"

#include <algorithm>
#include <cstring>

#include "store/TableFilter.h"
#include "store/orbErrors.h"

namespace scrivello {

namespace {

// Appends the layout entries of a field and its children, depth first.
void AddLayoutFields(const TField& field, std::vector<TLayoutField>& out,
                     std::vector<TField*>& fields) {
    // A field numbered below 1 gets no entry, and neither do its children, since the recursion
    // never reaches them.
    if (field.FieldNo() < 1) return;
    // at keeps this field's own index, so its descendant count can be filled in once the children
    // have been appended behind it.
    std::size_t at = out.size();
    out.push_back(TLayoutField{field.FieldName(), field.FieldName(), field.DataType(), field.Size(),
                               0, field.FieldKind() != fkData});
    // fields grows in step with out, one entry per layout entry, so the setup hook can map a
    // layout index back to its TField.
    fields.push_back(const_cast<TField*>(&field));
    if (const auto* object = dynamic_cast<const TObjectField*>(&field)) {
        for (const auto& child : object->Children()) AddLayoutFields(*child, out, fields);
    }
    // Example: an object field stored at index 3 with two plain children leaves out.size() at 6,
    // giving 6 - 3 - 1 = 2 descendants.
    out[at].DescendantCount = static_cast<int>(out.size() - at - 1);
}

// The first refused type among the definitions, depth first, raised as the layout does.
void CheckFieldDefTypes(const TFieldDefs& defs) {
    for (int i = 0; i < defs.Count(); ++i) {
        const TFieldDef& def = defs[i];
        // Only an unsupported type is laid out, alone in a throwaway layout, and the probe is
        // discarded afterwards.
        if (!IsSupportedFieldType(def.DataType())) {
            TRecordLayout probe;
            probe.ComputeLayout(
                {TLayoutField{def.Name(), def.DisplayName(), def.DataType(), def.Size(), 0}}, 0, 1,
                mtpfFast, nullptr);
        }
        // Children are checked after their parent, so the first refused type in depth-first order
        // is the one met.
        if (def.HasChildDefs()) CheckFieldDefTypes(def.ChildDefs());
    }
}

}  // namespace

// m_store is the pointer every member goes through; at construction it is the table's own store,
// kept alive by m_ownStore, and the table takes slot 0 of its table list.
TorbCustomMemTable::TorbCustomMemTable()
    : m_ownStore(std::make_unique<TorbCommon>(this)), m_store(m_ownStore.get()) {
    m_store->Tables()[0] = this;
    // The indexes are built only after the store pointer is set, because they are given the table
    // itself.
    m_indexes = std::make_unique<TorbIndexes>(*this);
}

// Close may throw, but the table-list bookkeeping and the release of the key record below still
// run.
TorbCustomMemTable::~TorbCustomMemTable() {
    try {
        Close();
    } catch (...) {
        // A destructor cannot report; the records are released below all the same.
    }
    // An attached table clears only its own entry in the shared list, and only when m_tableNo is
    // in range. A table attached to nothing detaches every other table registered in its store.
    if (m_attachedTo != nullptr) {
        auto& tables = m_store->Tables();
        if (static_cast<std::size_t>(m_tableNo) < tables.size()) tables[m_tableNo] = nullptr;
    } else {
        for (TorbCustomMemTable* other : m_store->Tables()) {
            if (other != nullptr && other != this) other->SetAttachedTo(nullptr);
        }
    }
    // The indexes go first; the key record block is then handed back to the store.
    m_indexes.reset();
    if (m_keyRecord != nullptr) m_store->FreeRecordBlock(m_keyRecord, true, false);
}

// Nothing is reported unless a handler is assigned and the code is in the flags. By default those
// are load, save and copy, so for example mtpcEmpty stays silent.
void TorbCustomMemTable::Progress(int percentage, TorbProgressCode code) {
    if (OnProgress && m_progressFlags.Contains(code)) OnProgress(*this, percentage, code);
}

// The positions -1 (before first) and Count() (after last) yield null.
TRecord* TorbCustomMemTable::RecordAtCursor() const {
    TorbIndex& index = CurrentIndex();
    if (m_cursorPos < 0 || m_cursorPos >= index.Count()) return nullptr;
    return index.Record(m_cursorPos);
}

// An override record wins over every state. In browse, an empty table gives null rather than the
// active buffer.
TRecord* TorbCustomMemTable::CurrentRecordForState() const {
    if (m_overrideRecord != nullptr) return m_overrideRecord;
    switch (State()) {
        case dsBrowse:
            return IsEmpty() ? nullptr : AsRecord(ActiveBuffer());
        case dsEdit:
        case dsInsert:
        case dsNewValue:
        case dsCurValue:
        case dsBlockRead:
            return AsRecord(ActiveBuffer());
        case dsSetKey:
            return m_keyRecord;
        case dsCalcFields:
            return AsRecord(CalcBuffer());
        case dsFilter:
            return m_filterRecord;
        // Follows PriorVersion links from the record now in the active record's slot down to the
        // oldest version. It falls back to the active buffer when that buffer has no slot (SlotNo
        // < 0) or the slot is empty.
        case dsOldValue: {
            TRecord* active = AsRecord(ActiveBuffer());
            if (active == nullptr || active->SlotNo < 0) return active;
            TRecord* record = m_store->RecordAtSlot(active->SlotNo);
            if (record == nullptr) return active;
            while (record->PriorVersion != nullptr) record = record->PriorVersion;
            return record;
        }
        default:
            return nullptr;
    }
}

// --- field values ---

bool TorbCustomMemTable::ReadFieldValue(const TField& field, void* buffer) {
    // The lock is held for the whole read, decompression handler included.
    TStoreLock lock(*m_store);
    if (!m_cursorOpen) return false;
    TRecord* record = CurrentRecordForState();
    if (record == nullptr) return false;
    const int fieldNo = field.FieldNo();
    std::uint8_t* slot = m_store->FieldSlot(record, fieldNo, field.Offset());
    // A zero marker byte means null: false comes back and buffer is left untouched.
    if (slot == nullptr || slot[0] == 0) return false;
    // A null buffer only asks whether a value is present.
    if (buffer == nullptr) return true;
    const bool dataField = field.FieldKind() == fkData && fieldNo >= 1;
    const int storageSize = FieldStorageSize(field.DataType(), field.Size());
    // Fixed-width and non-data fields are copied straight from the bytes after the marker,
    // storageSize of them.
    if (!dataField || !m_store->IsVarField(fieldNo)) {
        std::memcpy(buffer, slot + 1, static_cast<std::size_t>(storageSize));
        return true;
    }
    // A blob field reports presence only; its bytes are not copied here.
    if (IsBlobType(field.DataType())) return true;
    const TVarBlock* block = m_store->ResolveVarBlock(record, fieldNo);
    if (block == nullptr) return true;
    const std::uint8_t* bytes = block->Data();
    int count = block->Size;
    // The decompress handler gets the stored bytes and may grow or shrink result. m_scratch then
    // holds the result, and count drops to the result's length when that is smaller.
    if (m_store->IsCompressedField(fieldNo) && OnDecompressField) {
        m_scratch.assign(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count));
        std::string result = m_scratch;
        OnDecompressField(*this, const_cast<TField&>(field), m_scratch, count, result);
        m_scratch.swap(result);
        bytes = reinterpret_cast<const std::uint8_t*>(m_scratch.data());
        if (count > static_cast<int>(m_scratch.size())) count = static_cast<int>(m_scratch.size());
    }
    // Never more than the field's own room: a handler cannot overrun the caller's buffer.
    if (count > storageSize) count = storageSize;
    if (count > 0) std::memcpy(buffer, bytes, static_cast<std::size_t>(count));
    // The tail past the value is zeroed. For example, 4 stored bytes in a 10-byte field leave 6
    // zero bytes.
    if (count < storageSize)
        std::memset(static_cast<std::uint8_t*>(buffer) + count, 0,
                    static_cast<std::size_t>(storageSize - count));
    return true;
}

// false tells the caller to take the general path; on true, present tells whether the field holds
// a value.
bool TorbCustomMemTable::GetFieldText(const TField& field, std::string& text, bool& present) {
    const int fieldNo = field.FieldNo();
    const bool dataField = field.FieldKind() == fkData && fieldNo >= 1;
    TStoreLock lock(*m_store);
    const bool varField = dataField && m_store->IsVarField(fieldNo);
    // This test comes before present is written, so on false present keeps whatever the caller
    // had.
    if (varField && m_store->IsCompressedField(fieldNo) && OnDecompressField) return false;
    present = false;
    if (!m_cursorOpen) return true;
    const TRecord* record = CurrentRecordForState();
    if (record == nullptr) return true;
    const std::uint8_t* slot = m_store->FieldSlot(record, fieldNo, field.Offset());
    if (slot == nullptr || slot[0] == 0) return true;
    present = true;
    const auto storageSize =
        static_cast<std::size_t>(FieldStorageSize(field.DataType(), field.Size()));
    const char* bytes = reinterpret_cast<const char*>(slot + 1);
    std::size_t room = storageSize;
    // A variable field's text comes from its block, bounded by the smaller of the block size and
    // the field's room. A missing or empty block gives empty text that still counts as present.
    if (varField) {
        const TVarBlock* block = m_store->ResolveVarBlock(record, fieldNo);
        if (block == nullptr || block->Size <= 0) {
            text.clear();
            return true;
        }
        bytes = reinterpret_cast<const char*>(block->Data());
        room = std::min(room, static_cast<std::size_t>(block->Size));
    }
    // strnlen stops at the first zero or at room. With room 10, "abc" followed by zeros gives
    // "abc"; ten non-zero bytes give all 10.
    text.assign(bytes, ::strnlen(bytes, room));
    return true;
}

// record is dereferenced only while m_loading is set, because the && short-circuits.
TVarBlock* TorbCustomMemTable::NewValueBlock(const TRecord* record, std::int32_t size) const {
    if (m_loading && record->InArena()) return NewArenaVarBlock(m_store->Arena(), size);
    return NewUnfilledVarBlock(size);
}

void TorbCustomMemTable::StoreFieldBytes(TRecord* record, const TField& field, std::uint8_t* slot,
                                         const void* buffer, bool notNull) {
    const int fieldNo = field.FieldNo();
    const int storageSize = FieldStorageSize(field.DataType(), field.Size());
    const bool dataField = field.FieldKind() == fkData && fieldNo >= 1;
    // The old block is freed and the slot cleared before anything else, so a null write leaves the
    // field with no block.
    if (dataField && m_store->IsVarField(fieldNo)) {
        FreeVarBlock(TRecordLayout::SlotBlock(slot));
        TRecordLayout::SetSlotBlock(slot, nullptr);
        if (!notNull) return;
        int count = storageSize;
        const auto* bytes = static_cast<const std::uint8_t*>(buffer);
        if (m_store->IsCompressedField(fieldNo)) {
            // Whatever the compress handler returns, count can only shrink, never exceed
            // storageSize, and the handler's result is stored as it comes back.
            if (OnCompressField) {
                std::string value(reinterpret_cast<const char*>(bytes),
                                  static_cast<std::size_t>(count));
                std::string result = value;
                OnCompressField(*this, const_cast<TField&>(field), value, count, result);
                if (count > static_cast<int>(result.size()))
                    count = static_cast<int>(result.size());
                TVarBlock* block = NewValueBlock(record, count);
                if (count > 0)
                    std::memcpy(block->Data(), result.data(), static_cast<std::size_t>(count));
                TRecordLayout::SetSlotBlock(slot, block);
                return;
            }
            // Without a handler, a compressed string keeps the bytes up to and including its first
            // zero. For example, "ab" in a 20-byte field stores 3 bytes.
            if (field.DataType() == ftString || field.DataType() == ftFixedChar) {
                const void* end = std::memchr(bytes, 0, static_cast<std::size_t>(count));
                if (end != nullptr)
                    count = static_cast<int>(static_cast<const std::uint8_t*>(end) - bytes) + 1;
            } else if (field.DataType() == ftWideString) {
                // A wide string starts with a 4-byte length. Example: byteCount 6 with count 40
                // stores 10 bytes; a negative length, or one that does not fit, keeps all 40.
                std::int32_t byteCount;
                std::memcpy(&byteCount, bytes, sizeof byteCount);
                if (byteCount >= 0 && byteCount + 4 < count) count = byteCount + 4;
            }
        }
        TVarBlock* block = NewValueBlock(record, count);
        if (count > 0) std::memcpy(block->Data(), bytes, static_cast<std::size_t>(count));
        TRecordLayout::SetSlotBlock(slot, block);
        return;
    }
    // A fixed field copies its whole storage size. On a null write the old bytes stay, but the
    // caller has already cleared the marker.
    if (notNull) std::memcpy(slot + 1, buffer, static_cast<std::size_t>(storageSize));
}

void TorbCustomMemTable::RaiseReadOnlyField(const TField& field) const {
    DatabaseErrorFmt(kSFieldReadOnly, {field.DisplayName()});
}

// Raises outside a writing state. Read-only refusal is skipped while loading and in the set-key
// and calculated-fields states.
std::uint8_t* TorbCustomMemTable::BeginFieldWrite(TField& field, TDataSetState& state) {
    state = State();
    if (!IsWritingState(state)) DatabaseError(kSNotEditMode, Name());
    TRecord* record = CurrentRecordForState();
    // A null record or slot turns the whole write into a silent no-op for the caller.
    if (record == nullptr) return nullptr;
    std::uint8_t* slot = m_store->FieldSlot(record, field.FieldNo(), field.Offset());
    if (slot == nullptr) return nullptr;
    if (record->OwnedByStore()) m_store->MarkValuesChanged();
    if (!m_loading && (m_readOnly || field.ReadOnly()) && state != dsSetKey &&
        state != dsCalcFields)
        RaiseReadOnlyField(field);
    return slot;
}

// A closed cursor makes the write do nothing, before the lock is even taken.
void TorbCustomMemTable::WriteFieldValue(TField& field, const void* buffer) {
    if (!m_cursorOpen) return;
    TStoreLock lock(*m_store);
    TDataSetState state;
    std::uint8_t* slot = BeginFieldWrite(field, state);
    if (slot == nullptr) return;
    // The value is validated before anything changes, so a refused value leaves the record
    // exactly as it was.
    const TFieldKind kind = field.FieldKind();
    if (kind == fkData || kind == fkCalculated || kind == fkInternalCalc) field.Validate(buffer);
    // A null buffer writes null: the marker is cleared, and StoreFieldBytes frees any variable
    // block.
    slot[0] = buffer != nullptr ? kMarkerPresent : 0;
    StoreFieldBytes(CurrentRecordForState(), field, slot, buffer, buffer != nullptr);
    // Writes made while computing calculated fields, filtering or setting new values raise no
    // field-change event.
    if (state != dsCalcFields && state != dsFilter && state != dsNewValue)
        DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(&field));
}

// false hands the write back to the caller's general path whenever OnValidate or a compress
// handler must see the whole value. That test runs before the cursor check and the lock.
bool TorbCustomMemTable::SetFieldText(TField& field, std::string_view text) {
    const int fieldNo = field.FieldNo();
    const bool varField =
        field.FieldKind() == fkData && fieldNo >= 1 && m_store->IsVarField(fieldNo);
    const bool compressed = varField && m_store->IsCompressedField(fieldNo);
    if (field.OnValidate || (compressed && OnCompressField)) return false;
    if (!m_cursorOpen) return true;
    TStoreLock lock(*m_store);
    TDataSetState state;
    std::uint8_t* slot = BeginFieldWrite(field, state);
    if (slot == nullptr) return true;
    const auto storageSize =
        static_cast<std::size_t>(FieldStorageSize(field.DataType(), field.Size()));
    slot[0] = kMarkerPresent;
    std::uint8_t* room = slot + 1;
    // The previous block is freed before the new one replaces it in the slot.
    if (varField) {
        FreeVarBlock(TRecordLayout::SlotBlock(slot));
        // A compressed field keeps the characters and their terminating zero; any other keeps
        // its whole room.
        const std::size_t count = compressed ? text.size() + 1 : storageSize;
        // Example: "abc" gives a 4-byte block in a compressed field, and a 20-byte block with 17
        // zero bytes in a plain variable field of room 20.
        TVarBlock* block = NewValueBlock(CurrentRecordForState(), static_cast<std::int32_t>(count));
        TRecordLayout::SetSlotBlock(slot, block);
        room = block->Data();
        std::memcpy(room, text.data(), text.size());
        std::memset(room + text.size(), 0, count - text.size());
    } else {
        std::memcpy(room, text.data(), text.size());
        std::memset(room + text.size(), 0, storageSize - text.size());
    }
    if (state != dsCalcFields && state != dsFilter && state != dsNewValue)
        DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(&field));
    return true;
}

// GetFieldData and SetFieldData are the TDataSet entry points and forward unchanged.
bool TorbCustomMemTable::GetFieldData(const TField& field, void* buffer) {
    return ReadFieldValue(field, buffer);
}

void TorbCustomMemTable::SetFieldData(TField& field, const void* buffer) {
    WriteFieldValue(field, buffer);
}

// While LockTable holds the store, every event is swallowed instead of reaching observers.
void TorbCustomMemTable::DataEvent(TDataEvent event, std::intptr_t info) {
    if (!m_store->ThreadProtected()) {
        TDataSet::DataEvent(event, info);
        return;
    }
    // Locked from outside: observers hear nothing, but an edit still counts as a change.
    if (event == deFieldChange && info != 0) {
        const auto* field = reinterpret_cast<const TField*>(info);
        if (field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc) SetModified(true);
    }
}

// Pointing the override at record makes AsVariant read it through CurrentRecordForState. The
// previous override comes back on both return and throw.
TVariant TorbCustomMemTable::GetRecordFieldValue(const TRecord* record, const TField& field) {
    TRecord* saved = m_overrideRecord;
    m_overrideRecord = const_cast<TRecord*>(record);
    try {
        TVariant value = field.AsVariant();
        m_overrideRecord = saved;
        return value;
    } catch (...) {
        m_overrideRecord = saved;
        throw;
    }
}

// --- settings ---

void TorbCustomMemTable::CheckClosedForSetting() const {
    // Every active table that shares the store blocks the setting, not only this one.
    for (TorbCustomMemTable* table : m_store->Tables()) {
        if (table != nullptr && table->Active())
            throw EMemTableError("Table must be closed for this operation.");
    }
}

void TorbCustomMemTable::SetPerformance(TorbPerformance value) {
    m_store->SetPerformance(value);
}

void TorbCustomMemTable::SetEnableVersioning(bool value) {
    m_store->SetEnableVersioning(value);
}

// Only ever raises the maximum: loading 5 and then 3 leaves 5.
void TorbCustomMemTable::NoteLoadedAutoIncValue(std::int32_t value) {
    if (value > m_store->AutoIncMax()) m_store->SetAutoIncMax(value);
}

// The flag is set after the lock is taken and cleared before it is released, so it is true only
// inside the locked span.
void TorbCustomMemTable::LockTable() {
    m_store->Lock();
    m_store->SetThreadProtected(true);
}

void TorbCustomMemTable::UnlockTable() {
    m_store->SetThreadProtected(false);
    m_store->Unlock();
}

// --- opening and closing ---

void TorbCustomMemTable::LookupAutoIncField() {
    // The first ftAutoInc field in field order wins. The store's maximum is reset each time, so
    // loaded values must raise it again.
    m_autoIncField = nullptr;
    for (TField* field : FieldList()) {
        if (field->DataType() == ftAutoInc) {
            m_autoIncField = field;
            break;
        }
    }
    m_store->ResetAutoIncMax();
}

// An attached table copies the definitions of the table it is attached to. Otherwise definitions
// are rebuilt from existing fields, or left as they are when there are none.
void TorbCustomMemTable::InternalInitFieldDefs() {
    if (m_attachedTo != nullptr) {
        GetFieldDefs().Assign(m_attachedTo->GetFieldDefs());
        return;
    }
    if (!GetFields().Empty()) InitFieldDefsFromFields();
}

// The hook captures fields by reference, so it is valid only during this ComputeLayout call. Its
// index is the layout index that AddLayoutFields paired with fields.
void TorbCustomMemTable::ComputeStoreLayout() {
    std::vector<TLayoutField> layoutFields;
    std::vector<TField*> fields;
    for (const auto& field : GetFields()) AddLayoutFields(*field, layoutFields, fields);
    TSetupFieldHook hook;
    if (OnSetupField) {
        hook = [this, &fields](int index, std::uint8_t& flags) {
            OnSetupField(*this, *fields[static_cast<std::size_t>(index)], flags);
        };
    }
    m_store->ComputeLayout(layoutFields, CalcFieldsSize(), AttachMaxCount(), m_store->Performance(),
                           hook);
}

// The table this one is attached to is opened first, so its definitions exist to be copied.
// defaultFields is read before CreateFields changes the answer.
void TorbCustomMemTable::InternalOpen() {
    if (m_attachedTo != nullptr && !m_attachedTo->Active()) m_attachedTo->Open();
    const bool defaultFields = GetFields().Empty();
    TStoreLock lock(*m_store);
    InternalInitFieldDefs();
    // This first lookup sees only the fields that already exist; the one at the end of the branch
    // below also finds fields made by CreateFields.
    LookupAutoIncField();
    if (m_attachedTo == nullptr) {
        if (defaultFields) {
            if (GetFieldDefs().Empty()) throw EMemTableError("There must be at least one field");
            if (GetFieldDefs().Count() > ORB_MAX_FIELDS)
                throw EMemTableError("Too many fielddefs. Please raise ORB_MAX_FIELDS value.");
            CheckFieldDefTypes(GetFieldDefs());
            CreateFields();
            if (OnSetupFieldProperties) {
                for (TField* field : FieldList()) OnSetupFieldProperties(*this, *field);
            }
        } else {
            InitFieldDefsFromFields();
        }
        LookupAutoIncField();
    } else {
        // The attached branch finds the auto-increment field without resetting the shared store's
        // maximum.
        if (defaultFields) CreateFields();
        m_autoIncField = nullptr;
        for (TField* field : FieldList()) {
            if (field->DataType() == ftAutoInc) {
                m_autoIncField = field;
                break;
            }
        }
    }
    SetBookmarkSize(static_cast<int>(sizeof(TBookmarkData)));
    BindFields(true);
    // Only an unattached table lays out the store. On failure the fields are unbound and
    // destroyed, leaving the table without fields.
    try {
        if (m_attachedTo == nullptr) ComputeStoreLayout();
    } catch (...) {
        BindFields(false);
        DestroyFields();
        throw;
    }
    // The cursor restarts before the first record, and the indexes are rebuilt from m_indexDefs
    // with none chosen. The index from CurrentIndex, which SetCurrent(nullptr) left current,
    // supplies the index fields, and the row-order index is loaded.
    m_cursorOpen = true;
    m_cursorPos = -1;
    m_indexes->Clear();
    for (int i = 0; i < m_indexDefs.Count(); ++i) m_indexes->AddIndexDef(m_indexDefs[i]);
    m_indexes->SetCurrent(nullptr);
    m_currentIndexFields = CurrentIndex().FieldList();
    m_indexes->RowOrder()->Load();
}

// m_afterOpenRunning stops a nested call, say from an index switch or a persistent load, from
// running the setup again; such a call only reaches the base DoAfterOpen. The flag is cleared on
// failure too.
void TorbCustomMemTable::DoAfterOpen() {
    if (!m_afterOpenRunning) {
        m_afterOpenRunning = true;
        try {
            m_indexes->MarkIndexesUnsorted();
            SyncIndexesWithDefs();
            // Index field names take precedence over an index name when both are set.
            if (!m_indexFieldNames.empty())
                SetIndexFieldNames(m_indexFieldNames);
            else if (!m_indexName.empty())
                SetIndexName(m_indexName);
            if (m_persistent) LoadPersistentFile();
            OpenFilterAndLink();
        } catch (...) {
            m_afterOpenRunning = false;
            throw;
        }
        m_afterOpenRunning = false;
    }
    TDataSet::DoAfterOpen();
}

// The persistent save runs before a pending edit or insert is cancelled.
void TorbCustomMemTable::DoBeforeClose() {
    if (m_persistent) SavePersistentFile();
    if (State() == dsEdit || State() == dsInsert) Cancel();
    TDataSet::DoBeforeClose();
}

void TorbCustomMemTable::ResetCursorAndIndexes() {
    m_cursorPos = -1;
    m_indexes->EmptyAll();
    m_repositionNo = -1;
}

// Each other active table sharing the store loses its pending edit, record window, cursor and
// index contents, and is told its data changed.
void TorbCustomMemTable::EmptyOtherTables() {
    for (TorbCustomMemTable* table : m_store->Tables()) {
        if (table == nullptr || table == this || !table->Active()) continue;
        if (table->State() == dsEdit || table->State() == dsInsert) table->Cancel();
        table->ClearBuffers();
        table->ResetCursorAndIndexes();
        table->DataEvent(deDataSetChange);
    }
}

// The inner block keeps the store's lock only around the owner's emptying and the closing of the
// other tables; the teardown of this table below runs without it.
void TorbCustomMemTable::InternalClose() {
    {
        TStoreLock lock(*m_store);
        if (m_store->Owner() == this) {
            // The 0 and 100 reports bracket only the emptying of the other tables, not EmptyStore.
            Progress(0, mtpcEmpty);
            EmptyOtherTables();
            Progress(100, mtpcEmpty);
            // The store is emptied only after the other tables have dropped their cursors and
            // index entries.
            m_store->EmptyStore();
            for (TorbCustomMemTable* table : m_store->Tables()) {
                if (table != nullptr && table != this && table->Active()) table->Close();
            }
        }
    }
    m_cursorPos = -1;
    m_indexes->Clear();
    m_indexes->SetCurrent(nullptr);
    m_currentIndexFields.Clear();
    m_cursorOpen = false;
    // Fields are unbound before the key record is freed and before they are destroyed at the end.
    BindFields(false);
    if (m_keyRecord != nullptr) {
        m_store->FreeRecordBlock(m_keyRecord, true, false);
        m_keyRecord = nullptr;
    }
    CloseFilterAndLink();
    DestroyFields();
}

// Every active table, this one included, is reset before the single EmptyStore. Each is then
// refreshed so its window shows the empty store.
void TorbCustomMemTable::EmptyTable() {
    TStoreLock lock(*m_store);
    Progress(0, mtpcEmpty);
    for (TorbCustomMemTable* table : m_store->Tables()) {
        if (table == nullptr || !table->Active()) continue;
        if (table->State() == dsEdit || table->State() == dsInsert) table->Cancel();
        table->ResetCursorAndIndexes();
    }
    m_store->EmptyStore();
    for (TorbCustomMemTable* table : m_store->Tables()) {
        if (table != nullptr && table->Active()) table->Refresh();
    }
    Progress(100, mtpcEmpty);
}

}  // namespace scrivello
