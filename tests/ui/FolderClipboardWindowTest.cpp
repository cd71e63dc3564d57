// Folder commands, search box and clipboard driven through the real window and its real
// dialogs on the offscreen platform: keys and clicks as a user gives them, each dialog
// answered by a step queued before the key that opens it.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "ModalAnswer.h"
#include "WaitFor.h"
#include "app/AppTestSupport.h"
#include "app/ClipboardCommands.h"
#include "app/FolderCommands.h"
#include "app/models/DetailsModel.h"
#include "app/models/FoldersModel.h"
#include "ui/UiDialogs.h"
#include "ui/WindowFixture.h"
#include "ui/dialogs/dlgConfirm.h"
#include "ui/dialogs/dlgName.h"
#include "ui/dialogs/dlgProgress.h"
#include "ui/frmMain.h"
#include "ui/views/DetailsGrid.h"
#include "ui/views/FoldersGrid.h"

namespace scrivello {
namespace {

// Waits until window is the active window, the one that takes the keys. (A dialog's own
// window counts as active as soon as its owner is, so that test does not serve.)
bool WaitUntilActive(QWidget* window) {
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

QClipboard& Clipboard() {
    return *QGuiApplication::clipboard();
}

// The clipboard's content as another program sees it: its formats and its text.
QString ClipboardContent() {
    const QMimeData* data = Clipboard().mimeData();
    if (!data || data->formats().isEmpty()) return "<empty>";
    return data->formats().join(",") + ":" + data->text();
}

class FolderClipboardWindowTest : public TWindowTest<TUiDialogs> {
  protected:
    void SetUp() override {
        Clipboard().clear();
        TWindowTest::SetUp();
        // An error box would wait for a person: it is closed and counted instead.
        QObject::connect(&m_errorWatch, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box && box->icon() == QMessageBox::Critical) {
                m_errors.append(box->text());
                box->reject();
            }
        });
        m_errorWatch.start(20);
    }
    void TearDown() override {
        m_errorWatch.stop();
        EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join(" | ").toStdString();
    }

    int StoredRows() { return static_cast<int>(Window().orbMemos.Common().StoredCount()); }

    // Queues the answer to a dialog that the next key opens: once dialog is up and active,
    // answer runs.
    template <typename TDialog>
    void WhenShown(TDialog* dialog, std::function<void(TDialog&)> answer) {
        AnswerModal<TDialog>([dialog, answer](TDialog& shown) {
            ASSERT_EQ(&shown, dialog);
            ASSERT_TRUE(WaitUntilActive(dialog));
            answer(shown);
        });
    }

    // Types text into the name dialog over what it shows, then presses Enter.
    static void TypeName(TfrmName& dialog, const QString& text) {
        QTest::keyClicks(dialog.edtNew, text);
        QTest::keyClick(dialog.edtNew, Qt::Key_Return);
    }

    // Queues the answer to the message box that the next step shows: its text goes to
    // m_messages, then OK.
    void WhenMessageShown() {
        AnswerModal<QMessageBox>([this](QMessageBox& box) {
            m_messages.append(box.text());
            QTest::keyClick(&box, Qt::Key_Return);
        });
    }

    TfrmName* frmName() { return m_dialogs.frmName(); }
    TfrmConfirm* frmConfirm() { return m_dialogs.frmConfirm(); }
    TfrmDlgProgress* frmDlgProgress() { return m_dialogs.frmDlgProgress(); }

    QTimer m_errorWatch;
    QStringList m_errors;
    QStringList m_messages;
};

TEST_F(FolderClipboardWindowTest, NewFolderTakesTheTrimmedNameAndRefusesATakenOne) {
    Window().edtSearch->setFocus();
    WhenShown<TfrmName>(frmName(), [](TfrmName& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Name");
        EXPECT_EQ(QApplication::focusWidget(), dialog.edtNew);
        TypeName(dialog, "  Letters  ");
    });
    Key(Qt::Key_E, Qt::ControlModifier);
    EXPECT_FALSE(frmName()->isVisible());
    EXPECT_EQ(CurrentFolderName(), "Letters");
    EXPECT_TRUE(Details().isEnabled());
    EXPECT_TRUE(Window().Command("btnPrint")->isEnabled());
    ASSERT_TRUE(WaitUntilActive(&Window()));
    EXPECT_EQ(QApplication::focusWidget(), &Details());

    // A taken name is refused with the message; the dialog stays open until Escape, and
    // the table is back on the folder that was current.
    Fill({{"Notes", {}}});
    GoToFolder(Library(), 1);
    WhenShown<TfrmName>(frmName(), [this](TfrmName& dialog) {
        WhenMessageShown();
        TypeName(dialog, "Notes");
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(WaitUntilActive(&dialog));
        EXPECT_EQ(dialog.edtNew->text(), "Notes");
        QTest::keyClick(dialog.edtNew, Qt::Key_Escape);
    });
    Key(Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(m_messages, QStringList{kSNameTaken});
    EXPECT_EQ(Window().orbCards.RecordCount(), 2);
    EXPECT_EQ(CurrentFolderName(), "Letters");
    EXPECT_EQ(Window().gridNames->currentIndex().data().toString(), "Letters");
}

TEST_F(FolderClipboardWindowTest, RenameToOtherCaseIsKeptUntilSavedAndCancelChangesNothing) {
    Fill({{"Letters", {"Dear Sir"}}, {"Notes", {}}});
    GoToFolder(Library(), 1);
    Window().gridNames->setFocus();
    WhenShown<TfrmName>(frmName(), [](TfrmName& dialog) {
        EXPECT_EQ(dialog.edtNew->selectedText(), "Letters");
        TypeName(dialog, "LETTERS");
    });
    Key(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(CurrentFolderName(), "LETTERS");
    EXPECT_EQ(Window().orbCards.State(), dsEdit);
    EXPECT_TRUE(Window().IsDataChanged());
    ASSERT_TRUE(WaitUntilActive(&Window()));
    EXPECT_EQ(QApplication::focusWidget(), Window().gridNames);

    Library().DataFiles().ClearDataChanged();
    WhenShown<TfrmName>(frmName(), [](TfrmName& dialog) {
        QTest::keyClicks(dialog.edtNew, "Other");
        dialog.CancelBtn->click();
    });
    Key(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(CurrentFolderName(), "LETTERS");
    ASSERT_TRUE(WaitUntilActive(&Window()));
    EXPECT_EQ(QApplication::focusWidget(), Window().gridNames);

    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(Window().orbCards.State(), dsBrowse);
    EXPECT_FALSE(Window().IsDataChanged());
    EXPECT_EQ(ShownRows(), QStringList{"Dear Sir"});
}

TEST_F(FolderClipboardWindowTest, DeleteFolderDeletesEveryRowWhileTheWindowTakesNoInput) {
    QStringList rows;
    for (int i = 0; i < 250; ++i) rows.append(QString(i % 2 ? "sun %1" : "rain %1").arg(i));
    Fill({{"Other", {"sunny", "cloudy"}}, {"Notes", rows}});
    Window().edtSearch->setFocus();
    QTest::keyClicks(Window().edtSearch, "sun");
    Key(Qt::Key_Return);
    ASSERT_EQ(ShownRows().size(), 125);

    // Every step of the progress bar lets window messages run: a click on the other folder
    // and New Folder's key arrive then, and must change nothing.
    QList<int> progress;
    const auto watch = QObject::connect(
        frmDlgProgress()->cxProgressBar1, &QProgressBar::valueChanged, [&](int value) {
            progress.append(value);
            // "Other" stands after "Notes" in the folders grid.
            const QModelIndex other = Window().gridNames->model()->index(1, 0);
            const QPoint place = Window().gridNames->viewport()->mapTo(
                &Window(), Window().gridNames->visualRect(other).center());
            QTest::mouseClick(Window().windowHandle(), Qt::LeftButton, {}, place);
            QTest::keyClick(Window().windowHandle(), Qt::Key_E, Qt::ControlModifier);
        });
    QString question;
    WhenShown<TfrmConfirm>(frmConfirm(), [&question](TfrmConfirm& dialog) {
        question = dialog.lblConfirm->text();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    Key(Qt::Key_W, Qt::ControlModifier);
    QObject::disconnect(watch);
    EXPECT_EQ(question, "WARNING: Are you sure you want to delete ENTIRE FOLDER 'Notes'?");
    EXPECT_EQ(frmDlgProgress()->Label1->text(), "Deleting records");
    EXPECT_EQ(progress, (QList<int>{40, 80}));
    EXPECT_FALSE(frmDlgProgress()->isVisible());
    EXPECT_FALSE(frmName()->isVisible());
    EXPECT_EQ(Window().orbCards.RecordCount(), 1);
    EXPECT_EQ(StoredRows(), 2);
    // The search is still in force, in the folder that is left.
    EXPECT_EQ(Window().edtSearch->text(), "sun");
    EXPECT_EQ(CurrentFolderName(), "Other");
    EXPECT_EQ(ShownRows(), QStringList{"sunny"});
    ASSERT_TRUE(WaitUntilActive(&Window()));
}

// Deleting the last folder disables both grids; the keys then go to the search box, from
// either grid, and never to the text style boxes.
TEST_F(FolderClipboardWindowTest, DeletingTheLastFolderLeavesTheKeysInTheSearchBox) {
    for (const bool fromFolders : {true, false}) {
        SCOPED_TRACE(fromFolders);
        Fill({{"Notes", {"one"}}});
        QWidget* grid = fromFolders ? static_cast<QWidget*>(Window().gridNames) : &Details();
        grid->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), grid);
        const QString font = Window().comboFont->currentText();
        WhenShown<TfrmConfirm>(frmConfirm(), [](TfrmConfirm& dialog) {
            QTest::keyClick(dialog.cmdYes, Qt::Key_Return);
        });
        Key(Qt::Key_W, Qt::ControlModifier);
        ASSERT_EQ(Window().orbCards.RecordCount(), 0);
        ASSERT_TRUE(WaitUntilActive(&Window()));
        EXPECT_EQ(QApplication::focusWidget(), Window().edtSearch);
        Key(Qt::Key_Z);
        EXPECT_EQ(Window().edtSearch->text(), "z");
        EXPECT_EQ(Window().comboFont->currentText(), font);
        Window().edtSearch->clear();
    }
}

// The grid's own question before deleting rows gives the keys back to the grid, whatever
// the answer.
TEST_F(FolderClipboardWindowTest, AfterTheRowDeleteQuestionTheKeysAreBackInTheGrid) {
    struct TCase {
        const char* Name;
        Qt::KeyboardModifiers Modifiers;
        QMessageBox::StandardButton Answer;
        QStringList RowsLeft;
    };
    const TCase cases[] = {
        {"Delete, Yes", Qt::NoModifier, QMessageBox::Yes, {"b", "c"}},
        {"Ctrl+Delete, No", Qt::ControlModifier, QMessageBox::No, {"b", "c"}},
        {"Ctrl+Delete, Yes", Qt::ControlModifier, QMessageBox::Yes, {"c"}},
    };
    Fill({{"Notes", {"a", "b", "c"}}});
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Details().setFocus();
        Details().setCurrentIndex(Details().Model().index(Details().Model().FirstRecordRow(), 0));
        Details().selectRow(Details().Model().FirstRecordRow());
        ASSERT_EQ(QApplication::focusWidget(), &Details());
        QString question;
        AnswerModal<QMessageBox>([&](QMessageBox& box) {
            question = box.text();
            box.button(c.Answer)->click();
        });
        Key(Qt::Key_Delete, c.Modifiers);
        EXPECT_EQ(question, "Delete record?");
        EXPECT_EQ(ShownRows(), c.RowsLeft);
        ASSERT_TRUE(WaitUntilActive(&Window()));
        EXPECT_EQ(QApplication::focusWidget(), &Details());
        // Answering No keeps the selection, so a second Delete asks again.
        if (c.Answer == QMessageBox::No) {
            EXPECT_EQ(Details().SelectedRows(),
                      std::vector<int>{Details().Model().FirstRecordRow()});
        }
    }
}

TEST_F(FolderClipboardWindowTest, SearchBoxFindsWhatWasTypedAndNewFolderOnlyEmptiesIt) {
    Fill({{"Letters", {"He is 5'2\" tall", "52", "yes [inaudible] no", "bed", "Sunday", "suit"}}});
    Details().setFocus();
    Key(Qt::Key_F3);
    EXPECT_EQ(QApplication::focusWidget(), Window().edtSearch);
    const struct {
        const char* Text;
        QStringList Expected;
    } cases[] = {
        {"5'2\"", {"He is 5'2\" tall"}},
        {"[inaudible]", {"yes [inaudible] no"}},
        {"SUN", {"Sunday"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        Window().edtSearch->clear();
        QTest::keyClicks(Window().edtSearch, c.Text);
        Key(Qt::Key_Return);
        EXPECT_EQ(ShownRows(), c.Expected);
    }

    WhenShown<TfrmName>(frmName(), [](TfrmName& dialog) { TypeName(dialog, "Notes"); });
    Key(Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(Window().edtSearch->text(), "");
    ASSERT_TRUE(WaitUntilActive(&Window()));
    GoToFolder(Library(), 1);
    EXPECT_EQ(ShownRows(), QStringList{"Sunday"});
    // Enter on the empty box shows every row again.
    Window().edtSearch->setFocus();
    Key(Qt::Key_Return);
    EXPECT_EQ(ShownRows().size(), 6);
}

TEST_F(FolderClipboardWindowTest, PasteAddsTheLinesAndEmptiesTheClipboard) {
    Fill({{"Letters", {"b"}}});
    Clipboard().setText("c\r\na\r\n\r\nd\r\n");
    Window().Command("dxBarLargeButton2")->trigger();
    EXPECT_EQ(ShownRows(), (QStringList{"", "a", "b", "c", "d"}));
    EXPECT_EQ(frmDlgProgress()->Label1->text(), "Pasting data from clipboard");
    EXPECT_FALSE(frmDlgProgress()->isVisible());
    EXPECT_EQ(ClipboardContent(), "<empty>");

    Clipboard().setText("one line");
    Window().Command("dxBarLargeButton2")->trigger();
    EXPECT_EQ(ShownRows(), (QStringList{"", "a", "b", "c", "d", "one line"}));
    EXPECT_EQ(ClipboardContent(), "<empty>");
}

TEST_F(FolderClipboardWindowTest, CtrlVWithOneLineLandsInTheFocusedRowsEditor) {
    Fill({{"Letters", {"alpha", "omega"}}});
    Clipboard().setText("beta");

    // In the grid without an open editor: the focused row's editor opens with the line.
    ClickRow(Details(), 1);
    Key(Qt::Key_V, Qt::ControlModifier);
    QLineEdit* editor = Details().CellEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "beta");
    EXPECT_EQ(ClipboardContent(), "text/plain:beta");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([this] { return ShownRows() == QStringList{"beta", "omega"}; }));

    // In an open editor: the line goes in at the caret.
    ClickRow(Details(), 2);
    Key(Qt::Key_F2);
    editor = Details().CellEditor();
    ASSERT_NE(editor, nullptr);
    editor->setCursorPosition(1);
    Key(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor->text(), "obetamega");
    EXPECT_EQ(ClipboardContent(), "text/plain:beta");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([this] {
        return ShownRows() == QStringList{"beta", "obetamega"};
    }));
    EXPECT_EQ(StoredRows(), 2);
}

TEST_F(FolderClipboardWindowTest, CtrlVWithLinesAddsThemAlsoWhileACellIsEdited) {
    Fill({{"Letters", {"alpha"}}});
    Clipboard().setText("c\nb");
    ClickRow(Details(), 1);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(ShownRows(), (QStringList{"alpha", "b", "c"}));
    EXPECT_EQ(ClipboardContent(), "<empty>");
    EXPECT_EQ(Details().CellEditor(), nullptr);
    ASSERT_TRUE(WaitUntilActive(&Window()));
    EXPECT_EQ(QApplication::focusWidget(), &Details());

    // The edit typed so far goes into its own row first.
    ClickRow(Details(), 1);
    Key(Qt::Key_F2);
    QLineEdit* editor = Details().CellEditor();
    ASSERT_NE(editor, nullptr);
    Key(Qt::Key_End);
    QTest::keyClicks(editor, "!");
    Clipboard().setText("e\rd");
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(ShownRows(), (QStringList{"alpha!", "b", "c", "d", "e"}));
    EXPECT_EQ(ClipboardContent(), "<empty>");
    EXPECT_EQ(Window().orbMemos.State(), dsBrowse);
    ASSERT_TRUE(WaitUntilActive(&Window()));
    EXPECT_EQ(QApplication::focusWidget(), &Details());
}

TEST_F(FolderClipboardWindowTest, DeletingTheEditedRowKeepsTheKeysInTheGridForCtrlV) {
    // The row's editor goes with the row; the paste that follows must neither reach for it
    // nor find the keys gone to another control.
    Fill({{"Letters", {"alpha", "beta"}}});
    ClickRow(Details(), 1);
    Key(Qt::Key_F2);
    ASSERT_NE(Details().CellEditor(), nullptr);
    Key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(ShownRows(), QStringList{"beta"});
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == &Details(); }));

    Clipboard().setText("d\ne");
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(ShownRows(), (QStringList{"beta", "d", "e"}));
    EXPECT_EQ(ClipboardContent(), "<empty>");
    ASSERT_TRUE(WaitUntilActive(&Window()));
    EXPECT_EQ(QApplication::focusWidget(), &Details());
}

TEST_F(FolderClipboardWindowTest, AClickAfterSelectAllLeavesOnlyTheClickedRowSelected) {
    // Otherwise the Delete Row(s) that follows takes every row with it.
    Fill({{"Letters", {"a", "b", "c"}}});
    ClickRow(Details(), 1);
    Key(Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(Details().SelectedRows(), (std::vector<int>{1, 2, 3}));
    ClickRow(Details(), 2);
    EXPECT_EQ(Details().SelectedRows(), std::vector<int>{2});
    Key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(ShownRows(), (QStringList{"a", "c"}));
}

TEST_F(FolderClipboardWindowTest, AClipboardWithoutTextIsLeftAsItIsAndNothingIsAdded) {
    Fill({{"Letters", {"alpha"}}});
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const struct {
        const char* Name;
        std::function<void()> Fill;
        bool HasImage;
    } clipboards[] = {
        {"an image", [&] { Clipboard().setImage(picture); }, true},
        {"nothing", [] { Clipboard().clear(); }, false},
    };
    for (const auto& clipboard : clipboards) {
        SCOPED_TRACE(clipboard.Name);
        clipboard.Fill();
        const QString before = ClipboardContent();
        WhenMessageShown();
        Window().Command("dxBarLargeButton2")->trigger();
        ASSERT_TRUE(WaitUntilActive(&Window()));
        ClickRow(Details(), 1);
        WhenMessageShown();
        Key(&Details(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(ShownRows(), QStringList{"alpha"});
        EXPECT_EQ(ClipboardContent(), before);
        const QMimeData* data = Clipboard().mimeData();
        EXPECT_EQ(data && data->hasImage(), clipboard.HasImage);
        EXPECT_EQ(Details().CellEditor(), nullptr);
    }
    EXPECT_EQ(m_messages, QStringList(4, kSNoTextToPaste));
}

TEST_F(FolderClipboardWindowTest, WithoutFoldersPasteSaysSoAndKeepsTheClipboard) {
    Clipboard().setText("a\nb");
    WhenMessageShown();
    Window().Command("dxBarLargeButton2")->trigger();
    EXPECT_EQ(m_messages, QStringList{kSPasteNeedsFolder});
    EXPECT_EQ(StoredRows(), 0);
    EXPECT_EQ(ClipboardContent(), "text/plain:a\nb");
}

TEST_F(FolderClipboardWindowTest, CopyPutsTheSelectedRowsInTheGridsOrder) {
    Fill({{"Letters", {"c", "a\tb", "B", "skip"}}});
    Window().Command("dxBarLargeButton1")->trigger();
    EXPECT_EQ(ClipboardContent(), "text/plain:Details\r\nskip");
    ClickRow(Details(), 3);
    ClickRow(Details(), 1, Qt::ControlModifier);
    ClickRow(Details(), 2, Qt::ControlModifier);
    Window().Command("dxBarLargeButton1")->trigger();
    EXPECT_EQ(ClipboardContent(), "text/plain:Details\r\na\tb\r\nB\r\nc");
    // The grid's own Ctrl+C copies alike; with no row selected only the caption line.
    Details().clearSelection();
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(ClipboardContent(), "text/plain:Details");
}

}  // namespace
}  // namespace scrivello
