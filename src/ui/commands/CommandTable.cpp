/*
 * Holds the commands and tabs as constexpr arrays in static storage. MainCommands and MainTabs
 * return spans over them, which stay valid for the whole run. Each command's Handler is a member
 * pointer that is called on the window.
 */
#include "ui/commands/CommandTable.h"

#include "ui/frmMain.h"

namespace scrivello {

namespace {

using TForm = TfrmMain;

// Within "Home" the key tips are all different, as are those within "Help". Entries whose Tab is
// "" show only in the application menu, and all of them have InApplicationMenu set. Redo's
// shortcut text holds two keys. A box's Caption has no mnemonic because it serves as a hint.
constexpr TCommand kCommands[] = {
    {"btnSave", "&Save", "Ctrl+S", "Home", "File", ckLarge, "S", cpSave, true,
     &TForm::btnSaveClick},
    {"btnPrint", "&Print", "Ctrl+P", "Home", "File", ckLarge, "P", cpPrint, true,
     &TForm::btnPrintClick},
    {"btnExport", "&Export...", "", "", "", ckLarge, "", cpNone, true, &TForm::ExportLibrary},
    {"btnExportFolder", "Export &Folder...", "", "", "", ckLarge, "", cpNone, true,
     &TForm::ExportCurrentFolder},
    {"btnImport", "&Import...", "", "", "", ckLarge, "", cpNone, true, &TForm::ImportLibrary},
    {"btnUndo", "&Undo", "Ctrl+Z", "Home", "Quick", ckPicture, "U", cpUndo, true, &TForm::UndoStep},
    {"btnRedo", "&Redo", "Ctrl+Y; Ctrl+Shift+Z", "Home", "Quick", ckPicture, "Y", cpRedo, true,
     &TForm::RedoStep},
    {"btnRestoreEarlierSave", "Res&tore an Earlier Save...", "", "", "", ckLarge, "", cpNone, true,
     &TForm::RestoreEarlierSave},
    {"btnFind", "&Find", "F3", "Home", "Details", ckLarge, "F", cpFind, false,
     &TForm::btnFindClick},
    {"dxBarLargeButton4", "&New Row", "Ctrl+N", "Home", "Details", ckLarge, "N", cpNewRow, false,
     &TForm::dxBarLargeButton4Click},
    {"dxBarLargeButton3", "&Delete Row(s)", "Ctrl+D", "Home", "Details", ckLarge, "D", cpDeleteRows,
     false, &TForm::dxBarLargeButton3Click},
    {"dxBarLargeButton2", "Paste", "", "Home", "Clipboard", ckLarge, "V", cpPaste, false,
     &TForm::dxBarLargeButton2Click},
    {"dxBarLargeButton1", "Copy", "", "Home", "Clipboard", ckLarge, "C", cpCopy, false,
     &TForm::dxBarLargeButton1Click},
    {"btnPasteBack", "Paste Back", "", "Home", "Clipboard", ckLarge, "B", cpPasteBack, false,
     &TForm::PasteBack},
    {"comboFont", "Font", "", "Home", "Font", ckBox, "O", cpNone, false, &TForm::comboFontChange},
    {"comboColor", "Color", "", "Home", "Font", ckBox, "L", cpNone, false,
     &TForm::comboColorChange},
    {"comboSize", "Size", "", "Home", "Font", ckBox, "Z", cpNone, false, &TForm::comboSizeChange},
    {"dxBarButton3", "New Folder", "Ctrl+E", "Home", "Folders", ckSmall, "E", cpNewFolder, false,
     &TForm::dxBarButton3Click},
    {"dxBarButton4", "Delete Folder", "Ctrl+W", "Home", "Folders", ckSmall, "W", cpDeleteFolder,
     false, &TForm::dxBarButton4Click},
    {"dxBarButton5", "Rename Folder", "Ctrl+Q", "Home", "Folders", ckSmall, "R", cpRenameFolder,
     false, &TForm::dxBarButton5Click},
    {"btnHelp", "&Help", "F1", "Help", "Help", ckLarge, "H", cpHelp, true, &TForm::btnHelpClick},
    {"dxBarLargeButton8", "&About", "Ctrl+I", "Help", "Help", ckLarge, "A", cpAbout, true,
     &TForm::dxBarLargeButton8Click},
};

// Tab tips show at one level and command tips at another, so the tab "Help" and btnHelp can both
// use "H".
constexpr TCommandTab kTabs[] = {{"Home", "M"}, {"Help", "H"}};

}  // namespace

std::span<const TCommand> MainCommands() {
    return kCommands;
}

std::span<const TCommandTab> MainTabs() {
    return kTabs;
}

}  // namespace scrivello
