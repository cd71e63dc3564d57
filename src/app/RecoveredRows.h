#pragma once
// Rows whose folder does not exist show in no view, "All folders" included: they appear when
// a folders file is restored from a backup older than the rows file, or started empty.
// GatherRowsWithoutFolder puts them into one folder where the user sees them again.

#include <QString>

namespace scrivello {

class TorbMemTable;

// The folder that takes the rows whose folder does not exist.
inline const QString kRecoveredRowsFolder = QStringLiteral("Recovered rows");

// Moves every row of orbMemos whose FOLDER_ID names no folder of orbCards into the folder
// kRecoveredRowsFolder: the first folder of that name, else a new one appended. The current
// folder stays the current one (the new folder when there was none), and the rows shown are
// its own. Returns how many rows moved; with none, nothing changes.
// REQUIRES: both tables open and browsing; orbMemos is the detail of orbCards.
int GatherRowsWithoutFolder(TorbMemTable& orbCards, TorbMemTable& orbMemos);

// The message that says how many rows were moved into kRecoveredRowsFolder.
QString RecoveredRowsMessage(int count);

}  // namespace scrivello
