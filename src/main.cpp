// Program entry: the application object first, then the program's run for the files
// beside the program file (or in the user's data folder when that cannot be written).
// The exit code is 0 on every path.

#include <QIcon>

#include "app/FileUtils.h"
#include "ui/Application.h"
#include "ui/Program.h"
#include "ui/QuietMessages.h"

int main(int argc, char* argv[]) {
    scrivello::InstallQuietMessageHandler();
    scrivello::TApplication application(argc, argv);
    // The menu entry scrivello.desktop names this program; its windows carry its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("scrivello"));
    QIcon icon;
    for (const int size : {16, 32, 48, 256}) {
        icon.addFile(QStringLiteral(":/icons/scrivello-%1.png").arg(size), QSize(size, size));
    }
    QApplication::setWindowIcon(icon);
    return scrivello::RunProgram(scrivello::ProgramDirectory());
}
