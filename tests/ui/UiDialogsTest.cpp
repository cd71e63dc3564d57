#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "ui/UiDialogs.h"

namespace scrivello {
namespace {

TEST(TUiDialogsTest, MessagesAndErrorsAreBoxesCaptionedWithTheTitle) {
    TUiDialogs dialogs;
    for (bool error : {false, true}) {
        SCOPED_TRACE(error);
        QString caption, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            caption = box->windowTitle();
            text = box->text();
            icon = box->icon();
            box->accept();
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

}  // namespace
}  // namespace scrivello
