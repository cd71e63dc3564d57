#pragma once
// Observers of a data set. A TDataSource connects one data set to any number of DataLinks and
// passes the data set's notifications on; a TDataLink reacts to them through its virtual
// handlers; a TMasterDataLink resolves the master's key fields and tells a detail data set when
// the master's current record or its key fields change, or the link becomes (in)active.
// A data source must outlive the links attached to it, or be detached (SetDataSource(null)).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "db/DataSet.h"

namespace scrivello {

class TDataLink;

class TDataSource {
  public:
    TDataSource() = default;
    explicit TDataSource(TDataSet* dataSet) { SetDataSet(dataSet); }
    ~TDataSource();
    TDataSource(const TDataSource&) = delete;
    TDataSource& operator=(const TDataSource&) = delete;

    TDataSet* GetDataSet() const { return m_dataSet; }
    // Connects to a data set (null disconnects); "Circular datalinks are not allowed" when the
    // data set is linked back to this source.
    void SetDataSet(TDataSet* dataSet);
    // While disabled the source reports the inactive state and passes nothing on.
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool AutoEdit() const { return m_autoEdit; }
    void SetAutoEdit(bool autoEdit) { m_autoEdit = autoEdit; }
    TDataSetState State() const { return m_state; }
    // In browse state with AutoEdit: starts editing the data set; returns whether it edits.
    bool Edit();

    std::function<void(TDataSource&)> OnStateChange;
    std::function<void(TDataSource&, TField*)> OnDataChange;
    std::function<void(TDataSource&)> OnUpdateData;

  private:
    friend class TDataSet;
    friend class TDataLink;

    void DataEvent(TDataEvent event, std::intptr_t info);
    void UpdateState();
    void NotifyLinks(TDataEvent event, std::intptr_t info);
    void AddLink(TDataLink* link);
    void RemoveLink(TDataLink* link);

    TDataSet* m_dataSet = nullptr;
    bool m_enabled = true;
    bool m_autoEdit = true;
    TDataSetState m_state = dsInactive;
    std::vector<TDataLink*> m_links;
};

class TDataLink {
  public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* GetDataSource() const { return m_dataSource; }
    void SetDataSource(TDataSource* source);
    TDataSet* GetDataSet() const;
    // True while the source has an open data set.
    bool Active() const { return m_active; }
    bool Editing() const { return m_editing; }
    // How many rows this observer shows; the data set's window is the largest of all links.
    int BufferCount() const { return m_bufferCount; }
    void SetBufferCount(int count);
    // Notifications are ignored while UpdateRecord runs this link's UpdateData.
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    // Starts editing the data set through the source (AutoEdit); returns whether it edits.
    bool Edit();

  protected:
    virtual void ActiveChanged() {}
    virtual void CheckBrowseMode() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled(int distance);
    virtual void EditingChanged() {}
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void RecordChanged(TField*) {}
    virtual void UpdateData() {}
    virtual void StateChanged() {}
    virtual void FocusControl(TField*) {}

  private:
    friend class TDataSource;

    void DataEvent(TDataEvent event, std::intptr_t info);
    void UpdateState();

    TDataSource* m_dataSource = nullptr;
    bool m_active = false;
    bool m_editing = false;
    bool m_updating = false;
    bool m_readOnly = false;
    int m_bufferCount = 1;
};

// The link of a detail data set to its master. MasterChanged runs when the master scrolls,
// posts or cancels, or one of the key fields changes, and when the link becomes active with
// fields; MasterDisabled when it becomes inactive (or active without fields).
class TMasterDataLink : public TDataLink {
  public:
    explicit TMasterDataLink(TDataSet* detail) : m_detail(detail) {}

    TDataSet* DetailDataSet() const { return m_detail; }
    const std::string& FieldNames() const { return m_fieldNames; }
    // Sets the master's key field names (';'-separated) and resolves them when active.
    void SetFieldNames(std::string names);
    // The resolved master fields, in the order named.
    const std::vector<TField*>& GetFields() const { return m_fields; }

    std::function<void(TMasterDataLink&)> OnMasterChange;
    std::function<void(TMasterDataLink&)> OnMasterDisable;

  protected:
    void ActiveChanged() override;
    void CheckBrowseMode() override;
    void DataSetChanged() override;
    void LayoutChanged() override { ActiveChanged(); }
    void RecordChanged(TField* field) override;

  private:
    TDataSet* m_detail;
    std::string m_fieldNames;
    std::vector<TField*> m_fields;
};

}  // namespace scrivello
