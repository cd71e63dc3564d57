#pragma once
// The undo history of the running program: every change to the folders and rows is a step
// that Undo takes back and Redo makes again, so that no slip (a folder deleted, a selection
// of rows deleted, a stray paste) loses anything. The history watches the two tables'
// events: each record inserted, changed or deleted is kept with its values before and
// after, so a step brings back rows and folders exactly, IDs, texts, folder keys and dates
// included. A command that changes many records at once opens a step (TUndoStepScope) and
// its changes become one step; a change made outside any command (a row typed, a folder's
// new name posted) is a step of its own. The history is bounded and lives for the running
// program only; a save does not clear it.

#include <QString>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "db/DataSet.h"
#include "store/orbMemTable.h"

namespace scrivello {

// What a step did, which gives its name ("Delete 3 rows", "New Folder").
enum class TUndoKind : std::uint8_t {
    NewRow,
    ChangeRow,
    DeleteRows,
    Paste,
    NewFolder,
    RenameFolder,
    DeleteFolder,
    Import,
};

// The two tables of the library.
enum class TUndoTable : std::uint8_t { Folders, Rows };

// One field's value in a kept record: null, a number or a text. A text lies in its step's
// text buffer, so that keeping thousands of rows costs no allocation per row.
struct TKeptValue {
    enum class TKind : std::uint8_t { Null, Integer, Float, Text };
    TKind Kind = TKind::Null;
    std::int32_t Integer = 0;
    double Float = 0;
    std::uint32_t Offset = 0;
    std::uint32_t Length = 0;
};

// One record's values. Both tables have three fields: the record's own key first (FOLDER_ID
// of a folder, ID of a row), then a folder's NAME and DATE_CREATED, or a row's FOLDER_ID and
// TEXT.
constexpr std::size_t kKeptFields = 3;
using TRecordImage = std::array<TKeptValue, kKeptFields>;

// A record inserted (no Before), deleted (no After) or changed.
struct TRecordChange {
    TUndoTable Table;
    bool HasBefore = false;
    bool HasAfter = false;
    TRecordImage Before;
    TRecordImage After;
};

struct TUndoStep {
    TUndoKind Kind;
    std::vector<TRecordChange> Changes;
    // The texts of the kept values, one after another.
    std::string Texts;

    // The step's name as the commands show it: "Paste 12 rows", "Rename Folder".
    QString Name() const;
};

// Where an undone or redone step left the library, for the window to show it: the folder
// it concerned (0 when none is left) and the rows that came back or changed there.
struct TUndoOutcome {
    bool Applied = false;
    // A search of the folder ended so that every row shows (the window empties its box).
    bool SearchTextCleared = false;
    int FolderId = 0;
    std::vector<TBookmark> Rows;
};

class TUndoHistory {
  public:
    static constexpr int kDefaultSteps = 100;

    // Watches folders (FOLDER_ID, NAME, DATE_CREATED) and rows (ID, FOLDER_ID, TEXT), the
    // rows being the detail of the folders on FOLDER_ID. The caller routes the tables' edit
    // events to the Record... calls below.
    TUndoHistory(TorbMemTable& folders, TorbMemTable& rows);

    // The most steps kept; the oldest go first. Below 1 keeps one.
    void SetLimit(int steps);
    int Limit() const { return m_limit; }

    // Called whenever what Undo and Redo would do changes.
    std::function<void()> OnChanged;

    // The table events. An edit or new record that began outside the open step (a folder's
    // new name waiting to be posted) is a step of its own when posted, even when a
    // command's step posts it.
    void RecordEditStart(TUndoTable table);
    void RecordInsertStart(TUndoTable table);
    void RecordBeforePost(TUndoTable table);
    void RecordAfterPost(TUndoTable table);
    void RecordCancel(TUndoTable table);
    void RecordBeforeDelete(TUndoTable table);
    void RecordAfterDelete(TUndoTable table);

    // A command's changes between these calls form one step of the kind given; nested
    // calls belong to the outermost step. A step without changes is not kept.
    void BeginStep(TUndoKind kind);
    void EndStep();

    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    // The names of the steps Undo and Redo would take; empty when there is none.
    QString UndoName() const;
    QString RedoName() const;
    int UndoCount() const { return static_cast<int>(m_undo.size()); }

    // Takes the last step back, or makes the last undone step again. Pending edits are
    // posted first (a step of their own, which is then the one undone). Raises what the
    // tables raise; a step that fails halfway is dropped from the history.
    TUndoOutcome Undo();
    TUndoOutcome Redo();

    // Forgets every step: after loading or replacing the library.
    void Clear();

  private:
    // A change under way: an edit or new record waiting to be posted, or a record about to
    // be deleted, with the texts of its values.
    struct TPending {
        TRecordChange Change;
        std::string Texts;
        bool Active = false;
        // The step open when the change began; 0 for none.
        std::uint64_t Step = 0;
    };

    TorbMemTable& Table(TUndoTable table) const;
    TPending& Pending(TUndoTable table) { return m_pending[static_cast<int>(table)]; }
    // Reads the current record of the table into image, its texts appended to texts.
    void Capture(TUndoTable table, TRecordImage& image, std::string& texts);
    void Begin(TUndoTable table, bool before, bool active);
    bool Watching() const { return !m_applying; }
    std::uint64_t OpenStep() const { return m_open ? m_openSerial : 0; }
    void Keep(TPending& pending);
    void Push(TUndoStep step);
    void Notify() const;
    // Takes the newest step of from, applies it (backwards to undo it) and puts it on to.
    TUndoOutcome MoveStep(std::deque<TUndoStep>& from, std::deque<TUndoStep>& to, bool backwards);
    TUndoOutcome Apply(const TUndoStep& step, bool backwards);
    void ApplyFolderChange(const TUndoStep& step, const TRecordChange& change, bool backwards,
                           TUndoOutcome& outcome);
    void ApplyRowChanges(const TUndoStep& step, const std::vector<const TRecordChange*>& run,
                         bool backwards, TUndoOutcome& outcome);

    TorbMemTable& m_folders;
    TorbMemTable& m_rows;
    int m_limit = kDefaultSteps;
    std::deque<TUndoStep> m_undo;
    std::deque<TUndoStep> m_redo;
    TPending m_pending[2];
    std::optional<TUndoStep> m_open;
    std::uint64_t m_openSerial = 0;
    int m_depth = 0;
    bool m_applying = false;
    std::string m_scratch;
};

// Keeps a command's changes together as one step of the history for the scope's life.
class TUndoStepScope {
  public:
    TUndoStepScope(TUndoHistory& history, TUndoKind kind) : m_history(history) {
        m_history.BeginStep(kind);
    }
    ~TUndoStepScope() { m_history.EndStep(); }
    TUndoStepScope(const TUndoStepScope&) = delete;
    TUndoStepScope& operator=(const TUndoStepScope&) = delete;

  private:
    TUndoHistory& m_history;
};

}  // namespace scrivello
