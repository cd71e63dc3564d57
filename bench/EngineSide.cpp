/*
 * Drives the application's own library tables through the benchmark's operations, so that each one
 * measures the work the window does. TWindowTables owns one TLibrary with silent dialogs and
 * exposes its folders table (orbCards), its rows table (orbMemos) and their shared binary format.
 * Moving orbCards to a folder is what changes which orbMemos rows are visible. Fill rebuilds that
 * instance and Load rereads its tables, and every other operation works on the tables as those
 * left them. Changes go through the undo history inside TUndoStepScope, and set-up steps clear the
 * history afterwards.
 */
#include "EngineSide.h"

#include <malloc.h>

#include <algorithm>

#include "app/AllFoldersSearch.h"
#include "app/DetailRows.h"
#include "app/Library.h"
#include "app/SearchBox.h"
#include "app/UserDialogs.h"
#include "app/models/DetailsModel.h"
#include "db/Fields.h"

namespace scrivello::bench {

// Questions the benchmark never asks: the library's data files are not used here.
class TSilentDialogs : public TUserDialogs {
  public:
    // Every message and progress call does nothing, and every question gets the refusing answer
    // (mrCancel or mrNo), so no library step can wait on a user.
    void ShowMessage(const QString&) override {}
    void ShowError(const QString&) override {}
    TModalResult AskSaveChanges() override { return mrCancel; }
    TModalResult AskYesNo(const QString&) override { return mrNo; }
    TModalResult AskUseBackup(const QString&, const QString&, const QString&) override {
        return mrNo;
    }
    TModalResult AskStartEmpty(const QString&) override { return mrNo; }
    TModalResult AskFolderName(QString&, const TFolderNameCheck&) override { return mrCancel; }
    TModalResult AskConfirmation(const QString&) override { return mrCancel; }
    void ShowProgress(const QString&) override {}
    void SetProgress(int) override {}
    void CloseProgress() override {}
};

// The window's library: its two tables, their link and the one format of both.
struct TEngineSide::TWindowTables {
    // Declared before Library because Library is constructed with a reference to it; the three
    // references below bind into Library and stay valid as long as this object lives.
    TSilentDialogs Dialogs;
    TLibrary Library{Dialogs};
    TorbMemTable& orbCards = Library.orbCards;
    TorbMemTable& orbMemos = Library.orbMemos;
    TorbBinaryStreamFormat& orbIO_Control = Library.orbIO_Control;

    // A policy other than the application's replaces the tables' storage policy.
    explicit TWindowTables(std::optional<TorbPerformance> policy) {
        // With no policy the tables keep what TLibrary gave them; otherwise SetPerformance is
        // called only while both tables are closed, and they are reopened afterwards.
        if (!policy) return;
        orbMemos.Close();
        orbCards.Close();
        orbCards.SetPerformance(*policy);
        orbMemos.SetPerformance(*policy);
        orbCards.Open();
        orbMemos.Open();
    }

    void GoToFolder(int folderId) { orbCards.Locate("FOLDER_ID", TVariant(folderId), {}); }

    // Collects every visible row of the detail table, as the details grid reads them.
    std::size_t CollectRows() {
        // Bookmark and text of each row are copied out so the walk costs what the grid's reading
        // does; only the count is returned.
        std::vector<std::pair<TBookmark, std::string>> rows;
        TField& text = orbMemos.FieldByName("TEXT");
        orbMemos.DisableControls();
        for (orbMemos.First(); !orbMemos.Eof(); orbMemos.Next())
            rows.emplace_back(orbMemos.GetBookmark(), text.AsString());
        orbMemos.EnableControls();
        return rows.size();
    }

    void AppendRows(const TWorkload& workload, int onlyFolder) {
        TField& id = orbMemos.FieldByName("ID");
        TField& folder = orbMemos.FieldByName("FOLDER_ID");
        TField& text = orbMemos.FieldByName("TEXT");
        // Paste, with the link in use, sets only TEXT; here the link is off and ID and FOLDER_ID
        // come from the workload, then the link is switched back on. onlyFolder 0 appends every
        // row; 7 appends only rows whose FolderId is 7.
        orbMemos.SetMasterLinkInUse(false);
        for (const TBenchRow& row : workload.Rows) {
            if (onlyFolder && row.FolderId != onlyFolder) continue;
            orbMemos.Append();
            id.SetAsInteger(row.Id);
            folder.SetAsInteger(row.FolderId);
            text.SetAsString(row.Text);
            orbMemos.Post();
        }
        orbMemos.SetMasterLinkInUse(true);
    }

    void AppendFolder(const TBenchFolder& folder) {
        orbCards.Append();
        orbCards.FieldByName("FOLDER_ID").SetAsInteger(folder.Id);
        orbCards.FieldByName("NAME").SetAsString(folder.Name);
        // The same constant the SQLite side writes into date_created, so both libraries hold equal
        // folder rows.
        orbCards.FieldByName("DATE_CREATED").SetAsDateTime(46000.5);
        orbCards.Post();
    }
};

// m_policy is kept so that each Fill builds its new tables with the same policy.
TEngineSide::TEngineSide(std::optional<TorbPerformance> policy)
    : m_policy(policy), m_library(std::make_unique<TWindowTables>(policy)) {}

TEngineSide::~TEngineSide() = default;

TLibrary& TEngineSide::Tables() {
    return m_library->Library;
}

std::string TEngineSide::PolicyName() const {
    // Read from orbMemos alone, since the constructor gives both tables the same policy; a value
    // outside the three cases yields "?".
    switch (m_library->orbMemos.Performance()) {
        case mtpfFast:
            return "mtpfFast";
        case mtpfBalanced:
            return "mtpfBalanced";
        case mtpfSmall:
            return "mtpfSmall";
    }
    return "?";
}

void TEngineSide::Fill(const TWorkload& workload) {
    // Drops the previous tables and library whole, so a Fill starts from a new library rather than
    // emptying the old one.
    m_library = std::make_unique<TWindowTables>(m_policy);
    {
        // The workload is the library as loaded, not steps to undo.
        const TUndoStepScope step(m_library->Library.UndoHistory(), TUndoKind::Paste);
        // All appends fall into one Paste step, and the block's end closes that step before Clear
        // empties the history.
        for (const TBenchFolder& folder : workload.Folders) m_library->AppendFolder(folder);
        m_library->AppendRows(workload, 0);
    }
    m_library->Library.UndoHistory().Clear();
}

void TEngineSide::Paste(int folderId, const std::vector<std::string>& texts) {
    TWindowTables& library = *m_library;
    // A paste is one step of the undo history, as the window's is.
    const TUndoStepScope step(library.Library.UndoHistory(), TUndoKind::Paste);
    // The folder must be current before appending because the loop sets only TEXT; all the texts
    // make one undo step.
    library.GoToFolder(folderId);
    TField& text = library.orbMemos.FieldByName("TEXT");
    library.orbMemos.DisableControls();
    for (const std::string& line : texts) {
        library.orbMemos.Append();
        text.SetAsString(line);
        library.orbMemos.Post();
    }
    library.orbMemos.EnableControls();
}

void TEngineSide::SelectFolder(int folderId) {
    m_library->orbMemos.SetFiltered(false);
    m_library->GoToFolder(folderId);
}

std::size_t TEngineSide::Search(std::string_view fragment) {
    TWindowTables& library = *m_library;
    // The fragment goes between * wildcards as it stands, which the interface limits to letters
    // a-z; the filter narrows the folder last made current, so SelectFolder, which also clears any
    // earlier filter, comes first.
    library.orbMemos.SetFilter("UPPER( TEXT ) LIKE UPPER( '*" + std::string(fragment) + "*' )");
    library.orbMemos.SetFiltered(true);
    return library.CollectRows();
}

std::size_t TEngineSide::SearchAllFolders(std::string_view fragment) {
    TWindowTables& library = *m_library;
    // The expression the search box builds from the fragment.
    const std::string expression = SearchFilterExpression(
        QString::fromUtf8(fragment.data(), static_cast<qsizetype>(fragment.size())),
        library.orbMemos.FieldByName("TEXT").Size());
    // The application's search over both tables does the collecting; only its result count is
    // returned.
    return scrivello::SearchAllFolders(library.orbCards, library.orbMemos, expression).size();
}

std::size_t TEngineSide::ShowFolder(int folderId) {
    m_library->GoToFolder(folderId);
    return m_library->CollectRows();
}

void TEngineSide::DeleteFolder(int folderId) {
    TWindowTables& library = *m_library;
    const TUndoStepScope step(library.Library.UndoHistory(), TUndoKind::DeleteFolder);
    // The filter is cleared first so RecordCount counts every row of the folder; each Delete
    // removes the current row, so that many deletes empty the folder before its own row goes, all
    // as one undo step.
    library.orbMemos.SetFiltered(false);
    library.GoToFolder(folderId);
    const int rowCount = library.orbMemos.RecordCount();
    library.orbMemos.DisableControls();
    for (int pass = 0; pass < rowCount; ++pass) library.orbMemos.Delete();
    library.orbMemos.EnableControls();
    library.orbCards.Delete();
}

void TEngineSide::RestoreFolder(const TWorkload& workload, int folderId) {
    {
        // Like Fill but for one folder: its folder row and its workload rows with their original
        // ids go back, and the cleared history keeps the restore and the earlier delete from being
        // undone.
        const TUndoStepScope step(m_library->Library.UndoHistory(), TUndoKind::Paste);
        for (const TBenchFolder& folder : workload.Folders)
            if (folder.Id == folderId) m_library->AppendFolder(folder);
        m_library->AppendRows(workload, folderId);
    }
    m_library->Library.UndoHistory().Clear();
}

void TEngineSide::DeleteRowsOfFolder(int folderId) {
    TWindowTables& library = *m_library;
    library.GoToFolder(folderId);
    // Bookmarks of every row are gathered before the undo step opens, so only DeleteDetailRows
    // belongs to the step.
    std::vector<TBookmark> rows;
    library.orbMemos.ForEachRecord([&](const TBookmark& mark) {
        rows.push_back(mark);
        return true;
    });
    const TUndoStepScope step(library.Library.UndoHistory(), TUndoKind::DeleteRows);
    DeleteDetailRows(library.orbMemos, rows);
}

void TEngineSide::Undo() {
    m_library->Library.Undo();
}

void TEngineSide::Redo() {
    m_library->Library.Redo();
}

void TEngineSide::Save(const std::string& directory) {
    TWindowTables& library = *m_library;
    // Both tables are written with the one format object the library uses; Load reads the same two
    // file names.
    library.orbCards.WriteToFile(directory + "/mydata.data", &library.orbIO_Control);
    library.orbMemos.WriteToFile(directory + "/mydetails.data", &library.orbIO_Control);
}

void TEngineSide::ChangeARow() {
    TorbMemTable& orbMemos = m_library->orbMemos;
    orbMemos.First();
    orbMemos.Edit();
    TField& text = orbMemos.FieldByName("TEXT");
    const std::string value = text.AsString();
    // Toggles a trailing '+': "note" becomes "note+" and "note+" becomes "note" again, so repeated
    // calls alternate; "+" alone has size 1 and becomes "++", and an empty text becomes "+".
    text.SetAsString(value.size() > 1 && value.back() == '+' ? value.substr(0, value.size() - 1)
                                                             : value + "+");
    orbMemos.Post();
}

void TEngineSide::SaveDataFiles(const std::string& directory, int keep) {
    // Points the library's data files at the directory and sets how many earlier saves History
    // keeps before saving.
    TDataFiles& files = m_library->Library.DataFiles();
    files.SetPaths(QString::fromStdString(directory + "/mydata.data"),
                   QString::fromStdString(directory + "/mydetails.data"));
    files.History().SetKeep(keep);
    files.SaveDataFiles();
}

void TEngineSide::Load(const std::string& directory) {
    TWindowTables& library = *m_library;
    library.orbCards.Close();
    library.orbCards.ReadFromFile(directory + "/mydata.data", &library.orbIO_Control);
    library.orbMemos.Close();
    library.orbMemos.ReadFromFile(directory + "/mydetails.data", &library.orbIO_Control);
}

struct TEngineSide::TStarted {
    TSilentDialogs Dialogs;
    TLibrary Library{Dialogs};
    // Declared after Library, which it reads through dsMemos, so it is built after the library and
    // destroyed before it.
    TDetailsModel Model{Library.dsMemos};
};

std::shared_ptr<TEngineSide::TStarted> TEngineSide::StartAndShowFirstFolder(
    const std::string& directory) {
    auto started = std::make_shared<TStarted>();
    TLibrary& library = started->Library;
    library.DataFiles().SetPaths(QString::fromStdString(directory + "/mydata.data"),
                                 QString::fromStdString(directory + "/mydetails.data"));
    library.DataFiles().LoadDataFiles();
    LocateCurrentFolder(library.orbCards);
    // The rows of a window's height.
    TDetailsModel& model = started->Model;
    const int rows = model.rowCount();
    // Reads column 0 of at most 40 rows: a folder of 25 rows gives 25 reads, one of 1,000 gives
    // 40.
    for (int row = 0; row < std::min(rows, 40); ++row) model.data(model.index(row, 0));
    return started;
}

// Heap in use, counting the large blocks the allocator maps apart from its heap too.
double TEngineSide::MemoryBytes() {
    // Adds glibc's allocated bytes in its arenas (uordblks) to the bytes in separately mapped
    // blocks (hblkhd), for the whole process.
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

}  // namespace scrivello::bench
