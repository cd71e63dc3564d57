#include "db/TestDataSet.h"

#include <algorithm>

namespace scrivello::testing {

TGetResult TestDataSet::GetRecord(TRecordBuffer buffer, TGetMode mode, bool) {
    const int count = static_cast<int>(rows.size());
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
    Buf* b = B(buffer);
    const Row& row = rows[static_cast<std::size_t>(m_pos)];
    b->id = row.id;
    b->flag = bfCurrent;
    b->values = row.values;
    b->values.resize(FieldList().size());
    GetCalcFields(buffer);
    return grOK;
}

void TestDataSet::InternalOpen() {
    if (GetFieldDefs().Empty() && DefaultFields()) {
        Error(kSNoFieldDefs);
    }
    if (DefaultFields()) {
        CreateFields();
    }
    BindFields(true);
    SetBookmarkSize(sizeof(int));
    m_pos = -1;
    m_open = true;
}

void TestDataSet::InternalClose() {
    BindFields(false);
    DestroyFields();
    m_pos = -1;
    m_open = false;
}

void TestDataSet::InternalEdit() {
    Log("InternalEdit");
    if (failEdits > 0) {
        --failEdits;
        Error("Record locked");
    }
}

void TestDataSet::InternalPost() {
    Log("InternalPost");
    DataSet::InternalPost();
    if (failPosts > 0) {
        --failPosts;
        Error("Post failed");
    }
    Buf* b = B(ActiveBuffer());
    if (State() == dsInsert) {
        Row row{m_nextId++, b->values};
        int at = static_cast<int>(rows.size());
        if (b->flag != bfEOF) {
            const int before = FindRow(b->id);
            at = before >= 0 ? before : 0;
        }
        rows.insert(rows.begin() + at, row);
        m_pos = at;
    } else {
        rows[static_cast<std::size_t>(m_pos)].values = b->values;
    }
}

void TestDataSet::InternalDelete() {
    Log("InternalDelete");
    if (failDeletes > 0) {
        --failDeletes;
        Error("Delete failed");
    }
    rows.erase(rows.begin() + m_pos);
}

int TestDataSet::GetRecNo() {
    TRecordBuffer active = ActiveBuffer();
    if (active == nullptr || B(active)->flag != bfCurrent) {
        return -1;
    }
    const int row = FindRow(B(active)->id);
    return row < 0 ? -1 : row + 1;
}

void TestDataSet::ClearCalcFields(TRecordBuffer buffer) {
    Buf* b = B(buffer);
    const auto& list = FieldList();
    b->values.resize(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i]->FieldKind() == fkCalculated || list[i]->FieldKind() == fkLookup) {
            b->values[i].reset();
        }
    }
}

int TestDataSet::SlotOf(const Field& field) const {
    const auto& list = FieldList();
    return static_cast<int>(std::find(list.begin(), list.end(), &field) - list.begin());
}

TestDataSet::Buf* TestDataSet::RecordForState() const {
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

bool TestDataSet::GetFieldData(const Field& field, void* buffer) {
    Buf* record = RecordForState();
    const int slot = SlotOf(field);
    if (record == nullptr || slot >= static_cast<int>(record->values.size())) {
        return false;
    }
    const auto& value = record->values[static_cast<std::size_t>(slot)];
    if (!value) {
        return false;
    }
    if (buffer != nullptr) {
        std::memcpy(buffer, value->data(), value->size());
    }
    return true;
}

void TestDataSet::SetFieldData(Field& field, const void* buffer) {
    if (State() != dsEdit && State() != dsInsert && State() != dsCalcFields) {
        Error(kSNotEditMode);
    }
    Buf* record = RecordForState();
    if (record == nullptr) {
        return;
    }
    if (field.ReadOnly() && State() != dsCalcFields) {
        DatabaseErrorFmt(kSFieldReadOnly, {field.DisplayName()});
    }
    field.Validate(buffer);
    auto& value = record->values[static_cast<std::size_t>(SlotOf(field))];
    if (buffer == nullptr) {
        value.reset();
    } else {
        value = std::string(static_cast<const char*>(buffer),
                            static_cast<std::size_t>(field.DataSize()));
    }
    if (State() != dsCalcFields) {
        DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(&field));
    }
}

EventRecorder::~EventRecorder() {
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
    m_dataSet.hookLog = nullptr;
}

EventRecorder::EventRecorder(TestDataSet& dataSet) : m_dataSet(dataSet) {
    const auto add = [this](TDataSetNotifyEvent& event, const char* name) {
        event = [this, name](DataSet&) { log.push_back(name); };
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
    dataSet.hookLog = &log;
    m_source.SetDataSet(&dataSet);
    SetDataSource(&m_source);
}

void EventRecorder::StateChanged() {
    static const char* const kNames[] = {
        "dsInactive",   "dsBrowse",       "dsEdit",     "dsInsert",   "dsSetKey",
        "dsCalcFields", "dsFilter",       "dsNewValue", "dsOldValue", "dsCurValue",
        "dsBlockRead",  "dsInternalCalc", "dsOpening"};
    const DataSet* dataSet = GetDataSet();
    log.push_back(std::string("link:State(") +
                  kNames[dataSet != nullptr ? dataSet->State() : dsInactive] + ")");
}

}  // namespace scrivello::testing
