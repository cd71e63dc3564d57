/*
 * Builds the confirmation with a layout: the caller's text in lblConfirm over Yes and No, centred
 * between two stretches. Yes closes with mrOk, not mrYes.
 */
#include "ui/dialogs/dlgConfirm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/UserDialogs.h"

namespace scrivello {

TfrmConfirm::TfrmConfirm(QWidget* owner) : TFixedDialog(owner) {
    auto* layout = new QVBoxLayout(this);
    lblConfirm = new QLabel(this);
    layout->addWidget(lblConfirm);
    auto* buttons = new QHBoxLayout;
    cmdYes = new QPushButton(QStringLiteral("&Yes"), this);
    cmdNo = new QPushButton(QStringLiteral("&No"), this);
    cmdYes->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(cmdYes);
    buttons->addWidget(cmdNo);
    buttons->addStretch();
    layout->addLayout(buttons);
    // Tab goes from Yes to No.
    setTabOrder(cmdYes, cmdNo);
    connect(cmdYes, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(cmdNo, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TfrmConfirm::FormActivate() {
    cmdYes->setFocus();
}

}  // namespace scrivello
