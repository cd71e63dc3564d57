#pragma once
// Opening a document with the program the desktop associates with its kind, as the Help
// command opens the help file.

#include <QString>

namespace scrivello {

// Asks the desktop to open the file path (a relative path is taken from the current
// directory) with its associated program. Whatever follows (the document opens, the
// desktop reports a missing file on its own, or nothing happens) is not examined.
void OpenDocument(const QString& path);

}  // namespace scrivello
