// The record filter of the table and its master/detail link: which stored records the
// cursor, the record count and the searches may rest on, and the settings that change it
// (Filter, Filtered, OnFilterRecord, MasterSource, MasterFields, DetailFields), and the binding
// of the filter program to the table's fields (TTableFilter).

#include <algorithm>

#include "db/Fields.h"
#include "db/FilterCompiler.h"
#include "store/TableFilter.h"
#include "store/orbMemTable.h"

namespace scrivello {

namespace {

constexpr std::string_view kSSelfReferencingLink =
    "Selfreferencing master/detail relations not allowed.";

}  // namespace

bool TorbCustomMemTable::AcceptRecord(TRecord* record, bool force) {
    // Unless forced, a table with no record testing in force accepts every record without running
    // any stage.
    if (!force && !m_isFiltered) return true;

    // Field values are read from the record under test until the test ends, however it ends.
    struct TFilterScope {
        TorbCustomMemTable& Table;
        TDataSetState PreviousState;
        TRecord* PreviousRecord;
        ~TFilterScope() {
            Table.m_filterRecord = PreviousRecord;
            Table.RestoreState(PreviousState);
        }
    } scope{*this, SetTempState(dsFilter), m_filterRecord};
    m_filterRecord = record;

    // Calculated fields are computed for the record under test when indexes depend on them.
    if (m_recalcOnIndex) RecalcIndexRecord(record);

    if (MasterLinkInForce()) {
        const TorbFieldList& keys = LinkKeyList();
        const int masterCount = static_cast<int>(m_masterLink->GetFields().size());
        // The first masterCount link keys are compared with the master key record. Any difference
        // rejects the record before the filter stages run.
        if (CompareRecordKeys(Common(), keys, masterCount, MasterKeyRecord(), record, false, false,
                              cmLexical) != 0)
            return false;
    }

    // force runs the filter stages even when Filtered() is off.
    if (force || Filtered()) {
        if (const TFilterRecordEvent& handler = OnFilterRecord()) {
            bool accept = true;
            handler(*this, accept);
            // A rejection by the handler means the compiled expression is not evaluated.
            if (!accept) return false;
        }
        if (m_compiledFilter) return m_compiledFilter->EvaluateFilter(record);
    }
    return true;
}

void TorbCustomMemTable::UpdateFilterState() {
    TStoreLock lock(Common());
    // Testing is needed when there are deleted records still stored, when an active filter has an
    // expression or handler, or when the master link is in force.
    m_isFiltered = Common().DeletedCount() > 0 ||
                   (Filtered() && (m_compiledFilter != nullptr || OnFilterRecord() != nullptr)) ||
                   MasterLinkInForce();
}

const TorbFieldList& TorbCustomMemTable::LinkKeyList() const {
    // The detail fields give the link keys when set; otherwise the current index's fields do.
    return m_detailKeys.Empty() ? m_currentIndexFields : m_detailKeys;
}

bool TorbCustomMemTable::MasterLinkInForce() const {
    return m_masterLinkInUse && MasterSource() != nullptr && !m_masterLink->FieldNames().empty() &&
           !LinkKeyList().Empty();
}

void TorbCustomMemTable::CompileFilter(std::string_view text, TFilterOptions options) {
    m_compiledFilter.reset();
    // A blank filter text leaves the table with no compiled program.
    text = TrimFilterText(text);
    if (text.empty()) return;
    std::vector<TFilterFieldInfo> fields;
    fields.reserve(FieldList().size());
    for (const TField* field : FieldList())
        fields.push_back(
            {field->FieldName(), field->DataType(), field->FieldKind(), field->FieldNo()});
    TFilterBuffer buffer = CompileFilterExpression(text, options, fields);
    m_compiledFilter = std::make_unique<TTableFilter>(*this, std::move(buffer));
}

void TorbCustomMemTable::SetFilter(std::string text) {
    TDataSet::SetFilter(std::move(text));
    // The old program is dropped even while closed. OpenFilterAndLink compiles the filter again at
    // open.
    m_compiledFilter.reset();
    if (!IsOpen()) return;
    CompileFilter(Filter(), FilterOptions());
    UpdateFilterState();
    // Only an active filter reloads the view from the first record.
    if (Filtered()) {
        ClearBuffers();
        First();
    }
}

void TorbCustomMemTable::SetFiltered(bool filtered) {
    if (filtered == Filtered()) return;
    TDataSet::SetFiltered(filtered);
    if (!IsOpen()) return;
    if (filtered && m_compiledFilter == nullptr && !Filter().empty()) {
        // Turning the filter on with text but no program goes through SetFilter. That call
        // compiles the text and, with Filtered() now true, clears the buffers and moves to the
        // first record.
        SetFilter(Filter());
        UpdateFilterState();
        return;
    }
    UpdateFilterState();
    ClearBuffers();
    First();
}

void TorbCustomMemTable::SetOnFilterRecord(TFilterRecordEvent handler) {
    TDataSet::SetOnFilterRecord(std::move(handler));
    UpdateFilterState();
}

void TorbCustomMemTable::SetMasterSource(TDataSource* source) {
    // A source that is linked back to this table is refused before anything changes.
    if (source != nullptr && IsLinkedTo(source)) Error(kSSelfReferencingLink);
    m_masterLink->OnMasterChange = [this](TMasterDataLink&) { MasterChanged(); };
    m_masterLink->OnMasterDisable = [this](TMasterDataLink&) { MasterDisabled(); };
    m_masterLink->SetDataSource(source);
}

void TorbCustomMemTable::SetMasterFields(std::string value) {
    // A copy is kept in the table because the value itself is moved into the master link.
    m_masterFields = value;
    m_masterLink->SetFieldNames(std::move(value));
}

void TorbCustomMemTable::SetDetailFields(std::string value) {
    m_detailFields = std::move(value);
    if (!IsOpen()) return;
    // The detail key list is built only while open; OpenFilterAndLink builds it at open.
    if (m_detailFields.empty())
        m_detailKeys.Clear();
    else
        BuildFieldList(FieldListSource(), m_detailKeys, m_detailFields);
}

void TorbCustomMemTable::SetMasterLinkInUse(bool inUse) {
    m_masterLinkInUse = inUse;
    UpdateFilterState();
}

void TorbCustomMemTable::MasterChanged() {
    UpdateFilterState();
    const std::vector<TField*>& masterFields = m_masterLink->GetFields();
    if (masterFields.empty() || !IsOpen()) return;
    const TorbFieldList& keys = LinkKeyList();
    // The master's current values are written into the key record, then the view restarts from the
    // first record under the new key.
    if (!keys.Empty()) TakeMasterKey(masterFields, keys);
    First();
}

void TorbCustomMemTable::MasterDisabled() {
    UpdateFilterState();
    if (!IsOpen()) return;
    // The master is closing or going away, possibly from its destructor, so a record test
    // that fails here must not escape. The table is left before its first row; the same
    // error comes back at its next fetch, which tests the same records again.
    try {
        First();
    } catch (const std::exception&) {
        ClearBuffers();
        InternalFirst();
    }
}

void TorbCustomMemTable::OpenFilterAndLink() {
    if (m_detailFields.empty())
        m_detailKeys.Clear();
    else
        BuildFieldList(FieldListSource(), m_detailKeys, m_detailFields);
    CompileFilter(Filter(), FilterOptions());
    UpdateFilterState();
    // A master that is already open gives the detail its current key at once.
    const std::vector<TField*>& masterFields = m_masterLink->GetFields();
    const TorbFieldList& keys = LinkKeyList();
    if (!m_masterLink->Active() || masterFields.empty() || keys.Empty()) return;
    TakeMasterKey(masterFields, keys);
}

TRecord* TorbCustomMemTable::MasterKeyRecord() {
    // The key record is allocated on first use and freed by ReleaseMasterKeyRecord.
    if (m_masterKeyRecord == nullptr) {
        m_masterKeyRecord = Common().NewRecordBlock();
        Common().InitRecordBlock(m_masterKeyRecord);
    }
    return m_masterKeyRecord;
}

void TorbCustomMemTable::TakeMasterKey(const std::vector<TField*>& masterFields,
                                       const TorbFieldList& keys) {
    TRecord* keyRecord = MasterKeyRecord();
    // Only as many keys as both lists have are taken, e.g. three master fields and two link keys
    // give two.
    const int count = std::min(static_cast<int>(masterFields.size()), keys.Count());
    for (int i = 0; i < count; ++i)
        PutFieldValue(keyRecord, *keys[i].Field,
                      masterFields[static_cast<std::size_t>(i)]->AsVariant());
}

void TorbCustomMemTable::CloseFilterAndLink() {
    m_compiledFilter.reset();
    ReleaseMasterKeyRecord();
    m_detailKeys.Clear();
}

void TorbCustomMemTable::ReleaseMasterKeyRecord() {
    if (m_masterKeyRecord == nullptr) return;
    Common().FreeRecordBlock(m_masterKeyRecord, true, false);
    m_masterKeyRecord = nullptr;
}

void TorbCustomMemTable::ApplyMasterKeysToNewRecord() {
    if (!m_masterLink->Active()) return;
    const std::vector<TField*>& masterFields = m_masterLink->GetFields();
    const TorbFieldList& keys = LinkKeyList();
    const int count = std::min(static_cast<int>(masterFields.size()), keys.Count());
    for (int i = 0; i < count; ++i)
        keys[i].Field->SetAsVariant(masterFields[static_cast<std::size_t>(i)]->AsVariant());
}

TTableFilter::TTableFilter(TorbCustomMemTable& table, TFilterBuffer buffer)
    : m_table(table), m_program(std::move(buffer), *this) {}

bool TTableFilter::EvaluateFilter(TRecord* record) {
    // Field values read through the table come from the record under test.
    TOverrideRecordScope scope(m_table, record);
    return m_program.Evaluate(record);
}

bool TTableFilter::AdmitsCurrentRecord() {
    // The override record, the visited one during a walk, comes first as for any field read.
    TRecord* record = m_table.OverrideRecord();
    return m_program.Evaluate(record != nullptr ? record : m_table.CurrentRecordForState());
}

int TTableFilter::FindFilterField(std::string_view name) {
    TField* field = m_table.FindField(name);
    if (field == nullptr) return -1;
    // Every lookup appends an entry, and the handle is its index. The same name looked up twice
    // gets two handles.
    m_fields.push_back(field);
    return static_cast<int>(m_fields.size()) - 1;
}

TVariant TTableFilter::FilterFieldValue(int handle, const TRecord*) {
    // The record argument is not used. The value comes through the field, which reads the override
    // record set by EvaluateFilter.
    return m_fields[static_cast<std::size_t>(handle)]->AsVariant();
}

TFilterFieldReader::TInlineText TTableFilter::FilterInlineText(int handle) {
    const TField* field = m_fields[static_cast<std::size_t>(handle)];
    TInlineText result;
    const TorbCommon& store = m_table.Common();
    const int fieldNo = field->FieldNo();
    // Inline text is offered only for a stored ftString data field with a valid field number and
    // offset. Otherwise the result stays empty.
    if (field->DataType() != ftString || field->FieldKind() != fkData || fieldNo < 1 ||
        fieldNo > store.FieldCount() || store.FieldOffset(fieldNo) < 0)
        return result;
    // A compressed value is read through the table's handler when it has one.
    if (store.IsVarField(fieldNo) && store.IsCompressedField(fieldNo) && m_table.OnDecompressField)
        return result;
    result.Layout = &store;
    result.FieldNo = fieldNo;
    // The inline size is the field's storage size for ftString.
    result.size = FieldStorageSize(ftString, field->Size());
    if (store.IsVarField(fieldNo)) result.VarStore = &store;
    return result;
}

}  // namespace scrivello
