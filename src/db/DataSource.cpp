/*
 * Connects one data set to many data links and relays the data set's events to them. A TDataSource
 * mirrors the data set's state, which becomes dsInactive when the source is disabled or detached,
 * and passes every event through DataEvent to each link and then to its own handlers. Adding or
 * removing a link makes the data set recompute its buffer window from the largest BufferCount
 * among the links. A TDataLink turns the events into virtual calls such as RecordChanged or
 * DataSetChanged. TMasterDataLink resolves a list of master field names and fires OnMasterChange
 * or OnMasterDisable for its detail data set.
 */
#include "db/DataSource.h"

#include <algorithm>

namespace scrivello {

// ---------------------------------------------------------------- TDataSource

TDataSource::~TDataSource() {
    // Leaves the data set first, then detaches each link directly, without notifying it.
    SetDataSet(nullptr);
    for (TDataLink* link : m_links) {
        link->m_dataSource = nullptr;
        link->m_active = false;
        link->m_editing = false;
    }
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
    if (dataSet == m_dataSet) {
        return;
    }
    // Follows the chain of master data sets through their sources. If it leads back to this
    // source, an error is raised before any link changes.
    for (const TDataSet* master = dataSet; master != nullptr;) {
        const TDataSource* source = master->GetDataSource();
        if (source == this) {
            DatabaseError(kSCircularDataLink);
        }
        master = source != nullptr ? source->GetDataSet() : nullptr;
    }
    if (m_dataSet != nullptr) {
        m_dataSet->RemoveDataSource(this);
    }
    m_dataSet = dataSet;
    if (m_dataSet != nullptr) {
        m_dataSet->AddDataSource(this);
    }
    UpdateState();
}

void TDataSource::SetEnabled(bool enabled) {
    m_enabled = enabled;
    UpdateState();
}

bool TDataSource::Edit() {
    if (m_autoEdit && m_state == dsBrowse && m_dataSet != nullptr) {
        m_dataSet->Edit();
    }
    return m_state == dsEdit || m_state == dsInsert;
}

void TDataSource::UpdateState() {
    // A disabled or unattached source reports dsInactive, whatever the data set's state.
    const TDataSetState state = m_enabled && m_dataSet != nullptr ? m_dataSet->State() : dsInactive;
    if (state == m_state) {
        return;
    }
    const TDataSetState prior = m_state;
    m_state = state;
    NotifyLinks(deUpdateState, 0);
    if (OnStateChange) {
        OnStateChange(*this);
    }
    // Becoming active counts as a data change, and it is reported with no field.
    if (prior == dsInactive && OnDataChange) {
        OnDataChange(*this, nullptr);
    }
}

void TDataSource::DataEvent(TDataEvent event, std::intptr_t info) {
    if (event == deUpdateState) {
        UpdateState();
        return;
    }
    // Apart from state updates, events are ignored while the source is inactive.
    if (m_state == dsInactive) {
        return;
    }
    NotifyLinks(event, info);
    switch (event) {
        case deFieldChange:
        case deRecordChange:
        case deDataSetChange:
        case deDataSetScroll:
        case deLayoutChange:
            if (OnDataChange) {
                // Only deFieldChange carries a TField pointer in info; the other data changes
                // report none.
                OnDataChange(*this,
                             event == deFieldChange ? reinterpret_cast<TField*>(info) : nullptr);
            }
            break;
        case deUpdateRecord:
            if (OnUpdateData) {
                OnUpdateData(*this);
            }
            break;
        default:
            break;
    }
}

void TDataSource::NotifyLinks(TDataEvent event, std::intptr_t info) {
    // By index, without a copy: a link may detach itself while it is notified.
    for (std::size_t i = 0; i < m_links.size(); ++i) {
        m_links[i]->DataEvent(event, info);
    }
}

void TDataSource::AddLink(TDataLink* link) {
    m_links.push_back(link);
    // Every change to the link list makes the data set resize its buffer window.
    if (m_dataSet != nullptr) {
        m_dataSet->UpdateBufferCount();
    }
}

void TDataSource::RemoveLink(TDataLink* link) {
    // Removes every occurrence of the link.
    m_links.erase(std::remove(m_links.begin(), m_links.end(), link), m_links.end());
    if (m_dataSet != nullptr) {
        m_dataSet->UpdateBufferCount();
    }
}

// ---------------------------------------------------------------- TDataLink

TDataLink::~TDataLink() {
    if (m_dataSource != nullptr) {
        m_dataSource->RemoveLink(this);
    }
}

void TDataLink::SetDataSource(TDataSource* source) {
    if (source == m_dataSource) {
        return;
    }
    if (m_dataSource != nullptr) {
        m_dataSource->RemoveLink(this);
    }
    m_dataSource = source;
    if (m_dataSource != nullptr) {
        m_dataSource->AddLink(this);
    }
    // The link's state follows its new source, or becomes inactive with none.
    UpdateState();
}

TDataSet* TDataLink::GetDataSet() const {
    return m_dataSource != nullptr ? m_dataSource->GetDataSet() : nullptr;
}

void TDataLink::SetBufferCount(int count) {
    // A link always asks for at least one buffer; for example, 0 becomes 1.
    m_bufferCount = std::max(1, count);
    if (TDataSet* dataSet = GetDataSet()) {
        dataSet->UpdateBufferCount();
    }
}

bool TDataLink::Edit() {
    // Without a writable source, the link only reports whether it is already editing.
    if (m_dataSource != nullptr && !m_readOnly) {
        return m_dataSource->Edit();
    }
    return m_editing;
}

// By default a scroll is handled as a full data set change, and the distance is ignored.
void TDataLink::DataSetScrolled(int) {
    DataSetChanged();
}

void TDataLink::UpdateState() {
    const TDataSetState state = m_dataSource != nullptr ? m_dataSource->State() : dsInactive;
    const bool active = state != dsInactive;
    if (active != m_active) {
        m_active = active;
        ActiveChanged();
    }
    // Editing implies active. StateChanged is called on every state update, even when neither flag
    // changes.
    const bool editing = active && (state == dsEdit || state == dsInsert || state == dsSetKey);
    if (editing != m_editing) {
        m_editing = editing;
        EditingChanged();
    }
    StateChanged();
}

void TDataLink::DataEvent(TDataEvent event, std::intptr_t info) {
    if (event == deUpdateState) {
        UpdateState();
        return;
    }
    if (!m_active) {
        return;
    }
    switch (event) {
        case deFieldChange:
        case deRecordChange:
            if (!m_updating) {
                RecordChanged(reinterpret_cast<TField*>(info));
            }
            break;
        case deDataSetChange:
            DataSetChanged();
            break;
        case deDataSetScroll:
            DataSetScrolled(static_cast<int>(info));
            break;
        case deLayoutChange:
            LayoutChanged();
            break;
        case deUpdateRecord:
            // While UpdateData runs, m_updating suppresses RecordChanged, and the flag is cleared
            // again if it throws.
            m_updating = true;
            try {
                UpdateData();
            } catch (...) {
                m_updating = false;
                throw;
            }
            m_updating = false;
            break;
        case deCheckBrowseMode:
            CheckBrowseMode();
            break;
        case deFocusControl:
            FocusControl(reinterpret_cast<TField*>(info));
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------- TMasterDataLink

void TMasterDataLink::SetFieldNames(std::string names) {
    if (names == m_fieldNames) {
        return;
    }
    m_fieldNames = std::move(names);
    // The new names are resolved again and the detail is notified as on any activation.
    ActiveChanged();
}

void TMasterDataLink::ActiveChanged() {
    m_fields.clear();
    if (Active()) {
        try {
            // On a failed lookup the field list is left empty, so the detail is not driven by a
            // partial key.
            GetDataSet()->GetFieldList(m_fields, m_fieldNames);
        } catch (...) {
            m_fields.clear();
            throw;
        }
    }
    if (m_detail != nullptr && m_detail->Active()) {
        // An active master with resolved key fields drives the detail; otherwise an active detail
        // receives OnMasterDisable.
        if (Active() && !m_fields.empty()) {
            if (OnMasterChange) {
                OnMasterChange(*this);
            }
        } else if (OnMasterDisable) {
            OnMasterDisable(*this);
        }
    }
}

void TMasterDataLink::CheckBrowseMode() {
    if (m_detail != nullptr && m_detail->Active()) {
        m_detail->CheckBrowseMode();
    }
}

void TMasterDataLink::DataSetChanged() {
    // Changes in dsSetKey state are ignored, as are changes while there are no key fields.
    if (GetDataSource()->State() != dsSetKey && m_detail != nullptr && m_detail->Active() &&
        !m_fields.empty() && OnMasterChange) {
        OnMasterChange(*this);
    }
}

void TMasterDataLink::RecordChanged(TField* field) {
    // Only a change to one of the resolved key fields reaches the detail. Whole-record changes,
    // which carry no field, are ignored.
    if (field == nullptr || GetDataSource()->State() == dsSetKey || m_detail == nullptr ||
        !m_detail->Active() ||
        std::find(m_fields.begin(), m_fields.end(), field) == m_fields.end()) {
        return;
    }
    if (OnMasterChange) {
        OnMasterChange(*this);
    }
}

}  // namespace scrivello
