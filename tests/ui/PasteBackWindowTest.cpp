// Paste Back on the real window, offscreen: the command's state and the reason it gives, its
// key Ctrl+Enter in the details grid and in the results of every folder, Down from the search
// box into the rows, and Copy without its caption line by choice. The window system is the
// stand-in of the application tests (offscreen there is none).

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "WaitFor.h"
#include "app/FakeWindowSystem.h"
#include "app/PasteBack.h"
#include "ui/WindowFixture.h"
#include "ui/commands/CommandBar.h"
#include "ui/views/DetailsGrid.h"
#include "ui/views/FoundRowsGrid.h"

namespace scrivello {
namespace {

class PasteBackWindowTest : public TWindowTest<> {
  public:
    void SetUp() override {
        TWindowTest::SetUp();
        Fill({{"Letters", {"Dear Sir", "Kind regards", "Yours faithfully"}}});
    }

    QAction& PasteBack() { return *Window().Command("btnPasteBack"); }

    // The platform's window system is the stand-in; the user is in this program's window.
    TFakeWindowSystem& UseFakeWindows() {
        auto windows = std::make_unique<TFakeWindowSystem>();
        TFakeWindowSystem& fake = *windows;
        fake.Active = fake.Focus = kOwn;
        Window().SetWindowSystem(std::move(windows));
        return fake;
    }

    // The summon key from window: the window comes to the front, the keys in the search box.
    void SummonFrom(TFakeWindowSystem& windows, TWindowId window) {
        windows.Active = windows.Focus = window;
        Window().Summon();
        windows.GiveFocus(kOwn);
    }

    // Types a fragment into the search box and presses Enter, as after the summon key.
    void Search(const QString& fragment) {
        QTest::keyClicks(Window().edtSearch, fragment);
        Key(Window().edtSearch, Qt::Key_Return);
    }
};

TEST_F(PasteBackWindowTest, OffscreenTheCommandWaitsAndSaysWhyWhileCopyWorks) {
    EXPECT_FALSE(PasteBack().isEnabled());
    EXPECT_EQ(PasteBack().toolTip(), kSPasteBackNeedsX11.arg("offscreen"));
    EXPECT_TRUE(Window().Command("dxBarLargeButton1")->isEnabled());
    EXPECT_EQ(Window().dxRibbon1->Button("btnPasteBack")->defaultAction(), &PasteBack());
    // The key says the same in a box, and nothing goes on the clipboard.
    QGuiApplication::clipboard()->setText("kept");
    Key(&Details(), Qt::Key_Return, Qt::ControlModifier);
    WAIT_FOR_EQ(m_dialogs.Errors, QStringList{kSPasteBackNeedsX11.arg("offscreen")});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
}

TEST_F(PasteBackWindowTest, CommandIsEnabledOnceAWindowOfAnotherProgramIsRemembered) {
    TFakeWindowSystem& windows = UseFakeWindows();
    EXPECT_FALSE(PasteBack().isEnabled());
    EXPECT_EQ(PasteBack().toolTip(), kSNoWindowToPasteInto);
    SummonFrom(windows, kEditor);
    EXPECT_TRUE(PasteBack().isEnabled());
    EXPECT_EQ(PasteBack().toolTip(), "Paste Back (Ctrl+Enter)");
    // A second start asked from the desktop: nothing to paste into.
    windows.Active = kDesktop;
    Window().BringToFront();
    EXPECT_FALSE(PasteBack().isEnabled());
    EXPECT_EQ(PasteBack().toolTip(), kSNoWindowToPasteInto);
}

TEST_F(PasteBackWindowTest, SummonFragmentEnterDownCtrlEnterPastesTheRowAlone) {
    TFakeWindowSystem& windows = UseFakeWindows();
    // The summon key's Ctrl and Alt are still down at Ctrl+Enter.
    const Qt::KeyboardModifiers held[] = {Qt::ControlModifier,
                                          Qt::ControlModifier | Qt::AltModifier};
    for (const Qt::KeyboardModifiers modifiers : held) {
        SCOPED_TRACE(modifiers.toInt());
        windows.Log.clear();
        SummonFrom(windows, kEditor);
        EXPECT_EQ(QApplication::focusWidget(), Window().edtSearch);
        // The grid had every row selected from an earlier look.
        Details().selectAll();
        Search("regards");
        EXPECT_EQ(ShownRows(), QStringList{"Kind regards"});
        Key(Window().edtSearch, Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), &Details());
        Key(Qt::Key_Return, modifiers);
        WAIT_FOR(windows.Log.contains("key Ctrl+V"));
        EXPECT_EQ(windows.ClipboardText(), "Kind regards");
        EXPECT_TRUE(m_dialogs.Errors.isEmpty());
        Key(Qt::Key_F6);
    }
    // Without a search Down goes to the current row, which alone is selected.
    SummonFrom(windows, kEditor);
    Details().selectAll();
    Key(Window().edtSearch, Qt::Key_Down);
    ASSERT_EQ(Details().SelectedRows().size(), 1u);
    EXPECT_EQ(Details().SelectedRows()[0], Details().currentIndex().row());
}

TEST_F(PasteBackWindowTest, CtrlEnterInTheResultsPastesTheSelectedResults) {
    TFakeWindowSystem& windows = UseFakeWindows();
    SummonFrom(windows, kEditor);
    Window().chkAllFolders->setChecked(true);
    Search("ours");
    ASSERT_TRUE(Window().FoundRowsShown());
    Key(Window().edtSearch, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), Window().grdFound);
    Key(Qt::Key_Return, Qt::ControlModifier);
    WAIT_FOR(windows.Log.contains("key Ctrl+V"));
    EXPECT_EQ(windows.ClipboardText(), "Yours faithfully");
    EXPECT_TRUE(Window().FoundRowsShown());
}

TEST_F(PasteBackWindowTest, FailureShowsOneBoxAndLeavesTheTextOnTheClipboard) {
    TFakeWindowSystem& windows = UseFakeWindows();
    SummonFrom(windows, kEditor);
    windows.Windows.erase(kEditor);
    Details().setFocus();
    Key(Qt::Key_Down);
    Key(Qt::Key_Return, Qt::ControlModifier);
    WAIT_FOR_EQ(m_dialogs.Errors, QStringList{kSPasteWindowGone});
    EXPECT_FALSE(windows.ClipboardText().isEmpty());
    EXPECT_FALSE(PasteBack().isEnabled());
}

TEST_F(PasteBackWindowTest, CopyDropsItsCaptionLineWhenTheConfigurationSaysSo) {
    Details().setFocus();
    Details().selectAll();
    for (const bool caption : {true, false}) {
        Library().Configuration().CopyCaption = caption;
        Key(Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(
            QGuiApplication::clipboard()->text(),
            QString(caption ? "Details\r\n" : "") + "Dear Sir\r\nKind regards\r\nYours faithfully");
    }
}

}  // namespace
}  // namespace scrivello
