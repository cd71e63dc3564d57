/*
 * Builds the fixed-size Yes/No dialog by absolute geometry: three label rows across the width and
 * two buttons below, each closing with its own result.
 */
#include "ui/dialogs/dlgYesNo.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "app/UserDialogs.h"

namespace scrivello {

TfrmDlgYesNo::TfrmDlgYesNo(QWidget* parent) : TFixedDialog(parent) {
    setFixedSize(752, 153);
    const int labelTops[] = {24, 48, 72};
    QLabel** labels[] = {&Label1, &Label2, &Label3};
    // Each label spans the 752-pixel width less a 32-pixel margin on each side: 752 - 64 = 688.
    for (int i = 0; i < 3; ++i) {
        *labels[i] = new QLabel(this);
        (*labels[i])->setGeometry(32, labelTops[i], 752 - 2 * 32, 20);
    }
    btnYes = new QPushButton(QStringLiteral("&Yes"), this);
    btnYes->setGeometry(51, 108, 60, 25);
    btnNo = new QPushButton(QStringLiteral("&No"), this);
    btnNo->setGeometry(130, 108, 60, 25);
    // Both are default buttons: Enter presses the one that has the focus.
    btnYes->setAutoDefault(true);
    btnNo->setAutoDefault(true);
    btnYes->setDefault(true);
    setTabOrder(btnYes, btnNo);
    connect(btnYes, &QPushButton::clicked, this, [this] { done(mrYes); });
    connect(btnNo, &QPushButton::clicked, this, [this] { done(mrNo); });
}

void TfrmDlgYesNo::keyPressEvent(QKeyEvent* event) {
    // Escape is consumed here so the base dialog never turns it into a reject; every other key
    // keeps its default handling.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmDlgYesNo::FormActivate() {
    btnYes->setFocus();
}

}  // namespace scrivello
