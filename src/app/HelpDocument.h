#pragma once
// The document that the Help command opens: the help file named in the configuration or,
// while the configuration still names the default help file and that file does not exist,
// the user guide that comes with the program: beside the program (a copy unpacked
// anywhere, the build folder) or installed with it.

#include <QString>
#include <QStringList>

namespace scrivello {

// The file name of the user guide that the build makes and the package installs.
inline const QString kUserGuideName = QStringLiteral("user-guide.html");

// Where the installed user guide lies for a program in programDirectory: the program in
// <prefix>/bin/ and the guide in <prefix>/share/scrivello/.
QString InstalledGuidePath(const QString& programDirectory);

// Where help was looked for, in that order, and the first of those files that exists
// (empty when none does).
struct THelpSearch {
    QStringList Tried;
    QString Document;
};

// Looks for the help document of a program in programDirectory (ending with "/").
THelpSearch FindHelpDocument(const QString& helpFile, const QString& defaultHelpFile,
                             const QString& programDirectory);

// The message when no help could be opened: what was tried, one path a line.
QString NoHelpText(const QStringList& tried);

}  // namespace scrivello
