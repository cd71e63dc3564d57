/*
 * Checks the summon shortcut: ParseSummonShortcut turns configuration text into a key or an off or
 * invalid state, X11KeySym maps Qt keys to the X keysyms to grab, and StartSummonShortcut grabs
 * the key through a TGlobalShortcut and reports failures through the dialogs. TFakeGlobalShortcut
 * answers every Grab with a fixed result and records the key, and emitting its Activated signal
 * plays a key press. The last test sends that press to a minimised main window and expects it
 * raised with the search box focused.
 */
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "WaitFor.h"
#include "app/AppTestSupport.h"
#include "ui/LibraryFill.h"
#include "ui/frmMain.h"
#include "ui/shortcut/GlobalShortcut.h"
#include "ui/shortcut/SummonShortcut.h"
#include "ui/shortcut/X11GlobalShortcut.h"
#include "ui/views/FoldersGrid.h"

namespace scrivello {
namespace {

// Modifier names match without regard to case, and a non-ASCII letter counts as a key. Empty text
// switches the shortcut off, while an unknown key, a modifier name the parser does not know, a
// missing key, a key sequence or blanks around the plus signs make it invalid.
TEST(SummonShortcutTest, ConfigurationTextNamesOneKeyWithItsModifiers) {
    const struct {
        const char* Text;
        TSummonState State;
        QKeyCombination Key;
    } cases[] = {
        {"Ctrl+Alt+Space", ssKey, Qt::CTRL | Qt::ALT | Qt::Key_Space},
        {"ctrl+alt+space", ssKey, Qt::CTRL | Qt::ALT | Qt::Key_Space},
        {"Shift+Meta+F", ssKey, Qt::SHIFT | Qt::META | Qt::Key_F},
        {"F12", ssKey, QKeyCombination(Qt::Key_F12)},
        {"Ctrl+Alt+Ä", ssKey, Qt::CTRL | Qt::ALT | Qt::Key_Adiaeresis},
        {"", ssOff, {}},
        {"Ctrl+Alt+Foo", ssInvalid, {}},
        {"Strg+Alt+Space", ssInvalid, {}},
        {"Ctrl+Alt", ssInvalid, {}},
        {"Ctrl+Alt+", ssInvalid, {}},
        {"Ctrl+K, Ctrl+L", ssInvalid, {}},
        {"Ctrl + Alt + Space", ssInvalid, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const TSummonShortcut shortcut = ParseSummonShortcut(QString::fromUtf8(c.Text));
        EXPECT_EQ(shortcut.State, c.State);
        // Key is only compared when the text parsed to a key.
        if (c.State == ssKey) {
            EXPECT_EQ(shortcut.Key, c.Key);
        }
    }
}

// The keypad flag picks the keypad symbol for digits and plus, keys without a keysym give 0, and a
// letter has no keypad form.
TEST(SummonShortcutTest, QtKeysMapToTheSymbolsTheXServerGrabs) {
    const struct {
        Qt::Key Key;
        bool Keypad;
        std::uint32_t Sym;
    } cases[] = {
        {Qt::Key_Space, false, XK_space},
        {Qt::Key_A, false, XK_a},
        {Qt::Key_Z, false, XK_z},
        {Qt::Key_5, false, XK_5},
        {Qt::Key_5, true, XK_KP_5},
        {Qt::Key_Plus, true, XK_KP_Add},
        {Qt::Key_Adiaeresis, false, XK_adiaeresis},
        {Qt::Key_F1, false, XK_F1},
        {Qt::Key_F35, false, XK_F35},
        {Qt::Key_Return, false, XK_Return},
        {Qt::Key_PageDown, false, XK_Next},
        {Qt::Key_Delete, false, XK_Delete},
        {Qt::Key_VolumeUp, false, 0},
        {Qt::Key_A, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Key);
        EXPECT_EQ(X11KeySym(c.Key, c.Keypad), c.Sym);
    }
}

// Stands in for the X server's grab: answers Grab as told and records the key.
class TFakeGlobalShortcut : public TGlobalShortcut {
  public:
    // answer is returned from every Grab call, whatever key is asked for.
    explicit TFakeGlobalShortcut(TGrabResult answer) : m_answer(answer) {}
    TGrabResult Grab(QKeyCombination key) override {
        Grabbed.push_back(key);
        return m_answer;
    }
    // Keys in the order Grab received them; empty when nothing was grabbed.
    std::vector<QKeyCombination> Grabbed;

  private:
    TGrabResult m_answer;
};

TEST(SummonShortcutTest, StartGrabsTheKeyAndReportsEachFailureOnceWithTheText) {
    const QKeyCombination ctrlAltSpace = Qt::CTRL | Qt::ALT | Qt::Key_Space;
    const struct {
        const char* Name;
        const char* Text;
        // Grabs says whether Grab is expected with Ctrl+Alt+Space; Error is the one message
        // expected, or nullptr for none.
        bool PlatformHasShortcuts;
        TGlobalShortcut::TGrabResult Answer;
        bool Grabs;
        const char* Error;
    } cases[] = {
        {"held", "Ctrl+Alt+Space", true, TGlobalShortcut::grGrabbed, true, nullptr},
        {"off", "", true, TGlobalShortcut::grGrabbed, false, nullptr},
        {"taken", "Ctrl+Alt+Space", true, TGlobalShortcut::grTaken, true,
         "The summon shortcut \"Ctrl+Alt+Space\" is already in use by another program; it is "
         "switched off."},
        {"no key", "Ctrl+Alt+Space", true, TGlobalShortcut::grNoKey, true,
         "The summon shortcut \"Ctrl+Alt+Space\" has no key on this keyboard; it is switched "
         "off."},
        {"unknown name", "Ctrl+Alt+Foo", true, TGlobalShortcut::grGrabbed, false,
         "The summon shortcut \"Ctrl+Alt+Foo\" is not a key such as Ctrl+Alt+Space; it is "
         "switched off."},
        {"no global shortcuts", "Ctrl+Alt+Space", false, TGlobalShortcut::grGrabbed, false,
         nullptr},
        {"no global shortcuts, unknown name", "Ctrl+Alt+Foo", false, TGlobalShortcut::grGrabbed,
         false,
         "The summon shortcut \"Ctrl+Alt+Foo\" is not a key such as Ctrl+Alt+Space; it is "
         "switched off."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TScriptedDialogs dialogs;
        TFakeGlobalShortcut shortcut(c.Answer);
        int summoned = 0;
        // With a null shortcut object, a valid text grabs nothing and reports nothing, while an
        // unknown name is still reported.
        StartSummonShortcut(QString::fromUtf8(c.Text), c.PlatformHasShortcuts ? &shortcut : nullptr,
                            dialogs, [&summoned] { ++summoned; });
        EXPECT_EQ(shortcut.Grabbed, c.Grabs ? std::vector<QKeyCombination>{ctrlAltSpace}
                                            : std::vector<QKeyCombination>{});
        EXPECT_EQ(dialogs.Errors,
                  c.Error ? QStringList{QString::fromUtf8(c.Error)} : QStringList{});
        // Only a key that is held calls the window.
        emit shortcut.Activated();
        // For example, "taken" grabs the key but reports an error, so its Activated signal summons
        // nothing.
        EXPECT_EQ(summoned, c.Error == nullptr && c.Grabs ? 1 : 0);
    }
}

TEST(SummonShortcutTest, PressingTheKeyRaisesTheWindowWithTheSearchTextSelected) {
    QTemporaryDir dir;
    TScriptedDialogs dialogs;
    TfrmMain window(dialogs, dir.path() + "/");
    window.FormCreate();
    AddFolder(window.Library(), "Letters");
    AddRows(window.Library(), {"Dear Sir"});
    window.UpdateCommandState();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The search text is set, but the focus is on the grid and the window is minimised, so the
    // summon must undo all three.
    window.edtSearch->setText("dear");
    window.gridNames->setFocus();
    window.showMinimized();
    WAIT_FOR(window.isMinimized());

    TFakeGlobalShortcut shortcut(TGlobalShortcut::grGrabbed);
    StartSummonShortcut("Ctrl+Alt+Space", &shortcut, dialogs, [&window] { window.Summon(); });
    emit shortcut.Activated();

    // Restoring and activating the window happen asynchronously, so the test polls for all the
    // conditions together.
    WAIT_FOR(!window.isMinimized() && window.isActiveWindow() &&
             QApplication::focusWidget() == window.edtSearch);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), window.edtSearch);
    EXPECT_EQ(window.edtSearch->selectedText(), "dear");
    EXPECT_TRUE(dialogs.Errors.isEmpty());
}

}  // namespace
}  // namespace scrivello
