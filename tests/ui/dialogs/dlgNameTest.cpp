/*
 * Checks the folder-name dialog's captions, default button, focus order and 49-character limit,
 * and how TUiDialogs::AskFolderName drives it with a name check. The check may rewrite the offered
 * name and returns an error text to refuse it. A refusal shows a message box over the dialog and
 * keeps the dialog open, while Escape or Cancel return mrCancel without touching the caller's
 * name.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "WaitFor.h"
#include "ui/UiDialogs.h"
#include "ui/dialogs/dlgName.h"

namespace scrivello {
namespace {

TEST(TfrmNameTest, LayoutTakesAtMost49Characters) {
    TfrmName dialog;
    EXPECT_EQ(dialog.OKBtn->text(), "&OK");
    EXPECT_EQ(dialog.CancelBtn->text(), "&Cancel");
    EXPECT_TRUE(dialog.OKBtn->isDefault());
    EXPECT_EQ(dialog.edtNew->nextInFocusChain(), dialog.OKBtn);
    EXPECT_EQ(dialog.OKBtn->nextInFocusChain(), dialog.CancelBtn);
    dialog.edtNew->setFocus();
    // Fifty characters are typed and 49 are kept, so the edit's length limit is 49.
    QTest::keyClicks(dialog.edtNew, QString(50, QChar('n')));
    EXPECT_EQ(dialog.edtNew->text(), QString(49, QChar('n')));
}

// Answers the message box the name dialog shows over itself, adding its text to messages.
void AnswerMessageBox(QStringList& messages) {
    // ASSERT in a void helper only leaves this function, so the caller goes on even if no box
    // appears.
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; }));
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    EXPECT_EQ(box->windowTitle(), "Scrivello");
    messages.append(box->text());
    box->accept();
}

TEST(TfrmNameTest, RefusedNameKeepsTheDialogOpenUntilAnAcceptedOneOrCancel) {
    QWidget owner;
    TUiDialogs dialogs;
    dialogs.SetOwner(&owner);
    TfrmName* dialog = dialogs.frmName();
    QStringList offered, messages;
    // Records each offered text, trims it in place, and refuses only "Taken": "  Taken " becomes
    // "Taken" and is refused, while " Letters " becomes "Letters" and is accepted.
    const TFolderNameCheck check = [&offered](QString& name) {
        offered.append(name);
        name = name.trimmed();
        return name == "Taken" ? QStringLiteral("Taken already.") : QString();
    };

    // Opens with all of the given text selected in edtNew; Enter offers the typed text.
    QTimer::singleShot(0, [&] {
        WAIT_FOR(QApplication::activeModalWidget() == dialog && dialog->isActiveWindow());
        EXPECT_EQ(QApplication::focusWidget(), dialog->edtNew);
        EXPECT_EQ(dialog->edtNew->selectedText(), "Old name");
        QTest::keyClicks(dialog->edtNew, "  Taken ");
        // The refused name opens a modal box inside the Return key press below, so a timer queued
        // first answers it from that box's loop.
        QTimer::singleShot(0, [&] { AnswerMessageBox(messages); });
        QTest::keyClick(dialog->edtNew, Qt::Key_Return);
        // Still open, showing the rewritten name; the focus is back in the dialog.
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->edtNew->text(), "Taken");
        dialog->edtNew->setText(" Letters ");
        QTest::keyClick(dialog->edtNew, Qt::Key_Return);
    });
    QString name = "Old name";
    EXPECT_EQ(dialogs.AskFolderName(name, check), mrOk);
    EXPECT_EQ(name, "Letters");
    // Both texts reach the check untrimmed; only the accepted, trimmed one is written back to
    // name.
    EXPECT_EQ(offered, (QStringList{"  Taken ", " Letters "}));
    EXPECT_EQ(messages, QStringList{"Taken already."});

    // Escape and Cancel answer mrCancel and leave the name as it was.
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape);
        QTimer::singleShot(0, [&] {
            WAIT_FOR(QApplication::activeModalWidget() == dialog && dialog->isActiveWindow());
            QTest::keyClicks(dialog->edtNew, "Other");
            if (escape) {
                QTest::keyClick(dialog->edtNew, Qt::Key_Escape);
            } else {
                dialog->CancelBtn->click();
            }
        });
        name = "Letters";
        EXPECT_EQ(dialogs.AskFolderName(name, check), mrCancel);
        EXPECT_EQ(name, "Letters");
    }
}

}  // namespace
}  // namespace scrivello
