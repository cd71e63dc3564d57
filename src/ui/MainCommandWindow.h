#pragma once
// TMainCommandWindow: the details grid's side of the folder and clipboard commands: it
// settles an open cell edit before a command changes the rows, gathers the selected rows
// for Copy, hands a one-line Ctrl+V to the focused row's cell editor and tells the commands'
// shortcuts from a text box's own keys. It refers to the window, which owns it.

#include <QStringList>

class QKeyEvent;

namespace scrivello {

class TfrmMain;

class TMainCommandWindow {
  public:
    explicit TMainCommandWindow(TfrmMain& frmMain) : m_frmMain(frmMain) {}

    // Commits an open cell edit, as Enter in the cell does, so that the typed text lands in
    // its own row before a command adds or deletes rows.
    void SettleCellEdit();

    // The texts of the details grid's selected rows, in the grid's order.
    QStringList SelectedRowTexts() const;

    // Pastes the clipboard's text into the focused row's cell editor, opening it first
    // when it is not open.
    void PasteIntoFocusedRow();

    // Whether key is the paste key: V with Ctrl held, whatever other modifiers.
    static bool IsPasteKey(const QKeyEvent& key);

    // Whether key is the shortcut of one of the window's commands.
    bool IsCommandShortcut(const QKeyEvent& key) const;

  private:
    TfrmMain& m_frmMain;
};

}  // namespace scrivello
