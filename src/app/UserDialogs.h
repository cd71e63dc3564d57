#pragma once
// TUserDialogs: every message box and modal dialog the application shell shows, as an
// interface. The user interface layer implements it with real windows; tests implement
// it with scripted answers, so no person and no modal loop are needed.

#include <QString>

namespace scrivello {

// The standard results of a modal dialog.
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

class TUserDialogs {
  public:
    virtual ~TUserDialogs() = default;

    // A plain message box with an OK button, captioned with the application title.
    virtual void ShowMessage(const QString& text) = 0;

    // The application's error box for an error raised by a command or by start-up.
    virtual void ShowError(const QString& text) = 0;

    // The save-changes question on close: mrYes, mrNo or mrCancel.
    virtual TModalResult AskSaveChanges() = 0;

    // The backup-recovery question with its three lines: mrYes, mrNo, or mrCancel when the
    // dialog was closed by its title-bar button.
    virtual TModalResult AskUseBackup(const QString& line1, const QString& line2,
                                      const QString& line3) = 0;
};

}  // namespace scrivello
