#include "ui/Application.h"

#include <QMessageBox>
#include <QWidget>

#include "app/AppError.h"
#include "app/SingleInstance.h"
#include "app/UserDialogs.h"

namespace scrivello {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

TApplication* TApplication::Instance() {
    return qobject_cast<TApplication*>(QCoreApplication::instance());
}

namespace {

// The events a window previews: the keys, and the mouse presses that end its key tips.
bool IsPreviewed(QEvent::Type type) {
    return type == QEvent::KeyPress || type == QEvent::KeyRelease ||
           type == QEvent::ShortcutOverride || type == QEvent::MouseButtonPress;
}

// The preview of the window the receiver is in, or null.
TEventPreview* PreviewOf(QObject* receiver) {
    if (!receiver->isWidgetType()) return nullptr;
    return dynamic_cast<TEventPreview*>(static_cast<QWidget*>(receiver)->window());
}

}  // namespace

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        // The toolkit hands a key a control does not take on to its parents inside this
        // call, so the window's preview sees each key once, here.
        if (IsPreviewed(event->type())) {
            if (TEventPreview* preview = PreviewOf(receiver)) {
                if (preview->PreviewEvent(static_cast<QWidget*>(receiver), event)) return true;
            }
        }
        return QApplication::notify(receiver, event);
    } catch (const EAbort&) {
        // A silent stop (an error event answered abort): nothing to show.
    } catch (const std::exception& error) {
        if (m_dialogs) {
            m_dialogs->ShowError(ErrorText(error));
        } else {
            QMessageBox::critical(nullptr, kApplicationTitle, ErrorText(error));
        }
    }
    return true;
}

}  // namespace scrivello
