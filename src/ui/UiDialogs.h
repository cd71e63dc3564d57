#pragma once
// TUiDialogs: the real message boxes and dialogs behind TUserDialogs. It owns the dialog
// windows, creates them in start-up order (CreateDialogs) or on first use, and centres
// them on the main window given by SetOwner.

#include <QPointer>
#include <memory>

#include "app/UserDialogs.h"

class QWidget;

namespace scrivello {

class TfrmClose;

class TUiDialogs : public TUserDialogs {
  public:
    TUiDialogs();
    ~TUiDialogs() override;

    // The main window: parent and centre of every dialog and message box.
    void SetOwner(QWidget* owner);

    // Creates the dialogs that do not exist yet, in start-up order.
    void CreateDialogs();

    void ShowMessage(const QString& text) override;
    void ShowError(const QString& text) override;
    TModalResult AskSaveChanges() override;
    TModalResult AskUseBackup(const QString& line1, const QString& line2,
                              const QString& line3) override;

    TfrmClose* frmClose();

  private:
    QPointer<QWidget> m_owner;
    std::unique_ptr<TfrmClose> m_frmClose;
};

}  // namespace scrivello
