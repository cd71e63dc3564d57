/*
 * Builds each dialog lazily and parents it to the owner, then adapts each dialog's result to the
 * TModalResult values its callers expect. Answers other than the expected ones become Cancel or
 * No. The progress dialog is shown without a loop of its own and is driven by SetProgress.
 * CloseProgress hides it and then moves the keyboard back to the owner.
 */
#include "ui/UiDialogs.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>

#include "app/SingleInstance.h"
#include "ui/KeyboardFocus.h"
#include "ui/dialogs/FixedDialog.h"
#include "ui/dialogs/dlgClose.h"
#include "ui/dialogs/dlgConfirm.h"
#include "ui/dialogs/dlgName.h"
#include "ui/dialogs/dlgProgress.h"
#include "ui/dialogs/dlgYesNo.h"

namespace scrivello {

TUiDialogs::TUiDialogs() = default;

// A QPointer becomes null once the owner has deleted its child dialog, and deleting null does
// nothing, so no dialog is deleted twice.
TUiDialogs::~TUiDialogs() {
    delete m_frmClose;
    delete m_frmDlgYesNo;
    delete m_frmName;
    delete m_frmConfirm;
    delete m_frmDlgProgress;
}

void TUiDialogs::SetOwner(QWidget* owner) {
    m_owner = owner;
}

// Each accessor creates its dialog only while the pointer is null, so calling this after some
// dialogs were used builds only the rest.
void TUiDialogs::CreateDialogs() {
    frmName();
    frmConfirm();
    frmClose();
    frmDlgYesNo();
    frmDlgProgress();
}

TfrmClose* TUiDialogs::frmClose() {
    // The parent is m_owner as it is now. Before SetOwner that is null, and the dialog becomes a
    // window of its own.
    if (!m_frmClose) m_frmClose = new TfrmClose(m_owner);
    return m_frmClose;
}

TfrmDlgYesNo* TUiDialogs::frmDlgYesNo() {
    if (!m_frmDlgYesNo) m_frmDlgYesNo = new TfrmDlgYesNo(m_owner);
    return m_frmDlgYesNo;
}

TfrmName* TUiDialogs::frmName() {
    if (!m_frmName) m_frmName = new TfrmName(m_owner);
    return m_frmName;
}

TfrmConfirm* TUiDialogs::frmConfirm() {
    if (!m_frmConfirm) m_frmConfirm = new TfrmConfirm(m_owner);
    return m_frmConfirm;
}

TfrmDlgProgress* TUiDialogs::frmDlgProgress() {
    if (!m_frmDlgProgress) m_frmDlgProgress = new TfrmDlgProgress(m_owner);
    return m_frmDlgProgress;
}

void TUiDialogs::ShowMessage(const QString& text) {
    ShowMessageBox(m_owner, QMessageBox::Information, text);
}

void TUiDialogs::ShowError(const QString& text) {
    ShowMessageBox(m_owner, QMessageBox::Critical, text);
}

TModalResult TUiDialogs::AskSaveChanges() {
    const int result = frmClose()->exec();
    // Any result other than Yes or No, such as closing the dialog from its title bar, counts as
    // Cancel.
    return result == mrYes || result == mrNo ? static_cast<TModalResult>(result) : mrCancel;
}

TModalResult TUiDialogs::AskYesNo(const QString& text) {
    const QMessageBox::StandardButton answer = AskMessageBox(
        m_owner, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    return answer == QMessageBox::Yes ? mrYes : mrNo;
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

TModalResult TUiDialogs::AskStartEmpty(const QString& text) {
    // Closing the program stays the default: Enter, Escape and the title-bar close say No.
    const QMessageBox::StandardButton answer = AskMessageBox(
        m_owner, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes ? mrYes : mrNo;
}

TModalResult TUiDialogs::AskFolderName(QString& name, const TFolderNameCheck& check) {
    TfrmName* dialog = frmName();
    dialog->edtNew->setText(name);
    // The check is installed only while the dialog runs, and cleared afterwards so the dialog
    // holds no callable once this returns.
    dialog->SetNameCheck(check);
    const int result = dialog->exec();
    dialog->SetNameCheck({});
    // On cancel, name is left as the caller passed it.
    if (result != mrOk) return mrCancel;
    name = dialog->edtNew->text();
    return mrOk;
}

TModalResult TUiDialogs::AskConfirmation(const QString& question) {
    TfrmConfirm* dialog = frmConfirm();
    dialog->lblConfirm->setText(question);
    return dialog->exec() == mrOk ? mrOk : mrCancel;
}

void TUiDialogs::ShowProgress(const QString& label) {
    TfrmDlgProgress* dialog = frmDlgProgress();
    dialog->Label1->setText(label);
    dialog->cxProgressBar1->setValue(0);
    // Shown without a modal loop of its own, but modal: the other windows take no input
    // while the loop that shows it runs.
    dialog->show();
}

void TUiDialogs::SetProgress(int percent) {
    frmDlgProgress()->cxProgressBar1->setValue(percent);
    // Processing events lets the bar repaint while the caller's long work runs between calls.
    QApplication::processEvents();
}

void TUiDialogs::CloseProgress() {
    // The dialog was never created, so there is nothing to hide.
    if (!m_frmDlgProgress) return;
    m_frmDlgProgress->hide();
    // Let the window system's news of the hidden dialog arrive, then make sure the keys
    // are back with the owner.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Always, because after a window shown for a moment the toolkit's record may be stale in only
    // one place.
    ReclaimKeyboard(m_owner, TReclaim::Always);
}

}  // namespace scrivello
