/*
 * Sets up the main window and runs its start-up and its close. The constructor routes every
 * insert, edit and delete of both tables to the data-changed flag, then opens the tables.
 * FormCreate reads the configuration, fits the stored bounds to the screens now present, and loads
 * or creates the data files; m_mustEnd records whether that failed. closeEvent turns FormClose's
 * answer into accepting or ignoring the close, and FormClose writes the configuration before it
 * asks about unsaved data.
 */
#include "ui/Main.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

#include "app/AppError.h"
#include "app/FileUtils.h"
#include "app/LibraryTables.h"
#include "app/SingleInstance.h"
#include "app/UserDialogs.h"
#include "app/WindowPlacement.h"

namespace scrivello {

namespace {

// The available areas of the screens, the primary screen first.
QList<QRect> AvailableScreenAreas() {
    // QGuiApplication::screens() lists the primary screen first, which gives this list its order.
    // availableGeometry leaves out task bars and docks.
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) {
        areas.append(screen->availableGeometry());
    }
    return areas;
}

}  // namespace

TfrmMain::TfrmMain(TUserDialogs& dialogs, const QString& programDirectory, QWidget* parent)
    : QMainWindow(parent), m_dialogs(dialogs), m_programDirectory(programDirectory) {
    setWindowTitle(kApplicationTitle);
    DefineFoldersTable(orbCards);
    DefineDetailsTable(orbMemos, dsCards);
    // Insert and edit share one handler for both tables, because orbMemos takes a copy of
    // orbCards' callable. Delete has a separate handler per table, though both only set the flag.
    orbCards.AfterInsert = [this](DataSet& dataSet) { orbCardsAfterInsert(dataSet); };
    orbMemos.AfterInsert = orbCards.AfterInsert;
    orbCards.AfterEdit = [this](DataSet& dataSet) { orbCardsAfterEdit(dataSet); };
    orbMemos.AfterEdit = orbCards.AfterEdit;
    orbCards.AfterDelete = [this](DataSet& dataSet) { orbCardsAfterDelete(dataSet); };
    orbMemos.AfterDelete = [this](DataSet& dataSet) { orbMemosAfterDelete(dataSet); };
    // Both tables are open (and empty) from the moment the window exists.
    orbCards.Open();
    orbMemos.Open();
}

TfrmMain::~TfrmMain() = default;

QString TfrmMain::ConfigurationPath() const {
    return scrivello::ConfigurationPath(m_programDirectory);
}

void TfrmMain::FormCreate() {
    try {
        m_dataFiles.ClearDataChanged();
        // Decided from whether the configuration file exists, before ReadConfiguration runs. On a
        // first run the configuration is written only after the data files have loaded or been
        // created.
        m_firstRun =
            !FileExists(ConfigurationBasePath(m_programDirectory) + QStringLiteral(".config"));
        ReadConfiguration();
        if (m_firstRun) {
            // Loads what exists and creates what is missing; never overwrites a data file.
            m_mustEnd = !m_dataFiles.LoadOrCreateDataFiles();
            if (!m_mustEnd) WriteConfiguration();
        } else {
            m_mustEnd = !LoadDataFiles();
        }
        // When loading fails, the command state, the text style and the folder position are left
        // alone; the caller reads MustEnd and ends without showing the window.
        if (m_mustEnd) return;
        UpdateCommandState();
        ShowTextStyle();
        LocateCurrentFolder(orbCards);
    } catch (const std::exception& error) {
        m_dialogs.ShowError(ErrorText(error));
    }
}

void TfrmMain::FormClose(TCloseAction& action) {
    try {
        WriteConfiguration();
    } catch (const std::exception& error) {
        // The window must stay closable when the configuration cannot be written.
        m_dialogs.ShowError(ErrorText(error));
    }
    // Closing is the default outcome. Only an answer other than Yes or No, or a failed save, turns
    // it into caNone, which keeps the window open.
    action = caFree;
    if (!IsDataChanged()) return;
    switch (m_dialogs.AskSaveChanges()) {
        case mrNo:
            break;
        case mrYes:
            try {
                SaveDataFiles();
            } catch (const std::exception& error) {
                m_dialogs.ShowError(ErrorText(error));
                // The window stays open after a failed save, so the unsaved rows are still in the
                // tables.
                action = caNone;
            }
            break;
        default:
            action = caNone;
            break;
    }
}

bool TfrmMain::IsDataChanged() const {
    return m_dataFiles.IsDataChanged();
}

void TfrmMain::orbCardsAfterInsert(DataSet&) {
    m_dataFiles.SetDataChanged();
}

void TfrmMain::orbCardsAfterEdit(DataSet&) {
    m_dataFiles.SetDataChanged();
}

void TfrmMain::orbCardsAfterDelete(DataSet&) {
    m_dataFiles.SetDataChanged();
}

void TfrmMain::orbMemosAfterDelete(DataSet&) {
    m_dataFiles.SetDataChanged();
}

void TfrmMain::ReadConfiguration() {
    m_configuration = scrivello::ReadConfiguration(ConfigurationPath(), m_programDirectory);
    m_dataFiles.SetPaths(m_configuration.dataFile, m_configuration.detailFile);
    // Bounds from the file may lie where no screen is now or have no usable size.
    const TWindowBounds bounds = FitWindowBounds(m_configuration.bounds, AvailableScreenAreas(),
                                                 minimumSizeHint().expandedTo(minimumSize()));
    // True when fitting changed the stored bounds in any way, so a caller can tell that the file's
    // values were not used as they stood.
    m_configuration.BoundsFitted = bounds != m_configuration.bounds;
    m_configuration.bounds = bounds;
    move(bounds.left, bounds.top);
    resize(bounds.width, bounds.height);
    // The normal bounds are set before the state, so leaving the maximized state returns to them.
    // Only the Maximized bit is changed; the other state bits are kept.
    setWindowState(m_configuration.maximized ? windowState() | Qt::WindowMaximized
                                             : windowState() & ~Qt::WindowMaximized);
}

void TfrmMain::WriteConfiguration() {
    m_configuration.maximized = isMaximized();
    // While the window is maximized its geometry is the screen's. The last normal bounds are kept
    // instead of being replaced by it.
    if (!m_configuration.maximized) {
        m_configuration.bounds = TWindowBounds{x(), y(), width(), height()};
    }
    scrivello::WriteConfiguration(ConfigurationPath(), m_configuration);
}

bool TfrmMain::LoadDataFiles() {
    return m_dataFiles.LoadDataFiles();
}

void TfrmMain::SaveDataFiles() {
    m_dataFiles.SaveDataFiles();
}

void TfrmMain::UpdateCommandState() {}

void TfrmMain::ShowTextStyle() {}

void TfrmMain::BringToFront() {
    // Clears only the Minimized bit, so a window that was maximized before it was minimized comes
    // back maximized.
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // FormClose may change this to caNone; ignoring the event then keeps the window open.
    TCloseAction action = caFree;
    FormClose(action);
    if (action == caNone) {
        event->ignore();
    } else {
        event->accept();
    }
}

}  // namespace scrivello
