/*
 * Records the posts and deletes on the folders and rows tables as kept images of each record
 * before and after, groups them into undo steps and applies those steps backwards (undo) or
 * forwards (redo). The table hooks feed one TPending per table: an edit or insert start opens it,
 * the post before and after fills and files it, a cancel drops it, and a delete is filed at once.
 * Keep files a pending change into the step BeginStep opened, or into a step of its own, and Push
 * puts that step on the undo stack, trims it to the limit and empties redo. Undo and Redo take the
 * newest step off one stack, replay its changes through Apply and put it on the other. Text values
 * are offset and length into a texts buffer that belongs to the pending change or to its step.
 */
#include "app/UndoHistory.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "app/AppError.h"
#include "app/DetailRows.h"
#include "app/FolderCommands.h"

namespace scrivello {

namespace {

// Field 0 of both tables is the record's own key (FOLDER_ID of a folder, ID of a row);
// field 1 of a row is its folder's key.
constexpr std::size_t kKeyField = 0;
constexpr std::size_t kRowFolderField = 1;

// A key that is not an integer (a null field) reads as 0, the same value CurrentFolderKey gives
// for no current folder.
int KeyOf(const TRecordImage& image, std::size_t field = kKeyField) {
    return image[field].Kind == TKeptValue::TKind::Integer ? image[field].Integer : 0;
}

// Offset and Length must lie within texts; Capture sets them, and Keep moves them when it adds the
// texts to a step's buffer.
std::string_view TextOf(const TKeptValue& value, const std::string& texts) {
    return std::string_view(texts).substr(value.Offset, value.Length);
}

// Texts are compared by content, not by offset, so two captures of the same record into one buffer
// match even though their texts sit at different places.
bool SameImage(const TRecordImage& left, const TRecordImage& right, const std::string& texts) {
    for (std::size_t i = 0; i < kKeptFields; ++i) {
        const TKeptValue& l = left[i];
        const TKeptValue& r = right[i];
        if (l.Kind != r.Kind) return false;
        switch (l.Kind) {
            case TKeptValue::TKind::Null:
                break;
            case TKeptValue::TKind::Integer:
                if (l.Integer != r.Integer) return false;
                break;
            case TKeptValue::TKind::Float:
                if (l.Float != r.Float) return false;
                break;
            case TKeptValue::TKind::Text:
                if (TextOf(l, texts) != TextOf(r, texts)) return false;
                break;
        }
    }
    return true;
}

// Writes the image into the current record in field order; the caller puts the table in insert or
// edit mode first and posts afterwards.
void PutImage(TDataSet& table, const TRecordImage& image, const std::string& texts) {
    const std::vector<TField*>& fields = table.FieldList();
    for (std::size_t i = 0; i < kKeptFields; ++i) {
        TField& field = *fields[i];
        const TKeptValue& value = image[i];
        switch (value.Kind) {
            case TKeptValue::TKind::Null:
                field.Clear();
                break;
            case TKeptValue::TKind::Integer:
                field.SetAsInteger(value.Integer);
                break;
            case TKeptValue::TKind::Float:
                field.SetAsFloat(value.Float);
                break;
            case TKeptValue::TKind::Text:
                field.SetAsString(TextOf(value, texts));
                break;
        }
    }
}

// 0 when the table is closed or empty, or the current folder has a null key.
int CurrentFolderKey(const TorbMemTable& folders) {
    if (!folders.Active() || folders.IsEmpty()) return 0;
    const TField& key = folders.FieldByName("FOLDER_ID");
    return key.IsNull() ? 0 : key.AsInteger();
}

// Makes the folder with this key current; raises when the library has no such folder.
void EnterFolder(TorbMemTable& folders, int folderId) {
    // Returning early keeps the current record when it is already the folder wanted; the check
    // after GoToFolder catches a key that no folder has.
    if (CurrentFolderKey(folders) == folderId) return;
    GoToFolder(folders, folderId);
    if (CurrentFolderKey(folders) != folderId)
        throw EAppError(QStringLiteral("The folder of the rows to bring back is gone."));
}

// What a change does to a record, read in the direction it is applied.
enum class TMove : std::uint8_t { Insert, Delete, Change };

// Reading a change backwards swaps its two images. For example, an insert (no Before, an After)
// read backwards has a from image and no to image, so undoing it is a Delete.
TMove MoveOf(const TRecordChange& change, bool backwards) {
    const bool from = backwards ? change.HasAfter : change.HasBefore;
    const bool to = backwards ? change.HasBefore : change.HasAfter;
    if (!from) return TMove::Insert;
    if (!to) return TMove::Delete;
    return TMove::Change;
}

const TRecordImage& From(const TRecordChange& change, bool backwards) {
    return backwards ? change.After : change.Before;
}

const TRecordImage& To(const TRecordChange& change, bool backwards) {
    return backwards ? change.Before : change.After;
}

// The folder of a row as it stands before the change is applied.
int RowFolder(const TRecordChange& change, bool backwards) {
    // An inserted row does not exist yet, so its folder comes from the image it will get; any
    // other row is grouped by the folder it is in now, even when the change moves it.
    return KeyOf(MoveOf(change, backwards) == TMove::Insert ? To(change, backwards)
                                                            : From(change, backwards),
                 kRowFolderField);
}

}  // namespace

// Row counts take only row changes: inserts (no Before) for Paste and Import, deletes (no After)
// for Delete. A Delete step of three row deletes reads "Delete 3 rows", one of a single row
// "Delete 1 row"; folder changes in the step are not counted.
QString TUndoStep::Name() const {
    const auto rowsWhere = [this](bool inserted) {
        return std::count_if(Changes.begin(), Changes.end(), [inserted](const TRecordChange& c) {
            return c.Table == TUndoTable::Rows && (inserted ? !c.HasBefore : !c.HasAfter);
        });
    };
    const auto counted = [](const char* verb, long long count) {
        return QStringLiteral("%1 %2 %3")
            .arg(QLatin1String(verb))
            .arg(count)
            .arg(count == 1 ? QStringLiteral("row") : QStringLiteral("rows"));
    };
    switch (Kind) {
        case TUndoKind::NewRow:
            return QStringLiteral("New Row");
        case TUndoKind::ChangeRow:
            return QStringLiteral("Change Row");
        case TUndoKind::DeleteRows:
            return counted("Delete", rowsWhere(false));
        case TUndoKind::Paste:
            return counted("Paste", rowsWhere(true));
        case TUndoKind::NewFolder:
            return QStringLiteral("New Folder");
        case TUndoKind::RenameFolder:
            return QStringLiteral("Rename Folder");
        case TUndoKind::DeleteFolder:
            return QStringLiteral("Delete Folder");
        case TUndoKind::Import:
            return counted("Import", rowsWhere(true));
    }
    return {};
}

TUndoHistory::TUndoHistory(TorbMemTable& folders, TorbMemTable& rows)
    : m_folders(folders), m_rows(rows) {}

void TUndoHistory::SetLimit(int steps) {
    // The limit is at least 1. Surplus steps go from the oldest end, redo is left alone, and
    // listeners hear of it only when a step was dropped.
    m_limit = std::max(1, steps);
    bool dropped = false;
    while (static_cast<int>(m_undo.size()) > m_limit) {
        m_undo.pop_front();
        dropped = true;
    }
    if (dropped) Notify();
}

TorbMemTable& TUndoHistory::Table(TUndoTable table) const {
    return table == TUndoTable::Folders ? m_folders : m_rows;
}

// Reads the first kKeptFields fields of the table's current record. A string GetValue that returns
// false, or any other field that is null, leaves the value as reset. A string's text is appended
// to texts with its offset and length; date-times and floats are kept as Float and every other
// type as Integer.
void TUndoHistory::Capture(TUndoTable table, TRecordImage& image, std::string& texts) {
    const std::vector<TField*>& fields = Table(table).FieldList();
    for (std::size_t i = 0; i < kKeptFields; ++i) {
        const TField& field = *fields[i];
        TKeptValue& value = image[i];
        value = {};
        if (field.DataType() == ftString) {
            if (!static_cast<const TStringField&>(field).GetValue(m_scratch)) continue;
            value.Kind = TKeptValue::TKind::Text;
            value.Offset = static_cast<std::uint32_t>(texts.size());
            value.Length = static_cast<std::uint32_t>(m_scratch.size());
            texts += m_scratch;
        } else if (field.IsNull()) {
            continue;
        } else if (field.DataType() == ftDateTime || field.DataType() == ftFloat) {
            value.Kind = TKeptValue::TKind::Float;
            value.Float = field.AsFloat();
        } else {
            value.Kind = TKeptValue::TKind::Integer;
            value.Integer = field.AsInteger();
        }
    }
}

// Resets the pending change for the table, with Before captured only when asked. It notes the step
// open at this moment, so Keep later files the change into that step only if the same one is still
// open.
void TUndoHistory::Begin(TUndoTable table, bool before, bool active) {
    TPending& pending = Pending(table);
    pending.Texts.clear();
    pending.Change = {table, before, false, {}, {}};
    pending.Active = active;
    pending.Step = OpenStep();
    if (before) Capture(table, pending.Change.Before, pending.Texts);
}

void TUndoHistory::RecordEditStart(TUndoTable table) {
    if (Watching()) Begin(table, true, true);
}

void TUndoHistory::RecordInsertStart(TUndoTable table) {
    if (Watching()) Begin(table, false, true);
}

// After is captured into the same texts buffer as Before, behind its texts.
void TUndoHistory::RecordBeforePost(TUndoTable table) {
    TPending& pending = Pending(table);
    if (!Watching() || !pending.Active) return;
    Capture(table, pending.Change.After, pending.Texts);
    pending.Change.HasAfter = true;
}

// Active is cleared first, so one start files at most one change. An edit whose posted image
// equals its Before leaves no undo step; an insert is always kept.
void TUndoHistory::RecordAfterPost(TUndoTable table) {
    TPending& pending = Pending(table);
    if (!Watching() || !pending.Active || !pending.Change.HasAfter) return;
    pending.Active = false;
    const TRecordChange& change = pending.Change;
    if (change.HasBefore && SameImage(change.Before, change.After, pending.Texts)) return;
    Keep(pending);
}

void TUndoHistory::RecordCancel(TUndoTable table) {
    Pending(table).Active = false;
}

// A delete leaves the pending change inactive. RecordAfterDelete needs exactly that, so a delete
// is not filed while an edit of the same table is still being recorded.
void TUndoHistory::RecordBeforeDelete(TUndoTable table) {
    if (Watching()) Begin(table, true, false);
}

void TUndoHistory::RecordAfterDelete(TUndoTable table) {
    TPending& pending = Pending(table);
    if (!Watching() || pending.Active || !pending.Change.HasBefore) return;
    pending.Change.HasAfter = false;
    Keep(pending);
    // Clearing HasBefore makes a second after-delete without a new before-delete do nothing.
    pending.Change.HasBefore = false;
}

void TUndoHistory::Keep(TPending& pending) {
    // The pending texts are appended to the step's buffer, so every offset moves by the buffer's
    // old length. With 40 characters already in the step, a text kept at offset 5 ends up at 45.
    const auto moveInto = [&pending](TUndoStep& step) {
        TRecordChange change = pending.Change;
        const auto base = static_cast<std::uint32_t>(step.Texts.size());
        for (TRecordImage* image : {&change.Before, &change.After}) {
            for (TKeptValue& value : *image) value.Offset += base;
        }
        step.Texts += pending.Texts;
        step.Changes.push_back(change);
    };
    // Only a change begun while the currently open step was already open joins it; any other
    // change becomes a step of its own, named by what it did: no Before is New, no After is
    // Delete, both is Rename or Change.
    if (m_open && pending.Step == m_openSerial) {
        moveInto(*m_open);
        return;
    }
    const TRecordChange& change = pending.Change;
    const bool folder = change.Table == TUndoTable::Folders;
    const TUndoKind kind = !change.HasBefore ? (folder ? TUndoKind::NewFolder : TUndoKind::NewRow)
                           : !change.HasAfter
                               ? (folder ? TUndoKind::DeleteFolder : TUndoKind::DeleteRows)
                           : folder ? TUndoKind::RenameFolder
                                    : TUndoKind::ChangeRow;
    TUndoStep single{kind, {}, {}};
    moveInto(single);
    Push(std::move(single));
}

void TUndoHistory::Push(TUndoStep step) {
    m_undo.push_back(std::move(step));
    while (static_cast<int>(m_undo.size()) > m_limit) m_undo.pop_front();
    // A new change ends what could be redone.
    m_redo.clear();
    Notify();
}

void TUndoHistory::Notify() const {
    if (OnChanged) OnChanged();
}

void TUndoHistory::BeginStep(TUndoKind kind) {
    // Steps nest: only the outermost BeginStep opens one, and the serial it raises keeps pending
    // changes begun earlier out of it.
    if (m_depth++ > 0) return;
    m_open = TUndoStep{kind, {}, {}};
    ++m_openSerial;
}

void TUndoHistory::EndStep() {
    // An EndStep without a BeginStep is ignored; only the outermost one closes the step, and a
    // step that gathered no change is dropped.
    if (m_depth == 0 || --m_depth > 0) return;
    std::optional<TUndoStep> step = std::exchange(m_open, std::nullopt);
    if (step && !step->Changes.empty()) Push(std::move(*step));
}

QString TUndoHistory::UndoName() const {
    return m_undo.empty() ? QString() : m_undo.back().Name();
}

QString TUndoHistory::RedoName() const {
    return m_redo.empty() ? QString() : m_redo.back().Name();
}

void TUndoHistory::Clear() {
    m_undo.clear();
    m_redo.clear();
    // Pending changes are reset too, so an edit begun before Clear is not filed after it.
    for (TPending& pending : m_pending) pending = {};
    Notify();
}

TUndoOutcome TUndoHistory::Undo() {
    return MoveStep(m_undo, m_redo, true);
}

TUndoOutcome TUndoHistory::Redo() {
    return MoveStep(m_redo, m_undo, false);
}

TUndoOutcome TUndoHistory::MoveStep(std::deque<TUndoStep>& from, std::deque<TUndoStep>& to,
                                    bool backwards) {
    // A pending edit is the newest change: posted, it is the step undone.
    m_folders.CheckBrowseMode();
    m_rows.CheckBrowseMode();
    // With nothing to move, the outcome is the default one.
    if (from.empty()) return {};
    // The step leaves its stack before it is applied. When Apply throws, it is on neither stack,
    // and listeners are told before the exception goes on.
    TUndoStep step = std::move(from.back());
    from.pop_back();
    TUndoOutcome outcome;
    try {
        outcome = Apply(step, backwards);
    } catch (...) {
        Notify();
        throw;
    }
    to.push_back(std::move(step));
    Notify();
    return outcome;
}

TUndoOutcome TUndoHistory::Apply(const TUndoStep& step, bool backwards) {
    // Sets m_applying and holds the rows' controls off for the whole replay, and undoes both on
    // the way out, exceptions included.
    struct TApplying {
        bool& Flag;
        TorbMemTable& Rows;
        explicit TApplying(bool& flag, TorbMemTable& rows) : Flag(flag), Rows(rows) {
            Flag = true;
            // The rows' observers (the grid) catch up once at the end, not per row.
            Rows.DisableControls();
        }
        ~TApplying() {
            Rows.EnableControls();
            Flag = false;
        }
    } applying(m_applying, m_rows);

    TUndoOutcome outcome;
    outcome.Applied = true;
    // The changes are applied in the opposite order to undo them; rows changed the same way
    // in the same folder one after another are applied together.
    std::vector<const TRecordChange*> ordered;
    ordered.reserve(step.Changes.size());
    for (const TRecordChange& change : step.Changes) ordered.push_back(&change);
    if (backwards) std::reverse(ordered.begin(), ordered.end());

    // Example: a step of two row inserts in folder 3 followed by a folder rename, read backwards,
    // runs as the rename alone, then both rows as one Delete run in folder 3.
    for (std::size_t i = 0; i < ordered.size();) {
        const TRecordChange& first = *ordered[i];
        if (first.Table == TUndoTable::Folders) {
            ApplyFolderChange(step, first, backwards, outcome);
            ++i;
            continue;
        }
        std::vector<const TRecordChange*> run{&first};
        const TMove move = MoveOf(first, backwards);
        const int folder = RowFolder(first, backwards);
        for (++i; i < ordered.size(); ++i) {
            const TRecordChange& next = *ordered[i];
            if (next.Table != TUndoTable::Rows || MoveOf(next, backwards) != move ||
                RowFolder(next, backwards) != folder)
                break;
            run.push_back(&next);
        }
        ApplyRowChanges(step, run, backwards, outcome);
    }
    // The folder of the last applied change is made current again, since later changes may have
    // moved to other folders.
    if (outcome.FolderId != 0) EnterFolder(m_folders, outcome.FolderId);
    return outcome;
}

void TUndoHistory::ApplyFolderChange(const TUndoStep& step, const TRecordChange& change,
                                     bool backwards, TUndoOutcome& outcome) {
    // Rows of an earlier run no longer make up the outcome once a folder changes.
    outcome.Rows.clear();
    const TRecordImage& from = From(change, backwards);
    const TRecordImage& to = To(change, backwards);
    switch (MoveOf(change, backwards)) {
        case TMove::Insert:
            // The folder gets the key its image holds, so rows that name it find it again.
            m_folders.Append();
            PutImage(m_folders, to, step.Texts);
            m_folders.Post();
            outcome.FolderId = KeyOf(to);
            return;
        case TMove::Delete:
            EnterFolder(m_folders, KeyOf(from));
            m_folders.Delete();
            // After a delete the outcome is the folder that is current then, or 0 when none is
            // left.
            outcome.FolderId = CurrentFolderKey(m_folders);
            return;
        case TMove::Change:
            EnterFolder(m_folders, KeyOf(from));
            m_folders.Edit();
            PutImage(m_folders, to, step.Texts);
            m_folders.Post();
            outcome.FolderId = KeyOf(to);
            return;
    }
}

void TUndoHistory::ApplyRowChanges(const TUndoStep& step,
                                   const std::vector<const TRecordChange*>& run, bool backwards,
                                   TUndoOutcome& outcome) {
    const TMove move = MoveOf(*run.front(), backwards);
    const int folder = RowFolder(*run.front(), backwards);
    EnterFolder(m_folders, folder);
    // Rows gathered by earlier runs stay in the outcome only while the runs are in the same
    // folder.
    if (outcome.FolderId != folder) outcome.Rows.clear();
    outcome.FolderId = folder;

    if (move == TMove::Insert) {
        // Rows come back in the order they had, so the table and its file keep their order.
        std::vector<const TRecordChange*> inOrder(run);
        if (backwards) std::reverse(inOrder.begin(), inOrder.end());
        for (const TRecordChange* change : inOrder) {
            m_rows.Append();
            PutImage(m_rows, To(*change, backwards), step.Texts);
            m_rows.Post();
            outcome.Rows.push_back(m_rows.GetBookmark());
        }
        return;
    }

    // The records to delete or change, found by their IDs in one pass over the folder.
    std::unordered_map<int, TBookmark> marks;
    std::unordered_set<int> wanted;
    for (const TRecordChange* change : run) wanted.insert(KeyOf(From(*change, backwards)));
    const TField& id = *m_rows.FieldList()[kKeyField];
    // One pass over the records that are not skipped as hidden, ending once every wanted ID has a
    // bookmark. Should any ID be missing, nothing in this run is changed before the error.
    m_rows.ForEachRecord(THiddenRecords::Skip, [&](const TBookmark& mark) {
        if (wanted.count(id.AsInteger()) != 0) marks.emplace(id.AsInteger(), mark);
        return marks.size() < wanted.size();
    });
    if (marks.size() != wanted.size())
        throw EAppError(QStringLiteral("The rows to bring back have changed meanwhile."));

    if (move == TMove::Delete) {
        std::vector<TBookmark> gone;
        gone.reserve(run.size());
        for (const TRecordChange* change : run)
            gone.push_back(marks.at(KeyOf(From(*change, backwards))));
        // Every row of the run is deleted in one call, with the bookmarks in run order.
        DeleteDetailRows(m_rows, gone);
        return;
    }
    for (const TRecordChange* change : run) {
        const TRecordImage& to = To(*change, backwards);
        m_rows.GotoBookmark(marks.at(KeyOf(From(*change, backwards))));
        m_rows.Edit();
        PutImage(m_rows, to, step.Texts);
        m_rows.Post();
        // A row the change moves to another folder no longer shows in this one, so it is not among
        // the outcome's rows.
        if (KeyOf(to, kRowFolderField) == folder) outcome.Rows.push_back(m_rows.GetBookmark());
    }
}

}  // namespace scrivello
