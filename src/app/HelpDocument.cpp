#include "app/HelpDocument.h"

#include <QDir>

#include "app/FileUtils.h"

namespace scrivello {

QString InstalledGuidePath(const QString& programDirectory) {
    return QDir::cleanPath(programDirectory + QStringLiteral("../share/scrivello/") +
                           kUserGuideName);
}

QString HelpDocument(const QString& helpFile, const QString& defaultHelpFile,
                     const QString& installedGuide) {
    if (helpFile == defaultHelpFile && !FileExists(helpFile) && FileExists(installedGuide)) {
        return installedGuide;
    }
    return helpFile;
}

}  // namespace scrivello
