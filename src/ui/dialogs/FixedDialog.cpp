#include "ui/dialogs/FixedDialog.h"

#include <QLayout>
#include <QShowEvent>

#include "app/UserDialogs.h"

namespace scrivello {

TFixedDialog::TFixedDialog(QWidget* owner, const QString& caption)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                         Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint) {
    setWindowTitle(caption);
    setModal(true);
}

void TFixedDialog::reject() {
    done(mrCancel);
}

void TFixedDialog::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        // A dialog laid out by a layout takes the layout's size; one placed by hand keeps
        // the size it was given.
        if (layout()) {
            layout()->setSizeConstraint(QLayout::SetFixedSize);
            layout()->activate();
        } else {
            setFixedSize(size());
        }
        // Forget where the dialog stood last time, so that it is centred on its owner again.
        setAttribute(Qt::WA_Moved, false);
    }
    QDialog::showEvent(event);
    FormActivate();
}

}  // namespace scrivello
