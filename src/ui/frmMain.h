#pragma once
// TfrmMain: the main window. It owns the library (TLibrary: the folders table orbCards, the
// detail rows table orbMemos, the binary format orbIO_Control, the data files and the
// data-changed flag) and shows it: the command bar dxRibbon1, the search strip Panel1 with
// edtSearch, the details grid grdDetails (its own table view viewDetails), the folders grid
// gridNames and the status bar with the keyboard state and "Stay On Top".
// Its creation runs the start-up (FormCreate); a close request runs FormClose. The command
// handlers carry the window's handler names and forward to the layers below; an error a
// command raises is shown in the error box. Messages and dialogs go through TUserDialogs.

#include <QMainWindow>
#include <memory>

#include "app/Configuration.h"
#include "app/Library.h"
#include "ui/Application.h"
#include "ui/MainCommandWindow.h"
#include "ui/SystemClipboard.h"

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLineEdit;
class QMimeData;
class QSplitter;
class QStackedWidget;
class QStatusBar;
class QToolButton;

namespace scrivello {

class TUserDialogs;
class TCommandBar;
class TColorBox;
class TDetailsGrid;
class TDetailsModel;
class TfrmAbout;
class TfrmExport;
class TfrmImport;
class TFoldersGrid;
class TFoldersModel;
class TFoundRowsGrid;
class TFoundRowsModel;
class TKeyboardStatePanel;
class TPasteBack;
class TWindowSystem;

// What a close request does with the window: caFree closes it (ending the program),
// caNone keeps it open.
enum TCloseAction { caNone, caFree };

class TfrmMain : public QMainWindow, public TEventPreview {
    Q_OBJECT

    // First, so that the library exists before anything refers to it.
    TUserDialogs& m_dialogs;
    TSystemClipboard m_clipboard;
    TLibrary m_library;

  public:
    // Creates the window for the files of programDirectory; the creator runs FormCreate
    // next, once the dialogs know their owner.
    // REQUIRES: programDirectory ends with a path separator.
    TfrmMain(TUserDialogs& dialogs, const QString& programDirectory, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // True when start-up decided that the program must end without opening the window.
    bool MustEnd() const { return m_mustEnd; }
    // True when the configuration file did not exist at start-up.
    bool IsFirstRun() const { return m_library.FirstRun(); }

    // The three paths read from the configuration.
    const QString& DataFilePath() const { return m_library.Configuration().DataFile; }
    const QString& DetailFilePath() const { return m_library.Configuration().DetailFile; }
    const QString& HelpFilePath() const { return m_library.Configuration().HelpFile; }
    // The text style of the detail rows.
    const TTextStyle& TextStyle() const { return m_library.Configuration().TextStyle; }

    // The summon shortcut as the configuration names it (empty: none).
    const QString& SummonShortcut() const { return m_library.Configuration().SummonShortcut; }

    // Start-up: the library starts (configuration, data files, rows without a folder), then
    // the window takes its place, writes the configuration after a first run and sets the
    // commands and the text style. A start that fails says why and the program must end.
    void FormCreate();
    // A close request: writes the configuration, then the library offers to save changed
    // data.
    void FormClose(TCloseAction& action);
    // The window's own keys, seen before the focused control, which then gets them too:
    // F4 focuses the details grid, F5 the folders grid, F6 ends the search.
    void FormKeyDown(int key, Qt::KeyboardModifiers shift);

    // Whether the data changed since the last save.
    bool IsDataChanged() const;
    // Reads the configuration file and puts the window where it says (PlaceWindow).
    void ReadConfiguration();
    // Writes the window's place, size and state, the text style and the paths.
    void WriteConfiguration();
    // Loads both data files; false when the program must end.
    bool LoadDataFiles();
    // Posts pending edits, backs up and writes both data files, clears the flag. When the
    // library's folder cannot be written, shows why and offers to save a copy in the user's
    // data folder and to use it from then on; declined, it raises EAbort.
    void SaveDataFiles();
    // With folders: Print and both grids enabled; without: all three disabled.
    void UpdateCommandState();
    // Shows the text style in the style controls and the detail rows.
    void ShowTextStyle();
    // Shows, restores, raises and activates the window (a later start asked for it).
    void BringToFront();
    // The summon shortcut's action: brings the window to the front with the focus in the
    // search box and its text selected, ready for a new fragment.
    void Summon();

    // Puts the focus into control; "Cannot focus a disabled or invisible window" when it
    // is disabled or hidden.
    static void FocusControl(QWidget* control);
    // Runs a command's work; an error it raises is shown in the error box.
    template <typename TWork>
    void RunCommand(TWork work);

    // The library and its parts under their component names.
    TLibrary& Library() { return m_library; }
    TorbMemTable& orbCards = m_library.orbCards;
    TDataSource& dsCards = m_library.dsCards;
    TorbMemTable& orbMemos = m_library.orbMemos;
    TDataSource& dsMemos = m_library.dsMemos;
    TorbBinaryStreamFormat& orbIO_Control = m_library.orbIO_Control;

    // The command action of a command of the table by its name (e.g. "btnPrint").
    QAction* Command(const QString& name) const;

    // The window's controls.
    TCommandBar* dxRibbon1 = nullptr;
    QWidget* Panel1 = nullptr;
    QLineEdit* edtSearch = nullptr;
    QSplitter* SplitterSearch = nullptr;
    QSplitter* SplitterFolders = nullptr;
    TDetailsGrid* grdDetails = nullptr;
    TDetailsGrid* viewDetails = nullptr;  // the details grid is its own table view
    TFoldersGrid* gridNames = nullptr;
    QFontComboBox* comboFont = nullptr;
    TColorBox* comboColor = nullptr;
    QComboBox* comboSize = nullptr;
    QStatusBar* dxRibbonStatusBar1 = nullptr;
    TKeyboardStatePanel* KeyboardState = nullptr;
    QToolButton* btnStayOnTop = nullptr;
    // The about box, created with the window and kept until it goes.
    TfrmAbout* frmAbout = nullptr;
    // The search of every folder: its switch beside the search box and its results grid,
    // shown in place of the details grid.
    QCheckBox* chkAllFolders = nullptr;
    TFoundRowsGrid* grdFound = nullptr;

    // Whether the results of the search of every folder are shown.
    bool FoundRowsShown() const;
    // Enter with "All folders" on: shows the rows of every folder that contain the search
    // box's text in the results grid, in place of the details grid, the first one selected.
    void ShowFoundRows();
    // Shows the details grid again in place of the results (nothing when none are shown).
    void LeaveFoundRows();

    // Paste Back goes through windows (the platform's; none where it cannot work), and
    // remembers the window the user comes from from now on.
    void SetWindowSystem(std::unique_ptr<TWindowSystem> windows);
    // Ctrl+Enter, whatever other modifiers are held (the summon key's may still be).
    static bool IsPasteBackKey(const QKeyEvent& key);

  public slots:
    void btnSaveClick();
    void btnPrintClick();
    // Export...: the whole library, the current folder or the folders the user ticks (the
    // export dialog) to a file of the user's choice, as plain text, CSV or JSON by the file's
    // type, under the progress dialog.
    void ExportLibrary();
    // Undo and Redo: the last step of the library's history taken back or made again; the
    // folder it concerned shows with the rows that came back selected.
    void UndoStep();
    void RedoStep();
    // Restore an Earlier Save...: the saves the history keeps, to look through, copy rows
    // from or restore in place of the library.
    void RestoreEarlierSave();
    // Export Folder...: the current folder, as Export... writes it; it waits for a folder.
    void ExportCurrentFolder();
    // Import...: a file of the user's choice through the import preview (ImportFile).
    void ImportLibrary();
    void btnFindClick();
    void dxBarLargeButton4Click();  // New Row
    void dxBarLargeButton3Click();  // Delete Row(s)
    void dxBarLargeButton2Click();  // Paste
    void dxBarLargeButton1Click();  // Copy
    // Paste Back: the selected rows (or results) into the window the user came from.
    void PasteBack();
    void comboFontChange();
    void comboColorChange();
    void comboSizeChange();
    void dxBarButton3Click();  // New Folder
    void dxBarButton4Click();  // Delete Folder
    void dxBarButton5Click();  // Rename Folder
    void btnHelpClick();
    void dxBarLargeButton8Click();  // About
    void btnStayOnTopClick();
    // Key hooks: a handler that accepts the key consumes it.
    void edtSearchKeyPress(QKeyEvent* key);
    void viewDetailsKeyDown(QKeyEvent* key);
    void viewDetailsEditKeyDown(QKeyEvent* key);
    // "All folders" switched off: the results, when shown, give way to the current folder.
    void chkAllFoldersClick();
    // Enter or a double click on a result: its folder becomes current with the folder
    // search in force, its row focused and selected, and "All folders" goes off.
    void grdFoundChosen(int row);

    // Reads the file, shows the import preview and, when the user imports, adds what it
    // planned in one step. A file that cannot be read is refused with its message.
    void ImportFile(const QString& path);

    // The key preview: the window sees every key before the focused control.
    bool PreviewEvent(QWidget* receiver, QEvent* event) override;

  protected:
    void closeEvent(QCloseEvent* event) override;
    // Drops: a text, CSV or JSON file opens the import preview; text from another program
    // dropped on the details grid or on a folder becomes rows there, as Paste makes them.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    // Writes folders to the file the user names in the file dialog (suggestedName first).
    void ExportToChosenFile(const std::vector<TExportFolder>& folders,
                            const QString& suggestedName);
    // The current folder's name as the folders grid shows it; empty without folders.
    QString CurrentFolderName() const;
    // Whether a drop of data at pos (in the window) is taken: importable files anywhere,
    // text on the details grid or a folder.
    bool AcceptsDrop(const QMimeData& data, const QPoint& pos) const;
    // Puts the window where the configuration places it, on a screen there is now.
    void PlaceWindow();
    // The window's own part of the key preview: the command shortcuts over a text box's
    // keys, the keyboard-state panel, FormKeyDown and the search box's keys.
    bool PreviewKey(QWidget* receiver, QKeyEvent* key);
    // The texts of the results grid's selected rows, in the grid's order.
    QStringList SelectedFoundRowTexts() const;
    void CreateControls();
    QWidget* CreateSearchStrip();
    void CreateStatusBar();
    void SetTabOrder();
    // Shows what a folder command did: the search box emptied, the commands' state, the keys
    // in the rows.
    void ApplyOutcome(const TCommandOutcome& outcome);
    void ShowUndone(const TUndoOutcome& outcome);
    // Whether Undo or Redo pressed in this text box takes back the box's own typing.
    bool TextBoxUndoes(QWidget* receiver, const QKeyEvent& key) const;
    // Undo and Redo are enabled while they have a step, whose name their tooltips give.
    void UpdateUndoCommands();
    // The details grid's hint of what to do first, for the folders and search there are.
    void ShowEmptyHint();
    void ShowError(const QString& text);
    // Draws the detail rows in the current text style.
    void ApplyTextStyle();

    // The program folder the library starts over.
    QString m_startDirectory;
    bool m_mustEnd = false;
    TFoldersModel* m_foldersModel = nullptr;
    TDetailsModel* m_detailsModel = nullptr;
    TFoundRowsModel* m_foundModel = nullptr;
    // The details grid or, in its place, the results grid.
    QStackedWidget* m_rowsArea = nullptr;
    // The export's choice and the import preview, made at first use.
    TfrmExport* m_exportDialog = nullptr;
    TfrmImport* m_importDialog = nullptr;
    // The details grid's side of the folder and clipboard commands.
    TMainCommandWindow m_commandWindow{*this};
    // Paste Back and its window system (frmMainPasteBack.cpp).
    void CreatePasteBack();
    void UpdatePasteBackState();
    void PasteBackFailed(const QString& message);
    // Down in the search box: the keys go into the rows shown, the current one alone selected.
    void FocusShownRows();
    std::unique_ptr<TWindowSystem> m_windowSystem;
    std::unique_ptr<TPasteBack> m_pasteBack;
};

template <typename TWork>
void TfrmMain::RunCommand(TWork work) {
    try {
        work();
    } catch (const EAbort&) {
        // A silent stop: nothing to show.
    } catch (const std::exception& error) {
        ShowError(QString::fromUtf8(error.what()));
    }
}

}  // namespace scrivello
