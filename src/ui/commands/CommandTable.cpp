#include "ui/commands/CommandTable.h"

#include "ui/Main.h"

namespace scrivello {

namespace {

using F = TfrmMain;

constexpr TCommand kCommands[] = {
    {"btnSave", "&Save", "Ctrl+S", "Home", "File", ckLarge, "S", cpSave, true, &F::btnSaveClick},
    {"btnPrint", "&Print", "Ctrl+P", "Home", "File", ckLarge, "", cpPrint, true, &F::btnPrintClick},
    {"btnFind", "&Find", "F3", "Home", "Details", ckLarge, "", cpFind, false, &F::btnFindClick},
    {"dxBarLargeButton4", "&New Row", "Ctrl+N", "Home", "Details", ckLarge, "", cpNewRow, false,
     &F::dxBarLargeButton4Click},
    {"dxBarLargeButton3", "&Delete Row(s)", "Ctrl+D", "Home", "Details", ckLarge, "", cpDeleteRows,
     false, &F::dxBarLargeButton3Click},
    {"dxBarLargeButton2", "Paste", "", "Home", "Clipboard", ckLarge, "", cpPaste, false,
     &F::dxBarLargeButton2Click},
    {"dxBarLargeButton1", "Copy", "", "Home", "Clipboard", ckLarge, "", cpCopy, false,
     &F::dxBarLargeButton1Click},
    {"comboFont", "Font", "", "Home", "Font", ckBox, "", cpNone, false, &F::comboFontChange},
    {"comboColor", "Color", "", "Home", "Font", ckBox, "", cpNone, false, &F::comboColorChange},
    {"comboSize", "Size", "", "Home", "Font", ckBox, "", cpNone, false, &F::comboSizeChange},
    {"dxBarButton3", "New Folder", "Ctrl+E", "Home", "Folders", ckSmall, "", cpNewFolder, false,
     &F::dxBarButton3Click},
    {"dxBarButton4", "Delete Folder", "Ctrl+W", "Home", "Folders", ckSmall, "", cpDeleteFolder,
     false, &F::dxBarButton4Click},
    {"dxBarButton5", "Rename Folder", "Ctrl+Q", "Home", "Folders", ckSmall, "", cpRenameFolder,
     false, &F::dxBarButton5Click},
    {"btnHelp", "&Help", "F1", "Help", "Help", ckLarge, "", cpHelp, true, &F::btnHelpClick},
    {"dxBarLargeButton8", "&About", "Ctrl+I", "Help", "Help", ckLarge, "", cpAbout, true,
     &F::dxBarLargeButton8Click},
};

constexpr TCommandTab kTabs[] = {{"Home", "M"}, {"Help", ""}};

}  // namespace

std::span<const TCommand> MainCommands() {
    return kCommands;
}

std::span<const TCommandTab> MainTabs() {
    return kTabs;
}

}  // namespace scrivello
