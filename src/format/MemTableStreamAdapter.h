/*
 * Every override forwards to the table, to its shared store (Common) or to a field picked by
 * position through At. Three pieces of state carry across calls within one run. The bookmark goes
 * from KeepPosition to ReturnToKeptPosition, field settings go from AddField to Open, and the
 * dataset state goes from BeginRecordLoad to EndRecordLoad.
 */
#pragma once
// The memory table behind the stream-format interface: maps each operation a format needs
// onto TorbCustomMemTable, its store, its fields and its definitions. One adapter lives for
// one run; it borrows the table.

#include <vector>

#include "format/StreamTable.h"
#include "store/orbMemTable.h"

namespace scrivello {

class TMemTableStreamAdapter : public TStreamTable {
  public:
    // The table is held by reference, so it must outlive the adapter.
    explicit TMemTableStreamAdapter(TorbCustomMemTable& table) : m_table(table) {}

    int FieldCount() override;
    TStreamFieldInfo FieldInfo(int field) override;
    std::vector<TStreamIndexInfo> IndexDefList() override;

    void DisableControls() override { m_table.DisableControls(); }
    void EnableControls() override { m_table.EnableControls(); }
    // The lock is on the shared store, not only this table, so it also covers the other tables on
    // that store. LockStore and UnlockStore must be paired.
    void LockStore() override { m_table.Common().Lock(); }
    void UnlockStore() override { m_table.Common().Unlock(); }
    void Progress(int percent, bool saving) override;
    bool Filtered() override { return m_table.Filtered(); }
    void SetFiltered(bool value) override { m_table.SetFiltered(value); }
    // The table has no key ranges: never active.
    bool RangeActive() override { return false; }
    // Ignored, in keeping with RangeActive always returning false.
    void SetRangeActive(bool) override {}
    bool MasterDetailActive() override { return m_table.MasterLinkInUse(); }
    void SetMasterDetailActive(bool value) override { m_table.SetMasterLinkInUse(value); }
    void UpdateFilterState() override { m_table.UpdateFilterState(); }
    bool Persistent() override { return m_table.Persistent(); }
    void SetPersistent(bool value) override { m_table.SetPersistent(value); }
    bool EnableIndexes() override { return m_table.EnableIndexes(); }
    void SetEnableIndexes(bool value) override { m_table.SetEnableIndexes(value); }
    void SetLoadingAllowances(bool on) override { m_table.SetLoading(on); }
    bool KeepPosition() override;
    void ReturnToKeptPosition() override;
    void First() override;
    void RebuildIndexes() override;
    void ClearBuffers() override;
    void Refresh() override;

    void CloseForDefinitions() override;
    void AddField(const TStreamFieldInfo& info) override;
    void Open() override;
    void ClearIndexDefs() override;
    void AddIndexDef(const TStreamIndexInfo& info) override;
    void RebuildIndexesFromDefs() override;

    std::size_t SourceCount(bool usingIndex) override;
    TRecord* SourceRecord(bool usingIndex, std::size_t position) override;
    // Calculated values are computed on the given record through RecalcIndexRecord.
    void CalculateFields(TRecord* record) override { m_table.RecalcIndexRecord(record); }
    bool AcceptRecord(TRecord* record) override { return m_table.AcceptRecord(record, false); }
    bool DoSaveRecord() override;
    bool DoLoadRecord() override;
    void DoSaveField(int field) override;
    void DoLoadField(int field) override;
    int SaveLimit() override { return m_table.SaveLimit(); }
    int LoadLimit() override { return m_table.LoadLimit(); }
    void SetSaveResult(int savedRecordCount, bool savedCompletely) override;
    void SetLoadResult(int loadedRecordCount, bool loadedCompletely) override;

    void SetOverrideRecord(TRecord* record) override { m_table.SetOverrideRecord(record); }
    bool IsNull(int field) override { return At(field).IsNull(); }
    std::int32_t GetInteger(int field) override { return At(field).AsInteger(); }
    bool GetBoolean(int field) override { return At(field).AsBoolean(); }
    double GetFloat(int field) override;
    std::int64_t GetCurrency(int field) override { return At(field).AsCurrency(); }
    std::string GetText(int field) override { return At(field).AsString(); }
    void SetNull(int field) override { At(field).Clear(); }
    void SetInteger(int field, std::int32_t value) override { At(field).SetAsInteger(value); }
    void SetBoolean(int field, bool value) override { At(field).SetAsBoolean(value); }
    void SetFloat(int field, double value) override;
    void SetCurrency(int field, std::int64_t value) override { At(field).SetAsCurrency(value); }
    void SetText(int field, const std::string& value) override { At(field).SetAsString(value); }

    void BeginRecordLoad() override;
    void EndRecordLoad() override;
    // ResetAutoInc clears the store's highest auto-increment value, and NoteAutoIncValue hands
    // each loaded value to the table.
    void ResetAutoInc() override { m_table.Common().ResetAutoIncMax(); }
    void NoteAutoIncValue(std::int32_t value) override { m_table.NoteLoadedAutoIncValue(value); }
    void ReserveForLoad(std::int64_t streamSize) override;
    // A block from NewRecord goes back to the store either through StoreLoadedRecord, which
    // appends it, or through FreeLoadedRecord, which frees it.
    TRecord* NewRecord() override { return m_table.Common().NewLoadRecordBlock(); }
    void StoreLoadedRecord(TRecord* record) override {
        m_table.Common().AppendLoadedRecord(record);
    }
    void FreeLoadedRecord(TRecord* record) override;
    bool DirectField(int field, TDirectField& direct) override;
    // Blocks for variable-length values come from the store's arena.
    TVarBlock* NewLoadBlock(std::int32_t size) override {
        return NewArenaVarBlock(m_table.Common().Arena(), size);
    }

  private:
    // Indexes FieldList by position with no range check, so field must be at least 0 and below
    // FieldCount().
    TField& At(int field) const { return *m_table.FieldList()[static_cast<std::size_t>(field)]; }

    // Field settings read with the definitions, given to the fields once the table opens.
    struct TPendingField {
        std::string Name;
        std::string DisplayLabel;
        std::string EditMask;
        int DisplayWidth;
        bool ReadOnly;
        std::string DefaultExpression;
    };

    TorbCustomMemTable& m_table;
    std::vector<TPendingField> m_pending;
    // Set by KeepPosition and cleared by ReturnToKeptPosition.
    TBookmark m_bookmark;
    // Stays dsInactive until BeginRecordLoad stores the table's state.
    TDataSetState m_stateBeforeLoad = dsInactive;
};

}  // namespace scrivello
