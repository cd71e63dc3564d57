#pragma once
// TUiDialogs: the real message boxes and dialogs behind TUserDialogs. It owns the dialog
// windows (or their owner window does, once they are its children), creates them in start-up order
// (CreateDialogs) or on first use, and centres them on the main window given by SetOwner.

#include <QPointer>

#include "app/UserDialogs.h"

class QWidget;

namespace scrivello {

class TfrmClose;
class TfrmConfirm;
class TfrmDlgProgress;
class TfrmDlgYesNo;
class TfrmName;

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
    TModalResult AskYesNo(const QString& text) override;
    TModalResult AskUseBackup(const QString& line1, const QString& line2,
                              const QString& line3) override;
    TModalResult AskStartEmpty(const QString& text) override;
    TModalResult AskFolderName(QString& name, const TFolderNameCheck& check) override;
    TModalResult AskConfirmation(const QString& question) override;
    void ShowProgress(const QString& label) override;
    void SetProgress(int percent) override;
    void CloseProgress() override;

    // The dialogs, each created on first use.
    TfrmClose* frmClose();
    TfrmDlgYesNo* frmDlgYesNo();
    TfrmName* frmName();
    TfrmConfirm* frmConfirm();
    TfrmDlgProgress* frmDlgProgress();

  private:
    QPointer<QWidget> m_owner;
    // Children of the owner, which may delete them first; the rest are deleted here.
    QPointer<TfrmClose> m_frmClose;
    QPointer<TfrmDlgYesNo> m_frmDlgYesNo;
    QPointer<TfrmName> m_frmName;
    QPointer<TfrmConfirm> m_frmConfirm;
    QPointer<TfrmDlgProgress> m_frmDlgProgress;
};

}  // namespace scrivello
