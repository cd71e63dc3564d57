#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/UiDialogs.h"
#include "ui/dialogs/dlgClose.h"
#include "ui/dialogs/dlgConfirm.h"
#include "ui/dialogs/dlgName.h"
#include "ui/dialogs/dlgProgress.h"
#include "ui/dialogs/dlgYesNo.h"

namespace scrivello {
namespace {

// Shows dialog without waiting for it, checks it, hides it again.
template <typename TCheck>
void WhileShown(QDialog& dialog, TCheck check) {
    dialog.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    check();
    dialog.hide();
}

TEST(TFixedDialogTest, EveryDialogIsFixedAndCentredOnItsOwnerEachTimeItIsShown) {
    QWidget owner;
    // Within the 800 by 600 offscreen screen, which a dialog is kept on.
    owner.setGeometry(20, 10, 760, 480);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    const std::vector<std::pair<const char*, QDialog*>> dialogs = {
        {"close", new TfrmClose(&owner)},
        {"recovery", new TfrmDlgYesNo(&owner)},
        {"name", new TfrmName(&owner)},
        {"confirmation", new TfrmConfirm(&owner)},
        {"progress", new TfrmDlgProgress(&owner)},
    };
    for (const auto& [name, shown] : dialogs) {
        SCOPED_TRACE(name);
        QDialog* dialog = shown;  // a structured binding cannot be captured by every compiler
        for (const QPoint ownerPlace : {QPoint(20, 10), QPoint(20, 90)}) {
            owner.move(ownerPlace);
            // Moved by the user on the last showing: the next one is centred again.
            dialog->move(0, 0);
            WhileShown(*dialog, [&] {
                EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
                const QPoint offset =
                    dialog->frameGeometry().center() - owner.frameGeometry().center();
                EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
                EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMinMaxButtonsHint);
            });
        }
    }
}

TEST(TFixedDialogTest, CaptionsAreTheApplicationTitleExceptTheNameDialog) {
    EXPECT_EQ(TfrmName().windowTitle(), "Name");
    EXPECT_EQ(TfrmConfirm().windowTitle(), "Scrivello");
    EXPECT_EQ(TfrmDlgProgress().windowTitle(), "Scrivello");
    EXPECT_EQ(TfrmClose().windowTitle(), "Scrivello");
}

}  // namespace
}  // namespace scrivello
