/*
 * Carries out the memory-table side of the stream-format runs. RunSave and RunLoad wrap the table
 * in a short-lived adapter and pass it to the generic runs, whose calls then arrive here. On
 * saving, the run reads field and index definitions, walks records through the current index or
 * the store's slots, and fires the table's record and field events. On loading, this table and
 * every other table on its store are closed, field and index definitions are rebuilt, and records
 * are appended to the store between BeginRecordLoad and EndRecordLoad. Settings that only a live
 * field can hold wait in m_pending from AddField until Open.
 */
#include "format/MemTableStreamAdapter.h"

#include <cmath>
#include <typeinfo>

#include "format/orbCustomStreamFormat.h"

namespace scrivello {

// ---- the framework's runs over a memory table

void TorbCustomStreamFormat::RunSave(TorbCustomMemTable& table, TStream& stream) {
    // The adapter borrows the table only for this call, and the cast selects the overload over the
    // generic interface.
    TMemTableStreamAdapter adapter(table);
    RunSave(static_cast<TStreamTable&>(adapter), stream);
}

void TorbCustomStreamFormat::RunLoad(TorbCustomMemTable& table, TStream& stream) {
    TMemTableStreamAdapter adapter(table);
    RunLoad(static_cast<TStreamTable&>(adapter), stream);
}

// ---- shape

int TMemTableStreamAdapter::FieldCount() {
    return static_cast<int>(m_table.FieldList().size());
}

// Copies the field's definition settings into a plain record that the format can write without
// touching TField.
TStreamFieldInfo TMemTableStreamAdapter::FieldInfo(int field) {
    const TField& f = At(field);
    TStreamFieldInfo info;
    info.FieldName = f.FieldName();
    info.DataType = f.DataType();
    info.Size = f.Size();
    info.DisplayName = f.DisplayName();
    info.EditMask = f.EditMask();
    info.DisplayWidth = f.DisplayWidth();
    info.Required = f.Required();
    info.ReadOnly = f.ReadOnly();
    info.Kind = f.FieldKind();
    info.DefaultExpression = f.DefaultExpression();
    info.Visible = f.Visible();
    return info;
}

// Builds one entry per definition, in definition order, and turns each option in the option set
// into its own flag.
std::vector<TStreamIndexInfo> TMemTableStreamAdapter::IndexDefList() {
    std::vector<TStreamIndexInfo> list;
    const TIndexDefs& defs = m_table.GetIndexDefs();
    for (int i = 0; i < defs.Count(); ++i) {
        const TIndexDef& def = defs[i];
        TStreamIndexInfo info;
        info.Name = def.Name();
        info.Fields = def.Fields();
        info.Primary = def.Options().Contains(ixPrimary);
        info.Descending = def.Options().Contains(ixDescending);
        info.CaseInsensitive = def.Options().Contains(ixCaseInsensitive);
        info.NonMaintained = def.Options().Contains(ixNonMaintained);
        info.Unique = def.Options().Contains(ixUnique);
        list.push_back(std::move(info));
    }
    return list;
}

// ---- lifecycle

void TMemTableStreamAdapter::Progress(int percent, bool saving) {
    m_table.Progress(percent, saving ? mtpcSave : mtpcLoad);
}

// Keeps a bookmark only for an active, non-empty table with AutoReposition on. It also returns
// false when the table hands back an empty bookmark, so the caller knows whether there is a
// position to return to.
bool TMemTableStreamAdapter::KeepPosition() {
    if (!m_table.Active() || m_table.IsEmpty() || !m_table.AutoReposition()) return false;
    m_bookmark = m_table.GetBookmark();
    return !m_bookmark.IsEmpty();
}

// When BookmarkValid rejects the kept bookmark, the table goes to its first record instead. The
// bookmark is cleared in both cases, but an inactive table returns early and leaves it kept.
void TMemTableStreamAdapter::ReturnToKeptPosition() {
    if (!m_table.Active()) return;
    if (m_table.BookmarkValid(m_bookmark))
        m_table.GotoBookmark(m_bookmark);
    else
        m_table.First();
    m_bookmark.Clear();
}

void TMemTableStreamAdapter::First() {
    if (m_table.Active()) m_table.First();
}

void TMemTableStreamAdapter::RebuildIndexes() {
    // Every open table on the shared store has its indexes marked unsorted and reloaded, because
    // the store's records sit under all of them. Null entries and closed tables are skipped.
    for (TorbCustomMemTable* table : m_table.Common().Tables()) {
        if (table == nullptr || !table->IsOpen()) continue;
        table->Indexes().MarkIndexesUnsorted();
        table->Indexes().ReloadAll();
    }
}

void TMemTableStreamAdapter::ClearBuffers() {
    if (m_table.Active()) m_table.ClearRecordBuffers();
}

void TMemTableStreamAdapter::Refresh() {
    if (m_table.Active()) m_table.Refresh();
}

// ---- definitions

void TMemTableStreamAdapter::CloseForDefinitions() {
    // This table closes first, then every other table on the same store, so none of them is open
    // while the field definitions are cleared and rebuilt. Clearing m_pending drops settings left
    // from an earlier run.
    m_table.Close();
    for (TorbCustomMemTable* table : m_table.Common().Tables())
        if (table != nullptr && table != &m_table) table->Close();
    m_table.GetFieldDefs().Clear();
    m_pending.clear();
}

// Only the name, type, size and required flag fit in the definition, and the internal-calc kind is
// set on it. The other settings belong on the TField that Open creates, so they wait in m_pending.
void TMemTableStreamAdapter::AddField(const TStreamFieldInfo& info) {
    TFieldDef& def =
        m_table.GetFieldDefs().Add(info.FieldName, info.DataType, info.Size, info.Required);
    if (info.Kind == fkInternalCalc) def.SetInternalCalcField(true);
    m_pending.push_back({info.FieldName, info.DisplayName, info.EditMask, info.DisplayWidth,
                         info.ReadOnly, info.DefaultExpression});
}

// Queued settings are matched to fields by name after opening, and a name that produced no field
// is skipped. The queue is then emptied, so a later Open does not apply them again.
void TMemTableStreamAdapter::Open() {
    m_table.Open();
    for (const TPendingField& pending : m_pending) {
        TField* field = m_table.FindField(pending.Name);
        if (field == nullptr) continue;
        field->SetDisplayLabel(pending.DisplayLabel);
        field->SetEditMask(pending.EditMask);
        field->SetDisplayWidth(pending.DisplayWidth);
        field->SetReadOnly(pending.ReadOnly);
        field->SetDefaultExpression(pending.DefaultExpression);
    }
    m_pending.clear();
}

void TMemTableStreamAdapter::ClearIndexDefs() {
    m_table.GetIndexDefs().Clear();
}

void TMemTableStreamAdapter::AddIndexDef(const TStreamIndexInfo& info) {
    TIndexOptions options;
    options.Set(ixDescending, info.Descending);
    options.Set(ixCaseInsensitive, info.CaseInsensitive);
    options.Set(ixNonMaintained, info.NonMaintained);
    options.Set(ixUnique, info.Unique);
    TIndexDef& def = m_table.GetIndexDefs().Add(info.DisplayName, info.Fields, options);
    def.SetOptions(options);
}

void TMemTableStreamAdapter::RebuildIndexesFromDefs() {
    if (m_table.IsOpen()) m_table.SyncIndexesWithDefs();
}

// ---- records on saving

std::size_t TMemTableStreamAdapter::SourceCount(bool usingIndex) {
    // Positions run from 0 to SourceCount(usingIndex) minus 1, and SourceRecord must be given the
    // same flag. The index path goes through the current index's order, while the slot path
    // indexes the store's vector with no range check.
    if (usingIndex) return static_cast<std::size_t>(m_table.CurrentIndex().Count());
    return m_table.Common().Slots().size();
}

TRecord* TMemTableStreamAdapter::SourceRecord(bool usingIndex, std::size_t position) {
    if (usingIndex) return m_table.CurrentIndex().Record(static_cast<int>(position));
    return m_table.Common().Slots()[position];
}

// accept starts true, so the record is kept when no handler is set. A handler can set it to false
// to leave the record out.
bool TMemTableStreamAdapter::DoSaveRecord() {
    bool accept = true;
    if (m_table.OnSaveRecord) m_table.OnSaveRecord(m_table, accept);
    return accept;
}

bool TMemTableStreamAdapter::DoLoadRecord() {
    bool accept = true;
    if (m_table.OnLoadRecord) m_table.OnLoadRecord(m_table, accept);
    return accept;
}

void TMemTableStreamAdapter::DoSaveField(int field) {
    if (m_table.OnSaveField) m_table.OnSaveField(m_table, field, At(field));
}

void TMemTableStreamAdapter::DoLoadField(int field) {
    // A field number at or above the table's field count reaches no handler.
    if (m_table.OnLoadField && field < FieldCount()) m_table.OnLoadField(m_table, field, At(field));
}

void TMemTableStreamAdapter::SetSaveResult(int savedRecordCount, bool savedCompletely) {
    m_table.SetSavedRecordCount(savedRecordCount);
    m_table.SetSavedCompletely(savedCompletely);
}

void TMemTableStreamAdapter::SetLoadResult(int loadedRecordCount, bool loadedCompletely) {
    m_table.SetLoadedRecordCount(loadedRecordCount);
    m_table.SetLoadedCompletely(loadedCompletely);
}

// ---- values

double TMemTableStreamAdapter::GetFloat(int field) {
    // Date and time fields travel as their date-time double, and large integers are converted to
    // double. That conversion is exact only up to 2^53, so 2^53 + 1 comes out as 2^53.
    const TField& f = At(field);
    switch (f.DataType()) {
        case ftDate:
        case ftTime:
        case ftDateTime:
            return f.AsDateTime();
        case ftLargeint:
            return static_cast<double>(f.AsLargeInt());
        default:
            return f.AsFloat();
    }
}

// This is the inverse of GetFloat. For large integers the cast truncates toward zero, so 3.9 is
// stored as 3 and -3.9 as -3.
void TMemTableStreamAdapter::SetFloat(int field, double value) {
    TField& f = At(field);
    switch (f.DataType()) {
        case ftDate:
        case ftTime:
        case ftDateTime:
            f.SetAsDateTime(value);
            break;
        // REQUIRES (checked by the reader): |value| < 2^63.
        case ftLargeint:
            f.SetAsLargeInt(static_cast<std::int64_t>(value));
            break;
        default:
            f.SetAsFloat(value);
            break;
    }
}

// ---- records on loading

void TMemTableStreamAdapter::BeginRecordLoad() {
    // The dataset state from before the load is kept so that EndRecordLoad can restore it, which
    // means the two calls must be paired.
    m_stateBeforeLoad = m_table.EnterLoadState();
}

void TMemTableStreamAdapter::EndRecordLoad() {
    // The slot list is trimmed once, after all records are appended and before the table leaves
    // its load state.
    m_table.Common().TrimSlots();
    m_table.LeaveLoadState(m_stateBeforeLoad);
}

void TMemTableStreamAdapter::ReserveForLoad(std::int64_t streamSize) {
    TorbCommon& store = m_table.Common();
    // A zero or negative record size, data size or stream size reserves nothing, which also keeps
    // the division from dividing by zero.
    if (store.RecordSize() <= 0 || store.DataSize() <= 0 || streamSize <= 0) return;
    // A record takes at least a few bytes of the stream, so this never exceeds what the
    // stream can hold.
    const auto expected = static_cast<std::size_t>(streamSize / store.DataSize());
    // Example: with a streamSize of 100000 and a DataSize of 200, expected is 500, and 500 / 50
    // adds 10, so the reservation is the current slot count plus 510.
    store.ReserveSlots(store.Slots().size() + expected + expected / 50);
}

// Returns true only when the reader may write a value straight into the record at the store's
// offset instead of going through the TField. That needs an open table without calc fields, and a
// data field of this table with a positive number and no OnValidate or OnChange handler. The field
// must also have a store offset, and a compressed string field must have no OnCompressField
// handler.
bool TMemTableStreamAdapter::DirectField(int field, TDirectField& direct) {
    if (!m_table.IsOpen() || m_table.CalcFieldsSize() > 0) return false;
    const TField& f = At(field);
    const int fieldNo = f.FieldNo();
    if (f.GetDataSet() != &m_table || f.FieldKind() != fkData || fieldNo < 1 || f.OnValidate ||
        f.OnChange)
        return false;
    const TorbCommon& store = m_table.Common();
    const int offset = store.FieldOffset(fieldNo);
    if (offset < 0) return false;
    // Exactly the field classes whose writes the reader repeats: a 32-bit integer of the full
    // range, and a string cut to its characters.
    switch (f.DataType()) {
        case ftInteger:
        case ftAutoInc:
            // typeid compares exact classes, so a subclass of the field class is refused even when
            // its data type matches.
            if (typeid(f) != typeid(TIntegerField)) return false;
            break;
        case ftString:
            if (typeid(f) != typeid(TStringField)) return false;
            if (store.IsCompressedField(fieldNo) && m_table.OnCompressField) return false;
            break;
        default:
            return false;
    }
    // direct is filled only after every check has passed; when the method returns false it is left
    // as it was passed in. Compressed can be true only for a variable-length field.
    direct.Type = f.DataType();
    direct.Offset = offset;
    direct.VarLength = store.IsVarField(fieldNo);
    direct.Compressed = direct.VarLength && store.IsCompressedField(fieldNo);
    direct.Size = f.Size();
    direct.StorageSize = FieldStorageSize(f.DataType(), f.Size());
    return true;
}

void TMemTableStreamAdapter::FreeLoadedRecord(TRecord* record) {
    // The flag is set on every version in the PriorVersion chain, starting with the record itself
    // and ending at null, before the block is freed.
    for (TRecord* version = record; version != nullptr; version = version->PriorVersion)
        version->HeaderFlags |= kHeaderOwnedByStore;
    m_table.Common().FreeRecordBlock(record, true, true);
}

}  // namespace scrivello
