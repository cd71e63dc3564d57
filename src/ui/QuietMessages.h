#pragma once
// The program writes no diagnostic output in normal use, so Qt's own notes (a missing
// runtime folder, a platform plugin's remarks) are held back. Critical and fatal errors
// still reach standard error, each with the notes held back just before it: when there is
// no display to connect to, Qt's fatal error only says that no platform could start, and
// the note before it says why ("could not connect to display").

namespace scrivello {

// Installs the message handler; call before the application object is made.
void InstallQuietMessageHandler();

}  // namespace scrivello
