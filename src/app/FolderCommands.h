#pragma once
// The folder commands New Folder, Rename Folder and Delete Folder, the name test of the
// name dialog and the moves of the folders table they use. Each command runs on the
// tables, dialogs and window of its context; errors propagate to the caller's error box.

#include <QString>
#include <functional>

#include "app/CommandContext.h"

namespace scrivello {

// The messages of the name dialog.
inline const QString kSNameEmpty = QStringLiteral("You must type a Folder Name.");
inline const QString kSNameTaken = QStringLiteral(
    "A folder with the name you specified already exists. Specify a different name.");

// Makes the folder with folderId the current folder (nothing when there is none); the
// detail rows follow it.
void GoToFolder(TorbMemTable& orbCards, int folderId);

// Whether a folder, the current one included, has exactly this name (case-sensitive, by
// the table's collation). Posts a pending edit of the folders table; the current folder is
// the same one afterwards.
bool FolderNameExists(TorbMemTable& orbCards, const QString& name);

// The text without the blanks and control characters (every code up to the space) at its
// ends, as a folder's name is kept.
QString TrimBlanks(const QString& text);

// The name dialog's OK: trims blanks and control characters from both ends of name, then
// returns the empty text when the name is accepted (equal to previousName, or no folder has
// it, as nameExists tells), else the message that keeps the dialog open.
QString CheckFolderName(QString& name, const QString& previousName,
                        const std::function<bool(const QString&)>& nameExists);

// New Folder: asks for a name and appends the folder, which becomes the current folder and
// takes the keys. The search box's text goes, whatever the answer.
TCommandOutcome NewFolder(TCommandContext& context);

// Appends and posts a folder of that name, created now; it becomes the current folder.
void AppendNewFolder(TorbMemTable& orbCards, const QString& name);

// Rename Folder: asks for the current folder's new name and leaves the folder in edit mode
// with it, to be posted by the next navigation, duplicate test or save. The search box's
// text goes, whatever the answer. Nothing without folders.
TCommandOutcome RenameFolder(TCommandContext& context);

// Delete Folder: after the confirmation deletes every row of the current folder (also rows
// the search hides; the search stays as it was) under the progress dialog, then the folder.
// Nothing without folders.
void DeleteFolder(TCommandContext& context);

}  // namespace scrivello
