/*
 * Checks the dialog that asks whether to save changes on closing: its texts, its buttons and their
 * tab order, and the result each way of answering gives. It also checks that TUiDialogs shows this
 * dialog modally and returns the answer. A single dialog object is reused for every answering
 * case, so each showing must start from the same state whatever the previous answer left behind.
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
#include "ui/dialogs/dlgClose.h"

namespace scrivello {
namespace {

TEST(TfrmCloseTest, ShowsTheQuestionWithYesNoCancelInTabOrder) {
    TfrmClose dialog;
    EXPECT_EQ(dialog.windowTitle(), "Scrivello");
    QStringList lines;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) lines.append(label->text());
    EXPECT_EQ(lines, (QStringList{"This file has changed.", "Do you want to save the changes?"}));
    EXPECT_EQ(dialog.btnYes->text(), "&Yes");
    EXPECT_EQ(dialog.btnNo->text(), "&No");
    EXPECT_EQ(dialog.btnCancel->text(), "&Cancel");
    // Tab goes from Yes to No to Cancel.
    EXPECT_EQ(dialog.btnYes->nextInFocusChain(), dialog.btnNo);
    EXPECT_EQ(dialog.btnNo->nextInFocusChain(), dialog.btnCancel);
    EXPECT_TRUE(dialog.btnYes->isDefault());
}

TEST(TfrmCloseTest, EveryWayOfAnsweringGivesItsResult) {
    struct TCase {
        const char* Name;
        std::function<void(TfrmClose&)> Answer;
        int Expected;
    };
    const TCase cases[] = {
        {"Enter", [](TfrmClose&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); },
         mrYes},
        {"Escape", [](TfrmClose& d) { QTest::keyClick(&d, Qt::Key_Escape); }, mrCancel},
        {"title-bar close", [](TfrmClose& d) { d.close(); }, mrCancel},
        {"No", [](TfrmClose& d) { d.btnNo->click(); }, mrNo},
        {"Cancel", [](TfrmClose& d) { d.btnCancel->click(); }, mrCancel},
        {"Alt+N", [](TfrmClose& d) { QTest::keyClick(&d, Qt::Key_N, Qt::AltModifier); }, mrNo},
    };
    TfrmClose dialog;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        dialog.open();
        WAIT_FOR(QApplication::activeModalWidget() == &dialog && dialog.isActiveWindow());
        // Each showing starts on Yes, also after an earlier answer moved the focus.
        EXPECT_EQ(QApplication::focusWidget(), dialog.btnYes);
        c.Answer(dialog);
        WAIT_FOR(!dialog.isVisible());
        EXPECT_EQ(dialog.result(), c.Expected);
        // The focus is moved to Cancel, so the next showing has to put it back on Yes itself.
        dialog.btnCancel->setFocus();
    }
}

TEST(TfrmCloseTest, ModalQuestionReturnsTheAnswer) {
    TUiDialogs dialogs;
    // The answer is queued before AskSaveChanges blocks in its modal loop. The timer fires inside
    // that loop and waits until the dialog is visible.
    QTimer::singleShot(0, [&dialogs] {
        WAIT_FOR(dialogs.frmClose()->isVisible());
        dialogs.frmClose()->btnNo->click();
    });
    EXPECT_EQ(dialogs.AskSaveChanges(), mrNo);
    QTimer::singleShot(0, [&dialogs] {
        WAIT_FOR(dialogs.frmClose()->isVisible());
        // Closing without pressing a button answers Cancel.
        dialogs.frmClose()->close();
    });
    EXPECT_EQ(dialogs.AskSaveChanges(), mrCancel);
}

}  // namespace
}  // namespace scrivello
