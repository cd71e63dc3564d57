#pragma once
// What the folder, search and clipboard commands work on and what they give back. They
// work on the two tables of the library, ask through TUserDialogs and use the clipboard;
// the window shows what a command did from its outcome, after the command.

#include <QString>

#include "app/Clipboard.h"
#include "app/UserDialogs.h"
#include "store/orbMemTable.h"

namespace scrivello {

// The folders table, the detail rows table (the detail of the folders on FOLDER_ID,
// whose new-record event ties a row to the current folder), the dialogs and the clipboard.
struct TCommandContext {
    TorbMemTable& Cards;
    TorbMemTable& Memos;
    TUserDialogs& Dialogs;
    TClipboard& Clipboard;
};

// What a command did that the window shows. Every command may change the folders or the
// search, so the window brings the state of its commands up to date after each one.
struct TCommandOutcome {
    // The search box's text is to be emptied (the rows' filter stays as the command left it).
    bool SearchTextCleared = false;
    // The keys go to the details grid (a new folder waits for its first row).
    bool FocusRows = false;

    bool operator==(const TCommandOutcome&) const = default;
};

// Shows the progress dialog and keeps the detail rows' observers (the grid) from following
// every row for the life of a long loop; they catch up once when it ends, also by an error.
class TLongLoop {
  public:
    TLongLoop(TCommandContext& context, const QString& label);
    ~TLongLoop();
    TLongLoop(const TLongLoop&) = delete;
    TLongLoop& operator=(const TLongLoop&) = delete;

    // At every 100th pass (0, 100, 200, ...) of count passes: sets the progress bar to the
    // share done and lets pending window messages run.
    void Pass(int pass, int count);

  private:
    TCommandContext& m_context;
};

}  // namespace scrivello
