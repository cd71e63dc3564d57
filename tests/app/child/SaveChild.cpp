// A program that saves a large library slowly through the data files, so that a test
// can kill it in the middle of the save.
// Usage: scrivello_save_child <directory> <payload byte> <payload size>

#include <QCoreApplication>
#include <QStringList>

#include "app/AppTestSupport.h"
#include "app/DataFiles.h"
#include "app/FakeTableFile.h"

int main(int argc, char** argv) {
    using namespace scrivello;
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4) return 2;
    const QString directory = arguments.at(1) + "/";
    const char fill = arguments.at(2).at(0).toLatin1();
    const qsizetype size = arguments.at(3).toLongLong();

    TFakeTableFile folders;
    TFakeTableFile details;
    TScriptedDialogs dialogs;
    TDataFiles files(folders, details, dialogs);
    files.SetPaths(directory + "mydata.data", directory + "mydetails.data");
    folders.payload = QByteArray(size, fill);
    details.payload = QByteArray(size, fill);
    folders.slowWrite = true;
    details.slowWrite = true;
    files.SaveDataFiles();
    return 0;
}
