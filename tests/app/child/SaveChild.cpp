// A program that saves a test's library, or starts on it restoring a damaged file from its
// backup, and stops itself at a chosen step (numbered as TFaultyFileSystem numbers them), so
// that the test can kill it right there.
// Usage: scrivello_save_child <directory> <save number | "restore"> <step> [earlier saves to keep]
// At the step it prints "stopped <step>: <description>" and stops (SIGSTOP); a run with
// fewer steps goes through and prints "saved" (or "restored").

#include <QCoreApplication>
#include <QStringList>
#include <csignal>
#include <cstdio>

#include "app/FaultyFileSystem.h"
#include "app/SavedLibrary.h"

int main(int argc, char** argv) {
    using namespace scrivello;
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4 && arguments.size() != 5) return 2;
    const bool restore = arguments.at(2) == QStringLiteral("restore");
    const int save = arguments.at(2).toInt();
    const int stop = arguments.at(3).toInt();

    TSavedLibrary library(arguments.at(1));
    if (arguments.size() == 5) library.HistoryKeep = arguments.at(4).toInt();
    TFaultyFileSystem fileSystem;
    fileSystem.BeforeStep = [stop](int step, const QString& description) {
        if (step != stop) return;
        std::printf("stopped %d: %s\n", step, description.toUtf8().constData());
        std::fflush(stdout);
        std::raise(SIGSTOP);
    };
    try {
        if (restore) {
            library.StartRestoring(fileSystem);
        } else {
            library.Save(save, fileSystem);
        }
    } catch (const std::exception& error) {
        std::printf("failed: %s\n", error.what());
        return 3;
    }
    std::printf(restore ? "restored\n" : "saved\n");
    return 0;
}
