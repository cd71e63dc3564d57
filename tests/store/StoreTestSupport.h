#pragma once
// Test support for the record store: the application's two tables defined as the main window
// defines them, and an observer that records the order of a table's events.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "db/DataSource.h"
#include "store/orbMemTable.h"

namespace scrivello::testing {

// Folders: FOLDER_ID auto-increment, NAME string(50), DATE_CREATED date-time, all required.
inline void DefineCards(TorbMemTable& table) {
    table.SetName("orbCards");
    TFieldDefs& defs = table.GetFieldDefs();
    defs.Clear();
    defs.Add("FOLDER_ID", ftAutoInc, 0, true);
    defs.Add("NAME", ftString, 50, true);
    defs.Add("DATE_CREATED", ftDateTime, 0, true);
}

// Detail rows: ID auto-increment (required), FOLDER_ID integer (required), TEXT string(3000).
inline void DefineMemos(TorbMemTable& table) {
    table.SetName("orbMemos");
    TFieldDefs& defs = table.GetFieldDefs();
    defs.Clear();
    defs.Add("ID", ftAutoInc, 0, true);
    defs.Add("FOLDER_ID", ftInteger, 0, true);
    defs.Add("TEXT", ftString, 3000, false);
}

// Appends one folder the way the application does (minimum 1 before each new folder) and
// returns its FOLDER_ID.
// A table of an integer N and a calculated field TWICE that the calculation event sets to
// twice N.
inline void DefineDoubling(TorbMemTable& table) {
    auto number = std::make_unique<TIntegerField>();
    number->SetFieldName("N");
    table.AddField(std::move(number));
    auto twice = std::make_unique<TIntegerField>();
    twice->SetFieldName("TWICE");
    twice->SetFieldKind(fkCalculated);
    table.AddField(std::move(twice));
    table.OnCalcFields = [](TDataSet& d) {
        d.FieldByName("TWICE").SetAsInteger(d.FieldByName("N").AsInteger() * 2);
    };
}

inline int AppendFolder(TorbMemTable& cards, const std::string& name, double created = 46000.5) {
    cards.SetAutoIncMinValue(1);
    cards.Append();
    cards.FieldByName("NAME").SetAsString(name);
    cards.FieldByName("DATE_CREATED").SetAsDateTime(created);
    cards.Post();
    return cards.FieldByName("FOLDER_ID").AsInteger();
}

// Opens the folders, then links the detail rows to them on FOLDER_ID as the main window
// does and opens the rows; cardsSource is the folders' data source.
inline void OpenLinked(TorbMemTable& cards, TorbMemTable& memos, TDataSource& cardsSource) {
    cards.Open();
    memos.SetMasterSource(&cardsSource);
    memos.SetMasterFields("FOLDER_ID");
    memos.SetDetailFields("FOLDER_ID");
    memos.Open();
}

inline void AppendRow(TorbMemTable& memos, std::int32_t folderId, const std::string& text) {
    memos.Append();
    memos.FieldByName("FOLDER_ID").SetAsInteger(folderId);
    memos.FieldByName("TEXT").SetAsString(text);
    memos.Post();
}

// The values of one field over every record, in cursor order (moves the cursor).
inline std::vector<std::string> Column(TorbMemTable& table, const char* field) {
    std::vector<std::string> values;
    for (table.First(); !table.Eof(); table.Next())
        values.push_back(table.FieldByName(field).AsString());
    return values;
}

// Records the table's events by name, in the order they fire, and the observers'
// data-set and record notifications ("dataset-change", "record-change", "field-change").
class TEventLog : public TDataLink {
  public:
    explicit TEventLog(TorbMemTable& table) : m_table(table), m_source(&table) {
        auto on = [this](const char* name) {
            return [this, name](TDataSet&) { m_events.emplace_back(name); };
        };
        table.BeforeInsert = on("BeforeInsert");
        table.AfterInsert = on("AfterInsert");
        table.BeforeEdit = on("BeforeEdit");
        table.AfterEdit = on("AfterEdit");
        table.BeforePost = on("BeforePost");
        table.AfterPost = on("AfterPost");
        table.BeforeCancel = on("BeforeCancel");
        table.AfterCancel = on("AfterCancel");
        table.BeforeDelete = on("BeforeDelete");
        table.AfterDelete = on("AfterDelete");
        table.BeforeScroll = on("BeforeScroll");
        table.AfterScroll = on("AfterScroll");
        table.OnNewRecord = on("OnNewRecord");
        table.BeforeOpen = on("BeforeOpen");
        table.AfterOpen = on("AfterOpen");
        table.BeforeClose = on("BeforeClose");
        table.AfterClose = on("AfterClose");
        SetDataSource(&m_source);
    }
    ~TEventLog() override {
        SetDataSource(nullptr);
        for (TDataSetNotifyEvent* event :
             {&m_table.BeforeInsert, &m_table.AfterInsert, &m_table.BeforeEdit, &m_table.AfterEdit,
              &m_table.BeforePost, &m_table.AfterPost, &m_table.BeforeCancel, &m_table.AfterCancel,
              &m_table.BeforeDelete, &m_table.AfterDelete, &m_table.BeforeScroll,
              &m_table.AfterScroll, &m_table.OnNewRecord, &m_table.BeforeOpen, &m_table.AfterOpen,
              &m_table.BeforeClose, &m_table.AfterClose})
            *event = nullptr;
    }

    std::vector<std::string> Take() { return std::exchange(m_events, {}); }
    void Clear() { m_events.clear(); }
    bool Notifications = false;  // when set, observer notifications are logged too

  protected:
    void DataSetChanged() override {
        if (Notifications) m_events.emplace_back("dataset-change");
    }
    void RecordChanged(TField* field) override {
        if (Notifications) m_events.emplace_back(field ? "field-change" : "record-change");
    }

  private:
    TorbMemTable& m_table;
    TDataSource m_source;
    std::vector<std::string> m_events;
};

}  // namespace scrivello::testing
