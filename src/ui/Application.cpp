#include "ui/Application.h"

#include <QMessageBox>

#include "app/AppError.h"
#include "app/SingleInstance.h"
#include "app/UserDialogs.h"
#include "db/DbError.h"

namespace scrivello {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

TApplication* TApplication::Instance() {
    return qobject_cast<TApplication*>(QCoreApplication::instance());
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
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
