/*
 * Decides where the configuration file and the default data files live. FilesDirectory gathers
 * three facts: whether the library copy holds a configuration, whether the program folder holds
 * one, and whether the program folder can be written. ChooseFilesDirectory turns these facts into
 * a folder without touching the disk, so the rule can be checked apart from the file system.
 * FilesDirectory then creates the chosen folder when it is not the program folder.
 */
#include "app/FileLocations.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>

#include "app/Configuration.h"
#include "app/FileUtils.h"

namespace scrivello {

namespace {

// Eight hexadecimal digits are 32 bits of the SHA-256 digest of the encoded program path.
constexpr int kDigestDigits = 8;

QString WithSeparator(const QString& directory) {
    return directory.endsWith(QLatin1Char('/')) ? directory : directory + QLatin1Char('/');
}

}  // namespace

// For the program folder /opt/scrivello/, the cleaned path is /opt/scrivello, and the result is
// <userData>/copies/scrivello- followed by the eight digits and '/'. For "/" the name part is
// empty and no dash is added.
QString LibraryCopyDirectory(const QString& programDirectory, const QString& userDataDirectory) {
    const QString program = QDir::cleanPath(programDirectory);
    const QString userData = QDir::cleanPath(userDataDirectory);
    // Files that live in the user data folder already have no better place there.
    if (userDataDirectory.isEmpty() || program == userData ||
        program.startsWith(userData + QLatin1Char('/'))) {
        return QString();
    }
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(QFile::encodeName(program),
                                                                        QCryptographicHash::Sha256)
                                                   .toHex())
                               .left(kDigestDigits);
    QString name = program.mid(program.lastIndexOf(QLatin1Char('/')) + 1);
    if (!name.isEmpty()) name += QLatin1Char('-');
    return WithSeparator(userDataDirectory) + QStringLiteral("copies/") + name + digest +
           QLatin1Char('/');
}

QString ChooseFilesDirectory(const QString& programDirectory, const QString& userDataDirectory,
                             const TFilesPlaceFacts& facts) {
    // A library copy can be chosen only when there is a user data folder to hold it.
    if (facts.CopyHasConfiguration && !userDataDirectory.isEmpty()) {
        return LibraryCopyDirectory(programDirectory, userDataDirectory);
    }
    if (facts.ProgramHasConfiguration || facts.ProgramWritable || userDataDirectory.isEmpty()) {
        return programDirectory;
    }
    return WithSeparator(userDataDirectory);
}

bool IsDirectoryWritable(const QString& directory) {
    // Creating entries in a folder needs both write and search permission on it.
    return ::access(QFile::encodeName(directory).constData(), W_OK | X_OK) == 0;
}

int MakeFolders(const QString& path) {
    const QString clean = QDir::cleanPath(path);
    // The search starts at index 1, so the leading '/' of an absolute path does not produce an
    // empty name. For /a/b/c the folders made are /a, /a/b and /a/b/c; EEXIST at each level is
    // accepted, and mode 0777 is narrowed by the process's mask.
    for (qsizetype end = clean.indexOf(QLatin1Char('/'), 1);;
         end = clean.indexOf(QLatin1Char('/'), end + 1)) {
        const QByteArray folder = QFile::encodeName(end < 0 ? clean : clean.left(end));
        if (::mkdir(folder.constData(), 0777) != 0 && errno != EEXIST) return errno;
        if (end < 0) break;
    }
    struct stat info {};
    // A path that already exists as something other than a folder passed every mkdir with EEXIST,
    // so stat is what reports ENOTDIR for it.
    if (::stat(QFile::encodeName(clean).constData(), &info) != 0) return errno;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

QString UserDataDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString LibraryCopyDirectory(const QString& programDirectory) {
    return LibraryCopyDirectory(programDirectory, UserDataDirectory());
}

QString FilesDirectory(const QString& programDirectory) {
    const QString userData = UserDataDirectory();
    TFilesPlaceFacts facts;
    facts.CopyHasConfiguration =
        !userData.isEmpty() &&
        FileExists(ConfigurationPath(LibraryCopyDirectory(programDirectory, userData)));
    facts.ProgramHasConfiguration = FileExists(ConfigurationPath(programDirectory));
    facts.ProgramWritable = IsDirectoryWritable(programDirectory);
    const QString directory = ChooseFilesDirectory(programDirectory, userData, facts);
    // A failure shows later, when the configuration cannot be written there.
    if (directory != programDirectory) MakeFolders(directory);
    return directory;
}

}  // namespace scrivello
