// Undo and Redo in the window: their keys, their state and tooltips, the rows that come back
// shown and selected, and the search box keeping its own typing's undo.

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>

#include "app/AppTestSupport.h"
#include "ui/WindowFixture.h"
#include "ui/frmMain.h"

namespace scrivello {
namespace {

// Each test starts on two folders, with Letters current and holding three rows. The undo history
// is cleared after filling, so the test's own first step is the only thing Undo can take back, and
// Undo starts disabled.
class UndoWindowTest : public TWindowTest<> {
  protected:
    void SetUp() override {
        TWindowTest::SetUp();
        Fill({{"Notes", {"x-ray"}}, {"Letters", {"alpha", "beta", "gamma"}}});
        Library().UndoHistory().Clear();
    }
    QAction& Undo() { return *Window().Command(QStringLiteral("btnUndo")); }
    QAction& Redo() { return *Window().Command(QStringLiteral("btnRedo")); }
};

TEST_F(UndoWindowTest, EveryRowOfAFolderDeletedByKeysComesBackSelectedWithCtrlZ) {
    EXPECT_FALSE(Undo().isEnabled());
    EXPECT_FALSE(Redo().isEnabled());
    Details().setFocus();
    // Ctrl+A selects all three rows of Letters and Ctrl+D deletes them together as one step, which
    // is why the tooltip counts 3 rows.
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_D, Qt::ControlModifier);
    ASSERT_TRUE(ShownRows().isEmpty());
    EXPECT_TRUE(Undo().isEnabled());
    EXPECT_EQ(Undo().toolTip(), "Undo Delete 3 rows");

    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(ShownRows(), (QStringList{"alpha", "beta", "gamma"}));
    // The selection is given as model rows, so the three restored records show as rows 1 to 3.
    EXPECT_EQ(Details().SelectedRows(), (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(Undo().isEnabled());
    EXPECT_TRUE(Redo().isEnabled());
    EXPECT_EQ(Redo().toolTip(), "Redo Delete 3 rows");
    // Undoing back to the starting rows still counts as a change to the data.
    EXPECT_TRUE(Library().IsDataChanged());

    // Both keys of Redo make the step again.
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Y, Qt::KeyboardModifiers(Qt::ControlModifier)},
          std::pair{Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier}}) {
        // Each Redo key removes the three rows again, and Ctrl+Z brings them back, so the second
        // key starts from the same state as the first.
        Key(key, modifiers);
        EXPECT_TRUE(ShownRows().isEmpty());
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(ShownRows().size(), 3);
    }
}

TEST_F(UndoWindowTest, ADeletedFolderComesBackCurrentWithItsRows) {
    // The scripted answerer says OK to the confirmation that Delete Folder asks. Deleting Letters
    // leaves Notes current.
    m_dialogs.ConfirmAnswers = {mrOk};
    Window().Command(QStringLiteral("dxBarButton4"))->trigger();
    ASSERT_EQ(CurrentFolderName(), "Notes");
    Undo().trigger();
    // Undo makes the restored folder current, not the folder that was current when Undo was
    // pressed.
    EXPECT_EQ(CurrentFolderName(), "Letters");
    EXPECT_EQ(ShownRows(), (QStringList{"alpha", "beta", "gamma"}));
}

TEST_F(UndoWindowTest, TheSearchBoxUndoesItsOwnTypingFirstAndTheLibraryAfter) {
    // Row 2 is beta, so deleting it leaves alpha and gamma as a one-row step.
    ClickRow(Details(), 2);
    Key(Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(ShownRows(), (QStringList{"alpha", "gamma"}));

    QLineEdit& search = *Window().edtSearch;
    search.setFocus();
    QTest::keyClicks(&search, "a");
    ASSERT_EQ(search.text(), "a");
    // With the search box focused, Ctrl+Z first goes to the line edit's own undo. That clears the
    // typed a and leaves the library's deletion waiting on Undo.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(search.text(), "");
    EXPECT_EQ(Undo().toolTip(), "Undo Delete 1 row") << "the library's step is still there";

    // With nothing typed to take back, the key undoes the library's last step.
    ASSERT_FALSE(search.isUndoAvailable());
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(Undo().isEnabled());
    EXPECT_EQ(ShownRows(), (QStringList{"alpha", "beta", "gamma"}));
}

}  // namespace
}  // namespace scrivello
