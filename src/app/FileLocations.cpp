#include "app/FileLocations.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace scrivello {

QString ChooseFilesDirectory(const QString& programDirectory, bool programDirectoryWritable,
                             const QString& userDataDirectory) {
    if (programDirectoryWritable || userDataDirectory.isEmpty()) return programDirectory;
    return userDataDirectory.endsWith(QLatin1Char('/')) ? userDataDirectory
                                                        : userDataDirectory + QLatin1Char('/');
}

bool IsDirectoryWritable(const QString& directory) {
    return ::access(QFile::encodeName(directory).constData(), W_OK | X_OK) == 0;
}

QString UserDataDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString FilesDirectory(const QString& programDirectory) {
    const QString directory = ChooseFilesDirectory(
        programDirectory, IsDirectoryWritable(programDirectory), UserDataDirectory());
    // A failure shows later, when the configuration cannot be written there.
    if (directory != programDirectory) QDir().mkpath(directory);
    return directory;
}

}  // namespace scrivello
