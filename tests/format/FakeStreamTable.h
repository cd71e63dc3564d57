/*
 * TFakeStreamTable backs the TStreamTable overrides with public fields, so a test fills Fields,
 * IndexDefs and rows, runs a stream format against it, then reads Log, the counters and the
 * Saved/Loaded results. Record values live in a private map keyed by TRecord pointer. The field
 * getters and setters reach them through whichever record SetOverrideRecord last named. Records
 * enter Slots through StoreLoadedRecord and older versions hang off PriorVersion; FreeLoadedRecord
 * frees a whole chain, for every slot, on CloseForDefinitions and in the destructor. Fields must
 * be added before rows, since NewRecord sizes each row from the current field count.
 */
#pragma once
// A small in-memory table behind the stream-format interface, for the format tests: fields
// and index definitions as plain lists, records as header blocks with their values kept
// beside them, filter and master/detail restrictions as predicates, and a log of the
// lifecycle calls a run makes.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "format/StreamTable.h"
#include "store/orbErrors.h"

namespace scrivello::test {

using TFakeValue = std::variant<std::int32_t, bool, double, std::int64_t, std::string>;
using TFakeRow = std::vector<std::optional<TFakeValue>>;

class TFakeStreamTable : public TStreamTable {
  public:
    TFakeStreamTable() = default;
    // Destruction frees each slot's record together with its PriorVersion chain.
    ~TFakeStreamTable() override { FreeAll(); }

    // ---- set-up helpers
    void AddFieldInfo(TStreamFieldInfo info) {
        Fields.push_back(std::move(info));
        // Adding a field also marks the table active, so a table built with these helpers counts
        // as open without a call to Open.
        Active = true;
    }
    // Appends a stored record with the values (one per field) and a status.
    TRecord* AddRow(TFakeRow row, std::uint8_t status = csUnmodified) {
        // NewRecord already gives the record a row of empty values sized to Fields; the given row
        // replaces it whole, so its length may differ from the field count, and Value pads a short
        // row on first access.
        TRecord* record = NewRecord();
        m_values[record] = std::move(row);
        record->ChangeStatus = status;
        // StoreLoadedRecord gives the record the next slot number, so the first row added gets
        // slot 0.
        StoreLoadedRecord(record);
        return record;
    }
    // Adds an older version below a record.
    void AddOlderVersion(TRecord* record, TFakeRow row, std::uint8_t status) {
        TRecord* older = NewRecord();
        m_values[older] = std::move(row);
        older->ChangeStatus = status;
        // The new version goes at the end of the PriorVersion chain, below any versions already
        // added; it is not put in Slots, so only its head record leads to it.
        TRecord* last = record;
        while (last->PriorVersion != nullptr) last = last->PriorVersion;
        last->PriorVersion = older;
    }
    // Slots.at throws std::out_of_range for a slot past the end; the values are the map's entry
    // for that slot's record.
    const TFakeRow& Row(std::size_t slot) { return m_values[Slots.at(slot)]; }
    std::size_t StoredCount() const { return Slots.size(); }

    // ---- state the tests read and set
    std::vector<TStreamFieldInfo> Fields;
    std::vector<TStreamIndexInfo> IndexDefs;
    std::vector<TRecord*> Slots;
    std::vector<std::size_t> IndexOrder;  // the current index as slot numbers; empty: slots
    // Each lifecycle override appends its name here, so a test can compare the order of calls a
    // save or load made; Progress adds the percent to its entry.
    std::vector<std::string> Log;
    bool Active = false;
    bool FilterOn = false, RangeOn = false, MasterDetail = false;
    bool PersistentOn = false, IndexesEnabled = true, Loading = false;
    // Raised by DisableControls and LockStore and lowered by their counterparts, so a balanced run
    // ends with both back at 0.
    int LockDepth = 0, ControlsDisabled = 0;
    // AcceptRecord consults each predicate only while its matching flag is on; an unset predicate
    // lets every row through.
    std::function<bool(const TFakeRow&)> FilterPredicate, MasterPredicate, RangePredicate;
    // When unset, DoSaveRecord and DoLoadRecord answer true.
    std::function<bool()> OnSaveRecord, OnLoadRecord;
    int SaveLimitSetting = -1, LoadLimitSetting = -1;
    int SavedRecordCount = 0, LoadedRecordCount = 0;
    bool SavedCompletely = false, LoadedCompletely = false;
    // Highest value passed to NoteAutoIncValue since the last ResetAutoInc.
    std::int32_t AutoIncMax = -1;
    std::vector<int> ProgressSeen;

    // ---- TStreamTable
    int FieldCount() override { return static_cast<int>(Fields.size()); }
    TStreamFieldInfo FieldInfo(int field) override {
        return Fields.at(static_cast<std::size_t>(field));
    }
    std::vector<TStreamIndexInfo> IndexDefList() override { return IndexDefs; }
    void DisableControls() override {
        ++ControlsDisabled;
        Log.push_back("DisableControls");
    }
    void EnableControls() override {
        --ControlsDisabled;
        Log.push_back("EnableControls");
    }
    void LockStore() override {
        ++LockDepth;
        Log.push_back("Lock");
    }
    void UnlockStore() override {
        --LockDepth;
        Log.push_back("Unlock");
    }
    void Progress(int percent, bool saving) override {
        ProgressSeen.push_back(percent);
        Log.push_back(std::string(saving ? "SaveProgress " : "LoadProgress ") +
                      std::to_string(percent));
    }
    bool Filtered() override { return FilterOn; }
    void SetFiltered(bool value) override {
        FilterOn = value;
        Log.push_back(value ? "Filtered on" : "Filtered off");
    }
    bool RangeActive() override { return RangeOn; }
    void SetRangeActive(bool value) override { RangeOn = value; }
    bool MasterDetailActive() override { return MasterDetail; }
    void SetMasterDetailActive(bool value) override { MasterDetail = value; }
    void UpdateFilterState() override { Log.push_back("UpdateFilterState"); }
    bool Persistent() override { return PersistentOn; }
    void SetPersistent(bool value) override { PersistentOn = value; }
    bool EnableIndexes() override { return IndexesEnabled; }
    void SetEnableIndexes(bool value) override { IndexesEnabled = value; }
    void SetLoadingAllowances(bool on) override { Loading = on; }
    // Reporting no kept position leaves ReturnToKeptPosition with nothing to restore.
    bool KeepPosition() override { return false; }
    void ReturnToKeptPosition() override {}
    void First() override { Log.push_back("First"); }
    void RebuildIndexes() override { Log.push_back("RebuildIndexes"); }
    void ClearBuffers() override {}
    void Refresh() override {}

    // Frees all records and clears the field list but keeps IndexDefs; fields must be added again
    // through AddField before Open, which refuses an empty list.
    void CloseForDefinitions() override {
        Log.push_back("Close");
        Active = false;
        FreeAll();
        Fields.clear();
    }
    void AddField(const TStreamFieldInfo& info) override { Fields.push_back(info); }
    void Open() override {
        if (Fields.empty()) throw EMemTableError("There must be at least one field");
        Active = true;
        Log.push_back("Open");
    }
    void ClearIndexDefs() override { IndexDefs.clear(); }
    void AddIndexDef(const TStreamIndexInfo& info) override {
        TStreamIndexInfo copy = info;
        // The stored definition takes DisplayName as its Name, so after definitions are re-added,
        // Name equals the DisplayName that came in.
        copy.Name = info.DisplayName;
        IndexDefs.push_back(copy);
    }
    void RebuildIndexesFromDefs() override { Log.push_back("RebuildIndexesFromDefs"); }

    // The index order counts only when the caller asks for it and IndexOrder is not empty;
    // otherwise the slots themselves are the source.
    std::size_t SourceCount(bool usingIndex) override {
        return usingIndex && !IndexOrder.empty() ? IndexOrder.size() : Slots.size();
    }
    // Example: with three slots and IndexOrder {2, 0}, an indexed read counts 2 and position 0
    // maps to Slots[2], while an unindexed read returns Slots[0]; position must be below
    // SourceCount for the same usingIndex.
    TRecord* SourceRecord(bool usingIndex, std::size_t position) override {
        return usingIndex && !IndexOrder.empty() ? Slots[IndexOrder[position]] : Slots[position];
    }
    void CalculateFields(TRecord*) override {}
    bool AcceptRecord(TRecord* record) override {
        // operator[] inserts an empty row for a record the map does not hold, so the predicates
        // would then see an empty vector.
        const TFakeRow& row = m_values[record];
        // A record must pass every restriction whose flag is on and whose predicate is set; any
        // one rejection ends the check with false.
        if (FilterOn && FilterPredicate && !FilterPredicate(row)) return false;
        if (MasterDetail && MasterPredicate && !MasterPredicate(row)) return false;
        if (RangeOn && RangePredicate && !RangePredicate(row)) return false;
        return true;
    }
    bool DoSaveRecord() override { return !OnSaveRecord || OnSaveRecord(); }
    bool DoLoadRecord() override { return !OnLoadRecord || OnLoadRecord(); }
    void DoSaveField(int) override {}
    void DoLoadField(int) override {}
    int SaveLimit() override { return SaveLimitSetting; }
    int LoadLimit() override { return LoadLimitSetting; }
    void SetSaveResult(int count, bool complete) override {
        SavedRecordCount = count;
        SavedCompletely = complete;
    }
    void SetLoadResult(int count, bool complete) override {
        LoadedRecordCount = count;
        LoadedCompletely = complete;
    }

    // Names the record whose values IsNull and the Get/Set methods read and write; it must be a
    // record this table created before any field access, because Value looks it up with map::at.
    void SetOverrideRecord(TRecord* record) override { m_override = record; }
    bool IsNull(int field) override { return !Value(field).has_value(); }
    // The getters require a stored value of the matching alternative: a field holding an int32
    // read with GetFloat makes std::get throw std::bad_variant_access.
    std::int32_t GetInteger(int field) override { return std::get<std::int32_t>(*Value(field)); }
    bool GetBoolean(int field) override { return std::get<bool>(*Value(field)); }
    double GetFloat(int field) override { return std::get<double>(*Value(field)); }
    std::int64_t GetCurrency(int field) override { return std::get<std::int64_t>(*Value(field)); }
    std::string GetText(int field) override { return std::get<std::string>(*Value(field)); }
    void SetNull(int field) override { Value(field).reset(); }
    void SetInteger(int field, std::int32_t v) override { Value(field) = v; }
    void SetBoolean(int field, bool v) override { Value(field) = v; }
    void SetFloat(int field, double v) override { Value(field) = v; }
    void SetCurrency(int field, std::int64_t v) override { Value(field) = v; }
    // Example: NAME in MakeFoldersTable has Size 50, so a 60-byte text keeps its first 50 bytes;
    // other types, and string fields of Size 0, keep the whole text.
    void SetText(int field, const std::string& v) override {
        const auto& info = Fields.at(static_cast<std::size_t>(field));
        // String fields keep at most Size bytes, as the store does.
        if ((info.DataType == ftString || info.DataType == ftFixedChar) && info.Size > 0 &&
            v.size() > static_cast<std::size_t>(info.Size))
            Value(field) = v.substr(0, static_cast<std::size_t>(info.Size));
        else
            Value(field) = v;
    }

    void BeginRecordLoad() override { Log.push_back("BeginRecordLoad"); }
    void EndRecordLoad() override { Log.push_back("EndRecordLoad"); }
    // -1 lies below any non-negative value, so the first value noted replaces it; noting 3, 7 and
    // 5 leaves 7.
    void ResetAutoInc() override { AutoIncMax = -1; }
    void NoteAutoIncValue(std::int32_t value) override {
        if (value > AutoIncMax) AutoIncMax = value;
    }
    void ReserveForLoad(std::int64_t) override {}
    // Each new record gets one empty value per current field and header values that
    // StoreLoadedRecord later partly overwrites (SlotNo and HeaderFlags).
    TRecord* NewRecord() override {
        auto* record = new TRecord{};
        record->CursorPos = -1;
        record->SlotNo = -1;
        record->SerialNo = 0xFFFFFFFF;
        record->TxLevel = -1;
        m_values[record] = TFakeRow(Fields.size());
        return record;
    }
    void StoreLoadedRecord(TRecord* record) override {
        // The slot number is the index the record is about to take, so SlotNo and the position in
        // Slots agree for records stored here.
        record->SlotNo = static_cast<std::int32_t>(Slots.size());
        record->HeaderFlags = 1;
        Slots.push_back(record);
    }
    void FreeLoadedRecord(TRecord* record) override {
        // Walks the PriorVersion chain from the given record, erasing each record's values and
        // deleting it; passing a slot record therefore also frees every older version added below
        // it.
        while (record != nullptr) {
            TRecord* older = record->PriorVersion;
            m_values.erase(record);
            delete record;
            record = older;
        }
    }

  private:
    std::optional<TFakeValue>& Value(int field) {
        TFakeRow& row = m_values.at(m_override);
        // Padding lets a row given fewer values than fields be addressed by any field index; an
        // index past the field count still throws from at.
        if (row.size() < Fields.size()) row.resize(Fields.size());
        return row.at(static_cast<std::size_t>(field));
    }
    void FreeAll() {
        for (TRecord* record : Slots) FreeLoadedRecord(record);
        Slots.clear();
        // IndexOrder is cleared too, since its entries are slot numbers that would point at freed
        // or missing records.
        IndexOrder.clear();
    }

    std::map<TRecord*, TFakeRow> m_values;
    TRecord* m_override = nullptr;
};

// Field descriptions of the program's two tables.
inline TStreamFieldInfo FieldOf(const char* name, TFieldType type, int size, int width,
                                bool required) {
    TStreamFieldInfo info;
    info.FieldName = name;
    info.DisplayName = name;
    info.DataType = type;
    info.Size = size;
    info.DisplayWidth = width;
    info.Required = required;
    return info;
}

// Folders table: an auto-increment key, a name of at most 50 bytes (SetText cuts longer text) and
// a creation date, all required.
inline void MakeFoldersTable(TFakeStreamTable& table) {
    table.AddFieldInfo(FieldOf("FOLDER_ID", ftAutoInc, 0, 10, true));
    table.AddFieldInfo(FieldOf("NAME", ftString, 50, 50, true));
    table.AddFieldInfo(FieldOf("DATE_CREATED", ftDateTime, 0, 18, true));
}

// Details table: FOLDER_ID here is a plain integer, and TEXT, up to 3000 bytes, is the only field
// not required.
inline void MakeDetailsTable(TFakeStreamTable& table) {
    table.AddFieldInfo(FieldOf("ID", ftAutoInc, 0, 10, true));
    table.AddFieldInfo(FieldOf("FOLDER_ID", ftInteger, 0, 10, true));
    table.AddFieldInfo(FieldOf("TEXT", ftString, 3000, 3000, false));
}

}  // namespace scrivello::test
