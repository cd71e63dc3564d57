/*
 * Builds the save-changes question with a layout: two lines of text over Yes, No and Cancel,
 * pushed right by a stretch. Each button closes the dialog with its own answer, so the caller only
 * reads the value returned.
 */
#include "ui/dialogs/dlgClose.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/UserDialogs.h"

namespace scrivello {

TfrmClose::TfrmClose(QWidget* parent) : TFixedDialog(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("This file has changed."), this));
    layout->addWidget(new QLabel(QStringLiteral("Do you want to save the changes?"), this));
    auto* buttons = new QHBoxLayout;
    btnYes = new QPushButton(QStringLiteral("&Yes"), this);
    btnNo = new QPushButton(QStringLiteral("&No"), this);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnYes->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(btnYes);
    buttons->addWidget(btnNo);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // Tab moves Yes, then No, then Cancel, the order they stand in.
    setTabOrder(btnYes, btnNo);
    setTabOrder(btnNo, btnCancel);
    // This covers the first showing; FormActivate sets the focus again for each showing after it.
    btnYes->setFocus();
    connect(btnYes, &QPushButton::clicked, this, [this] { done(mrYes); });
    connect(btnNo, &QPushButton::clicked, this, [this] { done(mrNo); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TfrmClose::FormActivate() {
    btnYes->setFocus();
}

}  // namespace scrivello
