/*
 * Lays out the about box by hand, without a layout, so the fixed dialog keeps the 563 by 387 size
 * given here. The emblem is the application's window icon drawn at 128 pixels.
 */
#include "ui/dialogs/dlgAbout.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "app/UserDialogs.h"

namespace scrivello {

namespace {

constexpr int kWidth = 563;
constexpr int kHeight = 387;
constexpr int kEmblemSize = 128;
constexpr int kVersionWidth = 345;

}  // namespace

TfrmAbout::TfrmAbout(QWidget* owner) : TFixedDialog(owner) {
    resize(kWidth, kHeight);

    auto* emblem = new QLabel(this);
    // Centred across the width: (563 - 128) / 2 = 217.
    emblem->setGeometry((kWidth - kEmblemSize) / 2, 40, kEmblemSize, kEmblemSize);
    emblem->setPixmap(QApplication::windowIcon().pixmap(kEmblemSize));

    lblVersion = new QLabel(QStringLiteral("Scrivello X.XX"), this);
    // (563 - 345) / 2 = 109, so the line is centred under the emblem.
    lblVersion->setGeometry((kWidth - kVersionWidth) / 2, 200, kVersionWidth, 32);
    lblVersion->setAlignment(Qt::AlignCenter);
    QFont versionFont = lblVersion->font();
    // Integer arithmetic: a 9-point font becomes 9 * 3 / 2 = 13 points.
    versionFont.setPointSize(versionFont.pointSize() * 3 / 2);
    versionFont.setBold(true);
    lblVersion->setFont(versionFont);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    // x = (563 - 75) / 2 = 244, y = 387 - 64 = 323, so the button's bottom edge is 39 pixels above
    // the dialog's.
    btnOK->setGeometry((kWidth - 75) / 2, kHeight - 64, 75, 25);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
}

void TfrmAbout::FormActivate() {
    btnOK->setFocus();
}

}  // namespace scrivello
