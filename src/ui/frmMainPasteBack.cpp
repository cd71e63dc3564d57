// The main window's Paste Back: the command with its state and reason, its key Ctrl+Enter in
// the details grid and in the results of every folder, and Down from the search box into
// the rows shown, so that the summon key, a fragment, Enter, Down and Ctrl+Enter are the
// whole way from another program to its text and back.

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>

#include "app/PasteBack.h"
#include "app/UserDialogs.h"
#include "app/models/DetailsModel.h"
#include "ui/frmMain.h"
#include "ui/views/DetailsGrid.h"
#include "ui/views/FoundRowsGrid.h"

namespace scrivello {

void TfrmMain::CreatePasteBack() {
    connect(grdFound, &TFoundRowsGrid::PasteBackRequested, this, &TfrmMain::PasteBack);
    SetWindowSystem(nullptr);
}

void TfrmMain::SetWindowSystem(std::unique_ptr<TWindowSystem> windows) {
    m_pasteBack.reset();
    m_windowSystem = std::move(windows);
    m_pasteBack =
        std::make_unique<TPasteBack>(m_windowSystem.get(), QGuiApplication::platformName());
    connect(m_pasteBack.get(), &TPasteBack::TargetChanged, this, &TfrmMain::UpdatePasteBackState);
    connect(m_pasteBack.get(), &TPasteBack::MinimizeRequested, this, &QWidget::showMinimized);
    // The box waits for the window system's event at hand to be done with.
    connect(m_pasteBack.get(), &TPasteBack::Failed, this, &TfrmMain::PasteBackFailed,
            Qt::QueuedConnection);
    UpdatePasteBackState();
}

bool TfrmMain::IsPasteBackKey(const QKeyEvent& key) {
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
           key.modifiers().testFlag(Qt::ControlModifier);
}

void TfrmMain::UpdatePasteBackState() {
    QAction* action = Command(QStringLiteral("btnPasteBack"));
    const QString reason = m_pasteBack->DisabledReason();
    action->setEnabled(reason.isEmpty());
    action->setToolTip(reason.isEmpty() ? QStringLiteral("Paste Back (Ctrl+Enter)") : reason);
}

void TfrmMain::PasteBack() {
    RunCommand([this] {
        QStringList rows;
        if (FoundRowsShown()) {
            rows = SelectedFoundRowTexts();
        } else {
            // A text typed in the open cell is pasted as it is kept.
            m_commandWindow.SettleCellEdit();
            rows = m_commandWindow.SelectedRowTexts();
        }
        if (rows.isEmpty() && m_pasteBack->DisabledReason().isEmpty()) {
            m_dialogs.ShowMessage(kSNoRowsToPasteBack);
            return;
        }
        m_pasteBack->SetSettings(m_library.Configuration().Paste);
        m_pasteBack->Start(PasteBackText(rows));
    });
}

void TfrmMain::PasteBackFailed(const QString& message) {
    // The box comes up over this window, wherever the keyboard went meanwhile; the window
    // active now is not one the user came from.
    raise();
    activateWindow();
    m_dialogs.ShowError(message);
}

void TfrmMain::FocusShownRows() {
    if (FoundRowsShown()) {
        FocusControl(grdFound);
        if (!grdFound->currentIndex().isValid()) grdFound->SelectFirstRow();
        return;
    }
    if (!grdDetails->isEnabled()) return;
    FocusControl(grdDetails);
    const TDetailsModel& model = grdDetails->Model();
    int row = grdDetails->currentIndex().row();
    if (row < 0 || !model.IsRecordRow(row)) row = model.FirstRecordRow();
    if (row >= model.rowCount()) return;
    grdDetails->selectionModel()->setCurrentIndex(
        model.index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

}  // namespace scrivello
