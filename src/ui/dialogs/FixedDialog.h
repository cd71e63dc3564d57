#pragma once
// TFixedDialog: the base of every dialog of the program. A fixed-size window with the
// application title as caption unless given, no minimise or maximise button, centred on its
// owner window each time it is shown. Enter presses the default button; Escape and the
// title-bar close answer mrCancel. Modal unless the dialog says otherwise. When it closes
// the keyboard goes back to its owner window, also where no window manager hands it back.
// A dialog is created once, kept by its owner, and shown again for each use.

#include <QDialog>
#include <QMessageBox>

#include "app/SingleInstance.h"

namespace scrivello {

class TFixedDialog : public QDialog {
    Q_OBJECT
  public:
    // owner: the window the dialog is centred on and belongs to (none: centred on the screen).
    explicit TFixedDialog(QWidget* owner, const QString& caption = kApplicationTitle);

    // Escape and the title-bar close answer mrCancel.
    void reject() override;
    // Hiding the dialog while it is the active window makes its owner window active.
    void setVisible(bool visible) override;

  protected:
    // Runs each time the dialog is shown, once it is fixed and centred; puts the focus where
    // the dialog starts. The base does nothing.
    virtual void FormActivate() {}

    void showEvent(QShowEvent* event) override;
    // Keys that reach the dialog's window while it is hidden go back to the owner.
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// A plain message box over owner, captioned with the application title, with an OK button;
// when it closes the keyboard goes back to owner's window.
void ShowMessageBox(QWidget* owner, QMessageBox::Icon icon, const QString& text);

// A message box over owner, captioned with the application title, with the buttons given and
// defaultButton taking Enter; returns the button pressed. When it closes the keyboard goes
// back to owner's window.
QMessageBox::StandardButton AskMessageBox(QWidget* owner, QMessageBox::Icon icon,
                                          const QString& text, QMessageBox::StandardButtons buttons,
                                          QMessageBox::StandardButton defaultButton);

}  // namespace scrivello
