#include "app/HelpDocument.h"

#include <QDir>

#include "app/FileUtils.h"

namespace scrivello {

QString InstalledGuidePath(const QString& programDirectory) {
    return QDir::cleanPath(programDirectory + QStringLiteral("../share/scrivello/") +
                           kUserGuideName);
}

THelpSearch FindHelpDocument(const QString& helpFile, const QString& defaultHelpFile,
                             const QString& programDirectory) {
    THelpSearch search;
    search.Tried.append(helpFile);
    // A help file of one's own is the only one looked for: another document in its place
    // would surprise whoever set it.
    if (helpFile == defaultHelpFile) {
        search.Tried.append(programDirectory + kUserGuideName);
        search.Tried.append(InstalledGuidePath(programDirectory));
    }
    for (const QString& path : search.Tried) {
        if (FileExists(path)) {
            search.Document = path;
            break;
        }
    }
    return search;
}

QString NoHelpText(const QStringList& tried) {
    return QStringLiteral("No help could be opened. Scrivello looked for:\n") +
           tried.join(QLatin1Char('\n'));
}

}  // namespace scrivello
