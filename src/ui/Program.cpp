#include "ui/Program.h"

#include <QApplication>

#include "app/SingleInstance.h"
#include "ui/Main.h"
#include "ui/UiDialogs.h"

namespace scrivello {

int RunProgram(const QString& programDirectory) {
    if (ActivateRunningInstance()) return 0;
    QApplication::setApplicationDisplayName(kApplicationTitle);
    QApplication::setApplicationName(kApplicationTitle);

    TInstanceServer instanceServer;
    instanceServer.Listen();
    TUiDialogs dialogs;
    TfrmMain frmMain(dialogs, programDirectory);
    dialogs.SetOwner(&frmMain);
    frmMain.FormCreate();
    if (frmMain.MustEnd()) return 0;
    QObject::connect(&instanceServer, &TInstanceServer::ActivationRequested, &frmMain,
                     &TfrmMain::BringToFront);
    dialogs.CreateDialogs();
    frmMain.show();
    QApplication::exec();
    return 0;
}

}  // namespace scrivello
