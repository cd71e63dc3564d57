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

#include "format/orbStreamTable.h"
#include "store/orbErrors.h"

namespace scrivello::test {

using FakeValue = std::variant<std::int32_t, bool, double, std::int64_t, std::string>;
using FakeRow = std::vector<std::optional<FakeValue>>;

class FakeStreamTable : public TorbStreamTable {
  public:
    FakeStreamTable() = default;
    ~FakeStreamTable() override { FreeAll(); }

    // ---- set-up helpers
    void AddFieldInfo(TorbStreamFieldInfo info) {
        fields.push_back(std::move(info));
        active = true;
    }
    // Appends a stored record with the values (one per field) and a status.
    TorbRecord* AddRow(FakeRow row, std::uint8_t status = csUnmodified) {
        TorbRecord* record = NewRecord();
        m_values[record] = std::move(row);
        record->ChangeStatus = status;
        StoreLoadedRecord(record);
        return record;
    }
    // Adds an older version below a record.
    void AddOlderVersion(TorbRecord* record, FakeRow row, std::uint8_t status) {
        TorbRecord* older = NewRecord();
        m_values[older] = std::move(row);
        older->ChangeStatus = status;
        TorbRecord* last = record;
        while (last->PriorVersion != nullptr) last = last->PriorVersion;
        last->PriorVersion = older;
    }
    const FakeRow& Row(std::size_t slot) { return m_values[slots.at(slot)]; }
    std::size_t StoredCount() const { return slots.size(); }

    // ---- state the tests read and set
    std::vector<TorbStreamFieldInfo> fields;
    std::vector<TorbStreamIndexInfo> indexDefs;
    std::vector<TorbRecord*> slots;
    std::vector<std::size_t> indexOrder;  // the current index as slot numbers; empty: slots
    std::vector<std::string> log;
    bool active = false;
    bool filtered = false, rangeActive = false, masterDetail = false;
    bool persistent = false, enableIndexes = true, loading = false;
    int lockDepth = 0, controlsDisabled = 0;
    std::function<bool(const FakeRow&)> filterPredicate, masterPredicate, rangePredicate;
    std::function<bool()> onSaveRecord, onLoadRecord;
    int saveLimit = -1, loadLimit = -1;
    int savedRecordCount = 0, loadedRecordCount = 0;
    bool savedCompletely = false, loadedCompletely = false;
    std::int32_t autoIncMax = -1;
    std::vector<int> progress;

    // ---- TorbStreamTable
    int FieldCount() override { return static_cast<int>(fields.size()); }
    TorbStreamFieldInfo FieldInfo(int field) override {
        return fields.at(static_cast<std::size_t>(field));
    }
    std::vector<TorbStreamIndexInfo> IndexDefList() override { return indexDefs; }
    void DisableControls() override {
        ++controlsDisabled;
        log.push_back("DisableControls");
    }
    void EnableControls() override {
        --controlsDisabled;
        log.push_back("EnableControls");
    }
    void LockStore() override {
        ++lockDepth;
        log.push_back("Lock");
    }
    void UnlockStore() override {
        --lockDepth;
        log.push_back("Unlock");
    }
    void Progress(int percent, bool saving) override {
        progress.push_back(percent);
        log.push_back(std::string(saving ? "SaveProgress " : "LoadProgress ") +
                      std::to_string(percent));
    }
    bool Filtered() override { return filtered; }
    void SetFiltered(bool value) override {
        filtered = value;
        log.push_back(value ? "Filtered on" : "Filtered off");
    }
    bool RangeActive() override { return rangeActive; }
    void SetRangeActive(bool value) override { rangeActive = value; }
    bool MasterDetailActive() override { return masterDetail; }
    void SetMasterDetailActive(bool value) override { masterDetail = value; }
    void UpdateFilterState() override { log.push_back("UpdateFilterState"); }
    bool Persistent() override { return persistent; }
    void SetPersistent(bool value) override { persistent = value; }
    bool EnableIndexes() override { return enableIndexes; }
    void SetEnableIndexes(bool value) override { enableIndexes = value; }
    void SetLoadingAllowances(bool on) override { loading = on; }
    bool KeepPosition() override { return false; }
    void ReturnToKeptPosition() override {}
    void First() override { log.push_back("First"); }
    void RebuildIndexes() override { log.push_back("RebuildIndexes"); }
    void ClearBuffers() override {}
    void Refresh() override {}

    void CloseForDefinitions() override {
        log.push_back("Close");
        active = false;
        FreeAll();
        fields.clear();
    }
    void AddField(const TorbStreamFieldInfo& info) override { fields.push_back(info); }
    void Open() override {
        if (fields.empty()) throw EMemTableError("There must be at least one field");
        active = true;
        log.push_back("Open");
    }
    void ClearIndexDefs() override { indexDefs.clear(); }
    void AddIndexDef(const TorbStreamIndexInfo& info) override {
        TorbStreamIndexInfo copy = info;
        copy.Name = info.DisplayName;
        indexDefs.push_back(copy);
    }
    void RebuildIndexesFromDefs() override { log.push_back("RebuildIndexesFromDefs"); }

    std::size_t SourceCount(bool usingIndex) override {
        return usingIndex && !indexOrder.empty() ? indexOrder.size() : slots.size();
    }
    TorbRecord* SourceRecord(bool usingIndex, std::size_t position) override {
        return usingIndex && !indexOrder.empty() ? slots[indexOrder[position]] : slots[position];
    }
    void CalculateFields(TorbRecord*) override {}
    bool AcceptRecord(TorbRecord* record) override {
        const FakeRow& row = m_values[record];
        if (filtered && filterPredicate && !filterPredicate(row)) return false;
        if (masterDetail && masterPredicate && !masterPredicate(row)) return false;
        if (rangeActive && rangePredicate && !rangePredicate(row)) return false;
        return true;
    }
    bool DoSaveRecord() override { return !onSaveRecord || onSaveRecord(); }
    bool DoLoadRecord() override { return !onLoadRecord || onLoadRecord(); }
    void DoSaveField(int) override {}
    void DoLoadField(int) override {}
    int SaveLimit() override { return saveLimit; }
    int LoadLimit() override { return loadLimit; }
    void SetSaveResult(int count, bool complete) override {
        savedRecordCount = count;
        savedCompletely = complete;
    }
    void SetLoadResult(int count, bool complete) override {
        loadedRecordCount = count;
        loadedCompletely = complete;
    }

    void SetOverrideRecord(TorbRecord* record) override { m_override = record; }
    bool IsNull(int field) override { return !Value(field).has_value(); }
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
    void SetText(int field, const std::string& v) override {
        const auto& info = fields.at(static_cast<std::size_t>(field));
        // String fields keep at most Size bytes, as the store does.
        if ((info.DataType == ftString || info.DataType == ftFixedChar) && info.Size > 0 &&
            v.size() > static_cast<std::size_t>(info.Size))
            Value(field) = v.substr(0, static_cast<std::size_t>(info.Size));
        else
            Value(field) = v;
    }

    void BeginRecordLoad() override { log.push_back("BeginRecordLoad"); }
    void EndRecordLoad() override { log.push_back("EndRecordLoad"); }
    void ResetAutoInc() override { autoIncMax = -1; }
    void NoteAutoIncValue(std::int32_t value) override {
        if (value > autoIncMax) autoIncMax = value;
    }
    void ReserveForLoad(std::int64_t) override {}
    TorbRecord* NewRecord() override {
        auto* record = new TorbRecord{};
        record->CursorPos = -1;
        record->SlotNo = -1;
        record->SerialNo = 0xFFFFFFFF;
        record->TxLevel = -1;
        m_values[record] = FakeRow(fields.size());
        return record;
    }
    void StoreLoadedRecord(TorbRecord* record) override {
        record->SlotNo = static_cast<std::int32_t>(slots.size());
        record->HeaderFlags = 1;
        slots.push_back(record);
    }
    void FreeLoadedRecord(TorbRecord* record) override {
        while (record != nullptr) {
            TorbRecord* older = record->PriorVersion;
            m_values.erase(record);
            delete record;
            record = older;
        }
    }

  private:
    std::optional<FakeValue>& Value(int field) {
        FakeRow& row = m_values.at(m_override);
        if (row.size() < fields.size()) row.resize(fields.size());
        return row.at(static_cast<std::size_t>(field));
    }
    void FreeAll() {
        for (TorbRecord* record : slots) FreeLoadedRecord(record);
        slots.clear();
        indexOrder.clear();
    }

    std::map<TorbRecord*, FakeRow> m_values;
    TorbRecord* m_override = nullptr;
};

// Field descriptions of the program's two tables.
inline TorbStreamFieldInfo FieldOf(const char* name, TFieldType type, int size, int width,
                                   bool required) {
    TorbStreamFieldInfo info;
    info.FieldName = name;
    info.DisplayName = name;
    info.DataType = type;
    info.Size = size;
    info.DisplayWidth = width;
    info.Required = required;
    return info;
}

inline void MakeFoldersTable(FakeStreamTable& table) {
    table.AddFieldInfo(FieldOf("FOLDER_ID", ftAutoInc, 0, 10, true));
    table.AddFieldInfo(FieldOf("NAME", ftString, 50, 50, true));
    table.AddFieldInfo(FieldOf("DATE_CREATED", ftDateTime, 0, 18, true));
}

inline void MakeDetailsTable(FakeStreamTable& table) {
    table.AddFieldInfo(FieldOf("ID", ftAutoInc, 0, 10, true));
    table.AddFieldInfo(FieldOf("FOLDER_ID", ftInteger, 0, 10, true));
    table.AddFieldInfo(FieldOf("TEXT", ftString, 3000, 3000, false));
}

}  // namespace scrivello::test
