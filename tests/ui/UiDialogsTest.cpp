/*
 * Checks the dialogs and the error handling of the application object. The real dialogs show
 * messages and errors in boxes titled "Scrivello", with an information or critical icon. An
 * exception thrown inside a signal handler reaches the error dialogs set on TApplication: an
 * EAppError is shown, an EAbort is shown nowhere, and later events are still handled.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "ModalAnswer.h"
#include "WaitFor.h"
#include "app/AppError.h"
#include "app/AppTestSupport.h"
#include "db/DbError.h"
#include "ui/Application.h"
#include "ui/UiDialogs.h"

namespace scrivello {
namespace {

TEST(TUiDialogsTest, MessagesAndErrorsAreBoxesCaptionedWithTheTitle) {
    TUiDialogs dialogs;
    for (bool error : {false, true}) {
        SCOPED_TRACE(error);
        QString caption, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // The answer is set up before the call, because ShowError and ShowMessage block until the
        // box is closed. The callback reads the box and then accepts it.
        AnswerModal<QMessageBox>([&](QMessageBox& box) {
            caption = box.windowTitle();
            text = box.text();
            icon = box.icon();
            box.accept();
        });
        if (error) {
            dialogs.ShowError("Stream write error");
        } else {
            dialogs.ShowMessage("Backup file /p/mydata.backup not found.");
        }
        EXPECT_EQ(caption, "Scrivello");
        EXPECT_EQ(text, error ? "Stream write error" : "Backup file /p/mydata.backup not found.");
        EXPECT_EQ(icon, error ? QMessageBox::Critical : QMessageBox::Information);
    }
}

TEST(TApplicationTest, ErrorOfACommandGoesToTheErrorBoxAndTheProgramGoesOn) {
    TScriptedDialogs dialogs;
    // The scripted dialogs receive the errors. They are removed again at the end, so later tests
    // do not write into a destroyed object.
    TApplication::Instance()->SetErrorDialogs(&dialogs);
    QPushButton button("Save");
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&clicks] {
        if (++clicks == 1) throw EAppError("Unable to write to /p/quorvel.config");
    });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    // Only the first click throws. The second click reaching the slot, so that clicks is 2, shows
    // that the exception did not stop event handling.
    QTest::mouseClick(&button, Qt::LeftButton);
    TApplication::Instance()->SetErrorDialogs(nullptr);
    EXPECT_EQ(dialogs.Errors, QStringList{"Unable to write to /p/quorvel.config"});
    EXPECT_EQ(clicks, 2);
}

TEST(TApplicationTest, SilentStopOfACommandShowsNothing) {
    TScriptedDialogs dialogs;
    TApplication::Instance()->SetErrorDialogs(&dialogs);
    QPushButton button("Post");
    // An EAbort is a silent stop: no error is recorded.
    QObject::connect(&button, &QPushButton::clicked, [] { throw EAbort(); });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    TApplication::Instance()->SetErrorDialogs(nullptr);
    EXPECT_TRUE(dialogs.Errors.isEmpty());
}

}  // namespace
}  // namespace scrivello
