/*
 * Implements TLibrary, the object that holds the folders table, the rows table and their data
 * files. The constructor defines both tables and hooks their events, so that every insert, edit
 * and delete sets the data-changed flag in m_dataFiles and is recorded by m_undo. Start reads the
 * configuration and loads the files, then gathers rows without a folder and resets the undo
 * history; Save and Close write through m_dataFiles. Each command runs inside a TUndoStepScope so
 * that it forms one undo step. ImportContents summarises the library for PlanImport, and Import
 * applies the resulting plan; earlier saves are read and restored through the save history.
 */
#include "app/Library.h"

#include <QDate>
#include <QTime>
#include <unordered_map>

#include "app/AppError.h"
#include "app/ClipboardCommands.h"
#include "app/DetailRows.h"
#include "app/FileLocations.h"
#include "app/FileUtils.h"
#include "app/FolderCommands.h"
#include "app/LibraryFolders.h"
#include "app/LibraryTables.h"
#include "app/RecoveredRows.h"
#include "app/ReportRows.h"
#include "app/SearchBox.h"
#include "app/UserDialogs.h"
#include "db/DateTime.h"

namespace scrivello {

// The reference to m_ownClipboard is usable here because that member is declared, and so
// constructed, before m_commands.
TLibrary::TLibrary(TUserDialogs& dialogs, TClipboard* clipboard)
    : m_dialogs(dialogs),
      m_commands{orbCards, orbMemos, dialogs, clipboard ? *clipboard : m_ownClipboard},
      m_dataFiles(m_cardsFile, m_memosFile, dialogs) {
    // The tables get their fields, and the details table its master source, before any event is
    // attached and before they open.
    DefineFoldersTable(orbCards);
    DefineDetailsTable(orbMemos, dsCards);
    orbCards.AfterInsert = [this](TDataSet& dataSet) { orbCardsAfterInsert(dataSet); };
    // Both tables share the same insert handler, and the same edit handler below.
    orbMemos.AfterInsert = orbCards.AfterInsert;
    orbCards.AfterEdit = [this](TDataSet& dataSet) { orbCardsAfterEdit(dataSet); };
    orbMemos.AfterEdit = orbCards.AfterEdit;
    orbCards.AfterDelete = [this](TDataSet& dataSet) { orbCardsAfterDelete(dataSet); };
    orbMemos.AfterDelete = [this](TDataSet& dataSet) { orbMemosAfterDelete(dataSet); };
    orbMemos.OnNewRecord = [this](TDataSet& dataSet) { orbMemosNewRecord(dataSet); };
    // WatchForUndo wraps the AfterDelete handlers assigned above, so it must run after them; an
    // AfterDelete assigned later would replace the wrapper and the undo history would miss
    // deletes.
    WatchForUndo(orbCards, TUndoTable::Folders);
    WatchForUndo(orbMemos, TUndoTable::Rows);
    // The tables are opened last, so that the first events already find their handlers.
    orbCards.Open();
    orbMemos.Open();
}

TLibrary::~TLibrary() = default;

void TLibrary::WatchForUndo(TorbMemTable& table, TUndoTable kind) {
    table.BeforeEdit = [this, kind](TDataSet&) { m_undo.RecordEditStart(kind); };
    table.BeforeInsert = [this, kind](TDataSet&) { m_undo.RecordInsertStart(kind); };
    table.BeforePost = [this, kind](TDataSet&) { m_undo.RecordBeforePost(kind); };
    table.AfterPost = [this, kind](TDataSet&) { m_undo.RecordAfterPost(kind); };
    table.AfterCancel = [this, kind](TDataSet&) { m_undo.RecordCancel(kind); };
    table.BeforeDelete = [this, kind](TDataSet&) { m_undo.RecordBeforeDelete(kind); };
    // The existing handler is captured by value and called first, so a delete sets the
    // data-changed flag before the undo history records it.
    const TDataSetNotifyEvent afterDelete = table.AfterDelete;
    table.AfterDelete = [this, kind, afterDelete](TDataSet& dataSet) {
        afterDelete(dataSet);
        m_undo.RecordAfterDelete(kind);
    };
}

void TLibrary::orbCardsAfterInsert(TDataSet&) {
    m_dataFiles.SetDataChanged();
}

void TLibrary::orbCardsAfterEdit(TDataSet&) {
    m_dataFiles.SetDataChanged();
}

void TLibrary::orbCardsAfterDelete(TDataSet&) {
    m_dataFiles.SetDataChanged();
}

void TLibrary::orbMemosAfterDelete(TDataSet&) {
    m_dataFiles.SetDataChanged();
}

void TLibrary::orbMemosNewRecord(TDataSet& dataSet) {
    // Because CurrentFolderId returns 0 when there is no folder, a row created then gets FOLDER_ID
    // 0, which matches no folder.
    dataSet.FieldByName("FOLDER_ID").SetAsInteger(CurrentFolderId());
}

int TLibrary::CurrentFolderId() const {
    // An inactive or empty folders table, or a null FOLDER_ID, all yield 0.
    if (!orbCards.Active() || orbCards.IsEmpty()) return 0;
    const TField& folderId = orbCards.FieldByName("FOLDER_ID");
    return folderId.IsNull() ? 0 : folderId.AsInteger();
}

void TLibrary::RecoverRowsWithoutFolder() {
    const int count = GatherRowsWithoutFolder(orbCards, orbMemos);
    // When no row was moved, the flag stays as it was and no message appears.
    if (count == 0) return;
    m_dataFiles.SetDataChanged();
    m_dialogs.ShowMessage(RecoveredRowsMessage(count));
}

TStartResult TLibrary::Start(const QString& programDirectory) {
    try {
        m_dataFiles.ClearDataChanged();
        // The first-run test checks for the configuration file before ReadConfiguration runs.
        m_firstRun = !FileExists(scrivello::ConfigurationPath(programDirectory));
        ReadConfiguration(programDirectory);
        const bool loaded =
            m_firstRun ? m_dataFiles.LoadOrCreateDataFiles() : m_dataFiles.LoadDataFiles();
        // A failed load ends the start before the undo history is set up.
        if (!loaded) return TStartResult::MustEnd;
        RecoverRowsWithoutFolder();
        // The current folder is located after recovery, so a "Recovered rows" folder made by it
        // already exists.
        LocateCurrentFolder(orbCards);
        // Gathering rows without a folder is part of the loaded library, not a step to undo.
        m_undo.SetLimit(m_configuration.UndoSteps);
        m_undo.Clear();
        return TStartResult::Loaded;
    } catch (const std::exception& error) {
        m_dialogs.ShowError(ErrorText(error));
        return TStartResult::MustEnd;
    }
}

void TLibrary::ReadConfiguration(const QString& programDirectory) {
    // The directory is stored first, because ConfigurationPath() builds the path from it.
    m_programDirectory = programDirectory;
    m_configuration = scrivello::ReadConfiguration(ConfigurationPath(), m_programDirectory);
    m_dataFiles.SetPaths(m_configuration.DataFile, m_configuration.DetailFile);
    m_dataFiles.History().SetKeep(m_configuration.HistoryKeep);
}

QString TLibrary::ConfigurationPath() const {
    return scrivello::ConfigurationPath(m_programDirectory);
}

void TLibrary::WriteConfiguration() {
    scrivello::WriteConfiguration(ConfigurationPath(), m_configuration);
}

void TLibrary::Save() {
    try {
        m_dataFiles.SaveDataFiles();
    } catch (const std::exception& error) {
        // A library whose folder cannot be written may go on as a copy in the user's data
        // folder, which later starts then use.
        const QString copy = LibraryCopyDirectory(m_programDirectory);
        // When OfferCopyInto returns false, the original save error is rethrown unchanged.
        if (!m_dataFiles.OfferCopyInto(copy, ErrorText(error))) throw;
        // The old path is taken before m_programDirectory changes, since ConfigurationPath()
        // follows that member.
        const QString previous = ConfigurationPath();
        m_programDirectory = copy;
        m_configuration.DataFile = m_dataFiles.DataFilePath();
        m_configuration.DetailFile = m_dataFiles.DetailFilePath();
        // The configuration, now naming the copied data files, is written under the new directory
        // by WriteConfigurationCopy, which also receives the old path.
        WriteConfigurationCopy(previous, ConfigurationPath(), m_configuration);
    }
}

bool TLibrary::Close() {
    // With nothing changed, the program may close without asking.
    if (!IsDataChanged()) return true;
    switch (m_dialogs.AskSaveChanges()) {
        case mrNo:
            return true;
        case mrYes:
            // EAbort is caught before std::exception, so a declined offer is not shown a second
            // time as an error.
            try {
                Save();
                return true;
            } catch (const EAbort&) {
                // The failure was shown with what it offered, which the user declined.
                return false;
            } catch (const std::exception& error) {
                m_dialogs.ShowError(ErrorText(error));
                return false;
            }
        // Cancel, and any other reply, keeps the program open.
        default:
            return false;
    }
}

bool TLibrary::HasFolders() const {
    return orbCards.Active() && !orbCards.IsEmpty();
}

bool TLibrary::Searching() const {
    return orbMemos.Filtered();
}

void TLibrary::NewRow() {
    AppendDetailRow(orbMemos);
}

QStringList TLibrary::PrintRows() {
    return ReportRows(orbMemos);
}

std::vector<TExportFolder> TLibrary::ExportFolders(bool wholeLibrary) {
    std::vector<TExportFolder> result;
    for (TStoredFolder& folder :
         LibraryFolders(orbCards, orbMemos,
                        wholeLibrary ? std::nullopt : std::optional<int>(CurrentFolderId()))) {
        result.push_back(std::move(folder.Folder));
    }
    return result;
}

namespace {

const QString kSImportingRows = QStringLiteral("Importing rows");

void PostFolderEdit(TorbMemTable& orbCards) {
    // This posts a pending folder edit or insert, so that what follows sees the folder's current
    // name.
    if (orbCards.State() == dsEdit || orbCards.State() == dsInsert) orbCards.Post();
}

// A new folder of the import: created when the file says, else now.
void AppendImportedFolder(TorbMemTable& orbCards, const TPlannedFolder& folder) {
    AppendNewFolder(orbCards, folder.Name);
    // An invalid Created leaves the folder as AppendNewFolder made it.
    if (!folder.Created.isValid()) return;
    const QDate date = folder.Created.date();
    const QTime time = folder.Created.time();
    double created = 0;
    double clock = 0;
    // If either the date or the time cannot be encoded, the folder also keeps the creation date it
    // already has; milliseconds are always 0.
    if (!TryEncodeDate(date.year(), date.month(), date.day(), created) ||
        !TryEncodeTime(time.hour(), time.minute(), time.second(), 0, clock)) {
        return;
    }
    orbCards.Edit();
    // The encoded date and the encoded time are added into one date-time value.
    orbCards.FieldByName("DATE_CREATED").SetAsDateTime(created + clock);
    orbCards.Post();
}

}  // namespace

// Folders are read first, and folderAt maps each FOLDER_ID to its index in contents.Folders. The
// rows pass then adds each text to its folder's set. A row whose folder id is not in the map is
// skipped, and repeated texts collapse in the QSet.
TLibraryContents TLibrary::ImportContents() {
    PostFolderEdit(orbCards);
    TLibraryContents contents;
    contents.CurrentFolderId = CurrentFolderId();
    std::unordered_map<int, std::size_t> folderAt;
    const TField& folderId = orbCards.FieldByName("FOLDER_ID");
    const TField& name = orbCards.FieldByName("NAME");
    orbCards.ForEachRecord(THiddenRecords::Visit, [&](const TBookmark&) {
        folderAt[folderId.AsInteger()] = contents.Folders.size();
        contents.Folders.push_back(
            {folderId.AsInteger(), QString::fromStdString(name.AsString()), {}});
        return true;
    });
    const TField& rowFolder = orbMemos.FieldByName("FOLDER_ID");
    const TField& text = orbMemos.FieldByName("TEXT");
    orbMemos.ForEachRecord(THiddenRecords::Visit, [&](const TBookmark&) {
        const auto found = folderAt.find(rowFolder.AsInteger());
        if (found != folderAt.end()) {
            contents.Folders[found->second].Texts.insert(QString::fromStdString(text.AsString()));
        }
        return true;
    });
    return contents;
}

// The whole import forms one undo step. A planned folder with FolderId 0 is appended; otherwise
// the existing folder is made current. In both cases rows are appended afterwards, and
// orbMemosNewRecord gives each of them the current folder's id.
void TLibrary::Import(const TImportPlan& plan) {
    PostFolderEdit(orbCards);
    // The folder's pending new name posted above stays a step of its own.
    const TUndoStepScope step(m_undo, TUndoKind::Import);
    const int count = plan.RowsToAdd();
    int firstFolder = 0;
    {
        TLongLoop loop(m_commands, kSImportingRows);
        TField& text = orbMemos.FieldByName("TEXT");
        int pass = 0;
        for (const TPlannedFolder& folder : plan.Folders) {
            if (folder.FolderId == 0) {
                AppendImportedFolder(orbCards, folder);
            } else {
                GoToFolder(orbCards, folder.FolderId);
            }
            // Only the first folder that yields a nonzero id is remembered.
            if (firstFolder == 0) firstFolder = CurrentFolderId();
            for (const QString& row : folder.Rows) {
                orbMemos.Append();
                text.SetAsString(row.toStdString());
                orbMemos.Post();
                // pass counts rows across all folders, running from 0 to count - 1.
                loop.Pass(pass++, count);
            }
        }
    }
    // The first filled folder becomes current again, as the plan's last folder would otherwise
    // stay current.
    if (firstFolder != 0) GoToFolder(orbCards, firstFolder);
}

void TLibrary::PasteText(const QString& text) {
    // Each command below runs in a TUndoStepScope of its kind, so all the table changes it makes
    // undo together; dropped text counts as a paste.
    const TUndoStepScope step(m_undo, TUndoKind::Paste);
    scrivello::PasteText(m_commands, text);
}

TCommandOutcome TLibrary::NewFolder() {
    const TUndoStepScope step(m_undo, TUndoKind::NewFolder);
    return scrivello::NewFolder(m_commands);
}

TCommandOutcome TLibrary::RenameFolder() {
    const TUndoStepScope step(m_undo, TUndoKind::RenameFolder);
    return scrivello::RenameFolder(m_commands);
}

void TLibrary::DeleteFolder() {
    const TUndoStepScope step(m_undo, TUndoKind::DeleteFolder);
    scrivello::DeleteFolder(m_commands);
}

void TLibrary::Paste() {
    const TUndoStepScope step(m_undo, TUndoKind::Paste);
    PasteCommand(m_commands);
}

bool TLibrary::PasteKey() {
    const TUndoStepScope step(m_undo, TUndoKind::Paste);
    return scrivello::PasteKey(m_commands);
}

TUndoOutcome TLibrary::Undo() {
    return ApplyHistory(true);
}

TUndoOutcome TLibrary::Redo() {
    return ApplyHistory(false);
}

TUndoOutcome TLibrary::ApplyHistory(bool undo) {
    // With nothing to undo, an undo still goes ahead while either table is in edit or insert
    // state. A redo with nothing to redo returns an empty outcome.
    if (undo ? !m_undo.CanUndo() : !m_undo.CanRedo()) {
        // A pending edit still counts: posted, it is the step to undo.
        if (!undo || (orbCards.State() == dsBrowse && orbMemos.State() == dsBrowse)) return {};
    }
    const bool searching = Searching();
    // The search ends before the history is applied, and the outcome records this so the window
    // can clear its search text.
    if (searching) scrivello::EndSearch(m_commands);
    TUndoOutcome outcome = undo ? m_undo.Undo() : m_undo.Redo();
    outcome.SearchTextCleared = searching;
    return outcome;
}

void TLibrary::CopyRows(const QStringList& rowTexts) {
    // CopiedRowsText takes the configured caption along with the texts.
    m_commands.Clipboard.SetText(CopiedRowsText(rowTexts, m_configuration.CopyCaption));
}

void TLibrary::Search(const QString& searchText) {
    ApplySearch(m_commands, searchText);
}

void TLibrary::EndSearch() {
    scrivello::EndSearch(m_commands);
}

std::vector<TFoundRow> TLibrary::FindInAllFolders(const QString& searchText) {
    return scrivello::FindInAllFolders(m_commands, searchText);
}

void TLibrary::ChooseFoundRow(const TFoundRow& row, const QString& searchText) {
    scrivello::ChooseFoundRow(m_commands, row, searchText);
}

std::vector<TEarlierSave> TLibrary::EarlierSaves() const {
    return ListEarlierSaves(m_dataFiles.History());
}

namespace {

// The images of the kept save name, read into tables.
void ReadKeptSave(const TSaveHistory& history, const QString& name, QByteArray& folders,
                  QByteArray& details, TEarlierSaveTables& tables) {
    // Only the first pair whose name matches is read. A read failure raises EAppError with the
    // problem text, and a name that no pair has raises EAppError saying the save is no longer
    // kept.
    for (const TEarlierPair& pair : history.Pairs()) {
        if (pair.Name != name) continue;
        QString problem;
        if (!ReadEarlierPair(history, pair, folders, details, tables, problem)) {
            throw EAppError(problem);
        }
        return;
    }
    throw EAppError(QStringLiteral("The earlier save %1 is no longer kept.").arg(name));
}

}  // namespace

std::unique_ptr<TEarlierSaveTables> TLibrary::ReadEarlierSave(const QString& name) const {
    auto tables = std::make_unique<TEarlierSaveTables>();
    // The raw images fill these locals, which are dropped; only the parsed tables are returned.
    QByteArray folders, details;
    ReadKeptSave(m_dataFiles.History(), name, folders, details, *tables);
    return tables;
}

void TLibrary::RestoreEarlierSave(const QString& name) {
    QByteArray folders, details;
    {
        // The save is first read into throwaway tables, so a save that cannot be read raises
        // before anything changes, while folders and details keep its images.
        TEarlierSaveTables check;
        ReadKeptSave(m_dataFiles.History(), name, folders, details, check);
    }
    // Pending edits are posted, so that the kept images include them.
    if (m_cardsFile.IsEditing()) m_cardsFile.Post();
    if (m_memosFile.IsEditing()) m_memosFile.Post();
    const QByteArray nowFolders = TableImage(m_cardsFile);
    const QByteArray nowDetails = TableImage(m_memosFile);
    // The current library is kept as a history pair before the tables are replaced; if this
    // raises, the tables are still untouched.
    m_dataFiles.KeepEarlierSave(nowFolders, nowDetails);
    // The search ends before the tables are replaced.
    scrivello::EndSearch(m_commands);
    try {
        ReadTableImage(m_cardsFile, folders);
        ReadTableImage(m_memosFile, details);
    } catch (...) {
        // Read once already, the images can fail only for want of memory: the library goes
        // back to what it was.
        ReadTableImage(m_cardsFile, nowFolders);
        ReadTableImage(m_memosFile, nowDetails);
        throw;
    }
    m_dataFiles.SetDataChanged();
    RecoverRowsWithoutFolder();
    LocateCurrentFolder(orbCards);
    // The steps before belong to the library replaced; the pair kept above takes the
    // restore back.
    m_undo.Clear();
}

}  // namespace scrivello
