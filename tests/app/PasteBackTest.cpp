// Paste Back's order of steps over a stand-in for the window system (TFakeWindowSystem).

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include "WaitFor.h"
#include "app/AppTestSupport.h"
#include "app/ClipboardCommands.h"
#include "app/FakeWindowSystem.h"
#include "app/PasteBack.h"

namespace scrivello {
namespace {

// Each test gets a fresh fake window system, a TPasteBack driving it under the platform name
// "xcb", and spies counting its Pasted, Failed and MinimizeRequested signals. The members are
// built in declaration order, so m_windows exists before m_pasteBack is given its address, and the
// spies connect to an m_pasteBack that is already constructed.
class PasteBackTest : public ::testing::Test {
  protected:
    PasteBackTest() {
        // Long enough never to end a wait that the test ends; the deadline tests shorten them.
        m_pasteBack.SetDeadlines({60000, 60000, 60000});
        // The clipboard starts with content of more than one format, so that the tests can check
        // that a restore brings back the whole content and not only its text.
        m_windows.Selections[slClipboard] = kTextAndImage;
    }

    // The user calls this program from window with the summon key.
    void SummonFrom(TWindowId window) {
        // The order matters: the target is remembered while that window is still active and
        // focused, and only then does focus move to this program, as the summon key would do.
        m_windows.Active = m_windows.Focus = window;
        m_pasteBack.RememberActiveWindow();
        m_windows.GiveFocus(kOwn);
    }

    TFakeWindowSystem m_windows;
    TPasteBack m_pasteBack{&m_windows, "xcb"};
    QSignalSpy m_pasted{&m_pasteBack, &TPasteBack::Pasted};
    QSignalSpy m_failed{&m_pasteBack, &TPasteBack::Failed};
    QSignalSpy m_minimize{&m_pasteBack, &TPasteBack::MinimizeRequested};
};

// The log pins the order: the previous clipboard is kept before the text is set, and Ctrl+V is the
// last step, after the target is activated.
TEST_F(PasteBackTest, StepsRunInOrderAndThePreviousClipboardComesBackWithEveryFormat) {
    SummonFrom(kEditor);
    ASSERT_EQ(m_pasteBack.DisabledReason(), "");
    m_pasteBack.Start(PasteBackText({"Dear Sir", "Yours faithfully"}));
    // The text is on the clipboard as soon as Start returns, with rows joined by a newline; the
    // key comes later, so the test waits for Pasted.
    EXPECT_EQ(m_windows.ClipboardText(), "Dear Sir\nYours faithfully");
    WAIT_FOR_EQ(m_pasted.count(), 1);
    EXPECT_EQ(m_windows.Log, (QStringList{"keep clipboard", "text clipboard", "watch 7",
                                          "activate 7", "watch 0", "key Ctrl+V"}));
    // A clipboard manager of another program takes the text: not yet the target.
    emit m_windows.SelectionRequested(kOtherProgram);
    EXPECT_EQ(m_windows.ClipboardText(), "Dear Sir\nYours faithfully");
    // Any window of the target's program may ask.
    emit m_windows.SelectionRequested(kEditorHelper);
    EXPECT_EQ(m_windows.Log.constLast(), "restore clipboard");
    // Comparing the whole content, not only its text, checks that every format came back.
    EXPECT_EQ(m_windows.Selections[slClipboard], kTextAndImage);
    EXPECT_EQ(m_failed.count(), 0);
    EXPECT_EQ(m_minimize.count(), 0);
}

// With Obeys false the target never gets the keyboard on its own; the failure test uses the same
// setting to get kSPasteNoFocus. So here the test moves the active window and the focus itself and
// checks each state separately.
TEST_F(PasteBackTest, KeyWaitsUntilTheTargetReallyHasTheKeyboard) {
    SummonFrom(kEditor);
    m_windows.Obeys = false;
    m_pasteBack.Start("row");
    // The window manager calls it active, but the keyboard is still elsewhere.
    m_windows.SetActive(kEditor);
    // Processing events lets TPasteBack react to the activation, and still no key may be sent.
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_windows.Log.contains("key Ctrl+V"));
    // The reverse case: keyboard focus is on the target but the active window is this program's,
    // and this still sends no key, so both must point at the target.
    m_windows.Active = kOwn;
    m_windows.Focus = kEditor;
    emit m_windows.FocusChanged();
    EXPECT_FALSE(m_windows.Log.contains("key Ctrl+V"));
    // Once the target is both active and focused, the key goes out at once, with no wait, and
    // Pasted follows.
    m_windows.GiveFocus(kEditor);
    EXPECT_EQ(m_windows.Log.constLast(), "key Ctrl+V");
    EXPECT_EQ(m_pasted.count(), 1);
}

TEST_F(PasteBackTest, KeyWaitsUntilEveryModifierIsReleased) {
    // The summon key's Ctrl and Alt are still down when Ctrl+Enter is pressed.
    SummonFrom(kEditor);
    m_windows.Held = true;
    m_pasteBack.Start("row");
    // Focus reaching the target is not enough while modifiers are held: the paste stays Busy.
    WAIT_FOR(m_windows.Focus == kEditor);
    QCoreApplication::processEvents();
    m_windows.SetHeld(true);
    EXPECT_FALSE(m_windows.Log.contains("key Ctrl+V"));
    EXPECT_TRUE(m_pasteBack.Busy());
    // Releasing the modifiers sends the key at once.
    m_windows.SetHeld(false);
    EXPECT_EQ(m_windows.Log.constLast(), "key Ctrl+V");
    // While the keys were down the user moved on to another window: no key goes there.
    m_windows.Log.clear();
    m_windows.GiveFocus(kOwn);
    m_windows.Held = true;
    m_windows.Obeys = false;
    m_pasteBack.Start("row");
    m_windows.GiveFocus(kEditor);
    // The target had the keyboard, then lost it to another program before the release, so the
    // release alone must not send the key.
    m_windows.Active = m_windows.Focus = kOtherProgram;
    m_windows.SetHeld(false);
    EXPECT_FALSE(m_windows.Log.contains("key Ctrl+V"));
    // Once the target has the keyboard again, with the modifiers already up, the key is sent.
    m_windows.GiveFocus(kEditor);
    EXPECT_EQ(m_windows.Log.constLast(), "key Ctrl+V");
}

TEST_F(PasteBackTest, TerminalsPasteWithShiftInsertAndTheirPrimarySelectionComesBackToo) {
    struct TCase {
        const char* Name;
        QStringList Classes;  // the settings' list; empty: the defaults
        QStringList WindowClass;
        bool Terminal;
    };
    const TCase cases[] = {
        {"xterm by default", {}, {"xterm", "XTerm"}, true},
        {"gnome terminal by default", {}, {"gnome-terminal-server", "Gnome-terminal"}, true},
        {"a word processor", {}, {"libreoffice", "libreoffice-writer"}, false},
        {"no class at all", {}, {}, false},
        {"a listed class in other letters", {"MyTerm"}, {"myterm", "MYTERM"}, true},
        {"a list without xterm", {"MyTerm"}, {"xterm", "XTerm"}, false},
    };
    // One TPasteBack serves every case; each case sets the settings, the terminal's class pair and
    // a primary selection, clears the log and summons again.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPasteSettings settings;
        // An empty Classes stands for the default list, so the first four cases test that list and
        // the last two replace it.
        settings.ShiftInsertClasses = c.Classes.isEmpty() ? DefaultShiftInsertClasses() : c.Classes;
        m_pasteBack.SetSettings(settings);
        // A listed name matches whatever the case of its letters, as the MyTerm case shows, and a
        // custom list replaces the defaults, so xterm is then not a terminal.
        m_windows.Classes[kTerminal] = c.WindowClass;
        m_windows.Selections[slPrimary] = {{{"text/plain", "selected"}}};
        m_windows.Log.clear();
        SummonFrom(kTerminal);
        m_pasteBack.Start("ls -l");
        // The test waits for the paste to stop being Busy rather than for Pasted, because m_pasted
        // keeps counting across the cases.
        WAIT_FOR(!m_pasteBack.Busy());
        EXPECT_EQ(m_windows.Log.contains("key Shift+Insert"), c.Terminal);
        EXPECT_EQ(m_windows.Log.contains("key Ctrl+V"), !c.Terminal);
        // Terminals also get the text on the primary selection, which is filled beforehand so its
        // restore can be seen.
        EXPECT_EQ(m_windows.Log.contains("text primary"), c.Terminal);
        emit m_windows.SelectionRequested(kTerminal);
        EXPECT_EQ(m_windows.Selections[slClipboard], kTextAndImage);
        EXPECT_EQ(m_windows.Selections[slPrimary],
                  (TClipboardContent{{{"text/plain", "selected"}}}));
    }
}

// The first paste's restore waits up to 60 seconds, so it is still pending when the second paste
// starts.
TEST_F(PasteBackTest, PreviousClipboardComesBackAfterTheDeadlineAndOnlyOnceForPastesInARow) {
    SummonFrom(kEditor);
    m_pasteBack.Start("first");
    WAIT_FOR_EQ(m_pasted.count(), 1);
    // The next paste before the target asked: what comes back is what was there before both.
    m_windows.GiveFocus(kOwn);
    // Setting the third deadline to 1 ms makes the restore come from the deadline; the failure
    // test shows that the first deadline is the wait for the keyboard.
    m_pasteBack.SetDeadlines({60000, 60000, 1});
    m_pasteBack.Start("second");
    EXPECT_EQ(m_windows.ClipboardText(), "second");
    WAIT_FOR(m_windows.Log.constLast() == "restore clipboard");
    // There is one keep step for two pastes: the second paste does not keep "first", so the
    // restore yields kTextAndImage.
    EXPECT_EQ(m_windows.Log.count("keep clipboard"), 1);
    EXPECT_EQ(m_windows.Selections[slClipboard], kTextAndImage);

    // An empty clipboard comes back empty; with the option off nothing is kept or restored.
    m_windows.Selections[slClipboard] = {};
    m_windows.Log.clear();
    m_windows.GiveFocus(kOwn);
    // The 1 ms deadline still applies, so the restore comes without any request.
    m_pasteBack.Start("third");
    WAIT_FOR(m_windows.Log.constLast() == "restore clipboard");
    EXPECT_EQ(m_windows.Selections[slClipboard], TClipboardContent{});
    m_windows.Log.clear();
    m_windows.GiveFocus(kOwn);
    TPasteSettings settings;
    settings.RestoreClipboard = false;
    settings.MinimizeAfter = true;
    // The settings are replaced whole, so every other field takes what TPasteBack's default
    // TPasteSettings holds.
    m_pasteBack.SetSettings(settings);
    m_pasteBack.Start("fourth");
    WAIT_FOR_EQ(m_minimize.count(), 1);
    // With RestoreClipboard off there is no keep step, and the pasted text stays on the clipboard.
    EXPECT_EQ(m_windows.Log,
              (QStringList{"text clipboard", "watch 7", "activate 7", "watch 0", "key Ctrl+V"}));
    EXPECT_EQ(m_windows.ClipboardText(), "fourth");
}

TEST_F(PasteBackTest, EachFailureSaysWhyAndLeavesTheTextOnTheClipboard) {
    struct TCase {
        const char* Name;
        std::function<void(TFakeWindowSystem&)> Before;  // before Start
        std::function<void(TFakeWindowSystem&)> During;  // once the target was activated
        int FocusMs;  // the deadline of the wait for the keyboard
        QString Message;
        bool Forgotten;  // the target is no longer remembered
    };
    const TCase cases[] = {
        {"target closed before", [](auto& w) { w.Windows.erase(kEditor); }, nullptr, 1,
         kSPasteWindowGone, true},
        {"target closed while waiting for the keyboard", [](auto& w) { w.Obeys = false; },
         [](auto& w) { w.Close(kEditor); }, 60000, kSPasteWindowGone, true},
        {"the keyboard never comes", [](auto& w) { w.Obeys = false; }, nullptr, 1, kSPasteNoFocus,
         false},
        {"a modifier stays down", [](auto& w) { w.Held = true; }, nullptr, 60000,
         kSPasteModifiersHeld, false},
        {"no key to paste with", [](auto& w) { w.HasPasteKeys = false; }, nullptr, 60000,
         kSPasteNoKey, false},
    };
    // Each case gets its own window system and TPasteBack, so a failed paste leaves nothing behind
    // for the next case.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFakeWindowSystem windows;
        windows.Selections[slClipboard] = kTextAndImage;
        TPasteBack pasteBack(&windows, "xcb");
        // The keyboard wait is 1 ms where its timeout is the failure under test, and 60 s where it
        // must not be the cause.
        pasteBack.SetDeadlines({c.FocusMs, 1, 1});
        QSignalSpy failed(&pasteBack, &TPasteBack::Failed);
        // These are the same steps as SummonFrom, applied to the local window system.
        windows.Active = windows.Focus = kEditor;
        pasteBack.RememberActiveWindow();
        windows.Active = windows.Focus = kOwn;
        c.Before(windows);
        pasteBack.Start("row");
        if (c.During) c.During(windows);
        WAIT_FOR_EQ(failed.count(), 1);
        EXPECT_EQ(failed[0][0].toString(), c.Message);
        // On failure the text stays on the clipboard, and the previous content is not brought
        // back.
        EXPECT_EQ(windows.ClipboardText(), "row");
        // Only a target that went away is forgotten; any other target stays for a later paste.
        EXPECT_EQ(pasteBack.Target(), c.Forgotten ? 0 : kEditor);
        // Back in this program, a window that went away stays forgotten.
        windows.GiveFocus(kOwn);
        EXPECT_EQ(pasteBack.Target(), c.Forgotten ? 0 : kEditor);
        EXPECT_FALSE(pasteBack.Busy());
        EXPECT_FALSE(windows.Log.contains("key Ctrl+V"));
        EXPECT_FALSE(windows.Log.contains("restore clipboard"));
    }
}

TEST_F(PasteBackTest, WithoutAWindowToPasteIntoNothingHappensAndTheReasonIsGiven) {
    // With no remembered target, the reason is given up front, and Start fails at once without
    // touching the window system or the clipboard.
    EXPECT_EQ(m_pasteBack.DisabledReason(), kSNoWindowToPasteInto);
    m_pasteBack.Start("row");
    ASSERT_EQ(m_failed.count(), 1);
    EXPECT_EQ(m_failed[0][0].toString(), kSNoWindowToPasteInto);
    EXPECT_TRUE(m_windows.Log.isEmpty());
    EXPECT_EQ(m_windows.Selections[slClipboard], kTextAndImage);

    // With no window system and a platform other than xcb, the reason names the platform, and
    // Start fails at once here too.
    TPasteBack offscreen(nullptr, "offscreen");
    EXPECT_EQ(offscreen.DisabledReason(), kSPasteBackNeedsX11.arg("offscreen"));
    QSignalSpy failed(&offscreen, &TPasteBack::Failed);
    offscreen.Start("row");
    EXPECT_EQ(failed.count(), 1);
}

TEST_F(PasteBackTest, RemembersTheOtherProgramsWindowTheUserCameFrom) {
    struct TCase {
        const char* Name;
        QList<TWindowId> Focus;  // the active windows one after the other, ending in this program
        TWindowId Summoned;      // the window active at the summon key, 0 for none
        TWindowId Expected;
    };
    const TCase cases[] = {
        {"switched from the editor", {kEditor, kOwn}, 0, kEditor},
        {"the last of two programs", {kEditor, kTerminal, kOwn}, 0, kTerminal},
        {"a moment without an active window", {kEditor, 0, kOwn}, 0, kEditor},
        {"from the desktop", {kEditor, kDesktop, kOwn}, 0, 0},
        {"summoned from the editor", {}, kEditor, kEditor},
        {"summoned from the desktop", {kEditor, kOwn}, kDesktop, 0},
        {"summoned while in front already", {kTerminal, kOwn}, kOwn, kTerminal},
        {"back after pasting into the editor", {kTerminal, kOwn, kEditor, kOwn}, 0, kEditor},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFakeWindowSystem windows;
        TPasteBack pasteBack(&windows, "xcb");
        QSignalSpy changed(&pasteBack, &TPasteBack::TargetChanged);
        // The target is the last window of another program that was active before this one. A
        // moment with no active window (0) leaves it as it is, the desktop clears it, and
        // remembering this program's own window keeps the target from before.
        for (const TWindowId window : c.Focus) windows.GiveFocus(window);
        if (c.Summoned != 0) {
            windows.Active = c.Summoned;
            pasteBack.RememberActiveWindow();
            windows.GiveFocus(kOwn);
        }
        EXPECT_EQ(pasteBack.Target(), c.Expected);
        // DisabledReason is empty exactly when there is a target.
        EXPECT_EQ(pasteBack.DisabledReason().isEmpty(), c.Expected != 0);
        if (c.Expected != 0) {
            // TargetChanged is only checked to have fired at least once, because the history may
            // change the target several times.
            EXPECT_GE(changed.count(), 1);
        }
    }
}

TEST(PasteBackTextTest, RowsOnePerLineWithoutCaptionAndCopyCaptionByChoice) {
    // Pasted rows are joined with "\n" and keep empty rows. Copied rows are joined with "\r\n" and
    // start with the "Details" caption unless the second argument is false; by default it is true.
    EXPECT_EQ(PasteBackText({"one"}), "one");
    EXPECT_EQ(PasteBackText({"a", "", "c"}), "a\n\nc");
    EXPECT_EQ(CopiedRowsText({"a", "b"}, false), "a\r\nb");
    EXPECT_EQ(CopiedRowsText({"a", "b"}), "Details\r\na\r\nb");
}

class PasteConfigurationTest : public ::testing::Test {
  protected:
    // Dir ends in a slash, and ConfigurationPath derives the file's path from it.
    QString Dir() const { return m_dir.path() + "/"; }
    QString Path() const { return ConfigurationPath(Dir()); }
    QTemporaryDir m_dir;
};

TEST_F(PasteConfigurationTest, PasteAndCaptionKeysAreReadWithDefaultsAndNeverWritten) {
    struct TCase {
        const char* Name;
        const char* File;
        QStringList Classes;  // empty: the defaults
        bool Restore;
        bool Minimize;
        bool Caption;
    };
    // The "every key" case shows that list items are trimmed and empty ones dropped, and that "0"
    // reads as false. The last case shows that section and key names match without regard to case,
    // while unreadable values keep their defaults.
    const TCase cases[] = {
        {"no file", nullptr, {}, true, false, true},
        {"every key",
         "[paste]\nshift_insert_classes= MyTerm , ,Other\nrestore_clipboard=0\nminimize_after=1\n"
         "[clipboard]\ncaption=0\n",
         {"MyTerm", "Other"},
         false,
         true,
         false},
        {"unreadable values keep the defaults",
         "[Paste]\nRestore_Clipboard=yes\nminimize_after=x\n[clipboard]\ncaption=\n",
         {},
         true,
         false,
         true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The file is removed first because the previous case's write left one behind.
        QFile::remove(Path());
        if (c.File) WriteBytes(Path(), c.File);
        const TConfiguration read = ReadConfiguration(Path(), Dir());
        EXPECT_EQ(read.Paste.ShiftInsertClasses,
                  c.Classes.isEmpty() ? DefaultShiftInsertClasses() : c.Classes);
        EXPECT_EQ(read.Paste.RestoreClipboard, c.Restore);
        EXPECT_EQ(read.Paste.MinimizeAfter, c.Minimize);
        EXPECT_EQ(read.CopyCaption, c.Caption);
        // Writing back adds neither the paste keys nor the caption: "[paste]" is in the written
        // file only if the read file had it, and "caption" appears once or not at all.
        WriteConfiguration(Path(), read);
        const QByteArray written = ReadBytes(Path()).toLower();
        EXPECT_EQ(written.contains("[paste]"), c.File != nullptr);
        EXPECT_EQ(written.count("caption"), c.File ? 1 : 0);
    }
    // An empty list names no terminal.
    WriteBytes(Path(), "[paste]\nshift_insert_classes=\n");
    // An empty value is read as an empty list, unlike a missing key, which gives the defaults.
    EXPECT_EQ(ReadConfiguration(Path(), Dir()).Paste.ShiftInsertClasses, QStringList{});
    EXPECT_EQ(DefaultConfiguration(Dir()).Paste.ShiftInsertClasses, DefaultShiftInsertClasses());
}

}  // namespace
}  // namespace scrivello
