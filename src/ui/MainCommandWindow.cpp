/*
 * Connects the details grid to the clipboard and row commands. Each method reaches the grid
 * through the main window: it commits an open cell editor through the grid's delegate, gathers the
 * selected rows' texts from the model, or opens an editor and pastes into it. IsCommandShortcut
 * checks a key against the shortcuts of the window's command actions.
 */
#include "ui/MainCommandWindow.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>

#include "app/models/DetailsModel.h"
#include "ui/commands/CommandTable.h"
#include "ui/frmMain.h"
#include "ui/views/DetailsGrid.h"

namespace scrivello {

void TMainCommandWindow::SettleCellEdit() {
    TDetailsGrid* grid = m_frmMain.grdDetails;
    // With no editor open there is nothing to commit.
    if (QLineEdit* editor = grid->CellEditor()) {
        // As Enter in the cell does: the typed text goes into its row, the editor closes.
        QAbstractItemDelegate* delegate = grid->itemDelegate();
        // commitData must come before closeEditor. Closing with NoHint does not commit, so
        // reversing the order would drop the typed text.
        emit delegate->commitData(editor);
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

QStringList TMainCommandWindow::SelectedRowTexts() const {
    const TDetailsGrid* grid = m_frmMain.grdDetails;
    QStringList texts;
    for (const int row : grid->SelectedRows()) texts.append(grid->Model().RowText(row));
    return texts;
}

void TMainCommandWindow::PasteIntoFocusedRow() {
    TDetailsGrid* grid = m_frmMain.grdDetails;
    // When the current index is invalid, edit opens nothing and the paste below is skipped.
    if (!grid->CellEditor()) grid->edit(grid->currentIndex());
    if (QLineEdit* editor = grid->CellEditor()) editor->paste();
}

bool TMainCommandWindow::IsPasteKey(const QKeyEvent& key) {
    return key.key() == Qt::Key_V && key.modifiers().testFlag(Qt::ControlModifier);
}

bool TMainCommandWindow::IsCommandShortcut(const QKeyEvent& key) const {
    // The key and its modifiers form one sequence. A command whose action the window cannot find
    // counts as no match.
    const QKeySequence pressed(key.keyCombination());
    for (const TCommand& command : MainCommands()) {
        const QAction* action = m_frmMain.Command(QString::fromLatin1(command.Name));
        if (action && action->shortcuts().contains(pressed)) return true;
    }
    return false;
}

}  // namespace scrivello
