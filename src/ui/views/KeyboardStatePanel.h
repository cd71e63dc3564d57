#pragma once
// TKeyboardStatePanel: the status bar's keyboard-state panel: "CAPS", "NUM", "SCRL" lit
// while their lock is on and dimmed while it is off, and "INS" or "OVR" for the program's
// insert mode, which the Insert key toggles (INS at start). A lock whose state the platform
// does not report is drawn struck out, never as on or off. The panel looks again at the
// locks every few tenths of a second and after every key.

#include <QTimer>
#include <QWidget>
#include <optional>

class QLabel;

namespace scrivello {

class TKeyboardStatePanel : public QWidget {
    Q_OBJECT
  public:
    explicit TKeyboardStatePanel(QWidget* parent = nullptr);

    // The program's insert mode: true for INS, false for OVR.
    bool InsertMode() const { return m_insertMode; }
    void ToggleInsertMode();

    // Reads the lock keys again and shows them.
    void UpdateLocks();

  private:
    static void ShowState(QLabel& label, std::optional<bool> on);

    QLabel* m_caps;
    QLabel* m_num;
    QLabel* m_scroll;
    QLabel* m_insert;
    QTimer m_poll;
    bool m_insertMode = true;
};

}  // namespace scrivello
