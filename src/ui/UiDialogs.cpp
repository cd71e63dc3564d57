#include "ui/UiDialogs.h"

#include <QLabel>
#include <QMessageBox>

#include "app/SingleInstance.h"
#include "ui/dialogs/dlgClose.h"
#include "ui/dialogs/dlgYesNo.h"

namespace scrivello {

TUiDialogs::TUiDialogs() = default;

TUiDialogs::~TUiDialogs() {
    delete m_frmClose;
    delete m_frmDlgYesNo;
}

void TUiDialogs::SetOwner(QWidget* owner) {
    m_owner = owner;
}

void TUiDialogs::CreateDialogs() {
    frmClose();
}

TfrmClose* TUiDialogs::frmClose() {
    if (!m_frmClose) m_frmClose = new TfrmClose(m_owner);
    return m_frmClose;
}

TfrmDlgYesNo* TUiDialogs::frmDlgYesNo() {
    if (!m_frmDlgYesNo) m_frmDlgYesNo = new TfrmDlgYesNo(m_owner);
    return m_frmDlgYesNo;
}

void TUiDialogs::ShowMessage(const QString& text) {
    QMessageBox::information(m_owner, kApplicationTitle, text);
}

void TUiDialogs::ShowError(const QString& text) {
    QMessageBox::critical(m_owner, kApplicationTitle, text);
}

TModalResult TUiDialogs::AskSaveChanges() {
    const int result = frmClose()->exec();
    return result == mrYes || result == mrNo ? static_cast<TModalResult>(result) : mrCancel;
}

TModalResult TUiDialogs::AskUseBackup(const QString& line1, const QString& line2,
                                      const QString& line3) {
    TfrmDlgYesNo* dialog = frmDlgYesNo();
    dialog->Label1->setText(line1);
    dialog->Label2->setText(line2);
    dialog->Label3->setText(line3);
    const int result = dialog->exec();
    return result == mrYes || result == mrNo ? static_cast<TModalResult>(result) : mrCancel;
}

}  // namespace scrivello
