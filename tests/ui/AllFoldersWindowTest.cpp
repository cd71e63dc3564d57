// The search of every folder driven through the real window on the offscreen platform:
// "All folders" beside the search box, Enter, the results grid in place of the details
// grid, choosing and copying results, and the ways back to the current folder.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "WaitFor.h"
#include "app/AppTestSupport.h"
#include "app/models/DetailsModel.h"
#include "app/models/FoundRowsModel.h"
#include "ui/WindowFixture.h"
#include "ui/commands/CommandBar.h"
#include "ui/frmMain.h"
#include "ui/views/DetailsGrid.h"
#include "ui/views/FoldersGrid.h"
#include "ui/views/FoundRowsGrid.h"

namespace scrivello {
namespace {

// The clipboard's content as another program sees it: its formats and its text.
QString ClipboardContent() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || data->formats().isEmpty()) return "<empty>";
    return data->formats().join(",") + ":" + data->text();
}

class AllFoldersWindowTest : public TWindowTest<> {
  public:
    void SetUp() override {
        QGuiApplication::clipboard()->clear();
        TWindowTest::SetUp();
        Fill({{"Letters", {"Sunday", "suit", "[sun]"}},
              {"Clinic", {"sun", "Sunday", "rain"}},
              {"Court", {"UNSUNG", "sunday", "hail"}}});
    }
    void TearDown() override {
        EXPECT_TRUE(m_dialogs.Errors.isEmpty()) << m_dialogs.Errors.join(" | ").toStdString();
    }

    TFoundRowsGrid& Found() { return *m_window->grdFound; }

    // Types text into the search box over what it holds, with "All folders" as given, and
    // presses Enter.
    void Search(const QString& text, bool allFolders = true) {
        Window().chkAllFolders->setChecked(allFolders);
        Window().edtSearch->setFocus();
        Window().edtSearch->selectAll();
        if (text.isEmpty()) {
            Key(Qt::Key_Delete);
        } else {
            QTest::keyClicks(Window().edtSearch, text);
        }
        Key(Qt::Key_Return);
    }

    // The results as "text/folder", in the grid's order.
    QStringList FoundRows() {
        QStringList rows;
        const QAbstractItemModel& model = *Found().model();
        for (int row = 0; row < model.rowCount(); ++row) {
            rows.append(model.index(row, 0).data().toString() + "/" +
                        model.index(row, 1).data().toString());
        }
        return rows;
    }

    bool ResultsShown() { return Found().isVisible() && !Details().isVisible(); }
};

TEST_F(AllFoldersWindowTest, EnterShowsTheRowsOfEveryFolderInTheGridsOrderThenByFolder) {
    const struct {
        const char* Text;
        QStringList Found;
    } cases[] = {
        {"sun",
         {"sun/Clinic", "Sunday/Clinic", "sunday/Court", "Sunday/Letters", "UNSUNG/Court",
          "[sun]/Letters"}},
        {"[SUN]", {"[sun]/Letters"}},
        {"s?n",
         {"sun/Clinic", "Sunday/Clinic", "sunday/Court", "Sunday/Letters", "UNSUNG/Court",
          "[sun]/Letters"}},
        {"ai", {"hail/Court", "rain/Clinic"}},
        {"snow", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        Search(c.Text);
        EXPECT_TRUE(ResultsShown());
        EXPECT_EQ(FoundRows(), c.Found);
        EXPECT_EQ(Found().SelectedRows(),
                  c.Found.isEmpty() ? std::vector<int>{} : std::vector<int>{0});
        // The folders and the current folder's rows stay as they were.
        EXPECT_EQ(CurrentFolderName(), "Court");
        EXPECT_FALSE(Window().orbMemos.Filtered());
        EXPECT_EQ(QApplication::focusWidget(), Window().edtSearch);
    }
    // The results are drawn in the rows' text style, also when it changes meanwhile.
    EXPECT_EQ(Found().font(), Details().font());
    Window().comboSize->setCurrentText("14");
    Window().comboSizeChange();
    EXPECT_EQ(Found().font().pointSize(), 14);
    EXPECT_EQ(Found().font(), Details().font());
    EXPECT_EQ(Found().model()->headerData(0, Qt::Horizontal).toString(), "Details");
    EXPECT_EQ(Found().model()->headerData(1, Qt::Horizontal).toString(), "Folder");
    // F4 goes to the results in place of the details.
    Key(Qt::Key_F4);
    EXPECT_EQ(QApplication::focusWidget(), &Found());
}

TEST_F(AllFoldersWindowTest, ChosenResultShowsItsFolderWithItsRowFocusedAndSelected) {
    const struct {
        int Row;
        bool DoubleClick;
        const char* Folder;
        const char* Text;
        QStringList Shown;
    } cases[] = {
        {0, false, "Clinic", "sun", {"sun", "Sunday"}},
        {3, false, "Letters", "Sunday", {"Sunday", "[sun]"}},
        {4, true, "Court", "UNSUNG", {"sunday", "UNSUNG"}},
        {5, true, "Letters", "[sun]", {"Sunday", "[sun]"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Row);
        Search("sun");
        if (c.DoubleClick) {
            const QRect cell = Found().visualRect(Found().model()->index(c.Row, 1));
            // A double click as the system delivers it: a click, then the second press.
            QTest::mouseClick(Found().viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(Found().viewport(), Qt::LeftButton, {}, cell.center());
        } else {
            Key(Qt::Key_F4);
            for (int row = 0; row < c.Row; ++row) Key(Qt::Key_Down);
            Key(Qt::Key_Return);
        }
        EXPECT_FALSE(ResultsShown());
        EXPECT_FALSE(Window().chkAllFolders->isChecked());
        EXPECT_EQ(Window().edtSearch->text(), "sun");
        EXPECT_EQ(CurrentFolderName(), c.Folder);
        EXPECT_EQ(ShownRows(), c.Shown);
        const int current = Details().currentIndex().row();
        EXPECT_EQ(Details().Model().RowText(current), c.Text);
        EXPECT_EQ(Details().SelectedRows(), std::vector<int>{current});
        EXPECT_EQ(QApplication::focusWidget(), &Details());
        EXPECT_TRUE(Window().Command("dxBarLargeButton4")->isEnabled());
    }
}

TEST_F(AllFoldersWindowTest, CopyOnResultsGivesWhatTheFolderCopyGivesWithoutFolderNames) {
    const struct {
        const char* Name;
        std::function<void(AllFoldersWindowTest&)> Copy;
    } ways[] = {
        {"Copy command",
         [](AllFoldersWindowTest& test) { test.Window().Command("dxBarLargeButton1")->trigger(); }},
        {"Ctrl+C", [](AllFoldersWindowTest& test) { test.Key(Qt::Key_C, Qt::ControlModifier); }},
        {"Ctrl+Insert",
         [](AllFoldersWindowTest& test) { test.Key(Qt::Key_Insert, Qt::ControlModifier); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.Name);
        QGuiApplication::clipboard()->clear();
        Search("sun");
        ClickRow(Found(), 4);
        ClickRow(Found(), 1, Qt::ControlModifier);
        way.Copy(*this);
        EXPECT_EQ(ClipboardContent(), "text/plain:Details\r\nSunday\r\nUNSUNG");
    }
    // With no result selected, only the caption line.
    Found().clearSelection();
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(ClipboardContent(), "text/plain:Details");
}

TEST_F(AllFoldersWindowTest, RowCommandsWaitWhileResultsAreShown) {
    const QStringList rowCommands = {"dxBarLargeButton4", "dxBarLargeButton3", "dxBarLargeButton2",
                                     "btnPrint"};
    const std::size_t stored = Window().orbMemos.Common().StoredCount();
    Search("sun");
    for (const QString& command : rowCommands) {
        EXPECT_FALSE(Window().Command(command)->isEnabled()) << command.toStdString();
    }
    // Their keys do nothing either, in the results and in the search box.
    QGuiApplication::clipboard()->setText("pasted\nlines");
    for (QWidget* focus :
         {static_cast<QWidget*>(&Found()), static_cast<QWidget*>(Window().edtSearch)}) {
        focus->setFocus();
        Key(Qt::Key_N, Qt::ControlModifier);
        Key(Qt::Key_D, Qt::ControlModifier);
        Key(Qt::Key_V, Qt::ControlModifier);
    }
    EXPECT_EQ(Window().orbMemos.Common().StoredCount(), stored);
    EXPECT_TRUE(ResultsShown());
    // The commands that stay: Copy, Find, Save and the folder commands.
    for (const QString& command :
         QStringList{"dxBarLargeButton1", "btnFind", "btnSave", "dxBarButton3"}) {
        EXPECT_TRUE(Window().Command(command)->isEnabled()) << command.toStdString();
    }
    Key(Qt::Key_F6);
    for (const QString& command : rowCommands) {
        EXPECT_TRUE(Window().Command(command)->isEnabled()) << command.toStdString();
    }
}

TEST_F(AllFoldersWindowTest, F6AnEmptySearchAndAllFoldersOffLeaveTheResults) {
    const struct {
        const char* Name;
        std::function<void(AllFoldersWindowTest&)> Leave;
        const char* SearchText;
        bool AllFolders;
    } ways[] = {
        {"F6", [](AllFoldersWindowTest& test) { test.Key(Qt::Key_F6); }, "", true},
        {"Enter on the empty box", [](AllFoldersWindowTest& test) { test.Search(""); }, "", true},
        {"All folders off",
         [](AllFoldersWindowTest& test) {
             // The mnemonic clicks the box a moment after the key.
             test.Key(Qt::Key_A, Qt::AltModifier);
             WAIT_FOR(!test.Window().chkAllFolders->isChecked());
         },
         "sun", false},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.Name);
        Search("sun");
        ASSERT_TRUE(ResultsShown());
        way.Leave(*this);
        EXPECT_FALSE(ResultsShown());
        EXPECT_EQ(Window().edtSearch->text(), way.SearchText);
        EXPECT_EQ(Window().chkAllFolders->isChecked(), way.AllFolders);
        EXPECT_EQ(CurrentFolderName(), "Court");
        EXPECT_EQ(ShownRows(), (QStringList{"hail", "sunday", "UNSUNG"}));
        EXPECT_TRUE(Window().Command("btnPrint")->isEnabled());
    }
    // With "All folders" off, Enter searches the current folder as before.
    Search("sun", false);
    EXPECT_FALSE(ResultsShown());
    EXPECT_EQ(ShownRows(), (QStringList{"sunday", "UNSUNG"}));
}

TEST_F(AllFoldersWindowTest, FolderCommandsShowTheCurrentFolderAgainFirst) {
    const struct {
        const char* Name;
        Qt::Key Key;
        std::function<void(TScriptedDialogs&)> Answer;
        QStringList Folders;
    } cases[] = {
        {"New Folder",
         Qt::Key_E,
         [](TScriptedDialogs& d) { d.TypedNames = {"Memos"}; },
         {"Clinic", "Court", "Letters", "Memos"}},
        {"Rename Folder",
         Qt::Key_Q,
         [](TScriptedDialogs& d) { d.TypedNames = {"Notes"}; },
         {"Clinic", "Court", "Letters", "Notes"}},
        {"Delete Folder",
         Qt::Key_W,
         [](TScriptedDialogs& d) { d.ConfirmAnswers = {mrOk}; },
         {"Clinic", "Court", "Letters"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Search("sun");
        c.Answer(m_dialogs);
        Key(c.Key, Qt::ControlModifier);
        EXPECT_FALSE(ResultsShown());
        QStringList folders;
        const QAbstractItemModel& names = *Window().gridNames->model();
        for (int row = 0; row < names.rowCount(); ++row) {
            folders.append(names.index(row, 0).data().toString());
        }
        EXPECT_EQ(folders, c.Folders);
        EXPECT_TRUE(Window().chkAllFolders->isChecked());
        EXPECT_TRUE(Window().Command("dxBarLargeButton4")->isEnabled());
    }
}

TEST_F(AllFoldersWindowTest, AllFoldersStartsOffAndAltASwitchesIt) {
    EXPECT_FALSE(Window().chkAllFolders->isChecked());
    EXPECT_EQ(Window().chkAllFolders->text(), "&All folders");
    // Alt held, A, Alt released, as the keyboard gives them.
    QLineEdit* box = Window().edtSearch;
    box->setFocus();
    QTest::keyPress(box, Qt::Key_Alt);
    QTest::keyClick(box, Qt::Key_A, Qt::AltModifier);
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Alt, Qt::AltModifier);
    // The mnemonic clicks the box a moment after the key.
    WAIT_FOR(Window().chkAllFolders->isChecked());
    // Alt went with a key, so the command bar's key tips stay away; the keys stay in the
    // search box, so Enter searches every folder.
    EXPECT_EQ(Window().dxRibbon1->KeyTipLevel(), 0);
    EXPECT_EQ(QApplication::focusWidget(), box);
    QTest::keyClicks(box, "sun");
    Key(Qt::Key_Return);
    EXPECT_TRUE(ResultsShown());
    // A click on the box leaves the keys there too.
    QTest::mouseClick(Window().chkAllFolders, Qt::LeftButton);
    EXPECT_FALSE(Window().chkAllFolders->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), box);
}

}  // namespace
}  // namespace scrivello
