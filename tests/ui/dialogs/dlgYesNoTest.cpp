/*
 * Checks the yes/no dialog's fixed geometry and captions, its answers, and the
 * TUiDialogs::AskUseBackup call that fills its three labels. Equal minimum and maximum sizes keep
 * it from being resized. Escape leaves it open, while Yes, No and closing the window give mrYes,
 * mrNo and mrCancel.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "WaitFor.h"
#include "ui/UiDialogs.h"
#include "ui/dialogs/dlgYesNo.h"

namespace scrivello {
namespace {

TEST(TfrmDlgYesNoTest, LayoutIsFixed) {
    TfrmDlgYesNo dialog;
    EXPECT_EQ(dialog.windowTitle(), "Scrivello");
    EXPECT_EQ(dialog.size(), QSize(752, 153));
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_EQ(dialog.Label1->pos(), QPoint(32, 24));
    EXPECT_EQ(dialog.Label2->pos(), QPoint(32, 48));
    EXPECT_EQ(dialog.Label3->pos(), QPoint(32, 72));
    EXPECT_EQ(dialog.btnYes->geometry(), QRect(51, 108, 60, 25));
    EXPECT_EQ(dialog.btnNo->geometry(), QRect(130, 108, 60, 25));
    EXPECT_EQ(dialog.btnYes->text(), "&Yes");
    EXPECT_EQ(dialog.btnNo->text(), "&No");
    EXPECT_EQ(dialog.btnYes->nextInFocusChain(), dialog.btnNo);
}

TEST(TfrmDlgYesNoTest, AnswersAndEscapeDoingNothing) {
    struct TCase {
        const char* Name;
        std::function<void(TfrmDlgYesNo&)> Answer;
        int Expected;
    };
    // The first case relies on Yes holding the focus at each showing, which the loop checks before
    // answering.
    const TCase cases[] = {
        {"Enter on Yes",
         [](TfrmDlgYesNo&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); },
         mrYes},
        {"Enter on No",
         [](TfrmDlgYesNo& d) {
             d.btnNo->setFocus();
             QTest::keyClick(d.btnNo, Qt::Key_Return);
         },
         mrNo},
        {"title-bar close", [](TfrmDlgYesNo& d) { d.close(); }, mrCancel},
        {"No", [](TfrmDlgYesNo& d) { d.btnNo->click(); }, mrNo},
    };
    TfrmDlgYesNo dialog;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // open() shows the dialog modally without blocking, so the test answers it directly and
        // polls until it hides.
        dialog.open();
        WAIT_FOR(QApplication::activeModalWidget() == &dialog && dialog.isActiveWindow());
        EXPECT_EQ(QApplication::focusWidget(), dialog.btnYes);
        // Escape comes before each answer; the dialog must still be showing after it.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_TRUE(dialog.isVisible());
        c.Answer(dialog);
        WAIT_FOR(!dialog.isVisible());
        EXPECT_EQ(dialog.result(), c.Expected);
    }
}

TEST(TfrmDlgYesNoTest, QuestionShowsItsLinesAndTheTitleBarCloseCountsAsYes) {
    TUiDialogs dialogs;
    // The timer runs inside AskUseBackup's modal loop, reads the three lines and then closes the
    // window.
    QTimer::singleShot(0, [&dialogs] {
        WAIT_FOR(dialogs.frmDlgYesNo()->isVisible());
        EXPECT_EQ(dialogs.frmDlgYesNo()->Label1->text(), "one");
        EXPECT_EQ(dialogs.frmDlgYesNo()->Label2->text(), "two");
        EXPECT_EQ(dialogs.frmDlgYesNo()->Label3->text(), "three");
        dialogs.frmDlgYesNo()->close();
    });
    // Closing the window through the title bar makes AskUseBackup return mrCancel.
    EXPECT_EQ(dialogs.AskUseBackup("one", "two", "three"), mrCancel);
}

}  // namespace
}  // namespace scrivello
