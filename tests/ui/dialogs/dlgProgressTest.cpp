/*
 * Checks the progress dialog that TUiDialogs shows with ShowProgress, advances with SetProgress
 * and hides with CloseProgress. SetProgress runs pending events, so a queued timer fires inside
 * it, while input to the owner is held off and the dialog ignores Escape and close. After
 * CloseProgress the owner takes keys again, and each new ShowProgress resets the label and the
 * bar.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/UiDialogs.h"
#include "ui/dialogs/dlgProgress.h"

namespace scrivello {
namespace {

TEST(TfrmDlgProgressTest, RunsPendingMessagesWhileTheOwnerTakesNoInput) {
    QWidget owner;
    auto* edit = new QLineEdit(&owner);
    (new QVBoxLayout(&owner))->addWidget(edit);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    edit->setFocus();
    TUiDialogs dialogs;
    dialogs.SetOwner(&owner);
    TfrmDlgProgress* dialog = dialogs.frmDlgProgress();
    EXPECT_EQ(dialog->cxProgressBar1->minimum(), 0);
    EXPECT_EQ(dialog->cxProgressBar1->maximum(), 100);

    dialogs.ShowProgress("Deleting records");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->Label1->text(), "Deleting records");
    EXPECT_EQ(dialog->cxProgressBar1->value(), 0);
    bool pendingRan = false;
    QTimer::singleShot(0, [&pendingRan] { pendingRan = true; });
    // The zero-delay timer queued just before can only have run if SetProgress processes pending
    // events.
    dialogs.SetProgress(40);
    EXPECT_TRUE(pendingRan);
    EXPECT_EQ(dialog->cxProgressBar1->value(), 40);
    // Keys typed into the owner while the loop runs do not reach it; neither Escape nor the
    // title-bar close end the progress dialog.
    QTest::keyClick(owner.windowHandle(), Qt::Key_A);
    QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
    dialog->close();
    dialogs.SetProgress(80);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(edit->text(), "");

    dialogs.CloseProgress();
    EXPECT_FALSE(dialog->isVisible());
    // The owner must be active again before a key sent to it can reach the edit.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    QTest::keyClick(owner.windowHandle(), Qt::Key_B);
    EXPECT_EQ(edit->text(), "b");

    // The next use starts from 0 with its own label.
    dialogs.ShowProgress("Pasting data from clipboard");
    EXPECT_EQ(dialog->Label1->text(), "Pasting data from clipboard");
    EXPECT_EQ(dialog->cxProgressBar1->value(), 0);
    dialogs.CloseProgress();
}

}  // namespace
}  // namespace scrivello
