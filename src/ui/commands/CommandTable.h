#pragma once
// The one table of the window's commands: for each its name, caption (with its mnemonic),
// shortcut, tab, group, kind, key tip, picture, whether the application menu holds it too,
// and the window's handler. The command bar, the window's shortcuts and the application
// menu are all built from it.

#include <span>

namespace scrivello {

class TfrmMain;

// How a command shows in its group.
// ckPicture is a small button showing its picture alone, its caption in the tooltip and the
// application menu.
enum TCommandKind { ckLarge, ckSmall, ckPicture, ckBox };

// The pictures drawn for the commands (CommandIcons).
enum TCommandPicture {
    cpNone,
    cpSave,
    cpPrint,
    cpFind,
    cpNewRow,
    cpDeleteRows,
    cpPaste,
    cpCopy,
    cpPasteBack,
    cpNewFolder,
    cpDeleteFolder,
    cpRenameFolder,
    cpHelp,
    cpAbout,
    cpUndo,
    cpRedo
};

struct TCommand {
    const char* Name;      // the action's (or box's) object name, e.g. "btnSave"
    const char* Caption;   // with the mnemonic, e.g. "&Save"; a box's hint
    const char* Shortcut;  // portable key text, e.g. "Ctrl+S", several after "; "; "" for none
    const char* Tab;       // "Home" or "Help"; "" for the application menu alone
    // "File", "Details", "Clipboard", "Font", "Folders", "Help", or "Quick": the tab row's
    // quick commands, at hand on every tab (their key tips show with their own tab's).
    const char* Group;
    TCommandKind Kind;
    const char* KeyTip;  // "" for none
    TCommandPicture Picture;
    bool InApplicationMenu;
    void (TfrmMain::*Handler)();
};

// The commands in the order of their tabs and groups.
std::span<const TCommand> MainCommands();

// The tabs in order, with their key tips.
struct TCommandTab {
    const char* Caption;
    const char* KeyTip;  // "" for none
};
std::span<const TCommandTab> MainTabs();

}  // namespace scrivello
