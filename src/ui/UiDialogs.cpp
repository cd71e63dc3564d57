#include "ui/UiDialogs.h"

#include <QMessageBox>

#include "app/SingleInstance.h"
#include "ui/dlgClose.h"

namespace scrivello {

TUiDialogs::TUiDialogs() = default;

TUiDialogs::~TUiDialogs() = default;

void TUiDialogs::SetOwner(QWidget* owner) {
    m_owner = owner;
}

void TUiDialogs::CreateDialogs() {
    frmClose();
}

TfrmClose* TUiDialogs::frmClose() {
    if (!m_frmClose) m_frmClose = std::make_unique<TfrmClose>(m_owner);
    return m_frmClose.get();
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
    QMessageBox box(QMessageBox::Question, kApplicationTitle,
                    line1 + QLatin1Char('\n') + line2 + QLatin1Char('\n') + line3,
                    QMessageBox::Yes | QMessageBox::No, m_owner);
    const int result = box.exec();
    return result == QMessageBox::No ? mrNo : mrYes;
}

}  // namespace scrivello
