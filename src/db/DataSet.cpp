#include "db/DataSet.h"

#include <algorithm>
#include <cstring>

#include "db/DataSource.h"

namespace scrivello {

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

void Bookmark::Resize(std::size_t size) {
    if (size > kCapacity) {
        throw EDatabaseError(std::string(kSInvalidBookmark));
    }
    for (std::size_t i = size; i < m_size; ++i) {
        m_bytes[i] = 0;
    }
    m_size = static_cast<std::uint8_t>(size);
}

bool Bookmark::operator==(const Bookmark& other) const {
    return m_size == other.m_size && std::memcmp(m_bytes.data(), other.m_bytes.data(), m_size) == 0;
}

// ---------------------------------------------------------------- construction

DataSet::DataSet() : m_fields(this) {}

DataSet::~DataSet() {
    for (DataSource* source : m_dataSources) {
        source->m_dataSet = nullptr;
        source->m_state = dsInactive;
    }
}

void DataSet::Error(std::string_view message) const {
    DatabaseError(message, m_name);
}

void DataSet::CheckActive() const {
    if (m_state == dsInactive) {
        Error(kSDataSetClosed);
    }
}

void DataSet::CheckInactive() const {
    if (m_state != dsInactive) {
        Error(kSDataSetOpen);
    }
}

// ---------------------------------------------------------------- opening and closing

void DataSet::SetActive(bool active) {
    if (active == Active()) {
        return;
    }
    if (active) {
        DoBeforeOpen();
        try {
            OpenCursor();
        } catch (...) {
            m_state = dsInactive;
            CloseCursor();
            throw;
        }
        SetState(dsBrowse);
        DoAfterOpen();
        if (!IsEmpty()) {
            DoAfterScroll();
        }
    } else {
        if (m_state == dsEdit || m_state == dsInsert) {
            Cancel();
        }
        DoBeforeClose();
        SetState(dsInactive);
        CloseCursor();
        DoAfterClose();
    }
}

void DataSet::OpenCursor() {
    m_defaultFields = m_fields.Empty();
    InternalOpen();
    m_internalOpenComplete = true;
    UpdateBufferCount();
    m_bof = true;
}

void DataSet::CloseCursor() {
    m_internalOpenComplete = false;
    ClearBuffers();
    SetBufferCount(0);
    m_calcBuffer = nullptr;
    InternalClose();
}

// ---------------------------------------------------------------- fields

void DataSet::RebuildFieldList() {
    m_fieldList.clear();
    auto add = [this](const Fields& fields, auto& self) -> void {
        for (const auto& field : fields) {
            m_fieldList.push_back(field.get());
            if (auto* object = dynamic_cast<ObjectField*>(field.get())) {
                self(object->Children(), self);
            }
        }
    };
    add(m_fields, add);
}

Field& DataSet::AddField(std::unique_ptr<Field> field) {
    CheckInactive();
    Field& added = m_fields.Add(std::move(field));
    RebuildFieldList();
    return added;
}

void DataSet::CreateFields() {
    auto makeField = [](const FieldDef& def, const std::string& name) {
        std::unique_ptr<Field> field = CreateField(def.DataType(), def.Size());
        field->SetFieldName(name);
        field->SetPrecision(def.Precision());
        field->SetRequired(def.Required());
        field->SetReadOnly(def.Attributes().Contains(faReadonly));
        field->SetVisible(!def.Attributes().Contains(faHiddenCol));
        if (def.InternalCalcField()) {
            field->SetFieldKind(fkInternalCalc);
        }
        return field;
    };
    auto addChildren = [&makeField](const FieldDef& def, Field& field, auto& self) -> void {
        auto* object = dynamic_cast<ObjectField*>(&field);
        if (object == nullptr || !def.HasChildDefs()) {
            return;
        }
        const FieldDefs& children = def.ChildDefs();
        if (def.DataType() == ftArray) {
            const FieldDef& element = children[0];
            for (int i = 0; i < def.Size(); ++i) {
                const std::string name = def.Name() + "[" + std::to_string(i) + "]";
                Field& child = object->Children().Add(makeField(element, name));
                child.m_dataSet = field.GetDataSet();
                self(element, child, self);
            }
        } else {
            for (int i = 0; i < children.Count(); ++i) {
                Field& child = object->Children().Add(makeField(children[i], children[i].Name()));
                child.m_dataSet = field.GetDataSet();
                self(children[i], child, self);
            }
        }
    };
    for (int i = 0; i < m_fieldDefs.Count(); ++i) {
        const FieldDef& def = m_fieldDefs[i];
        Field& field = m_fields.Add(makeField(def, def.Name()));
        addChildren(def, field, addChildren);
    }
    RebuildFieldList();
}

void DataSet::DestroyFields() {
    if (m_defaultFields) {
        m_fields.Clear();
        RebuildFieldList();
    }
}

void DataSet::BindFields(bool binding) {
    m_calcFieldsSize = 0;
    int fieldNo = 0;
    for (Field* field : m_fieldList) {
        if (!binding) {
            continue;
        }
        if (field->FieldKind() == fkCalculated || field->FieldKind() == fkLookup) {
            field->SetFieldNo(-1);
            field->SetOffset(m_calcFieldsSize);
            m_calcFieldsSize += field->DataSize() + 1;
        } else {
            field->SetFieldNo(++fieldNo);
        }
    }
}

void DataSet::InitFieldDefsFromFields() {
    auto addDefs = [](FieldDefs& defs, const Fields& fields, auto& self) -> void {
        for (const auto& field : fields) {
            if (field->FieldKind() != fkData && field->FieldKind() != fkInternalCalc) {
                continue;
            }
            FieldDef& def = defs.AddFieldDef();
            def.SetName(field->FieldName());
            def.SetDataType(field->DataType());
            def.SetSize(field->Size());
            def.SetPrecision(field->Precision());
            def.SetRequired(field->Required());
            def.SetInternalCalcField(field->FieldKind() == fkInternalCalc);
            TFieldAttributes attributes = def.Attributes();
            attributes.Set(faReadonly, field->ReadOnly());
            def.SetAttributes(attributes);
            if (auto* object = dynamic_cast<ObjectField*>(field.get())) {
                if (field->DataType() == ftArray && object->Children().Count() > 0) {
                    const Field& element = object->Children()[0];
                    FieldDef& child = def.ChildDefs().AddFieldDef();
                    child.SetName(element.FieldName());
                    child.SetDataType(element.DataType());
                    child.SetSize(element.Size());
                    def.SetSize(object->Children().Count());
                } else {
                    self(def.ChildDefs(), object->Children(), self);
                }
            }
        }
    };
    m_fieldDefs.Clear();
    addDefs(m_fieldDefs, m_fields, addDefs);
}

void DataSet::GetFieldList(std::vector<Field*>& list, std::string_view names) const {
    std::size_t pos = 0;
    while (pos < names.size()) {
        list.push_back(&FieldByName(ExtractFieldName(names, pos)));
    }
}

bool DataSet::ReadBlobData(const Field&, std::string&) {
    Error(kSNotSupported);
}

void DataSet::WriteBlobData(Field&, std::string_view) {
    Error(kSNotSupported);
}

// ---------------------------------------------------------------- state and notifications

void DataSet::SetState(TDataSetState state) {
    if (m_state != state) {
        m_state = state;
        m_modified = false;
        DataEvent(deUpdateState);
    }
}

TDataSetState DataSet::SetTempState(TDataSetState state) {
    const TDataSetState previous = m_state;
    m_state = state;
    ++m_disableCount;
    m_modified = false;
    return previous;
}

void DataSet::RestoreState(TDataSetState state) {
    m_state = state;
    --m_disableCount;
    m_modified = false;
}

void DataSet::DisableControls() {
    if (m_disableCount == 0) {
        m_disableState = m_state;
    }
    ++m_disableCount;
}

void DataSet::EnableControls() {
    if (m_disableCount == 0) {
        return;
    }
    if (--m_disableCount == 0) {
        if (m_disableState != m_state) {
            DataEvent(deUpdateState);
        }
        if (m_disableState != dsInactive && m_state != dsInactive) {
            DataEvent(deDataSetChange);
        }
    }
}

void DataSet::DataEvent(TDataEvent event, std::intptr_t info) {
    if (event == deFieldChange) {
        auto* field = reinterpret_cast<Field*>(info);
        if (field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc) {
            m_modified = true;
        }
        if (m_state != dsSetKey && m_autoCalcFields && m_calcFieldsSize > 0 && m_recordCount > 0) {
            GetCalcFields(m_buffers[static_cast<std::size_t>(m_activeRecord)]);
        }
        field->Changed();
    }
    if (ControlsDisabled() || m_state == dsBlockRead) {
        return;
    }
    // By index, without a copy: a notification may detach a source, and stepping the cursor
    // must not allocate.
    for (std::size_t i = 0; i < m_dataSources.size(); ++i) {
        m_dataSources[i]->DataEvent(event, info);
    }
}

// ---------------------------------------------------------------- buffer window

TRecordBuffer DataSet::ActiveBuffer() const {
    return m_recordCount > 0 ? m_buffers[static_cast<std::size_t>(m_activeRecord)] : nullptr;
}

void DataSet::UpdateBufferCount() {
    if (!m_internalOpenComplete) {
        return;
    }
    int count = 1;
    for (const DataSource* source : m_dataSources) {
        for (const DataLink* link : source->m_links) {
            count = std::max(count, link->BufferCount());
        }
    }
    SetBufferCount(count);
}

void DataSet::SetBufferCount(int count) {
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
    if (m_recordCount > count) {
        // Keep the active record inside the smaller window.
        const int start = std::max(0, m_activeRecord - (count - 1));
        std::rotate(m_buffers.begin(), m_buffers.begin() + start,
                    m_buffers.begin() + m_recordCount);
        m_activeRecord -= start;
        m_recordCount = std::min(m_recordCount - start, count);
        CursorPosChanged();
    }
    while (static_cast<int>(m_buffers.size()) > count + 1) {
        FreeRecordBuffer(m_buffers.back());
        m_buffers.pop_back();
    }
    m_buffers.reserve(static_cast<std::size_t>(count) + 1);
    while (static_cast<int>(m_buffers.size()) < count + 1) {
        m_buffers.push_back(AllocRecordBuffer());
    }
    m_bufferCount = count;
    if (m_state == dsBrowse || m_state == dsInactive) {
        GetNextRecords();
        GetPriorRecords();
    }
}

void DataSet::ClearBuffers() {
    m_recordCount = 0;
    m_activeRecord = 0;
    m_currentRecord = -1;
    m_bof = true;
    m_eof = true;
}

void DataSet::ActivateBuffers() {
    m_recordCount = 1;
    m_activeRecord = 0;
    m_currentRecord = 0;
    m_bof = false;
    m_eof = false;
}

void DataSet::MoveBuffer(int curIndex, int newIndex) {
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

void DataSet::SetCurrentRecord(int index) {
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

void DataSet::UpdateCursorPos() {
    if (m_recordCount > 0) {
        SetCurrentRecord(m_activeRecord);
    }
}

bool DataSet::GetNextRecord() {
    if (m_buffers.empty()) {
        return false;
    }
    TGetMode mode = gmNext;
    if (m_recordCount > 0) {
        SetCurrentRecord(m_recordCount - 1);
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
                MoveBuffer(0, m_recordCount);
            }
        }
        m_currentRecord = m_recordCount - 1;
    } else {
        CursorPosChanged();
    }
    return ok;
}

bool DataSet::GetPriorRecord() {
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

int DataSet::GetNextRecords() {
    int count = 0;
    while (m_recordCount < m_bufferCount && GetNextRecord()) {
        ++count;
    }
    return count;
}

int DataSet::GetPriorRecords() {
    int count = 0;
    while (m_recordCount < m_bufferCount && GetPriorRecord()) {
        ++count;
    }
    return count;
}

void DataSet::Resync(TResyncMode mode) {
    if (m_buffers.empty()) {
        return;
    }
    TRecordBuffer spare = m_buffers[static_cast<std::size_t>(m_recordCount)];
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
    int count = mode.Contains(rmCenter) ? (m_bufferCount - 1) / 2 : m_activeRecord;
    MoveBuffer(m_recordCount, 0);
    ActivateBuffers();
    try {
        while (count > 0 && GetPriorRecord()) {
            --count;
        }
        GetNextRecords();
        GetPriorRecords();
    } catch (...) {
        DataEvent(deDataSetChange);
        throw;
    }
    DataEvent(deDataSetChange);
}

// ---------------------------------------------------------------- navigation

void DataSet::First() {
    CheckBrowseMode();
    DoBeforeScroll();
    ClearBuffers();
    try {
        InternalFirst();
        GetNextRecord();
        GetNextRecords();
    } catch (...) {
        m_bof = true;
        DataEvent(deDataSetChange);
        throw;
    }
    m_bof = true;
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

void DataSet::Last() {
    CheckBrowseMode();
    DoBeforeScroll();
    ClearBuffers();
    try {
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

int DataSet::MoveBy(int distance) {
    CheckBrowseMode();
    int moved = 0;
    DoBeforeScroll();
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
                const int shift = m_recordCount < m_bufferCount ? 0 : 1;
                if (!GetNextRecord()) {
                    m_eof = true;
                    break;
                }
                scrollCount -= shift;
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
        DataEvent(deDataSetScroll, scrollCount);
        throw;
    }
    DataEvent(deDataSetScroll, scrollCount);
    DoAfterScroll();
    return moved;
}

void DataSet::Refresh() {
    DoBeforeRefresh();
    CheckBrowseMode();
    UpdateCursorPos();
    InternalRefresh();
    Resync({});
    DoAfterRefresh();
}

// ---------------------------------------------------------------- editing

void DataSet::CheckBrowseMode() {
    CheckActive();
    DataEvent(deCheckBrowseMode);
    switch (m_state) {
        case dsEdit:
        case dsInsert:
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

void DataSet::UpdateRecord() {
    if (!IsWritingState(m_state)) {
        Error(kSNotEditing);
    }
    DataEvent(deUpdateRecord);
}

void DataSet::CheckCanModifyOrFail() {
    if (!GetCanModify()) {
        Error(kSDataSetReadOnly);
    }
}

void DataSet::InitRecord(TRecordBuffer buffer) {
    InternalInitRecord(buffer);
    ClearCalcFields(buffer);
    SetBookmarkFlag(buffer, bfInserted);
}

void DataSet::BeginInsertAppend() {
    CheckBrowseMode();
    CheckCanModifyOrFail();
    DoBeforeInsert();
    DoBeforeScroll();
}

void DataSet::EndInsertAppend() {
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
    m_modified = false;
    DataEvent(deDataSetChange);
    DoAfterInsert();
    DoAfterScroll();
}

void DataSet::Append() {
    BeginInsertAppend();
    ClearBuffers();
    TRecordBuffer buffer = m_buffers[0];
    InternalInsert();
    InitRecord(buffer);
    SetBookmarkFlag(buffer, bfEOF);
    m_recordCount = 1;
    m_bof = false;
    GetPriorRecords();
    EndInsertAppend();
}

void DataSet::Insert() {
    BeginInsertAppend();
    const Bookmark oldCurrent = GetBookmark();
    MoveBuffer(m_recordCount, m_activeRecord);
    TRecordBuffer buffer = m_buffers[static_cast<std::size_t>(m_activeRecord)];
    InternalInsert();
    InitRecord(buffer);
    if (m_recordCount == 0) {
        SetBookmarkFlag(buffer, bfBOF);
    } else {
        SetBookmarkData(buffer, oldCurrent);
    }
    if (m_recordCount < m_bufferCount) {
        ++m_recordCount;
    }
    EndInsertAppend();
}

void DataSet::Edit() {
    if (m_state == dsEdit || m_state == dsInsert) {
        return;
    }
    if (m_recordCount == 0) {
        Insert();
        return;
    }
    CheckBrowseMode();
    CheckCanModifyOrFail();
    DoBeforeEdit();
    CheckOperation(&DataSet::InternalEdit, OnEditError);
    GetCalcFields(m_buffers[static_cast<std::size_t>(m_activeRecord)]);
    SetState(dsEdit);
    DataEvent(deRecordChange);
    DoAfterEdit();
}

void DataSet::Post() {
    if (m_state != dsEdit && m_state != dsInsert && m_state != dsSetKey) {
        Error(kSNotEditing);
    }
    DataEvent(deUpdateRecord);
    if (m_state == dsSetKey) {
        return;
    }
    DataEvent(deCheckBrowseMode);
    DoBeforePost();
    CheckOperation(&DataSet::InternalPost, OnPostError);
    SetState(dsBrowse);
    Resync({});
    DoAfterPost();
}

void DataSet::Cancel() {
    if (m_state != dsEdit && m_state != dsInsert) {
        return;
    }
    DataEvent(deCheckBrowseMode);
    DoBeforeCancel();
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

void DataSet::Delete() {
    CheckActive();
    if (m_state == dsInsert || m_state == dsSetKey) {
        Cancel();
        return;
    }
    if (m_recordCount == 0) {
        Error(kSDataSetEmpty);
    }
    CheckBrowseMode();
    if (m_recordCount == 0) {
        Error(kSDataSetEmpty);
    }
    DoBeforeDelete();
    DoBeforeScroll();
    CheckOperation(&DataSet::InternalDelete, OnDeleteError);
    SetState(dsBrowse);
    Resync({});
    DoAfterDelete();
    DoAfterScroll();
}

void DataSet::CheckOperation(void (DataSet::*operation)(), const TDataSetErrorEvent& errorEvent) {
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

void DataSet::InternalPost() {
    CheckRequiredFields();
}

void DataSet::CheckRequiredFields() {
    for (Field* field : m_fieldList) {
        if (field->Required() && !field->ReadOnly() && field->FieldKind() == fkData &&
            field->IsNull()) {
            DatabaseErrorFmt(kSFieldRequired, {field->DisplayName()});
        }
    }
}

// ---------------------------------------------------------------- calculated fields

void DataSet::GetCalcFields(TRecordBuffer buffer) {
    if (m_calcFieldsSize == 0 && !OnCalcFields) {
        return;
    }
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

void DataSet::ClearCalcFields(TRecordBuffer) {}

void DataSet::CalculateFields(TRecordBuffer buffer) {
    m_calcBuffer = buffer;
    if (m_state != dsInternalCalc) {
        ClearCalcFields(buffer);
        for (Field* field : m_fieldList) {
            DataSet* lookup = field->LookupDataSet();
            if (field->FieldKind() != fkLookup || lookup == nullptr || !lookup->Active()) {
                continue;
            }
            std::vector<Field*> keyFields;
            GetFieldList(keyFields, field->KeyFields());
            Variant keys;
            if (keyFields.size() == 1) {
                keys = keyFields[0]->AsVariant();
            } else {
                std::vector<Variant> values;
                for (Field* key : keyFields) {
                    values.push_back(key->AsVariant());
                }
                keys = Variant::Array(std::move(values));
            }
            field->SetAsVariant(
                lookup->Lookup(field->LookupKeyFields(), keys, field->LookupResultField()));
        }
    }
    DoOnCalcFields();
}

// ---------------------------------------------------------------- bookmarks and counting

bool DataSet::BookmarkAvailable() {
    return (m_state == dsBrowse || m_state == dsEdit || m_state == dsInsert) && m_recordCount > 0 &&
           GetBookmarkFlag(m_buffers[static_cast<std::size_t>(m_activeRecord)]) == bfCurrent;
}

Bookmark DataSet::GetBookmark() {
    Bookmark bookmark;
    if (BookmarkAvailable()) {
        bookmark.Resize(static_cast<std::size_t>(m_bookmarkSize));
        GetBookmarkData(m_buffers[static_cast<std::size_t>(m_activeRecord)], bookmark);
    }
    return bookmark;
}

void DataSet::GotoBookmark(const Bookmark& bookmark) {
    if (bookmark.IsEmpty()) {
        return;
    }
    CheckBrowseMode();
    DoBeforeScroll();
    InternalGotoBookmark(bookmark);
    Resync({rmExact, rmCenter});
    DoAfterScroll();
}

bool DataSet::BookmarkValid(const Bookmark&) {
    return false;
}

int DataSet::CompareBookmarks(const Bookmark& left, const Bookmark& right) {
    if (left.IsEmpty() || right.IsEmpty()) {
        return left.IsEmpty() == right.IsEmpty() ? 0 : (left.IsEmpty() ? -1 : 1);
    }
    const int c = std::memcmp(left.Data(), right.Data(), std::min(left.Size(), right.Size()));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int DataSet::RecordCount() {
    CheckActive();
    return GetRecordCount();
}

bool DataSet::FindRecord(bool, bool) {
    return false;
}

// ---------------------------------------------------------------- filtering settings

void DataSet::SetFiltered(bool filtered) {
    if (filtered == m_filtered) {
        return;
    }
    if (Active() && filtered) {
        CheckBrowseMode();
    }
    m_filtered = filtered;
}

void DataSet::SetFilter(std::string text) {
    if (Active() && m_filtered) {
        CheckBrowseMode();
    }
    m_filterText = std::move(text);
}

void DataSet::SetFilterOptions(TFilterOptions options) {
    if (Active() && m_filtered) {
        CheckBrowseMode();
    }
    m_filterOptions = options;
}

void DataSet::SetOnFilterRecord(TFilterRecordEvent handler) {
    m_onFilterRecord = std::move(handler);
}

bool DataSet::IsLinkedTo(const DataSource* source) const {
    while (source != nullptr) {
        const DataSet* dataSet = source->GetDataSet();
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

void DataSet::AddDataSource(DataSource* source) {
    m_dataSources.push_back(source);
    UpdateBufferCount();
}

void DataSet::RemoveDataSource(DataSource* source) {
    m_dataSources.erase(std::remove(m_dataSources.begin(), m_dataSources.end(), source),
                        m_dataSources.end());
    UpdateBufferCount();
}

// ---------------------------------------------------------------- event steps

namespace {

void Fire(const TDataSetNotifyEvent& event, DataSet& dataSet) {
    if (event) {
        event(dataSet);
    }
}

}  // namespace

void DataSet::DoBeforeOpen() {
    Fire(BeforeOpen, *this);
}
void DataSet::DoAfterOpen() {
    Fire(AfterOpen, *this);
}
void DataSet::DoBeforeClose() {
    Fire(BeforeClose, *this);
}
void DataSet::DoAfterClose() {
    Fire(AfterClose, *this);
}
void DataSet::DoBeforeInsert() {
    Fire(BeforeInsert, *this);
}
void DataSet::DoAfterInsert() {
    Fire(AfterInsert, *this);
}
void DataSet::DoBeforeEdit() {
    Fire(BeforeEdit, *this);
}
void DataSet::DoAfterEdit() {
    Fire(AfterEdit, *this);
}
void DataSet::DoBeforePost() {
    Fire(BeforePost, *this);
}
void DataSet::DoAfterPost() {
    Fire(AfterPost, *this);
}
void DataSet::DoBeforeCancel() {
    Fire(BeforeCancel, *this);
}
void DataSet::DoAfterCancel() {
    Fire(AfterCancel, *this);
}
void DataSet::DoBeforeDelete() {
    Fire(BeforeDelete, *this);
}
void DataSet::DoAfterDelete() {
    Fire(AfterDelete, *this);
}
void DataSet::DoBeforeScroll() {
    Fire(BeforeScroll, *this);
}
void DataSet::DoAfterScroll() {
    Fire(AfterScroll, *this);
}
void DataSet::DoBeforeRefresh() {
    Fire(BeforeRefresh, *this);
}
void DataSet::DoAfterRefresh() {
    Fire(AfterRefresh, *this);
}
void DataSet::DoOnCalcFields() {
    Fire(OnCalcFields, *this);
}
void DataSet::DoOnNewRecord() {
    Fire(OnNewRecord, *this);
}

}  // namespace scrivello
