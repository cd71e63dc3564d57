#pragma once
// TMainCommandWindow: the main window as the folder, search and clipboard commands see it
// (TCommandWindow): the search box, the command state, the details grid and the system's
// plain-text clipboard. It also gathers the selected rows for Copy and hands a one-line
// Ctrl+V to the focused row's cell editor. It refers to the window, which owns it.

#include <QStringList>

#include "app/CommandWindow.h"

class QKeyEvent;

namespace scrivello {

class TfrmMain;

class TMainCommandWindow : public TCommandWindow {
  public:
    explicit TMainCommandWindow(TfrmMain& frmMain) : m_frmMain(frmMain) {}

    void ClearSearchText() override;
    void UpdateCommandState() override;
    void FocusDetailsGrid() override;
    // Also commits an open cell edit first, so that it lands in its own row.
    void BeginDetailsUpdate() override;
    void EndDetailsUpdate() override;
    QString ClipboardText() override;
    void ClearClipboard() override;
    void SetClipboardText(const QString& text) override;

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
