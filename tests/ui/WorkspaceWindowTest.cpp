// The workspace window driven the way a user drives it: keys and clicks on the real
// widgets on the offscreen platform, questions answered by the scripted dialogs.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <algorithm>

#include "WaitFor.h"
#include "app/AppTestSupport.h"
#include "app/models/DetailsModel.h"
#include "ui/WindowFixture.h"
#include "ui/commands/CommandBar.h"
#include "ui/commands/CommandTable.h"
#include "ui/frmMain.h"
#include "ui/views/DetailsGrid.h"
#include "ui/views/FoldersGrid.h"
#include "ui/views/KeyboardStatePanel.h"
#include "ui/views/LockKeys.h"

namespace scrivello {
namespace {

// The error text the scripted dialogs record when a key tries to move the focus into a grid that
// is disabled.
const QString kNoFocus = QStringLiteral("Cannot focus a disabled or invisible window");

// Records the keys other than modifiers that a widget receives.
class TKeyRecorder : public QObject {
  public:
    // Key codes in the order they arrive. Shift and Control presses are left out, so Shift+F6
    // records as F6 alone.
    QList<int> Keys;

  protected:
    // Returns false for every event, so recording never stops a key from reaching the widget.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Shift && key != Qt::Key_Control) Keys.append(key);
        return false;
    }
};

using WorkspaceWindowTest = TWindowTest<>;

// Without Fill there are no folders, so both grids stay disabled. Only the commands needing a
// folder, another program's window or an undo step wait.
TEST_F(WorkspaceWindowTest, FirstStartDisablesPrintUndoRedoAndTheGridsAndNothingElse) {
    EXPECT_FALSE(Window().Command("btnPrint")->isEnabled());
    // Paste Back waits for a window of another program to paste into.
    EXPECT_FALSE(Window().Command("btnPasteBack")->isEnabled());
    // Export Folder... of the application menu has no folder to write either.
    EXPECT_FALSE(Window().Command("btnExportFolder")->isEnabled());
    EXPECT_FALSE(Window().grdDetails->isEnabled());
    EXPECT_FALSE(Window().gridNames->isEnabled());
    // Commands of kind ckBox are checked as boxes on the command bar; every other kind is checked
    // through its action.
    for (const TCommand& command : MainCommands()) {
        if (command.Kind == ckBox) {
            EXPECT_TRUE(Window().dxRibbon1->Box(command.Name)->isEnabled()) << command.Name;
        } else {
            const bool waits =
                QStringList{"btnPrint", "btnExportFolder", "btnPasteBack", "btnUndo", "btnRedo"}
                    .contains(command.Name);
            EXPECT_EQ(Window().Command(command.Name)->isEnabled(), !waits) << command.Name;
        }
    }
    EXPECT_TRUE(Window().edtSearch->isEnabled());
    EXPECT_TRUE(Window().btnStayOnTop->isEnabled());
    // The fixed start-up size, which the screenshot test checks again.
    EXPECT_EQ(Window().size(), QSize(644, 579));
}

// Each of the three keys tries to move into the disabled details grid, so each records kNoFocus
// instead of acting.
TEST_F(WorkspaceWindowTest, WithoutFoldersNewRowF4AndF5ReportTheDisabledGrid) {
    Window().edtSearch->setFocus();
    Key(Window().edtSearch, Qt::Key_N, Qt::ControlModifier);
    Key(Window().edtSearch, Qt::Key_F4);
    Key(Window().edtSearch, Qt::Key_F5);
    EXPECT_EQ(m_dialogs.Errors, (QStringList{kNoFocus, kNoFocus, kNoFocus}));
    // No insert was left open on the memos, and nothing counts as changed.
    EXPECT_EQ(Window().orbMemos.State(), dsBrowse);
    Window().orbMemos.SetMasterLinkInUse(false);
    EXPECT_EQ(Window().orbMemos.RecordCount(), 0);
    EXPECT_FALSE(Window().IsDataChanged());
}

// Rows are sorted by text with case ignored: Alpha, alpha2, beta. The last folder filled, Notes,
// is current.
TEST_F(WorkspaceWindowTest, ChoosingAFolderShowsItsRowsInTheirOrder) {
    Fill({{"Letters", {"Yours faithfully", "Dear Sir"}}, {"Notes", {"beta", "Alpha", "alpha2"}}});
    EXPECT_TRUE(Window().grdDetails->isEnabled());
    EXPECT_TRUE(Window().Command("btnPrint")->isEnabled());
    EXPECT_EQ(ShownRows(), (QStringList{"Alpha", "alpha2", "beta"}));
    TFoldersGrid& folders = *Window().gridNames;
    EXPECT_EQ(folders.currentIndex().data().toString(), "Notes");
    // Row 0 of the folders grid is Letters, the first folder made.
    ClickRow(folders, 0);
    EXPECT_EQ(folders.currentIndex().data().toString(), "Letters");
    EXPECT_EQ(ShownRows(), (QStringList{"Dear Sir", "Yours faithfully"}));
    // The keyboard moves the folder too.
    folders.setFocus();
    // Down from Letters moves to Notes, and the details grid follows.
    Key(&folders, Qt::Key_Down);
    EXPECT_EQ(ShownRows(), (QStringList{"Alpha", "alpha2", "beta"}));
}

// Seven folders give Seventh the id 7, so the new row's FOLDER_ID proves it went to the current
// folder.
TEST_F(WorkspaceWindowTest, NewRowTypedAndEnteredIsPostedAtItsPlaceInTheCurrentFolder) {
    for (const char* name : {"f1", "f2", "f3", "f4", "f5", "f6"}) Fill({{name, {}}});
    Fill({{"Seventh", {"alpha", "gamma"}}});
    ASSERT_EQ(Window().Library().CurrentFolderId(), 7);
    // Clearing the changed flag after Fill makes the IsDataChanged check below depend on the
    // posted row alone.
    Window().Library().DataFiles().ClearDataChanged();

    Window().edtSearch->setFocus();
    // Ctrl+N in the search box moves to the details grid and opens an editor on the new-item row.
    Key(Window().edtSearch, Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(Details().hasFocus() || Details().CellEditor());
    QLineEdit* editor = Details().CellEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Details().currentIndex().row(), TDetailsModel::kNewItemRow);
    EXPECT_TRUE(DetailsModel().IsInserting());
    QTest::keyClicks(editor, "Beta");
    Key(editor, Qt::Key_Return);

    // The test waits because posting can finish after the key event returns. Beta sorts between
    // alpha and gamma, so it becomes record row 2.
    WAIT_FOR_EQ(ShownRows(), (QStringList{"alpha", "Beta", "gamma"}));
    EXPECT_EQ(Window().orbMemos.State(), dsBrowse);
    WAIT_FOR_EQ(Details().currentIndex().row(), 2);
    EXPECT_EQ(Window().orbMemos.FieldByName("TEXT").AsString(), "Beta");
    EXPECT_EQ(Window().orbMemos.FieldByName("FOLDER_ID").AsInteger(), 7);
    EXPECT_TRUE(Window().IsDataChanged());
    EXPECT_TRUE(m_dialogs.Errors.isEmpty());
}

TEST_F(WorkspaceWindowTest, TypingIntoTheNewItemRowAddsARowAndEscapeCancelsIt) {
    Fill({{"Folder", {"b"}}});
    Details().setFocus();
    ClickRow(Details(), TDetailsModel::kNewItemRow);
    QLineEdit* editor = Details().CellEditor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "a");
    // The keypad Enter key posts the row just as Return does.
    Key(editor, Qt::Key_Enter);
    WAIT_FOR_EQ(ShownRows(), (QStringList{"a", "b"}));

    // Escape on a new row: nothing is added, but the insert counted as a change.
    Window().Library().DataFiles().ClearDataChanged();
    // The grid has the focus here, so Ctrl+N is pressed on it directly.
    Key(&Details(), Qt::Key_N, Qt::ControlModifier);
    editor = Details().CellEditor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "zzz");
    Key(editor, Qt::Key_Escape);
    EXPECT_EQ(Details().CellEditor(), nullptr);
    EXPECT_FALSE(DetailsModel().IsInserting());
    WAIT_FOR_EQ(ShownRows(), (QStringList{"a", "b"}));
    // Even though the insert was cancelled, it set the changed flag that was cleared above.
    EXPECT_TRUE(Window().IsDataChanged());
}

TEST_F(WorkspaceWindowTest, EditedRowIsPostedWhenTheCellIsLeftAndEscapeCancelsAnEdit) {
    Fill({{"Folder", {"a", "b", "c"}}});
    ClickRow(Details(), 2);
    // A printable key on a row starts an edit, with that character replacing the text, and puts
    // the memos into dsEdit.
    Key(&Details(), Qt::Key_X);
    QLineEdit* editor = Details().CellEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "x");
    EXPECT_EQ(Window().orbMemos.State(), dsEdit);
    Key(editor, Qt::Key_Escape);
    EXPECT_EQ(Window().orbMemos.State(), dsBrowse);
    WAIT_FOR_EQ(ShownRows(), (QStringList{"a", "b", "c"}));

    // Row 1 is a. F2 opens the editor with the text kept, and selectAll lets the typed z replace
    // it.
    ClickRow(Details(), 1);
    Key(&Details(), Qt::Key_F2);
    editor = Details().CellEditor();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "z");
    ClickRow(Details(), 2);  // leaving the cell commits the edit
    // The edited row moves to its sorted place at the end.
    WAIT_FOR_EQ(ShownRows(), (QStringList{"b", "c", "z"}));
}

TEST_F(WorkspaceWindowTest, DeleteRowsDeletesExactlyTheSelectedRowsWithoutAQuestion) {
    // The Other folder holds keep, to show that deleting rows touches only the current folder.
    Fill({{"Other", {"keep"}}, {"Folder", {"a", "b", "c", "d", "e"}}});
    ClickRow(Details(), 1);
    // Ctrl-clicks add to the selection, so rows 1, 3 and 5 are a, c and e.
    ClickRow(Details(), 3, Qt::ControlModifier);
    ClickRow(Details(), 5, Qt::ControlModifier);
    EXPECT_EQ(Details().SelectedRows(), (std::vector<int>{1, 3, 5}));
    Key(&Details(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(ShownRows(), (QStringList{"b", "d"}));
    EXPECT_TRUE(m_dialogs.Questions.isEmpty());
    // Nothing selected: nothing happens.
    Details().clearSelection();
    // The Delete Row(s) handler is called directly with nothing selected and must leave both rows.
    Window().dxBarLargeButton3Click();
    EXPECT_EQ(ShownRows(), (QStringList{"b", "d"}));
    // Folder 1 is Other, and its row is still there.
    GoToFolder(Window().Library(), 1);
    EXPECT_EQ(ShownRows(), (QStringList{"keep"}));
}

TEST_F(WorkspaceWindowTest, GridDeleteKeyAsksFirstAndCtrlASelectsAllRows) {
    Fill({{"Folder", {"a", "b", "c"}}});
    ClickRow(Details(), 2);
    // Delete alone asks about one record. With no Yes scripted, the rows stay.
    Key(&Details(), Qt::Key_Delete);
    EXPECT_EQ(m_dialogs.Questions, QStringList{"Delete record?"});
    EXPECT_EQ(ShownRows(), (QStringList{"a", "b", "c"}));

    Key(&Details(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Details().SelectedRows(), (std::vector<int>{1, 2, 3}));
    m_dialogs.YesNoAnswers = {mrYes};
    // Ctrl+Delete with all three rows selected asks the plural question, and the scripted Yes
    // deletes them all.
    Key(&Details(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(m_dialogs.Questions.last(), "Delete all selected records?");
    EXPECT_TRUE(ShownRows().isEmpty());
}

TEST_F(WorkspaceWindowTest, CopyKeysOfTheGridAskForTheCopyCommandButNotWhileACellIsEdited) {
    Fill({{"Folder", {"a", "b"}}});
    // The spy counts copy requests: Ctrl+C and Ctrl+Insert on the grid each raise one.
    QSignalSpy copies(&Details(), &TDetailsGrid::CopyRequested);
    ClickRow(Details(), 1);
    Key(&Details(), Qt::Key_C, Qt::ControlModifier);
    Key(&Details(), Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(copies.count(), 2);
    EXPECT_FALSE(DetailsModel().IsInserting());
    Key(&Details(), Qt::Key_F2);
    QLineEdit* editor = Details().CellEditor();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    // In the cell editor the same keys stay with the editor, so the count stays 2 and the text is
    // unchanged.
    Key(editor, Qt::Key_C, Qt::ControlModifier);
    Key(editor, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(copies.count(), 2);
    EXPECT_EQ(editor->text(), "a");
}

TEST_F(WorkspaceWindowTest, InsertKeyAddsARowTheTypedTextGoesInto) {
    Fill({{"Folder", {"b"}}});
    ClickRow(Details(), 1);
    // Insert on a record row starts an insert, and the typed c becomes the new row.
    Key(&Details(), Qt::Key_Insert);
    QLineEdit* editor = Details().CellEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(DetailsModel().IsInserting());
    QTest::keyClicks(editor, "c");
    Key(editor, Qt::Key_Return);
    WAIT_FOR_EQ(ShownRows(), (QStringList{"b", "c"}));
}

TEST_F(WorkspaceWindowTest, FunctionKeysActAndPassTheKeyOn) {
    Fill({{"Folder", {"sun", "suit"}}});
    TKeyRecorder recorder;
    // The recorder shows that the search box still receives the keys it acts on.
    Window().edtSearch->installEventFilter(&recorder);
    Window().edtSearch->setFocus();
    Key(Window().edtSearch, Qt::Key_F4);
    EXPECT_TRUE(Details().hasFocus());
    // F5 is pressed in the details grid, so the recorder on the search box does not see it.
    Key(&Details(), Qt::Key_F5);
    EXPECT_TRUE(Window().gridNames->hasFocus());

    Window().edtSearch->setText("sun");
    // The filter is set by hand as a search would set it. Shift+F6 in the search box must clear
    // both the text and the filter.
    Window().orbMemos.SetFilter("UPPER( TEXT ) LIKE UPPER( '*sun*' )");
    Window().orbMemos.SetFiltered(true);
    EXPECT_EQ(ShownRows(), QStringList{"sun"});
    Window().edtSearch->setFocus();
    Key(Window().edtSearch, Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_TRUE(Window().edtSearch->text().isEmpty());
    EXPECT_FALSE(Window().orbMemos.Filtered());
    EXPECT_EQ(ShownRows(), (QStringList{"suit", "sun"}));
    // Only F4 and F6 reach the search box, and F6 arrives without its Shift because Shift is not
    // recorded.
    EXPECT_EQ(recorder.Keys, (QList<int>{Qt::Key_F4, Qt::Key_F6}));
    EXPECT_TRUE(m_dialogs.Errors.isEmpty());
}

TEST_F(WorkspaceWindowTest, EveryCommandHasItsCaptionShortcutHintAndHandler) {
    const struct {
        const char* Name;
        const char* Caption;
        const char* Shortcut;
        const char* Handler;
    } commands[] = {
        {"btnSave", "&Save", "Ctrl+S", "btnSaveClick()"},
        {"btnPrint", "&Print", "Ctrl+P", "btnPrintClick()"},
        {"btnUndo", "&Undo", "Ctrl+Z", "UndoStep()"},
        {"btnRedo", "&Redo", "Ctrl+Y", "RedoStep()"},
        {"btnFind", "&Find", "F3", "btnFindClick()"},
        {"dxBarLargeButton4", "&New Row", "Ctrl+N", "dxBarLargeButton4Click()"},
        {"dxBarLargeButton3", "&Delete Row(s)", "Ctrl+D", "dxBarLargeButton3Click()"},
        {"dxBarLargeButton2", "Paste", "", "dxBarLargeButton2Click()"},
        {"dxBarLargeButton1", "Copy", "", "dxBarLargeButton1Click()"},
        {"dxBarButton3", "New Folder", "Ctrl+E", "dxBarButton3Click()"},
        {"dxBarButton4", "Delete Folder", "Ctrl+W", "dxBarButton4Click()"},
        {"dxBarButton5", "Rename Folder", "Ctrl+Q", "dxBarButton5Click()"},
        {"btnHelp", "&Help", "F1", "btnHelpClick()"},
        {"dxBarLargeButton8", "&About", "Ctrl+I", "dxBarLargeButton8Click()"},
    };
    for (const auto& c : commands) {
        // For each command, the tooltip is the caption with its & removed. The handler must exist
        // as a slot, because it is found by name.
        QAction* action = Window().Command(c.Name);
        ASSERT_NE(action, nullptr) << c.Name;
        EXPECT_EQ(action->text(), c.Caption);
        EXPECT_EQ(action->shortcut(), QKeySequence(c.Shortcut));
        // With the window context, the keys work wherever the focus is inside the main window.
        EXPECT_EQ(action->shortcutContext(), Qt::WindowShortcut);
        EXPECT_EQ(action->toolTip(), QString(c.Caption).remove('&'));
        EXPECT_GE(Window().metaObject()->indexOfSlot(c.Handler), 0) << c.Handler;
    }
    // The handlers of the font, colour and size boxes, Stay On Top and the key handlers must be
    // slots too.
    for (const char* handler :
         {"comboFontChange()", "comboColorChange()", "comboSizeChange()", "btnStayOnTopClick()",
          "edtSearchKeyPress(QKeyEvent*)", "viewDetailsKeyDown(QKeyEvent*)",
          "viewDetailsEditKeyDown(QKeyEvent*)"}) {
        EXPECT_GE(Window().metaObject()->indexOfSlot(handler), 0) << handler;
    }
    EXPECT_EQ(Window().dxRibbon1->Box("comboSize")->toolTip(), "Size");
    QStringList menu;
    for (QAction* action : Window().dxRibbon1->ApplicationMenu()->actions()) {
        // Separators are skipped, so only the names and order of the menu's commands are compared.
        if (!action->isSeparator()) menu.append(action->objectName());
    }
    EXPECT_EQ(menu, (QStringList{"btnSave", "btnPrint", "btnExport", "btnExportFolder", "btnImport",
                                 "btnUndo", "btnRedo", "btnRestoreEarlierSave", "btnHelp",
                                 "dxBarLargeButton8"}));
}

// A size of -1 in the table means that side is not checked.
TEST_F(WorkspaceWindowTest, LayoutHasItsPartsAtTheirSizes) {
    const struct {
        const char* Name;
        QWidget* Widget;
        int width;
        int height;
    } parts[] = {
        {"command bar", Window().dxRibbon1, 644, 126},
        {"search strip", Window().Panel1, 644, 26},
        {"search box", Window().edtSearch, 121, -1},
        {"folders grid", Window().gridNames, 229, -1},
        {"status bar", Window().dxRibbonStatusBar1, 644, 23},
        {"font box", Window().comboFont, 106, -1},
        {"colour box", Window().dxRibbon1->Box("comboColor"), 106, -1},
        {"size box", Window().comboSize, 100, -1},
    };
    for (const auto& part : parts) {
        if (part.width >= 0) {
            EXPECT_EQ(part.Widget->width(), part.width) << part.Name;
        }
        if (part.height >= 0) {
            EXPECT_EQ(part.Widget->height(), part.height) << part.Name;
        }
    }
    EXPECT_EQ(Window().SplitterSearch->handleWidth(), 8);
    EXPECT_EQ(Window().SplitterFolders->handleWidth(), 8);
    // The folders grid reaches the right edge of its splitter.
    EXPECT_EQ(Window().gridNames->geometry().right(), Window().SplitterFolders->width() - 1);
    // The size box offers 16 entries and allows picking only. The font box also accepts a typed
    // name.
    EXPECT_EQ(Window().comboSize->count(), 16);
    // Start-up shows the text style's size; before it no entry is picked.
    EXPECT_EQ(Window().comboSize->currentText(), "10");
    EXPECT_FALSE(Window().comboSize->isEditable());
    EXPECT_TRUE(Window().comboFont->isEditable());
    EXPECT_EQ(Window().comboFont->maxVisibleItems(), 12);
    const QStringList groups = {"File", "Details", "Clipboard", "Font", "Folders"};
    QList<int> lefts;
    for (const QString& group : groups) {
        QWidget* box = Window().dxRibbon1->findChild<QWidget*>("Group" + group);
        ASSERT_NE(box, nullptr) << group.toStdString();
        lefts.append(box->mapTo(Window().dxRibbon1, QPoint(0, 0)).x());
    }
    // The groups must appear on the command bar from left to right in the order listed.
    EXPECT_TRUE(std::is_sorted(lefts.begin(), lefts.end()));
    EXPECT_EQ(Window().dxRibbon1->Tabs()->tabText(0), "Home");
    EXPECT_EQ(Window().dxRibbon1->Tabs()->tabText(1), "Help");
    // Without folders the keys start in the search box.
    EXPECT_EQ(QApplication::focusWidget(), Window().edtSearch);
}

TEST_F(WorkspaceWindowTest, AltShowsKeyTipsThenMOpensHomeAndSSaves) {
    TCommandBar& bar = *Window().dxRibbon1;
    // The Help tab is chosen first, so that M visibly switches back to Home.
    bar.Tabs()->setCurrentIndex(1);
    const QString dataFile = Window().DataFilePath();
    // The data file is removed, so its existence after S proves that Save ran.
    QFile::remove(dataFile);
    QWidget* focus = Window().edtSearch;
    focus->setFocus();
    Key(focus, Qt::Key_Alt);
    EXPECT_EQ(bar.KeyTipLevel(), 1);
    // At level 1 the tips choose a tab. After M, the tips for Home's commands are shown.
    EXPECT_EQ(bar.KeyTipsShown(), (QStringList{"F", "M", "H"}));
    Key(focus, Qt::Key_M);
    EXPECT_EQ(bar.Tabs()->currentIndex(), 0);
    // Every command of the tab has a tip of its own, the Font group's boxes too.
    EXPECT_EQ(bar.KeyTipsShown(), (QStringList{"S", "P", "U", "Y", "F", "N", "D", "V", "C", "B",
                                               "O", "L", "Z", "E", "W", "R"}));
    EXPECT_TRUE(Window().edtSearch->text().isEmpty());
    Key(focus, Qt::Key_S);
    EXPECT_EQ(bar.KeyTipLevel(), 0);
    EXPECT_TRUE(QFile::exists(dataFile));
    // Keys pressed while tips are shown never reach the search box as text.
    EXPECT_TRUE(Window().edtSearch->text().isEmpty());
    // Escape leaves the tips; other keys then go to the controls again.
    Key(focus, Qt::Key_Alt);
    Key(focus, Qt::Key_Escape);
    EXPECT_EQ(bar.KeyTipLevel(), 0);
    Key(focus, Qt::Key_M);
    // After Escape, M is ordinary typing again.
    EXPECT_EQ(Window().edtSearch->text(), "m");
}

TEST_F(WorkspaceWindowTest, KeyboardStateShowsTheInsertModeAndNeverAGuessedLock) {
    TKeyboardStatePanel& panel = *Window().KeyboardState;
    QStringList texts;
    for (const QLabel* label : panel.findChildren<QLabel*>()) texts.append(label->text());
    EXPECT_EQ(texts, (QStringList{"CAPS", "NUM", "SCRL", "INS"}));
    EXPECT_TRUE(panel.InsertMode());
    Key(Window().edtSearch, Qt::Key_Insert);
    EXPECT_FALSE(panel.InsertMode());
    // The fourth label shows the insert mode. Insert in the search box toggles it between INS and
    // OVR.
    EXPECT_EQ(panel.findChildren<QLabel*>().at(3)->text(), "OVR");
    Key(Window().edtSearch, Qt::Key_Insert);
    EXPECT_EQ(panel.findChildren<QLabel*>().at(3)->text(), "INS");
    // This platform does not report the locks: none is shown as on or off.
    const TLockKeys locks = ReadLockKeys();
    // The unknown state is checked only when the reading does not report Caps Lock as on.
    if (!locks.CapsLock) {
        EXPECT_EQ(panel.findChildren<QLabel*>().at(0)->property("state").toByteArray(), "unknown");
    }
}

TEST_F(WorkspaceWindowTest, ScreenshotOfAFilledWindow) {
    Fill({{"Correspondence", {"Dear Sir or Madam,", "Yours faithfully,", "With kind regards,"}},
          {"Medical",
           {"Patient presents with a persistent dry cough.", "No known drug allergies.",
            "Blood pressure 120/80 mmHg.", "Follow-up appointment in two weeks.",
            "Referred to cardiology.", "alpha-blocker prescribed", QString()}},
          {"Legal", {"Without prejudice.", "Hereinafter referred to as the Client."}}});
    // GoToFolder makes folder 2, Medical, current, and one of its sorted rows is selected for the
    // picture.
    GoToFolder(Window().Library(), 2);
    ClickRow(Details(), 3);
    const QImage image = Window().grab().toImage();
    const QString path = QCoreApplication::applicationDirPath() + "/workspace-window.png";
    EXPECT_TRUE(image.save(path)) << path.toStdString();
    // Dividing by the device pixel ratio gives the window's size in logical pixels.
    EXPECT_EQ(image.size() / image.devicePixelRatio(), QSize(644, 579));
}

}  // namespace
}  // namespace scrivello
