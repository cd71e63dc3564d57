#pragma once
// TUserDialogs: every message box and modal dialog the application shell shows, as an
// interface. The user interface layer implements it with real windows; tests implement
// it with scripted answers, so no person and no modal loop are needed.

#include <QString>
#include <functional>

namespace scrivello {

// The standard results of a modal dialog.
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// Judges a name offered in the name dialog: may rewrite it (the dialog then shows the
// rewritten text) and returns the empty text to accept it, or the message that keeps the
// dialog open.
using TFolderNameCheck = std::function<QString(QString& name)>;

class TUserDialogs {
  public:
    virtual ~TUserDialogs() = default;

    // A plain message box with an OK button, captioned with the application title.
    virtual void ShowMessage(const QString& text) = 0;

    // The application's error box for an error raised by a command or by start-up.
    virtual void ShowError(const QString& text) = 0;

    // The save-changes question on close: mrYes, mrNo or mrCancel.
    virtual TModalResult AskSaveChanges() = 0;

    // A question with the buttons Yes and No (Yes the default): mrYes or mrNo; closing the
    // box without an answer gives mrNo.
    virtual TModalResult AskYesNo(const QString& text) = 0;

    // The backup-recovery question with its three lines: mrYes, mrNo, or mrCancel when the
    // dialog was closed by its title-bar button.
    virtual TModalResult AskUseBackup(const QString& line1, const QString& line2,
                                      const QString& line3) = 0;

    // The question whether to start with a data file empty when it has no backup either, with
    // the buttons Yes and No: mrYes, or mrNo for No, the default (Enter), Escape and the
    // title-bar close, all of which close the program.
    virtual TModalResult AskStartEmpty(const QString& text) = 0;

    // The name dialog, showing name with all of it selected. Each OK runs check; the dialog
    // closes with mrOk and the accepted name in name, or with mrCancel (Cancel, Escape).
    virtual TModalResult AskFolderName(QString& name, const TFolderNameCheck& check) = 0;

    // The confirmation dialog with its question: mrOk (Yes) or mrCancel (No, Escape).
    virtual TModalResult AskConfirmation(const QString& question) = 0;

    // Shows the progress dialog of a long loop with its label and the bar at 0. While it is
    // up the rest of the program takes no input.
    virtual void ShowProgress(const QString& label) = 0;

    // Sets the progress bar (0 to 100) and lets pending window messages run.
    virtual void SetProgress(int percent) = 0;

    // Closes the progress dialog; nothing when it is not shown.
    virtual void CloseProgress() = 0;
};

}  // namespace scrivello
