#pragma once
// Opening a document with the program the desktop associates with its kind, as the Help
// command opens the help file.

#include <QString>

namespace scrivello {

// Asks the desktop to open the file path (a relative path is taken from the current
// directory) with its associated program. False when the desktop could not be asked (no
// program to hand documents to); what the started program then does is not examined.
bool OpenDocument(const QString& path);

}  // namespace scrivello
