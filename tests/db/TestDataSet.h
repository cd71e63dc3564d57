/*
 * TTestDataSet answers TDataSet's virtual storage hooks from Rows. Record buffers are heap TBuf
 * objects passed around as opaque TRecordBuffer pointers. Buffer counters let tests check
 * allocation, and the Fail counters inject errors into the edit, post and delete steps.
 * TEventRecorder is a TDataLink that sets every notify event and HookLog on a data set it holds by
 * reference, so one log interleaves events, link callbacks and internal hook names. The recorder
 * must be destroyed before its data set.
 */
#pragma once
// A minimal in-memory data set for the data-set tests: rows in a vector, one value slot per
// field (raw record encoding, or none for null), a cursor index, bookmarks holding a row id.
// Every event, observer notification and hook call is appended to `log` by TEventRecorder.

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "db/DataSet.h"
#include "db/DataSource.h"

namespace scrivello::testing {

class TTestDataSet : public TDataSet {
  public:
    struct TRow {
        int Id = 0;
        // Each entry is the slot of the field at the same FieldList index, and nullopt means null.
        std::vector<std::optional<std::string>> Values;
    };

    TTestDataSet() { SetName("Tbl"); }
    // The destructor closes the data set, so its record buffers and fields are released through
    // the normal close path.
    ~TTestDataSet() override { Close(); }

    std::vector<TRow> Rows;
    bool ReadOnly = false;
    int AllocatedBuffers = 0;
    // AllocatedBuffers counts live record buffers, and MaxAllocatedBuffers keeps the highest count
    // reached.
    int MaxAllocatedBuffers = 0;
    std::vector<std::string>* HookLog = nullptr;  // receives "InternalPost" and the like
    // Fails the next N post / delete steps with a database error.
    int FailPosts = 0;
    int FailDeletes = 0;
    // FailEdits likewise makes the next N InternalEdit calls fail, with "Record locked".
    int FailEdits = 0;

    // Appends a stored row with the given values (nullopt = null) in field order.
    void AddRow(std::vector<std::optional<std::string>> values) {
        Rows.push_back(TRow{m_nextId++, std::move(values)});
    }
    static std::string Int(std::int32_t value) {
        // Gives the four bytes of the value in the machine's own byte order.
        return std::string(reinterpret_cast<const char*>(&value), 4);
    }
    // A string value of a field of size characters, in the field's room (4 x size + 1 bytes).
    static std::string Str(std::string_view text, int size) {
        // For example, Str("ab", 10) is 41 bytes: "ab" followed by zero bytes. Longer text is cut
        // to 4 x size bytes, so the last byte is always zero.
        std::string bytes(static_cast<std::size_t>(size) * 4 + 1, '\0');
        std::memcpy(bytes.data(), text.data(), std::min(text.size(), bytes.size() - 1));
        return bytes;
    }
    int CursorPos() const { return m_pos; }
    using TDataSet::ActiveRecord;
    using TDataSet::BufferCount;
    using TDataSet::RestoreState;
    using TDataSet::SetTempState;
    using TDataSet::WindowRecordCount;

    bool BookmarkValid(const TBookmark& bookmark) override {
        // A bookmark stays valid only while its row id is still in Rows.
        return !bookmark.IsEmpty() && FindRow(IdOf(bookmark)) >= 0;
    }
    int CompareBookmarks(const TBookmark& left, const TBookmark& right) override {
        const int l = FindRow(IdOf(left));
        const int r = FindRow(IdOf(right));
        // Bookmarks order by the current positions of their rows; a deleted row's index of -1
        // sorts before all others.
        return l < r ? -1 : (l > r ? 1 : 0);
    }
    bool GetFieldData(const TField& field, void* buffer) override;
    void SetFieldData(TField& field, const void* buffer) override;

  protected:
    struct TBuf {
        int Id = -1;
        TBookmarkFlag Flag = bfCurrent;
        std::vector<std::optional<std::string>> Values;
    };

    TRecordBuffer AllocRecordBuffer() override {
        ++AllocatedBuffers;
        MaxAllocatedBuffers = std::max(MaxAllocatedBuffers, AllocatedBuffers);
        // A TBuf is allocated on the heap and handed out as an opaque pointer; FreeRecordBuffer
        // reverses the cast and decrements the count.
        return reinterpret_cast<TRecordBuffer>(new TBuf());
    }
    void FreeRecordBuffer(TRecordBuffer& buffer) override {
        --AllocatedBuffers;
        delete reinterpret_cast<TBuf*>(buffer);
        buffer = nullptr;
    }
    int GetRecordSize() const override { return sizeof(TBuf); }
    TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool) override;
    void InternalOpen() override;
    void InternalClose() override;
    void InternalInitFieldDefs() override {}
    bool IsCursorOpen() const override { return m_open; }
    void InternalFirst() override { m_pos = -1; }
    // Both place the cursor on a crack, so the next gmNext or gmPrior lands on the first or last
    // row.
    void InternalLast() override { m_pos = static_cast<int>(Rows.size()); }
    // If the buffer's row has been deleted, the cursor stays where it is.
    void InternalSetToRecord(TRecordBuffer buffer) override {
        const int row = FindRow(B(buffer)->Id);
        if (row >= 0) {
            m_pos = row;
        }
    }
    void InternalInitRecord(TRecordBuffer buffer) override {
        TBuf* b = B(buffer);
        // An id of -1 marks a record that is not yet in Rows.
        b->Id = -1;
        b->Values.assign(FieldList().size(), std::nullopt);
    }
    void InternalEdit() override;
    void InternalPost() override;
    void InternalCancel() override { Log("InternalCancel"); }
    void InternalDelete() override;
    void InternalGotoBookmark(const TBookmark& bookmark) override {
        const int row = FindRow(IdOf(bookmark));
        if (row >= 0) {
            m_pos = row;
        }
    }
    void GetBookmarkData(TRecordBuffer buffer, TBookmark& bookmark) override {
        // The size copied matches the SetBookmarkSize(sizeof(int)) call in InternalOpen.
        std::memcpy(bookmark.Data(), &B(buffer)->Id, sizeof(int));
    }
    void SetBookmarkData(TRecordBuffer buffer, const TBookmark& bookmark) override {
        B(buffer)->Id = IdOf(bookmark);
    }
    TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) override { return B(buffer)->Flag; }
    void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) override {
        B(buffer)->Flag = flag;
    }
    int GetRecordCount() override { return static_cast<int>(Rows.size()); }
    int GetRecNo() override;
    bool GetCanModify() override { return !ReadOnly; }
    void ClearCalcFields(TRecordBuffer buffer) override;

  private:
    static TBuf* B(TRecordBuffer buffer) { return reinterpret_cast<TBuf*>(buffer); }
    // A bookmark shorter than an int yields -1, which matches no row because ids start at 1.
    static int IdOf(const TBookmark& bookmark) {
        int id = -1;
        if (bookmark.Size() >= sizeof(int)) {
            std::memcpy(&id, bookmark.Data(), sizeof(int));
        }
        return id;
    }
    // A linear search by id, returning -1 when the id is absent.
    int FindRow(int id) const {
        for (std::size_t i = 0; i < Rows.size(); ++i) {
            if (Rows[i].Id == id) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    int SlotOf(const TField& field) const;
    TBuf* RecordForState() const;
    void Log(const std::string& text) {
        if (HookLog != nullptr) {
            HookLog->push_back(text);
        }
    }

    bool m_open = false;
    int m_pos = -1;
    // AddRow and posted inserts draw ids from this one counter, so row ids never repeat within a
    // data set.
    int m_nextId = 1;
};

// Records data-set events and observer notifications in one ordered log.
class TEventRecorder : public TDataLink {
  public:
    explicit TEventRecorder(TTestDataSet& dataSet);
    ~TEventRecorder() override;
    std::vector<std::string> Log;
    void Clear() { Log.clear(); }

  protected:
    // Link callbacks are logged with a "link:" prefix, so they can be told apart from data-set
    // events in the same log.
    void ActiveChanged() override { Log.push_back(Active() ? "link:Active" : "link:Inactive"); }
    void DataSetChanged() override { Log.push_back("link:DataSetChanged"); }
    void DataSetScrolled(int distance) override {
        Log.push_back("link:Scrolled(" + std::to_string(distance) + ")");
    }
    void RecordChanged(TField* field) override {
        Log.push_back("link:RecordChanged(" +
                      (field != nullptr ? field->FieldName() : std::string()) + ")");
    }
    void StateChanged() override;
    void CheckBrowseMode() override { Log.push_back("link:CheckBrowseMode"); }

  private:
    TTestDataSet& m_dataSet;
    // The recorder owns this data source, which connects it to the data set for the whole of its
    // lifetime.
    TDataSource m_source;
};

}  // namespace scrivello::testing
