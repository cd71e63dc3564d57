#pragma once
// A minimal in-memory data set for the data-set tests: rows in a vector, one value slot per
// field (raw record encoding, or none for null), a cursor index, bookmarks holding a row id.
// Every event, observer notification and hook call is appended to `log` by EventRecorder.

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "db/DataSet.h"
#include "db/DataSource.h"

namespace scrivello::testing {

class TestDataSet : public DataSet {
  public:
    struct Row {
        int id = 0;
        std::vector<std::optional<std::string>> values;
    };

    TestDataSet() { SetName("Tbl"); }
    ~TestDataSet() override { Close(); }

    std::vector<Row> rows;
    bool readOnly = false;
    int allocatedBuffers = 0;
    int maxAllocatedBuffers = 0;
    std::vector<std::string>* hookLog = nullptr;  // receives "InternalPost" and the like
    // Fails the next N post / delete steps with a database error.
    int failPosts = 0;
    int failDeletes = 0;
    int failEdits = 0;

    // Appends a stored row with the given values (nullopt = null) in field order.
    void AddRow(std::vector<std::optional<std::string>> values) {
        rows.push_back(Row{m_nextId++, std::move(values)});
    }
    static std::string Int(std::int32_t value) {
        return std::string(reinterpret_cast<const char*>(&value), 4);
    }
    // A string value of a field of size characters, in the field's room (4 x size + 1 bytes).
    static std::string Str(std::string_view text, int size) {
        std::string bytes(static_cast<std::size_t>(size) * 4 + 1, '\0');
        std::memcpy(bytes.data(), text.data(), std::min(text.size(), bytes.size() - 1));
        return bytes;
    }
    int CursorPos() const { return m_pos; }
    using DataSet::ActiveRecord;
    using DataSet::BufferCount;
    using DataSet::RestoreState;
    using DataSet::SetTempState;
    using DataSet::WindowRecordCount;

    bool BookmarkValid(const Bookmark& bookmark) override {
        return !bookmark.IsEmpty() && FindRow(IdOf(bookmark)) >= 0;
    }
    int CompareBookmarks(const Bookmark& left, const Bookmark& right) override {
        const int l = FindRow(IdOf(left));
        const int r = FindRow(IdOf(right));
        return l < r ? -1 : (l > r ? 1 : 0);
    }
    bool GetFieldData(const Field& field, void* buffer) override;
    void SetFieldData(Field& field, const void* buffer) override;

  protected:
    struct Buf {
        int id = -1;
        TBookmarkFlag flag = bfCurrent;
        std::vector<std::optional<std::string>> values;
    };

    TRecordBuffer AllocRecordBuffer() override {
        ++allocatedBuffers;
        maxAllocatedBuffers = std::max(maxAllocatedBuffers, allocatedBuffers);
        return reinterpret_cast<TRecordBuffer>(new Buf());
    }
    void FreeRecordBuffer(TRecordBuffer& buffer) override {
        --allocatedBuffers;
        delete reinterpret_cast<Buf*>(buffer);
        buffer = nullptr;
    }
    int GetRecordSize() const override { return sizeof(Buf); }
    TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool) override;
    void InternalOpen() override;
    void InternalClose() override;
    void InternalInitFieldDefs() override {}
    bool IsCursorOpen() const override { return m_open; }
    void InternalFirst() override { m_pos = -1; }
    void InternalLast() override { m_pos = static_cast<int>(rows.size()); }
    void InternalSetToRecord(TRecordBuffer buffer) override {
        const int row = FindRow(B(buffer)->id);
        if (row >= 0) {
            m_pos = row;
        }
    }
    void InternalInitRecord(TRecordBuffer buffer) override {
        Buf* b = B(buffer);
        b->id = -1;
        b->values.assign(FieldList().size(), std::nullopt);
    }
    void InternalEdit() override;
    void InternalPost() override;
    void InternalCancel() override { Log("InternalCancel"); }
    void InternalDelete() override;
    void InternalGotoBookmark(const Bookmark& bookmark) override {
        const int row = FindRow(IdOf(bookmark));
        if (row >= 0) {
            m_pos = row;
        }
    }
    void GetBookmarkData(TRecordBuffer buffer, Bookmark& bookmark) override {
        std::memcpy(bookmark.Data(), &B(buffer)->id, sizeof(int));
    }
    void SetBookmarkData(TRecordBuffer buffer, const Bookmark& bookmark) override {
        B(buffer)->id = IdOf(bookmark);
    }
    TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) override { return B(buffer)->flag; }
    void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) override {
        B(buffer)->flag = flag;
    }
    int GetRecordCount() override { return static_cast<int>(rows.size()); }
    int GetRecNo() override;
    bool GetCanModify() override { return !readOnly; }
    void ClearCalcFields(TRecordBuffer buffer) override;

  private:
    static Buf* B(TRecordBuffer buffer) { return reinterpret_cast<Buf*>(buffer); }
    static int IdOf(const Bookmark& bookmark) {
        int id = -1;
        if (bookmark.Size() >= sizeof(int)) {
            std::memcpy(&id, bookmark.Data(), sizeof(int));
        }
        return id;
    }
    int FindRow(int id) const {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].id == id) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    int SlotOf(const Field& field) const;
    Buf* RecordForState() const;
    void Log(const std::string& text) {
        if (hookLog != nullptr) {
            hookLog->push_back(text);
        }
    }

    bool m_open = false;
    int m_pos = -1;
    int m_nextId = 1;
};

// Records data-set events and observer notifications in one ordered log.
class EventRecorder : public DataLink {
  public:
    explicit EventRecorder(TestDataSet& dataSet);
    ~EventRecorder() override;
    std::vector<std::string> log;
    void Clear() { log.clear(); }

  protected:
    void ActiveChanged() override { log.push_back(Active() ? "link:Active" : "link:Inactive"); }
    void DataSetChanged() override { log.push_back("link:DataSetChanged"); }
    void DataSetScrolled(int distance) override {
        log.push_back("link:Scrolled(" + std::to_string(distance) + ")");
    }
    void RecordChanged(Field* field) override {
        log.push_back("link:RecordChanged(" +
                      (field != nullptr ? field->FieldName() : std::string()) + ")");
    }
    void StateChanged() override;
    void CheckBrowseMode() override { log.push_back("link:CheckBrowseMode"); }

  private:
    TestDataSet& m_dataSet;
    DataSource m_source;
};

}  // namespace scrivello::testing
