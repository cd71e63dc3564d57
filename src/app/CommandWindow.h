#pragma once
// The folder, search and clipboard commands below the widgets. They work on the two tables
// of the library, ask through TUserDialogs and reach the window around the tables through
// TCommandWindow, which the main window implements and tests record. The context only
// refers to these; the main window owns the window side, the library the tables.

#include <QString>

#include "app/UserDialogs.h"
#include "store/orbMemTable.h"

namespace scrivello {

// The window's services the commands use.
class TCommandWindow {
  public:
    virtual ~TCommandWindow() = default;

    // Empties the search box's text; the detail rows' filter stays as it is.
    virtual void ClearSearchText() = 0;

    // Enables or disables the commands for the folders there are.
    virtual void UpdateCommandState() = 0;

    // Puts the keyboard focus in the details grid.
    virtual void FocusDetailsGrid() = 0;

    // Stop and restart the details grid's redrawing around a long loop; calls pair up.
    virtual void BeginDetailsUpdate() = 0;
    virtual void EndDetailsUpdate() = 0;

    // The plain-text clipboard: its text (empty when it holds none), emptying it, and
    // replacing everything on it by one plain text.
    virtual QString ClipboardText() = 0;
    virtual void ClearClipboard() = 0;
    virtual void SetClipboardText(const QString& text) = 0;
};

// What a command works on: the folders table, the detail rows table (the detail of the
// folders on FOLDER_ID, whose new-record event ties a row to the current folder), the
// dialogs and the window.
struct TCommandContext {
    TorbMemTable& Cards;
    TorbMemTable& Memos;
    TUserDialogs& Dialogs;
    TCommandWindow& Window;
};

// Shows the progress dialog and stops the details grid's redrawing for the life of a long
// loop; both end also when the loop ends by an error.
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
