#include "ui/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include "app/AppError.h"
#include "app/ClipboardCommands.h"
#include "app/FileUtils.h"
#include "app/HelpDocument.h"
#include "app/PasteBack.h"
#include "app/SingleInstance.h"
#include "app/UserDialogs.h"
#include "app/WindowPlacement.h"
#include "app/models/DetailsModel.h"
#include "app/models/FoldersModel.h"
#include "app/models/FoundRowsModel.h"
#include "ui/KeyboardFocus.h"
#include "ui/OpenDocument.h"
#include "ui/TextStyle.h"
#include "ui/commands/CommandBar.h"
#include "ui/commands/CommandIcons.h"
#include "ui/commands/CommandTable.h"
#include "ui/dialogs/EarlierSavesDialog.h"
#include "ui/dialogs/dlgAbout.h"
#include "ui/print/PrintPreview.h"
#include "ui/views/ColorBox.h"
#include "ui/views/DetailsGrid.h"
#include "ui/views/FoldersGrid.h"
#include "ui/views/FoundRowsGrid.h"
#include "ui/views/KeyboardStatePanel.h"

namespace scrivello {

namespace {

// The available areas of the screens, the primary screen first.
QList<QRect> AvailableScreenAreas() {
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) {
        areas.append(screen->availableGeometry());
    }
    return areas;
}

constexpr int kSearchStripHeight = 26;
constexpr int kSplitterWidth = 8;
constexpr int kFoldersWidth = 229;
constexpr int kStatusBarHeight = 23;
// The version comes from the project's one declaration of it (CMakeLists.txt).
const QString kVersionText = QStringLiteral("Scrivello " SCRIVELLO_VERSION);

}  // namespace

TfrmMain::TfrmMain(TUserDialogs& dialogs, const QString& programDirectory, QWidget* parent)
    : QMainWindow(parent),
      m_dialogs(dialogs),
      m_library(dialogs, &m_clipboard),
      m_startDirectory(programDirectory) {
    setWindowTitle(kApplicationTitle);
    setObjectName(QStringLiteral("frmMain"));
    resize(644, 579);
    CreateControls();
    m_library.UndoHistory().OnChanged = [this] { UpdateUndoCommands(); };
    UpdateUndoCommands();
    frmAbout = new TfrmAbout(this);
    CreatePasteBack();
    // The window system can report a dialog as taking the keys after it is already gone
    // (the progress of a short paste); the keys then come back here.
    new TKeyboardKeeper(this);
    setAcceptDrops(true);
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::CreateControls() {
    dxRibbon1 = new TCommandBar(*this);
    comboFont = qobject_cast<QFontComboBox*>(dxRibbon1->Box(QStringLiteral("comboFont")));
    comboColor = qobject_cast<TColorBox*>(dxRibbon1->Box(QStringLiteral("comboColor")));
    comboSize = qobject_cast<QComboBox*>(dxRibbon1->Box(QStringLiteral("comboSize")));

    m_foldersModel = new TFoldersModel(dsCards, this);
    m_detailsModel = new TDetailsModel(dsMemos, this);
    m_detailsModel->SetUndoHistory(&m_library.UndoHistory());
    for (TDataSetModel* model : {static_cast<TDataSetModel*>(m_foldersModel),
                                 static_cast<TDataSetModel*>(m_detailsModel)}) {
        connect(model, &TDataSetModel::ErrorRaised, this, &TfrmMain::ShowError);
    }
    grdDetails = viewDetails = new TDetailsGrid(*m_detailsModel);
    grdDetails->OnKeyDown = [this](QKeyEvent* key) { viewDetailsKeyDown(key); };
    grdDetails->OnEditKeyDown = [this](QKeyEvent* key) { viewDetailsEditKeyDown(key); };
    grdDetails->OnConfirmDelete = [this](const QString& question) {
        return m_dialogs.AskYesNo(question) == mrYes;
    };
    connect(grdDetails, &TDetailsGrid::CopyRequested, this, &TfrmMain::dxBarLargeButton1Click);
    gridNames = new TFoldersGrid(*m_foldersModel);

    SplitterFolders = new QSplitter(Qt::Horizontal);
    SplitterFolders->setObjectName(QStringLiteral("SplitterFolders"));
    SplitterFolders->setHandleWidth(kSplitterWidth);
    SplitterFolders->setChildrenCollapsible(false);
    m_foundModel = new TFoundRowsModel(this);
    grdFound = new TFoundRowsGrid(*m_foundModel);
    connect(grdFound, &TFoundRowsGrid::Chosen, this, &TfrmMain::grdFoundChosen);
    connect(grdFound, &TFoundRowsGrid::CopyRequested, this, &TfrmMain::dxBarLargeButton1Click);
    m_rowsArea = new QStackedWidget;
    m_rowsArea->addWidget(grdDetails);
    m_rowsArea->addWidget(grdFound);
    SplitterFolders->addWidget(m_rowsArea);
    SplitterFolders->addWidget(gridNames);
    SplitterFolders->setStretchFactor(0, 1);
    SplitterFolders->setStretchFactor(1, 0);
    SplitterFolders->setSizes({width() - kFoldersWidth - kSplitterWidth, kFoldersWidth});

    SplitterSearch = new QSplitter(Qt::Vertical);
    SplitterSearch->setObjectName(QStringLiteral("SplitterSearch"));
    SplitterSearch->setHandleWidth(kSplitterWidth);
    SplitterSearch->setChildrenCollapsible(false);
    SplitterSearch->addWidget(CreateSearchStrip());
    SplitterSearch->addWidget(SplitterFolders);
    SplitterSearch->setStretchFactor(0, 0);
    SplitterSearch->setStretchFactor(1, 1);
    SplitterSearch->setSizes({kSearchStripHeight, height()});

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("WorkArea"));
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(dxRibbon1);
    layout->addWidget(SplitterSearch, 1);
    setCentralWidget(body);
    CreateStatusBar();
    SetTabOrder();
    setStyleSheet(
        QStringLiteral("QSplitter::handle { background: #d9dde3; }"
                       "QSplitter::handle:hover { background: #c3cad3; }"
                       "QStatusBar { background: #202020; color: #e0e0e0; }"
                       "QStatusBar::item { border: none; }"));
}

void TfrmMain::SetTabOrder() {
    // The search box, the rows (or the results in their place), the folders, then the
    // command bar in the order of its groups, Stay On Top and the search's "All folders".
    QList<QWidget*> chain{edtSearch, grdDetails, grdFound, gridNames};
    for (const TCommand& command : MainCommands()) {
        if (QWidget* widget = dxRibbon1->CommandWidget(command)) chain.append(widget);
    }
    chain << btnStayOnTop << chkAllFolders;
    for (qsizetype i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
}

QWidget* TfrmMain::CreateSearchStrip() {
    Panel1 = new QWidget;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setMinimumHeight(kSearchStripHeight);
    auto* picture = new QLabel(Panel1);
    picture->setPixmap(CommandIcon(cpFind).pixmap(16, 16));
    picture->setEnabled(false);
    auto* caption = new QLabel(QStringLiteral("Find:"), Panel1);
    edtSearch = new QLineEdit(Panel1);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    edtSearch->setFixedWidth(121);
    edtSearch->setStyleSheet(QStringLiteral(
        "QLineEdit#edtSearch { border: 1px solid #d01818; padding: 1px 3px; background: white; }"));
    caption->setBuddy(edtSearch);
    auto* layout = new QHBoxLayout(Panel1);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(6);
    layout->addWidget(picture);
    layout->addWidget(caption);
    layout->addWidget(edtSearch);
    chkAllFolders = new QCheckBox(QStringLiteral("&All folders"), Panel1);
    chkAllFolders->setObjectName(QStringLiteral("chkAllFolders"));
    // Switching it by Alt+A or a click leaves the keys in the search box, ready for Enter.
    chkAllFolders->setFocusPolicy(Qt::TabFocus);
    connect(chkAllFolders, &QCheckBox::toggled, this, &TfrmMain::chkAllFoldersClick);
    layout->addWidget(chkAllFolders);
    layout->addStretch();
    return Panel1;
}

void TfrmMain::CreateStatusBar() {
    dxRibbonStatusBar1 = statusBar();
    dxRibbonStatusBar1->setObjectName(QStringLiteral("dxRibbonStatusBar1"));
    dxRibbonStatusBar1->setFixedHeight(kStatusBarHeight);
    dxRibbonStatusBar1->setSizeGripEnabled(false);
    KeyboardState = new TKeyboardStatePanel;
    dxRibbonStatusBar1->addWidget(KeyboardState);
    // A command of the window like the others, so that Ctrl+T works wherever the keys are;
    // the button shows its state: lit while the window stays on top.
    auto* stayOnTop = new QAction(QStringLiteral("Stay On Top"), this);
    stayOnTop->setObjectName(QStringLiteral("actStayOnTop"));
    stayOnTop->setCheckable(true);
    stayOnTop->setShortcut(QKeySequence(QStringLiteral("Ctrl+T"), QKeySequence::PortableText));
    stayOnTop->setShortcutContext(Qt::WindowShortcut);
    stayOnTop->setToolTip(QStringLiteral("Stay On Top (Ctrl+T)"));
    connect(stayOnTop, &QAction::triggered, this, &TfrmMain::btnStayOnTopClick);
    addAction(stayOnTop);
    btnStayOnTop = new QToolButton;
    btnStayOnTop->setObjectName(QStringLiteral("btnStayOnTop"));
    btnStayOnTop->setDefaultAction(stayOnTop);
    btnStayOnTop->setFocusPolicy(Qt::TabFocus);
    btnStayOnTop->setStyleSheet(QStringLiteral(
        "QToolButton { color: #f0f0f0; background: transparent; border: 1px solid #505050;"
        " border-radius: 2px; padding: 0px 8px; }"
        "QToolButton:checked { background: #3d8b3d; color: #ffffff; border-color: #7ccf7c;"
        " font-weight: bold; }"
        "QToolButton:hover { background: #f5b848; color: #202020; border-color: #c28a30; }"
        "QToolButton:focus { border: 1px dotted #ffffff; }"));
    dxRibbonStatusBar1->addWidget(btnStayOnTop);
}

void TfrmMain::FormCreate() {
    // The window shows the library or the program ends: an error that stops the start is
    // shown with its file and reason, and nothing more is written.
    m_mustEnd = m_library.Start(m_startDirectory) == TStartResult::MustEnd;
    if (m_mustEnd) return;
    try {
        PlaceWindow();
        if (IsFirstRun()) WriteConfiguration();
        UpdateCommandState();
        ShowTextStyle();
        // The window opens with the keys in the rows, or in the search box without folders.
        (grdDetails->isEnabled() ? static_cast<QWidget*>(grdDetails) : edtSearch)->setFocus();
    } catch (const std::exception& error) {
        m_dialogs.ShowError(ErrorText(error));
        m_mustEnd = true;
    }
}

void TfrmMain::FormClose(TCloseAction& action) {
    try {
        WriteConfiguration();
    } catch (const std::exception& error) {
        // The window must stay closable when the configuration cannot be written.
        m_dialogs.ShowError(ErrorText(error));
    }
    action = m_library.Close() ? caFree : caNone;
}

void TfrmMain::FormKeyDown(int key, Qt::KeyboardModifiers) {
    switch (key) {
        case Qt::Key_F4:
            RunCommand([this] {
                FocusControl(FoundRowsShown() ? static_cast<QWidget*>(grdFound) : grdDetails);
            });
            break;
        case Qt::Key_F5:
            RunCommand([this] { FocusControl(gridNames); });
            break;
        case Qt::Key_F6:
            RunCommand([this] {
                LeaveFoundRows();
                edtSearch->clear();
                m_library.EndSearch();
                ShowEmptyHint();
            });
            break;
        default:
            break;
    }
}

bool TfrmMain::IsDataChanged() const {
    return m_library.IsDataChanged();
}

void TfrmMain::ReadConfiguration() {
    m_library.ReadConfiguration(m_startDirectory);
    PlaceWindow();
}

void TfrmMain::PlaceWindow() {
    TConfiguration& configuration = m_library.Configuration();
    // Bounds from the file may lie where no screen is now or have no usable size.
    const TWindowBounds bounds = FitWindowBounds(configuration.Bounds, AvailableScreenAreas(),
                                                 minimumSizeHint().expandedTo(minimumSize()));
    configuration.BoundsFitted = bounds != configuration.Bounds;
    configuration.Bounds = bounds;
    move(bounds.left, bounds.top);
    resize(bounds.width, bounds.height);
    setWindowState(configuration.maximized ? windowState() | Qt::WindowMaximized
                                           : windowState() & ~Qt::WindowMaximized);
}

void TfrmMain::WriteConfiguration() {
    TConfiguration& configuration = m_library.Configuration();
    configuration.maximized = isMaximized();
    if (!configuration.maximized) configuration.Bounds = TWindowBounds{x(), y(), width(), height()};
    m_library.WriteConfiguration();
}

bool TfrmMain::LoadDataFiles() {
    return m_library.DataFiles().LoadDataFiles();
}

void TfrmMain::SaveDataFiles() {
    m_library.Save();
}

void TfrmMain::UpdateCommandState() {
    const bool withFolders = m_library.HasFolders();
    // A disabled grid passes the focus on along the window's focus chain, which can end in a
    // text style box; the keys go to the search box instead.
    QWidget* focused = focusWidget();
    const bool gridFocused =
        focused && (focused == grdDetails || grdDetails->isAncestorOf(focused) ||
                    focused == gridNames || gridNames->isAncestorOf(focused));
    // The commands that act on the current folder's rows wait while the results of every
    // folder stand in their place.
    const bool rowsShown = !FoundRowsShown();
    Command(QStringLiteral("btnPrint"))->setEnabled(withFolders && rowsShown);
    Command(QStringLiteral("btnExportFolder"))->setEnabled(withFolders);
    for (const char* rowCommand : {"dxBarLargeButton4", "dxBarLargeButton3", "dxBarLargeButton2"}) {
        Command(QLatin1String(rowCommand))->setEnabled(rowsShown);
    }
    grdDetails->setEnabled(withFolders);
    gridNames->setEnabled(withFolders);
    if (gridFocused && !withFolders) edtSearch->setFocus(Qt::OtherFocusReason);
    ShowEmptyHint();
}

void TfrmMain::UndoStep() {
    RunCommand([this] {
        LeaveFoundRows();
        m_commandWindow.SettleCellEdit();
        ShowUndone(m_library.Undo());
    });
}

void TfrmMain::RedoStep() {
    RunCommand([this] {
        LeaveFoundRows();
        m_commandWindow.SettleCellEdit();
        ShowUndone(m_library.Redo());
    });
}

void TfrmMain::ShowUndone(const TUndoOutcome& outcome) {
    if (outcome.SearchTextCleared) edtSearch->clear();
    UpdateCommandState();
    if (!outcome.Rows.empty())
        grdDetails->SelectRows(m_detailsModel->RowsOfBookmarks(outcome.Rows));
}

void TfrmMain::UpdateUndoCommands() {
    const TUndoHistory& history = m_library.UndoHistory();
    QAction* undo = Command(QStringLiteral("btnUndo"));
    QAction* redo = Command(QStringLiteral("btnRedo"));
    undo->setEnabled(history.CanUndo());
    redo->setEnabled(history.CanRedo());
    undo->setToolTip(history.CanUndo() ? QStringLiteral("Undo ") + history.UndoName()
                                       : QStringLiteral("Undo"));
    redo->setToolTip(history.CanRedo() ? QStringLiteral("Redo ") + history.RedoName()
                                       : QStringLiteral("Redo"));
}

void TfrmMain::ApplyOutcome(const TCommandOutcome& outcome) {
    if (outcome.SearchTextCleared) edtSearch->clear();
    UpdateCommandState();
    if (outcome.FocusRows) FocusControl(grdDetails);
}

void TfrmMain::ShowEmptyHint() {
    // A search that finds nothing in a folder with rows gets no hint: there are rows.
    QString hint;
    if (!m_library.HasFolders()) {
        hint = QStringLiteral("Create a folder first: New Folder (Ctrl+E)");
    } else if (!m_library.Searching()) {
        hint = QStringLiteral("No rows yet: New Row (Ctrl+N) or Paste (Ctrl+V)");
    }
    grdDetails->SetEmptyHint(hint);
}

void TfrmMain::ShowTextStyle() {
    const TTextStyle& style = m_library.Configuration().TextStyle;
    {
        const QSignalBlocker blockFont(comboFont);
        comboFont->setCurrentFont(TextStyleFont(style));
        // The name as the style keeps it, also one that is not installed.
        comboFont->setEditText(style.FontName);
    }
    comboColor->SetColor(TextStyleColor(style.color));
    const QString size = QString::number(style.size);
    // A size the list does not hold shows, in the box's usual colour, with no entry picked.
    QPalette sizePalette = comboSize->palette();
    sizePalette.setColor(QPalette::PlaceholderText, sizePalette.color(QPalette::ButtonText));
    comboSize->setPalette(sizePalette);
    comboSize->setPlaceholderText(size);
    comboSize->setCurrentIndex(comboSize->findText(size));
    ApplyTextStyle();
}

void TfrmMain::ApplyTextStyle() {
    const TTextStyle& style = m_library.Configuration().TextStyle;
    grdDetails->SetContentStyle(TextStyleFont(style), TextStyleColor(style.color));
    grdFound->SetContentStyle(TextStyleFont(style), TextStyleColor(style.color));
}

void TfrmMain::BringToFront() {
    // The window the user comes from, read before this one is raised.
    m_pasteBack->RememberActiveWindow();
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TfrmMain::Summon() {
    BringToFront();
    edtSearch->setFocus(Qt::ShortcutFocusReason);
    edtSearch->selectAll();
}

void TfrmMain::FocusControl(QWidget* control) {
    if (!control->isEnabled() || !control->isVisible()) {
        throw EAppError(QStringLiteral("Cannot focus a disabled or invisible window"));
    }
    control->setFocus(Qt::OtherFocusReason);
}

QAction* TfrmMain::Command(const QString& name) const {
    return dxRibbon1->Action(name);
}

void TfrmMain::ShowError(const QString& text) {
    m_dialogs.ShowError(text);
}

// ---------------------------------------------------------------- commands

void TfrmMain::btnSaveClick() {
    RunCommand([this] { SaveDataFiles(); });
}

void TfrmMain::btnPrintClick() {
    RunCommand([this] { ShowPrintPreview(m_library.PrintRows(), m_dialogs, this); });
}

void TfrmMain::RestoreEarlierSave() {
    RunCommand([this] {
        TEarlierSavesDialog dialog(this, m_library);
        if (dialog.exec() != mrOk) return;
        LeaveFoundRows();
        edtSearch->clear();
        m_library.RestoreEarlierSave(dialog.ChosenSave());
        UpdateCommandState();
    });
}

void TfrmMain::btnFindClick() {
    RunCommand([this] { FocusControl(edtSearch); });
}

void TfrmMain::dxBarLargeButton4Click() {
    RunCommand([this] {
        FocusControl(grdDetails);
        m_library.NewRow();
        grdDetails->EditNewRow();
    });
}

void TfrmMain::dxBarLargeButton3Click() {
    RunCommand([this] { m_detailsModel->DeleteRows(grdDetails->SelectedRows()); });
}

void TfrmMain::dxBarLargeButton2Click() {
    RunCommand([this] {
        m_commandWindow.SettleCellEdit();
        m_library.Paste();
    });
}

void TfrmMain::dxBarLargeButton1Click() {
    RunCommand([this] {
        m_library.CopyRows(FoundRowsShown() ? SelectedFoundRowTexts()
                                            : m_commandWindow.SelectedRowTexts());
    });
}

void TfrmMain::comboFontChange() {
    m_library.Configuration().TextStyle.FontName = comboFont->currentText();
    ApplyTextStyle();
}

void TfrmMain::comboColorChange() {
    m_library.Configuration().TextStyle.color = ColorValue(comboColor->Color());
    ApplyTextStyle();
}

void TfrmMain::comboSizeChange() {
    m_library.Configuration().TextStyle.size = comboSize->currentText().toInt();
    ApplyTextStyle();
}

void TfrmMain::dxBarButton3Click() {
    RunCommand([this] {
        LeaveFoundRows();
        ApplyOutcome(m_library.NewFolder());
    });
}

void TfrmMain::dxBarButton4Click() {
    RunCommand([this] {
        LeaveFoundRows();
        m_commandWindow.SettleCellEdit();
        m_library.DeleteFolder();
        UpdateCommandState();
    });
}

void TfrmMain::dxBarButton5Click() {
    RunCommand([this] {
        LeaveFoundRows();
        ApplyOutcome(m_library.RenameFolder());
    });
}

void TfrmMain::btnHelpClick() {
    RunCommand([this] {
        const THelpSearch help = FindHelpDocument(
            HelpFilePath(), DefaultConfiguration(m_library.ProgramDirectory()).HelpFile,
            ProgramDirectory());
        if (help.Document.isEmpty()) {
            m_dialogs.ShowMessage(NoHelpText(help.Tried));
        } else if (!OpenDocument(help.Document)) {
            m_dialogs.ShowMessage(
                QStringLiteral("The help file %1 could not be opened: the desktop has no "
                               "program that shows it.")
                    .arg(help.Document));
        }
    });
}

void TfrmMain::dxBarLargeButton8Click() {
    frmAbout->lblVersion->setText(kVersionText);
    frmAbout->exec();
}

void TfrmMain::btnStayOnTopClick() {
    const bool onTop = !(windowFlags() & Qt::WindowStaysOnTopHint);
    const Qt::WindowFlags flags = onTop ? windowFlags() | Qt::WindowStaysOnTopHint
                                        : windowFlags() & ~Qt::WindowStaysOnTopHint;
    // The window system is told directly, so the window stays shown where it is: changing
    // the widget's flags would hide it and make a new native window, which comes back
    // without its frame taken into account and creeps at every close.
    overrideWindowFlags(flags);
    if (QWindow* native = windowHandle()) native->setFlags(flags);
    btnStayOnTop->defaultAction()->setChecked(onTop);
}

void TfrmMain::edtSearchKeyPress(QKeyEvent* key) {
    if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier) {
        key->accept();
        RunCommand([this] { FocusShownRows(); });
        return;
    }
    // Enter searches; the key then goes on to the box.
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return;
    RunCommand([this] {
        if (chkAllFolders->isChecked() && !edtSearch->text().isEmpty()) {
            ShowFoundRows();
            return;
        }
        LeaveFoundRows();
        m_library.Search(edtSearch->text());
        UpdateCommandState();
    });
}

void TfrmMain::viewDetailsKeyDown(QKeyEvent* key) {
    if (IsPasteBackKey(*key)) {
        key->accept();
        PasteBack();
        return;
    }
    if (!TMainCommandWindow::IsPasteKey(*key)) return;
    key->accept();
    RunCommand([this] {
        // Lines become rows: a text typed in the open cell lands in its own row first. A
        // single line goes into the open cell as it stands.
        if (HasLineBreak(m_clipboard.Text())) m_commandWindow.SettleCellEdit();
        if (m_library.PasteKey()) m_commandWindow.PasteIntoFocusedRow();
    });
}

void TfrmMain::viewDetailsEditKeyDown(QKeyEvent* key) {
    viewDetailsKeyDown(key);
}

// ---------------------------------------------------------------- window events

void TfrmMain::closeEvent(QCloseEvent* event) {
    TCloseAction action = caFree;
    FormClose(action);
    if (action == caNone) {
        event->ignore();
    } else {
        event->accept();
    }
}

bool TfrmMain::PreviewEvent(QWidget* receiver, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && PreviewKey(receiver, static_cast<QKeyEvent*>(event))) {
        return true;
    }
    // The command bar's key tips see what the window's own keys leave.
    return dxRibbon1->PreviewEvent(event);
}

bool TfrmMain::TextBoxUndoes(QWidget* receiver, const QKeyEvent& key) const {
    const auto* box = qobject_cast<const QLineEdit*>(receiver);
    if (!box) return false;
    const QKeySequence pressed(key.keyCombination());
    const bool undo = Command(QStringLiteral("btnUndo"))->shortcuts().contains(pressed);
    if (!undo && !Command(QStringLiteral("btnRedo"))->shortcuts().contains(pressed)) return false;
    // A row's cell editor always keeps its own: the row changes only when the typing ends.
    if (grdDetails->isAncestorOf(receiver)) return true;
    return undo ? box->isUndoAvailable() : box->isRedoAvailable();
}

bool TfrmMain::PreviewKey(QWidget* receiver, QKeyEvent* key) {
    const QEvent::Type type = key->type();
    if (type == QEvent::ShortcutOverride) {
        // A text box's own keys give way to the commands' shortcuts (Ctrl+E moves to the
        // end of the line on some systems): the box is not asked, so the shortcut runs.
        // Undo and Redo are the exception while a box has typing of its own to take back.
        if (TextBoxUndoes(receiver, *key)) return false;
        return m_commandWindow.IsCommandShortcut(*key);
    }
    if (type == QEvent::KeyRelease) {
        const int code = key->key();
        if (code == Qt::Key_CapsLock || code == Qt::Key_NumLock || code == Qt::Key_ScrollLock) {
            KeyboardState->UpdateLocks();
        }
        return false;
    }
    if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
        KeyboardState->ToggleInsertMode();
    }
    FormKeyDown(key->key(), key->modifiers());
    if (receiver == edtSearch) {
        key->ignore();
        edtSearchKeyPress(key);
        if (key->isAccepted()) return true;
        key->accept();
    }
    return false;
}

}  // namespace scrivello
