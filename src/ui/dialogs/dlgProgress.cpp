/*
 * Builds a progress window, a label over a 0 to 100 bar, that only the running loop can end: keys
 * are swallowed and close requests refused.
 */
#include "ui/dialogs/dlgProgress.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace scrivello {

TfrmDlgProgress::TfrmDlgProgress(QWidget* owner) : TFixedDialog(owner) {
    // Without the system menu and close button, the title bar offers no way to ask it to close.
    setWindowFlag(Qt::WindowSystemMenuHint, false);
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    cxProgressBar1 = new QProgressBar(this);
    cxProgressBar1->setRange(0, 100);
    cxProgressBar1->setValue(0);
    cxProgressBar1->setMinimumWidth(cxProgressBar1->fontMetrics().averageCharWidth() * 45);
    layout->addWidget(Label1);
    layout->addWidget(cxProgressBar1);
}

void TfrmDlgProgress::keyPressEvent(QKeyEvent* event) {
    event->accept();
}

void TfrmDlgProgress::closeEvent(QCloseEvent* event) {
    event->ignore();
}

}  // namespace scrivello
