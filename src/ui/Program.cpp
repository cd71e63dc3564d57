/*
 * Runs the program from the single-instance check to the end of the event loop. It owns the
 * instance server, the dialogs and the main window on its stack, so all of them are destroyed when
 * the function returns. The order matters: the dialogs get their owner before FormCreate, and the
 * window is shown only once start-up has not asked to end.
 */
#include "ui/Program.h"

#include <QApplication>

#include "app/FileLocations.h"
#include "app/SingleInstance.h"
#include "ui/Application.h"
#include "ui/UiDialogs.h"
#include "ui/frmMain.h"
#include "ui/platform/PlatformWindowSystem.h"
#include "ui/shortcut/GlobalShortcut.h"
#include "ui/shortcut/SummonShortcut.h"

namespace scrivello {

int RunProgram(const QString& programDirectory) {
    // Another start searches only once this one serves its socket, or has ended.
    TInstanceGuard guard;
    // Another instance answered, so this start ends with 0 and never creates a window.
    if (ActivateRunningInstance()) return 0;
    QApplication::setApplicationName(kApplicationTitle);

    TInstanceServer instanceServer;
    instanceServer.Listen();
    guard.Release();
    TUiDialogs dialogs;
    TfrmMain frmMain(dialogs, FilesDirectory(programDirectory));
    // Set before FormCreate so that start-up errors already appear in message boxes parented to
    // the main window.
    dialogs.SetOwner(&frmMain);
    frmMain.FormCreate();
    if (frmMain.MustEnd()) return 0;
    QObject::connect(&instanceServer, &TInstanceServer::ActivationRequested, &frmMain,
                     &TfrmMain::BringToFront);
    dialogs.CreateDialogs();
    frmMain.SetWindowSystem(CreatePlatformWindowSystem());
    TApplication* application = TApplication::Instance();
    if (application) application->SetErrorDialogs(&dialogs);
    frmMain.show();
    const std::unique_ptr<TGlobalShortcut> summonShortcut = CreatePlatformGlobalShortcut();
    StartSummonShortcut(frmMain.SummonShortcut(), summonShortcut.get(), dialogs,
                        [&frmMain] { frmMain.Summon(); });
    QApplication::exec();
    // Detached before the stack-owned dialogs are destroyed as the function returns.
    if (application) application->SetErrorDialogs(nullptr);
    return 0;
}

}  // namespace scrivello
