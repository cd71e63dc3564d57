#include "app/Library.h"

#include <algorithm>
#include <unordered_map>

#include "app/AppError.h"
#include "app/ClipboardCommands.h"
#include "app/DetailRows.h"
#include "app/DetailsOrder.h"
#include "app/FileLocations.h"
#include "app/FileUtils.h"
#include "app/FolderCommands.h"
#include "app/FoldersOrder.h"
#include "app/LibraryTables.h"
#include "app/RecoveredRows.h"
#include "app/ReportRows.h"
#include "app/SearchBox.h"
#include "app/UserDialogs.h"
#include "db/DateTime.h"

namespace scrivello {

TLibrary::TLibrary(TUserDialogs& dialogs, TClipboard* clipboard)
    : m_dialogs(dialogs),
      m_commands{orbCards, orbMemos, dialogs, clipboard ? *clipboard : m_ownClipboard},
      m_dataFiles(m_cardsFile, m_memosFile, dialogs) {
    DefineFoldersTable(orbCards);
    DefineDetailsTable(orbMemos, dsCards);
    orbCards.AfterInsert = [this](TDataSet& dataSet) { orbCardsAfterInsert(dataSet); };
    orbMemos.AfterInsert = orbCards.AfterInsert;
    orbCards.AfterEdit = [this](TDataSet& dataSet) { orbCardsAfterEdit(dataSet); };
    orbMemos.AfterEdit = orbCards.AfterEdit;
    orbCards.AfterDelete = [this](TDataSet& dataSet) { orbCardsAfterDelete(dataSet); };
    orbMemos.AfterDelete = [this](TDataSet& dataSet) { orbMemosAfterDelete(dataSet); };
    orbMemos.OnNewRecord = [this](TDataSet& dataSet) { orbMemosNewRecord(dataSet); };
    orbCards.Open();
    orbMemos.Open();
}

TLibrary::~TLibrary() = default;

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
    dataSet.FieldByName("FOLDER_ID").SetAsInteger(CurrentFolderId());
}

int TLibrary::CurrentFolderId() const {
    if (!orbCards.Active() || orbCards.IsEmpty()) return 0;
    const TField& folderId = orbCards.FieldByName("FOLDER_ID");
    return folderId.IsNull() ? 0 : folderId.AsInteger();
}

void TLibrary::RecoverRowsWithoutFolder() {
    const int count = GatherRowsWithoutFolder(orbCards, orbMemos);
    if (count == 0) return;
    m_dataFiles.SetDataChanged();
    m_dialogs.ShowMessage(RecoveredRowsMessage(count));
}

TStartResult TLibrary::Start(const QString& programDirectory) {
    try {
        m_dataFiles.ClearDataChanged();
        m_firstRun = !FileExists(scrivello::ConfigurationPath(programDirectory));
        ReadConfiguration(programDirectory);
        const bool loaded =
            m_firstRun ? m_dataFiles.LoadOrCreateDataFiles() : m_dataFiles.LoadDataFiles();
        if (!loaded) return TStartResult::MustEnd;
        RecoverRowsWithoutFolder();
        LocateCurrentFolder(orbCards);
        return TStartResult::Loaded;
    } catch (const std::exception& error) {
        m_dialogs.ShowError(ErrorText(error));
        return TStartResult::MustEnd;
    }
}

void TLibrary::ReadConfiguration(const QString& programDirectory) {
    m_programDirectory = programDirectory;
    m_configuration = scrivello::ReadConfiguration(ConfigurationPath(), m_programDirectory);
    m_dataFiles.SetPaths(m_configuration.DataFile, m_configuration.DetailFile);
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
        if (!m_dataFiles.OfferCopyInto(copy, ErrorText(error))) throw;
        const QString previous = ConfigurationPath();
        m_programDirectory = copy;
        m_configuration.DataFile = m_dataFiles.DataFilePath();
        m_configuration.DetailFile = m_dataFiles.DetailFilePath();
        WriteConfigurationCopy(previous, ConfigurationPath(), m_configuration);
    }
}

bool TLibrary::Close() {
    if (!IsDataChanged()) return true;
    switch (m_dialogs.AskSaveChanges()) {
        case mrNo:
            return true;
        case mrYes:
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

namespace {

// A folder's date as the export writes it; none for a null date.
QDateTime FolderDate(const TField& created) {
    if (created.IsNull()) return {};
    int year, month, day, hour, minute, second, msec;
    DecodeDate(created.AsFloat(), year, month, day);
    DecodeTime(created.AsFloat(), hour, minute, second, msec);
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

}  // namespace

std::vector<TExportFolder> TLibrary::ExportFolders(bool wholeLibrary) {
    const int current = CurrentFolderId();
    std::vector<std::pair<int, TExportFolder>> folders;
    const TField& folderId = orbCards.FieldByName("FOLDER_ID");
    const TField& name = orbCards.FieldByName("NAME");
    const TField& created = orbCards.FieldByName("DATE_CREATED");
    orbCards.ForEachRecord(THiddenRecords::Visit, [&](const TBookmark&) {
        if (wholeLibrary || folderId.AsInteger() == current) {
            folders.push_back({folderId.AsInteger(),
                               {QString::fromStdString(name.AsString()), FolderDate(created), {}}});
        }
        return true;
    });
    const TFoldersOrder order;
    std::stable_sort(folders.begin(), folders.end(), [&order](const auto& left, const auto& right) {
        return order.Less(false, left.second.Name, false, right.second.Name);
    });

    // Every row of those folders, the rows a search hides too, in the details grid's order.
    struct TRow {
        bool IsNull;
        std::string Text;
    };
    std::unordered_map<int, std::vector<TRow>> rows;
    for (const auto& folder : folders) rows[folder.first];
    const TField& rowFolder = orbMemos.FieldByName("FOLDER_ID");
    const TField& text = orbMemos.FieldByName("TEXT");
    orbMemos.ForEachRecord(THiddenRecords::Visit, [&](const TBookmark&) {
        const auto found = rows.find(rowFolder.AsInteger());
        if (found != rows.end()) found->second.push_back({text.IsNull(), text.AsString()});
        return true;
    });
    std::vector<TExportFolder> result;
    result.reserve(folders.size());
    for (auto& [id, folder] : folders) {
        std::vector<TRow>& texts = rows[id];
        std::stable_sort(texts.begin(), texts.end(), [](const TRow& left, const TRow& right) {
            return DetailRowLess(left.IsNull, left.Text, right.IsNull, right.Text);
        });
        folder.Rows.reserve(static_cast<qsizetype>(texts.size()));
        for (const TRow& row : texts) folder.Rows.append(QString::fromStdString(row.Text));
        result.push_back(std::move(folder));
    }
    return result;
}

namespace {

const QString kSImportingRows = QStringLiteral("Importing rows");

void PostFolderEdit(TorbMemTable& orbCards) {
    if (orbCards.State() == dsEdit || orbCards.State() == dsInsert) orbCards.Post();
}

// A new folder of the import: created when the file says, else now.
void AppendImportedFolder(TorbMemTable& orbCards, const TPlannedFolder& folder) {
    AppendNewFolder(orbCards, folder.Name);
    if (!folder.Created.isValid()) return;
    const QDate date = folder.Created.date();
    const QTime time = folder.Created.time();
    double created = 0;
    double clock = 0;
    if (!TryEncodeDate(date.year(), date.month(), date.day(), created) ||
        !TryEncodeTime(time.hour(), time.minute(), time.second(), 0, clock)) {
        return;
    }
    orbCards.Edit();
    orbCards.FieldByName("DATE_CREATED").SetAsDateTime(created + clock);
    orbCards.Post();
}

}  // namespace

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

void TLibrary::Import(const TImportPlan& plan) {
    PostFolderEdit(orbCards);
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
            if (firstFolder == 0) firstFolder = CurrentFolderId();
            for (const QString& row : folder.Rows) {
                orbMemos.Append();
                text.SetAsString(row.toStdString());
                orbMemos.Post();
                loop.Pass(pass++, count);
            }
        }
    }
    if (firstFolder != 0) GoToFolder(orbCards, firstFolder);
}

void TLibrary::PasteText(const QString& text) {
    scrivello::PasteText(m_commands, text);
}

TCommandOutcome TLibrary::NewFolder() {
    return scrivello::NewFolder(m_commands);
}

TCommandOutcome TLibrary::RenameFolder() {
    return scrivello::RenameFolder(m_commands);
}

void TLibrary::DeleteFolder() {
    scrivello::DeleteFolder(m_commands);
}

void TLibrary::Paste() {
    PasteCommand(m_commands);
}

bool TLibrary::PasteKey() {
    return scrivello::PasteKey(m_commands);
}

void TLibrary::CopyRows(const QStringList& rowTexts) {
    m_commands.Clipboard.SetText(CopiedRowsText(rowTexts));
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

}  // namespace scrivello
