/*
 * Checks the confirmation dialog that TUiDialogs::AskConfirmation shows: its button captions, the
 * focus step from Yes to No, and the result each way of answering gives. Every case queues a
 * zero-delay timer before the call, so the answer runs inside the call's modal loop once the
 * dialog is active. The question read from its label is compared after the call returns.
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
#include "ui/dialogs/dlgConfirm.h"

namespace scrivello {
namespace {

TEST(TfrmConfirmTest, QuestionWithYesAsDefaultAndEveryOtherAnswerCancel) {
    struct TCase {
        const char* Name;
        std::function<void(TfrmConfirm&)> Answer;
        TModalResult Expected;
    };
    // Enter and Alt+Y answer mrOk; the No button, Escape and closing the window all answer
    // mrCancel.
    const TCase cases[] = {
        {"Enter",
         [](TfrmConfirm&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }, mrOk},
        {"Alt+Y", [](TfrmConfirm& d) { QTest::keyClick(&d, Qt::Key_Y, Qt::AltModifier); }, mrOk},
        {"No", [](TfrmConfirm& d) { d.cmdNo->click(); }, mrCancel},
        {"Escape", [](TfrmConfirm& d) { QTest::keyClick(&d, Qt::Key_Escape); }, mrCancel},
        {"title-bar close", [](TfrmConfirm& d) { d.close(); }, mrCancel},
    };
    TUiDialogs dialogs;
    TfrmConfirm* dialog = dialogs.frmConfirm();
    EXPECT_EQ(dialog->cmdYes->text(), "&Yes");
    EXPECT_EQ(dialog->cmdNo->text(), "&No");
    EXPECT_EQ(dialog->cmdYes->nextInFocusChain(), dialog->cmdNo);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QString question;
        QTimer::singleShot(0, [&] {
            WAIT_FOR(QApplication::activeModalWidget() == dialog && dialog->isActiveWindow());
            question = dialog->lblConfirm->text();
            // Each showing starts on Yes, also after an earlier answer moved the focus.
            EXPECT_EQ(QApplication::focusWidget(), dialog->cmdYes);
            c.Answer(*dialog);
            // Leaving the focus on No makes the next case's check prove that the dialog puts it
            // back on Yes.
            dialog->cmdNo->setFocus();
        });
        EXPECT_EQ(dialogs.AskConfirmation(QString("Delete '%1'?").arg(c.Name)), c.Expected);
        EXPECT_EQ(question, QString("Delete '%1'?").arg(c.Name));
    }
}

}  // namespace
}  // namespace scrivello
