// Restore an Earlier Save... in the application menu: the kept saves newest first, one shown
// read-only with its folders, its rows and the search box, rows copied without a restore, and
// a restore that brings a deleted folder back into the window.

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include "ModalAnswer.h"
#include "app/ClipboardCommands.h"
#include "ui/WindowFixture.h"
#include "ui/commands/CommandBar.h"
#include "ui/dialogs/EarlierSavesDialog.h"
#include "ui/frmMain.h"
#include "ui/views/FoldersGrid.h"

namespace scrivello {
namespace {

class EarlierSavesWindowTest : public TWindowTest<> {
  protected:
    // A save, a folder deleted, two saves more.
    void SaveDeleteAndSaveTwice() {
        // Fills two folders, Letters with 2 rows and Reports with 3, so the first save holds 2
        // folders and 5 rows.
        Fill({{"Letters", {"Dear Sir", "Yours faithfully"}},
              {"Reports", {"Findings", "No change since", "Findings attached"}}});
        Window().btnSaveClick();
        // Queues OK as the answer to the confirmation that the delete below asks for.
        m_dialogs.ConfirmAnswers = {mrOk};
        // Deletes the current folder, which the check below shows to be Reports.
        Window().dxBarButton4Click();
        ASSERT_EQ(FolderNames(), QStringList{"Letters"});
        // The second save holds 1 folder with 2 rows.
        Window().btnSaveClick();
        // One more row and a third save leave 1 folder with 3 rows on disk; the dialog later lists
        // 1/2, 2/5 and 0/0, so this library is not among the listed saves.
        AddRows(Library(), {"P.S."});
        Window().btnSaveClick();
        // With nothing left unsaved, a later IsDataChanged() of true can only come from a restore.
        ASSERT_FALSE(Library().IsDataChanged());
    }

    // Reads column 0 of the folder grid's model in model order, which is the order the window
    // shows.
    QStringList FolderNames() {
        QStringList names;
        const QAbstractItemModel& model = *Window().gridNames->model();
        for (int row = 0; row < model.rowCount(); ++row) {
            names.append(model.index(row, 0).data().toString());
        }
        return names;
    }

    static QStringList Texts(const QListWidget& list) {
        QStringList texts;
        for (int row = 0; row < list.count(); ++row) texts.append(list.item(row)->text());
        return texts;
    }

    // Triggers the menu action; each test arranges its AnswerModal handler before calling this.
    void OpenDialog() { Window().dxRibbon1->Action("btnRestoreEarlierSave")->trigger(); }
};

TEST_F(EarlierSavesWindowTest, DialogListsShowsSearchesAndCopiesWithoutRestoring) {
    SaveDeleteAndSaveTwice();
    // Emptied so that the clipboard text checked below can only come from the Copy button.
    QGuiApplication::clipboard()->clear();
    AnswerModal<TEarlierSavesDialog>(
        [](TEarlierSavesDialog& dialog) {
            // The second save, the first, the empty library of the first start.
            QTreeWidget& saves = *dialog.lstSaves;
            ASSERT_EQ(saves.topLevelItemCount(), 3);
            // Columns 2 and 3 hold each save's folder and row counts, newest first.
            const char* counts[][2] = {{"1", "2"}, {"2", "5"}, {"0", "0"}};
            for (int at = 0; at < 3; ++at) {
                EXPECT_EQ(saves.topLevelItem(at)->text(2), counts[at][0]);
                EXPECT_EQ(saves.topLevelItem(at)->text(3), counts[at][1]);
                // All three saves were made during this run, so each is dated today.
                EXPECT_EQ(saves.topLevelItem(at)->text(0),
                          QDate::currentDate().toString("yyyy-MM-dd"));
            }
            // The newest save is selected on opening and its single folder is listed.
            EXPECT_EQ(saves.currentItem(), saves.topLevelItem(0));
            EXPECT_EQ(Texts(*dialog.lstFolders), QStringList{"Letters"});

            saves.setCurrentItem(saves.topLevelItem(1));
            EXPECT_EQ(Texts(*dialog.lstFolders), (QStringList{"Letters", "Reports"}));
            EXPECT_EQ(Texts(*dialog.lstRows), (QStringList{"Dear Sir", "Yours faithfully"}));
            // Rows come back sorted: "No change since" was filled second but is shown last.
            dialog.lstFolders->setCurrentRow(1);
            EXPECT_EQ(Texts(*dialog.lstRows),
                      (QStringList{"Findings", "Findings attached", "No change since"}));
            // The upper-case search still finds both "Findings" rows, so matching ignores case.
            QTest::keyClicks(dialog.edtSearch, "FIND");
            EXPECT_EQ(Texts(*dialog.lstRows), (QStringList{"Findings", "Findings attached"}));

            // Copy stays disabled until at least one row is selected.
            EXPECT_FALSE(dialog.btnCopy->isEnabled());
            dialog.lstRows->selectAll();
            ASSERT_TRUE(dialog.btnCopy->isEnabled());
            // Only the two rows left by the search are selected and copied.
            dialog.btnCopy->click();
            EXPECT_EQ(QGuiApplication::clipboard()->text(),
                      CopiedRowsText({"Findings", "Findings attached"}));
        },
        TAfterAnswer::Close);
    OpenDialog();
    // Closing the dialog leaves the window's folders and the unsaved state as they were.
    EXPECT_EQ(FolderNames(), QStringList{"Letters"});
    EXPECT_FALSE(Library().IsDataChanged());
    EXPECT_TRUE(m_dialogs.Errors.isEmpty());
}

TEST_F(EarlierSavesWindowTest, RestoreBringsTheDeletedFolderBackAndCanBeUndoneTheSameWay) {
    SaveDeleteAndSaveTwice();
    // Set so the check after the restore can show that the search is cleared.
    Window().edtSearch->setText("Dear");
    AnswerModal<TEarlierSavesDialog>([](TEarlierSavesDialog& dialog) {
        // Item 1 is the first save, the one that still had Reports.
        dialog.lstSaves->setCurrentItem(dialog.lstSaves->topLevelItem(1));
        dialog.btnRestore->click();
    });
    OpenDialog();
    EXPECT_EQ(FolderNames(), (QStringList{"Letters", "Reports"}));
    EXPECT_EQ(CurrentFolderName(), "Letters");
    // The search being cleared, all of Letters' rows show again.
    EXPECT_EQ(ShownRows(), (QStringList{"Dear Sir", "Yours faithfully"}));
    EXPECT_TRUE(Window().edtSearch->text().isEmpty());
    // The restore leaves the library as unsaved changes, not written to disk.
    EXPECT_TRUE(Library().IsDataChanged());

    // The library before the restore is the newest kept save now.
    AnswerModal<TEarlierSavesDialog>([](TEarlierSavesDialog& dialog) {
        ASSERT_EQ(dialog.lstSaves->topLevelItemCount(), 4);
        // The new top entry has 3 rows: the one-folder library with "P.S." that the restore
        // replaced.
        EXPECT_EQ(dialog.lstSaves->topLevelItem(0)->text(3), "3");
        // Restores the preselected newest entry, bringing the replaced library back.
        dialog.btnRestore->click();
    });
    OpenDialog();
    EXPECT_EQ(FolderNames(), QStringList{"Letters"});
    EXPECT_EQ(ShownRows(), (QStringList{"Dear Sir", "P.S.", "Yours faithfully"}));
    EXPECT_TRUE(m_dialogs.Errors.isEmpty());
}

TEST_F(EarlierSavesWindowTest, DamagedSaveIsListedAndCannotBeRestored) {
    SaveDeleteAndSaveTwice();
    // The vector index 1 matches list item 1 checked below.
    const std::vector<TEarlierSave> saves = Library().EarlierSaves();
    const QString damaged =
        Library().DataFiles().History().Directory() + "/" + saves[1].Name + " mydata.data";
    WriteBytes(damaged, "not a data file");
    AnswerModal<TEarlierSavesDialog>(
        [&damaged](TEarlierSavesDialog& dialog) {
            QTreeWidgetItem* item = dialog.lstSaves->topLevelItem(1);
            // A save that cannot be read shows "damaged" where its folder count would be.
            EXPECT_EQ(item->text(2), "damaged");
            dialog.lstSaves->setCurrentItem(item);
            EXPECT_FALSE(dialog.btnRestore->isEnabled());
            EXPECT_EQ(dialog.lstFolders->count(), 0);
            EXPECT_EQ(dialog.lblProblem->text(),
                      "Cannot load data file " + damaged + ". It appears to be corrput.");
            // Selecting a readable save enables Restore again, so the state follows the current
            // item.
            dialog.lstSaves->setCurrentItem(dialog.lstSaves->topLevelItem(0));
            EXPECT_TRUE(dialog.btnRestore->isEnabled());
        },
        TAfterAnswer::Close);
    OpenDialog();
    EXPECT_TRUE(m_dialogs.Errors.isEmpty());
}

}  // namespace
}  // namespace scrivello
