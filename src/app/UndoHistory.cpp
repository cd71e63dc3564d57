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

int KeyOf(const TRecordImage& image, std::size_t field = kKeyField) {
    return image[field].IsNull() ? 0 : image[field].AsInteger();
}

bool SameImage(const TRecordImage& left, const TRecordImage& right) {
    return std::equal(left.begin(), left.end(), right.begin(), right.end(),
                      [](const TVariant& l, const TVariant& r) {
                          if (l.IsNull() || r.IsNull()) return l.IsNull() == r.IsNull();
                          return l.AsString() == r.AsString();
                      });
}

void PutImage(TDataSet& table, const TRecordImage& image) {
    const std::vector<TField*>& fields = table.FieldList();
    for (std::size_t i = 0; i < fields.size() && i < image.size(); ++i) {
        if (image[i].IsNull())
            fields[i]->Clear();
        else
            fields[i]->SetAsVariant(image[i]);
    }
}

int CurrentFolderKey(const TorbMemTable& folders) {
    if (!folders.Active() || folders.IsEmpty()) return 0;
    const TField& key = folders.FieldByName("FOLDER_ID");
    return key.IsNull() ? 0 : key.AsInteger();
}

// Makes the folder with this key current; raises when the library has no such folder.
void EnterFolder(TorbMemTable& folders, int folderId) {
    if (CurrentFolderKey(folders) == folderId) return;
    GoToFolder(folders, folderId);
    if (CurrentFolderKey(folders) != folderId)
        throw EAppError(QStringLiteral("The folder of the rows to bring back is gone."));
}

// What a change does to a record, read in the direction it is applied.
enum class TMove : std::uint8_t { Insert, Delete, Change };

TMove MoveOf(const std::optional<TRecordImage>& from, const std::optional<TRecordImage>& to) {
    if (!from) return TMove::Insert;
    if (!to) return TMove::Delete;
    return TMove::Change;
}

}  // namespace

QString TUndoStep::Name() const {
    const auto rowsWhere = [this](bool inserted) {
        return std::count_if(Changes.begin(), Changes.end(), [inserted](const TRecordChange& c) {
            return c.Table == TUndoTable::Rows && (inserted ? !c.Before : !c.After);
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

TRecordImage TUndoHistory::Image(TUndoTable table) const {
    const std::vector<TField*>& fields = Table(table).FieldList();
    TRecordImage image;
    image.reserve(fields.size());
    for (const TField* field : fields) image.push_back(field->AsVariant());
    return image;
}

void TUndoHistory::RecordEditStart(TUndoTable table) {
    if (!Watching()) return;
    Pending(table) = {Image(table), std::nullopt, true, OpenStep()};
}

void TUndoHistory::RecordInsertStart(TUndoTable table) {
    if (!Watching()) return;
    Pending(table) = {std::nullopt, std::nullopt, true, OpenStep()};
}

void TUndoHistory::RecordBeforePost(TUndoTable table) {
    TPending& pending = Pending(table);
    if (Watching() && pending.Active) pending.After = Image(table);
}

void TUndoHistory::RecordAfterPost(TUndoTable table) {
    TPending& pending = Pending(table);
    if (!Watching() || !pending.Active || !pending.After) return;
    TPending posted = std::exchange(pending, {});
    if (posted.Before && SameImage(*posted.Before, *posted.After)) return;
    Keep({table, std::move(posted.Before), std::move(posted.After)}, posted.Step);
}

void TUndoHistory::RecordCancel(TUndoTable table) {
    Pending(table) = {};
}

void TUndoHistory::RecordBeforeDelete(TUndoTable table) {
    if (!Watching()) return;
    TPending& pending = Pending(table);
    pending = {Image(table), std::nullopt, false, OpenStep()};
}

void TUndoHistory::RecordAfterDelete(TUndoTable table) {
    if (!Watching()) return;
    TPending deleted = std::exchange(Pending(table), {});
    if (!deleted.Before) return;
    Keep({table, std::move(deleted.Before), std::nullopt}, deleted.Step);
}

void TUndoHistory::Keep(TRecordChange change, std::uint64_t step) {
    if (m_open && step == m_openSerial) {
        m_open->Changes.push_back(std::move(change));
        return;
    }
    const bool folder = change.Table == TUndoTable::Folders;
    const TUndoKind kind = !change.Before ? (folder ? TUndoKind::NewFolder : TUndoKind::NewRow)
                           : !change.After ? (folder ? TUndoKind::DeleteFolder : TUndoKind::DeleteRows)
                           : folder        ? TUndoKind::RenameFolder
                                           : TUndoKind::ChangeRow;
    TUndoStep single{kind, {}};
    single.Changes.push_back(std::move(change));
    Push(std::move(single));
}

void TUndoHistory::Push(TUndoStep step) {
    m_undo.push_back(std::move(step));
    while (static_cast<int>(m_undo.size()) > m_limit) m_undo.pop_front();
    m_redo.clear();
    Notify();
}

void TUndoHistory::Notify() const {
    if (OnChanged) OnChanged();
}

void TUndoHistory::BeginStep(TUndoKind kind) {
    if (m_depth++ > 0) return;
    m_open = TUndoStep{kind, {}};
    ++m_openSerial;
}

void TUndoHistory::EndStep() {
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
    m_pending[0] = m_pending[1] = {};
    Notify();
}

TUndoOutcome TUndoHistory::Undo() {
    // A pending edit is the newest change: posted, it is the step undone.
    m_folders.CheckBrowseMode();
    m_rows.CheckBrowseMode();
    if (m_undo.empty()) return {};
    TUndoStep step = std::move(m_undo.back());
    m_undo.pop_back();
    TUndoOutcome outcome;
    try {
        outcome = Apply(step, true);
    } catch (...) {
        Notify();
        throw;
    }
    m_redo.push_back(std::move(step));
    Notify();
    return outcome;
}

TUndoOutcome TUndoHistory::Redo() {
    m_folders.CheckBrowseMode();
    m_rows.CheckBrowseMode();
    if (m_redo.empty()) return {};
    TUndoStep step = std::move(m_redo.back());
    m_redo.pop_back();
    TUndoOutcome outcome;
    try {
        outcome = Apply(step, false);
    } catch (...) {
        Notify();
        throw;
    }
    m_undo.push_back(std::move(step));
    Notify();
    return outcome;
}

TUndoOutcome TUndoHistory::Apply(const TUndoStep& step, bool backwards) {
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

    const auto from = [backwards](const TRecordChange& c) -> const std::optional<TRecordImage>& {
        return backwards ? c.After : c.Before;
    };
    const auto to = [backwards](const TRecordChange& c) -> const std::optional<TRecordImage>& {
        return backwards ? c.Before : c.After;
    };
    const auto rowFolder = [&](const TRecordChange& c) {
        return KeyOf(from(c) ? *from(c) : *to(c), kRowFolderField);
    };

    for (std::size_t i = 0; i < ordered.size();) {
        const TRecordChange& first = *ordered[i];
        if (first.Table == TUndoTable::Folders) {
            ApplyFolderChange(from(first), to(first), outcome);
            ++i;
            continue;
        }
        std::vector<const TRecordChange*> run{&first};
        const TMove move = MoveOf(from(first), to(first));
        const int folder = rowFolder(first);
        for (++i; i < ordered.size(); ++i) {
            const TRecordChange& next = *ordered[i];
            if (next.Table != TUndoTable::Rows || MoveOf(from(next), to(next)) != move ||
                rowFolder(next) != folder)
                break;
            run.push_back(&next);
        }
        ApplyRowChanges(run, backwards, outcome);
    }
    if (outcome.FolderId != 0) EnterFolder(m_folders, outcome.FolderId);
    return outcome;
}

void TUndoHistory::ApplyFolderChange(const std::optional<TRecordImage>& from,
                                     const std::optional<TRecordImage>& to,
                                     TUndoOutcome& outcome) {
    outcome.Rows.clear();
    switch (MoveOf(from, to)) {
        case TMove::Insert:
            m_folders.Append();
            PutImage(m_folders, *to);
            m_folders.Post();
            outcome.FolderId = KeyOf(*to);
            return;
        case TMove::Delete:
            EnterFolder(m_folders, KeyOf(*from));
            m_folders.Delete();
            outcome.FolderId = CurrentFolderKey(m_folders);
            return;
        case TMove::Change:
            EnterFolder(m_folders, KeyOf(*from));
            m_folders.Edit();
            PutImage(m_folders, *to);
            m_folders.Post();
            outcome.FolderId = KeyOf(*to);
            return;
    }
}

void TUndoHistory::ApplyRowChanges(const std::vector<const TRecordChange*>& run, bool backwards,
                                   TUndoOutcome& outcome) {
    const auto from = [backwards](const TRecordChange* c) -> const std::optional<TRecordImage>& {
        return backwards ? c->After : c->Before;
    };
    const auto to = [backwards](const TRecordChange* c) -> const std::optional<TRecordImage>& {
        return backwards ? c->Before : c->After;
    };
    const TMove move = MoveOf(from(run.front()), to(run.front()));
    const TRecordImage& sample = from(run.front()) ? *from(run.front()) : *to(run.front());
    const int folder = KeyOf(sample, kRowFolderField);
    EnterFolder(m_folders, folder);
    if (outcome.FolderId != folder) outcome.Rows.clear();
    outcome.FolderId = folder;

    if (move == TMove::Insert) {
        // Rows come back in the order they had, so the table and its file keep their order.
        std::vector<const TRecordChange*> inOrder(run);
        if (backwards) std::reverse(inOrder.begin(), inOrder.end());
        for (const TRecordChange* change : inOrder) {
            m_rows.Append();
            PutImage(m_rows, *to(change));
            m_rows.Post();
            outcome.Rows.push_back(m_rows.GetBookmark());
        }
        return;
    }

    // The records to delete or change, found by their IDs in one pass over the folder.
    std::unordered_map<int, TBookmark> marks;
    std::unordered_set<int> wanted;
    for (const TRecordChange* change : run) wanted.insert(KeyOf(*from(change)));
    const TField& id = *m_rows.FieldList()[kKeyField];
    m_rows.ForEachRecord(THiddenRecords::Skip, [&](const TBookmark& mark) {
        if (wanted.count(id.AsInteger()) != 0) marks.emplace(id.AsInteger(), mark);
        return marks.size() < wanted.size();
    });
    if (marks.size() != wanted.size())
        throw EAppError(QStringLiteral("The rows to bring back have changed meanwhile."));

    if (move == TMove::Delete) {
        std::vector<TBookmark> gone;
        gone.reserve(run.size());
        for (const TRecordChange* change : run) gone.push_back(marks.at(KeyOf(*from(change))));
        DeleteDetailRows(m_rows, gone);
        return;
    }
    for (const TRecordChange* change : run) {
        m_rows.GotoBookmark(marks.at(KeyOf(*from(change))));
        m_rows.Edit();
        PutImage(m_rows, *to(change));
        m_rows.Post();
        if (KeyOf(*to(change), kRowFolderField) == folder)
            outcome.Rows.push_back(m_rows.GetBookmark());
    }
}

}  // namespace scrivello
