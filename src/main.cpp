// Program entry: one running instance per user; the main window's creation does the
// start-up, and closing it ends the program. The exit code is 0 on every path.

#include "ui/Main.h"

#include <QApplication>

#include "app/FileUtils.h"
#include "app/SingleInstance.h"
#include "ui/UiDialogs.h"

int main(int argc, char* argv[]) {
    using namespace scrivello;
    QApplication application(argc, argv);
    if (ActivateRunningInstance()) return 0;
    QApplication::setApplicationDisplayName(kApplicationTitle);
    QApplication::setApplicationName(kApplicationTitle);

    TInstanceServer instanceServer;
    instanceServer.Listen();
    TUiDialogs dialogs;
    TfrmMain frmMain(dialogs, ProgramDirectory());
    dialogs.SetOwner(&frmMain);
    frmMain.FormCreate();
    if (frmMain.MustEnd()) return 0;
    QObject::connect(&instanceServer, &TInstanceServer::ActivationRequested, &frmMain,
                     &TfrmMain::BringToFront);
    dialogs.CreateDialogs();
    frmMain.show();
    application.exec();
    return 0;
}
