#pragma once
// The document that the Help command opens: the help file named in the configuration, or
// the user guide installed with the program when the configuration still names the
// default help file and that file does not exist.

#include <QString>

namespace scrivello {

// The file name of the user guide that the package installs.
inline const QString kUserGuideName = QStringLiteral("user-guide.html");

// Where the installed user guide lies for a program in programDirectory: the program in
// <prefix>/bin/ and the guide in <prefix>/share/scrivello/.
QString InstalledGuidePath(const QString& programDirectory);

// The configured help file, unless it is missing while it still is the default one and
// the installed guide exists; then the installed guide.
QString HelpDocument(const QString& helpFile, const QString& defaultHelpFile,
                     const QString& installedGuide);

}  // namespace scrivello
