#pragma once
// TLibrary: the phrase library as one object: the folders table orbCards, its data source
// dsCards (the master of the detail rows), the detail rows table orbMemos with its own data
// source dsMemos (for observers such as the details grid), the binary format orbIO_Control
// that keeps both tables in their data files, the data files themselves and the
// data-changed flag. The table events set the flag; every new detail row is tied to the
// current folder (orbMemosNewRecord). The window runs the folder, search and clipboard
// commands through it and shows what each did from its outcome. TfrmMain owns one; the
// benchmark, the tools and the tests make their own. Both tables are open from construction
// on.

#include <QStringList>
#include <memory>
#include <vector>

#include "app/AllFoldersSearch.h"
#include "app/Clipboard.h"
#include "app/CommandContext.h"
#include "app/Configuration.h"
#include "app/DataFiles.h"
#include "app/EarlierSaves.h"
#include "app/ImportPlan.h"
#include "app/LibraryExport.h"
#include "app/LibraryTables.h"
#include "app/MemTableFile.h"
#include "app/UndoHistory.h"
#include "db/DataSource.h"
#include "format/orbMemBinaryStreamFormat.h"
#include "store/orbMemTable.h"

namespace scrivello {

class TUserDialogs;

// What a start came to.
enum class TStartResult {
    // The library is open; the window shows it.
    Loaded,
    // The start stopped (an error, a restore after which the program ends, a question
    // answered so) and said why: the program ends and writes nothing.
    MustEnd,
};

class TLibrary {
  public:
    // The data files and the commands ask their questions through dialogs; the commands use
    // the clipboard given, or one of their own in memory when none is.
    explicit TLibrary(TUserDialogs& dialogs, TClipboard* clipboard = nullptr);
    ~TLibrary();
    TLibrary(const TLibrary&) = delete;
    TLibrary& operator=(const TLibrary&) = delete;

    // Declared in this order so that the detail table lets go of dsCards before the source
    // and its table go, and the observers of dsMemos before orbMemos.
    TorbMemTable orbCards;
    TDataSource dsCards{&orbCards};
    TorbMemTable orbMemos;
    TDataSource dsMemos{&orbMemos};
    TorbBinaryStreamFormat orbIO_Control;

    // The two data files with their backups and the data-changed flag.
    TDataFiles& DataFiles() { return m_dataFiles; }
    const TDataFiles& DataFiles() const { return m_dataFiles; }

    // Whether the data changed since the last save (flag, or the folders' pending edit).
    bool IsDataChanged() const { return m_dataFiles.IsDataChanged(); }

    // The table events: each only sets the data-changed flag. orbCardsAfterInsert and
    // orbCardsAfterEdit serve both tables.
    void orbCardsAfterInsert(TDataSet& dataSet);
    void orbCardsAfterEdit(TDataSet& dataSet);
    void orbCardsAfterDelete(TDataSet& dataSet);
    void orbMemosAfterDelete(TDataSet& dataSet);

    // The new-record event of the detail rows: the new row takes the FOLDER_ID of the
    // current folder, 0 when there is none.
    void orbMemosNewRecord(TDataSet& dataSet);

    // The current folder's FOLDER_ID, 0 when there is no current folder.
    int CurrentFolderId() const;

    // After loading: moves the rows whose folder does not exist into the folder "Recovered
    // rows", says how many, and counts the data as changed so that a save keeps them there.
    void RecoverRowsWithoutFolder();

    // The start over the program folder programDirectory (ending in a separator): reads its
    // configuration, loads the data files it names (on the first run, without a
    // configuration file, loads what exists and creates what is missing, never overwriting a
    // data file), gathers rows without a folder and makes the first folder current. An error
    // that stops the start is shown with its file and reason.
    TStartResult Start(const QString& programDirectory);
    // Reads the configuration of the program folder programDirectory (ending in a
    // separator) and takes the data files' paths from it; a missing or damaged value takes
    // its default.
    void ReadConfiguration(const QString& programDirectory);
    // Whether the start found no configuration file; the window writes one once placed.
    bool FirstRun() const { return m_firstRun; }
    // The folder of the configuration and, by default, of the data files; a save that went
    // on as a copy in the user's data folder moves it there.
    const QString& ProgramDirectory() const { return m_programDirectory; }
    QString ConfigurationPath() const;
    // The configuration read at the start; the window keeps its place and the text style in
    // it.
    TConfiguration& Configuration() { return m_configuration; }
    const TConfiguration& Configuration() const { return m_configuration; }
    void WriteConfiguration();

    // Save: posts pending edits, backs up and writes both data files, clears the flag. When
    // the library's folder cannot be written, shows why and offers to save a copy in the
    // user's data folder and to use it from then on; declined, it raises EAbort.
    void Save();
    // The close: with unsaved changes asks whether to save them first. Returns whether the
    // program may close: not when the user cancels, nor when the save fails (the failure is
    // shown).
    bool Close();

    // Whether there is a folder; without one the rows' commands wait.
    bool HasFolders() const;
    // Whether a search of the folder is in force (the rows shown are those that pass it).
    bool Searching() const;
    // New Row: a new row of the current folder, waiting in insert mode for its text.
    void NewRow();
    // The texts a print run reports: the rows the folder shows, in the table's order.
    QStringList PrintRows();

    // The folders an export takes (ExportToFile writes them), the current one or all, in the
    // folders grid's order, each with all its rows (a search of the folder hides none) in the
    // details grid's order.
    std::vector<TExportFolder> ExportFolders(bool wholeLibrary);

    // The library's folders with their rows' texts and the current folder, as an import is
    // planned against them (PlanImport).
    TLibraryContents ImportContents();
    // Import: carries out plan in one step under the progress dialog: makes its new folders,
    // appends its rows to their folders, and makes the first folder it fills current.
    // REQUIRES: plan was made from ImportContents() with nothing changed since.
    void Import(const TImportPlan& plan);
    // Text dropped from another program: its lines become rows of the current folder, as
    // Paste makes them.
    void PasteText(const QString& text);

    // The commands on the current folder, its rows and the clipboard, each as its own
    // header tells (FolderCommands.h, ClipboardCommands.h, SearchBox.h, AllFoldersSearch.h).
    TCommandOutcome NewFolder();
    TCommandOutcome RenameFolder();
    void DeleteFolder();
    void Paste();
    // Ctrl+V in the details grid; true when the focused row's editor is to paste.
    bool PasteKey();
    // Copy: the copied text of these row texts goes on the clipboard, with its caption line
    // unless the configuration drops it.
    void CopyRows(const QStringList& rowTexts);
    void Search(const QString& searchText);
    void EndSearch();
    std::vector<TFoundRow> FindInAllFolders(const QString& searchText);
    void ChooseFoundRow(const TFoundRow& row, const QString& searchText);

    // Undo and Redo take back and make again the last step of the history (every command
    // that changes the library, and every row typed or changed in the grid). A search of the
    // folder ends first, so that every row that comes back shows; the outcome tells the
    // window which folder and rows to show.
    TUndoHistory& UndoHistory() { return m_undo; }
    TUndoOutcome Undo();
    TUndoOutcome Redo();
    // Restore an Earlier Save: the saves the history keeps, newest first.
    std::vector<TEarlierSave> EarlierSaves() const;
    // The tables of the kept save name, to show; raises EAppError saying why when it cannot
    // be read.
    std::unique_ptr<TEarlierSaveTables> ReadEarlierSave(const QString& name) const;
    // Keeps the library as it is now as a pair of the history (so that this restore can be
    // undone by restoring that pair), then puts the tables of the kept save name in place of
    // the library's: the search ends, rows without a folder are gathered as at a start, the
    // first folder is current and the data counts as changed; the undo history starts
    // afresh. Raises, changing nothing, when the save cannot be read or the pair cannot be
    // kept.
    void RestoreEarlierSave(const QString& name);

  private:
    // Routes the tables' edit events to the undo history.
    void WatchForUndo(TorbMemTable& table, TUndoTable kind);
    TUndoOutcome ApplyHistory(bool undo);

    TUserDialogs& m_dialogs;
    QString m_programDirectory;
    TConfiguration m_configuration;
    bool m_firstRun = false;
    TMemoryClipboard m_ownClipboard;
    TCommandContext m_commands;
    TMemTableFile m_cardsFile{orbCards, orbIO_Control,
                              [](TorbMemTable& table) { DefineFoldersTable(table); }};
    TMemTableFile m_memosFile{orbMemos, orbIO_Control,
                              [this](TorbMemTable& table) { DefineDetailsTable(table, dsCards); }};
    TDataFiles m_dataFiles;
    TUndoHistory m_undo{orbCards, orbMemos};
};

}  // namespace scrivello
