#pragma once
// The program's run from the single-instance check to the end of the event loop, for the
// files of one program directory: kept beside the program while its folder can be written,
// else in the user's data folder. main() calls it with the program file's directory; tests
// call it with a prepared directory and answer its dialogs.

#include <QString>

namespace scrivello {

// Runs the program. REQUIRES: a QApplication exists; programDirectory ends with "/".
// Returns the exit code, 0 on every path.
int RunProgram(const QString& programDirectory);

}  // namespace scrivello
