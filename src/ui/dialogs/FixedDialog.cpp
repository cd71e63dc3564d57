#include "ui/dialogs/FixedDialog.h"

#include <QApplication>
#include <QLayout>
#include <QPointer>
#include <QShowEvent>
#include <QWindow>
#include <memory>

#include "app/UserDialogs.h"
#include "ui/KeyboardFocus.h"

namespace scrivello {

namespace {

// Makes owner's window the active window again once a window shown over it has closed.
void ReturnKeyboardTo(QWidget* owner) {
    if (owner && owner->window()->isVisible()) owner->window()->activateWindow();
}

}  // namespace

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
    // Watches its native window for keys that arrive after the dialog has gone.
    if (QWindow* native = windowHandle()) native->installEventFilter(this);
    QDialog::showEvent(event);
    FormActivate();
}

bool TFixedDialog::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    const bool key = type == QEvent::KeyPress || type == QEvent::KeyRelease;
    if (!key || watched != windowHandle() || isVisible() || !parentWidget()) {
        return QDialog::eventFilter(watched, event);
    }
    // The window system still names this hidden dialog as the keyboard's window (it was
    // shown for a moment, as a short loop's progress is): the keys go back to the owner,
    // and this key with them.
    QWidget* owner = parentWidget()->window();
    ReclaimKeyboard(owner, TReclaim::Always);
    QWidget* target = owner->focusWidget() ? owner->focusWidget() : owner;
    const std::unique_ptr<QEvent> copy(event->clone());
    QCoreApplication::sendEvent(target, copy.get());
    return true;
}

void TFixedDialog::setVisible(bool visible) {
    // Hiding the active window leaves no window active; the owner takes the keys again.
    const bool handBack = !visible && isVisible() && isActiveWindow();
    QDialog::setVisible(visible);
    if (handBack) ReturnKeyboardTo(parentWidget());
}

void ShowMessageBox(QWidget* owner, QMessageBox::Icon icon, const QString& text) {
    AskMessageBox(owner, icon, text, QMessageBox::Ok, QMessageBox::Ok);
}

QMessageBox::StandardButton AskMessageBox(QWidget* owner, QMessageBox::Icon icon,
                                          const QString& text, QMessageBox::StandardButtons buttons,
                                          QMessageBox::StandardButton defaultButton) {
    const QPointer<QWidget> guardedOwner(owner);
    QMessageBox box(icon, kApplicationTitle, text, buttons, owner);
    box.setDefaultButton(defaultButton);
    const auto answer = static_cast<QMessageBox::StandardButton>(box.exec());
    // The box was the active window until the user closed it; no shown window is now.
    const QWidget* active = QApplication::activeWindow();
    if (!active || !active->isVisible()) ReturnKeyboardTo(guardedOwner);
    return answer;
}

}  // namespace scrivello
