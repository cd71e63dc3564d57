/*
 * Builds the name dialog: a length-limited text box above OK and Cancel, with OK as the default
 * button so Enter runs the name check. OK closes only when the check returns an empty message;
 * otherwise that message is shown and the dialog stays open.
 */
#include "ui/dialogs/dlgName.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/UserDialogs.h"
#include "ui/views/CharacterLimit.h"

namespace scrivello {

namespace {
// One less than the 50 characters of a folder's NAME.
constexpr int kNameMaxLength = 49;
}  // namespace

TfrmName::TfrmName(QWidget* owner) : TFixedDialog(owner, QStringLiteral("Name")) {
    auto* layout = new QVBoxLayout(this);
    edtNew = new QLineEdit(this);
    LimitCharacters(*edtNew, kNameMaxLength);
    edtNew->setMinimumWidth(edtNew->fontMetrics().averageCharWidth() * 40);
    layout->addWidget(edtNew);
    auto* buttons = new QHBoxLayout;
    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    OKBtn->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    setTabOrder(edtNew, OKBtn);
    setTabOrder(OKBtn, CancelBtn);
    connect(OKBtn, &QPushButton::clicked, this, &TfrmName::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TfrmName::OKBtnClick() {
    QString name = edtNew->text();
    // The text goes back into the box after the check, so any change the check made to name shows,
    // whether the name is accepted or not.
    const QString message = m_check ? m_check(name) : QString();
    edtNew->setText(name);
    if (message.isEmpty()) {
        done(mrOk);
        return;
    }
    // The dialog stays open with the text kept, so the user can correct it.
    ShowMessageBox(this, QMessageBox::Information, message);
}

void TfrmName::FormActivate() {
    edtNew->setFocus();
    edtNew->selectAll();
}

}  // namespace scrivello
