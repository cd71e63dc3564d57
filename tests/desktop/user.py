"""What a user does with the program, step by step, and what the user sees of it.

Each method presses keys or clicks controls through the X server and waits, with a
deadline, for what the user would wait for: a dialog, the main window active again, the
clipboard filled. Observations go through the clipboard (rows copied from the grid, the
search box's text copied back) and the data files (read by the dump helper).
"""

import itertools

from desktop import APPLICATION_TITLE, TDesktopError, WaitFor

# The first line of copied rows: the grid's column caption.
COPY_CAPTION = "Details"
NAME_DIALOG_TITLE = "Name"
SAVE_QUESTION = "This file has changed."


def DetailsOrderKey(text):
    """The details grid's order of row texts: the letters a to z taken as A to Z, then the
    8-bit codes."""
    return bytes(code - 32 if 97 <= code <= 122 else code for code in text.encode("utf-8"))


def InDetailsOrder(texts):
    """Whether texts stand in the details grid's order (equal keys in any order)."""
    keys = [DetailsOrderKey(text) for text in texts]
    return all(left <= right for left, right in zip(keys, keys[1:]))


def Contains(text, fragment):
    """The search's test: text contains fragment, the letters a to z in either case."""
    return DetailsOrderKey(fragment) in DetailsOrderKey(text)


class TUser:
    """A user at the program's main window."""

    def __init__(self, display, program):
        self.Display = display
        self.Program = program
        self.m_tokens = itertools.count(1)

    # ---------------------------------------------------------------- waiting

    def WaitMainActive(self, after):
        self.Program.WaitActive(self.Program.Main,
                                "the main window to be active again after " + after)

    def WaitDialog(self, what, title=APPLICATION_TITLE):
        window = self.Program.WaitDialog(what, title)
        self.Program.WaitActive(window, what + " to be the active window")
        return window

    def WaitDialogGone(self, window, after):
        WaitFor(lambda: self.Program.CheckAlive("after " + after) or
                window not in self.Program.Windows(), "the dialog to close after " + after)
        self.WaitMainActive(after)

    def Paste(self, text, how):
        """Puts text on the clipboard from another process and pastes it with the Paste
        button ("button") or Ctrl+V in the details grid ("keys")."""
        self.Display.OwnClipboard(text.encode(), "UTF8_STRING")
        self.WaitMainActive("putting text on the clipboard")
        if how == "button":
            self.Program.ClickControl("dxBarLargeButton2")
        else:
            self.Display.Key("F4", "ctrl+v")
        self.WaitIdle("pasting %r (%s)" % (text, how))

    def WaitIdle(self, after):
        """Waits until the program takes keys again after a command that may run a long
        loop (a paste of lines, deleting a folder): its progress dialog keeps the keys from
        the window while it is up, so keys typed ahead are lost, as they are for a user.
        Ctrl+I is pressed until the about box opens (it changes nothing); Escape closes it."""
        self.WaitMainActive(after)

        def AboutOpen():
            self.Display.Key("ctrl+i")
            try:
                return WaitFor(lambda: self.Program.CheckAlive("after " + after) or
                               self.Program.OtherWindows(), "the about box", timeout=1.0)
            except TDesktopError:
                return None

        try:
            windows = WaitFor(AboutOpen, "the about box to open")
        except TDesktopError:
            raise TDesktopError("keys do not reach the window after %s: Ctrl+I opens no about "
                                "box; %s" % (after, self.Program.DescribeWindows()))
        box = windows[-1]
        self.Program.WaitActive(box, "the about box to be active after " + after)
        self.Display.Key("Escape")
        self.WaitDialogGone(box, "closing the about box after " + after)

    # ---------------------------------------------------------------- observations

    def Token(self, stem="probe"):
        return "%s%dq" % (stem, next(self.m_tokens))

    def CheckKeysReachSearchBox(self, after):
        """The keys reach the window: F3, a word typed into the search box, then copied from
        the box; the clipboard must hold the word. Leaves the box empty (no search run)."""
        self.Program.CheckAlive("after " + after)
        self.WaitMainActive(after)
        word = self.Token()
        self.Display.Key("F3")
        self.Display.Type(word)
        self.Display.Key("ctrl+a", "ctrl+c")
        try:
            WaitFor(lambda: self.Display.ClipboardText() == word, "the typed word")
        except TDesktopError:
            raise TDesktopError(
                "keys do not reach the search box after %s: F3, typing %r and copying it "
                "left %r on the clipboard; %s" % (after, word, self.Display.ClipboardText(),
                                                   self.Program.DescribeWindows()))
        self.Display.Key("ctrl+a", "BackSpace")

    def CopiedRows(self, after, focus="F4"):
        """The rows the grid shows (the current folder's, or the results of every folder):
        F4, Ctrl+A, Ctrl+C, then the copied lines without the caption line."""
        sentinel = self.Token("sentinel")
        self.Display.OwnClipboard(sentinel.encode(), "UTF8_STRING")
        self.WaitMainActive(after)
        self.Display.Key(focus, "ctrl+a", "ctrl+c")
        text = WaitFor(lambda: self.CopiedText(sentinel), "rows copied from the grid after " +
                       after)
        lines = text.split("\r\n")
        if lines[0] != COPY_CAPTION:
            raise TDesktopError("copied rows start with %r, not %r" % (lines[0], COPY_CAPTION))
        return lines[1:]

    def CopiedText(self, sentinel):
        text = self.Display.ClipboardText()
        return text if text is not None and text != sentinel else None

    def AnswerMessage(self, after, key="Return"):
        """Waits for a message box after a step, above the main window and active, and
        closes it with key. (Its text cannot be read from outside: on X a message box offers
        no copy of its text.)"""
        box = self.WaitDialog("a message box after " + after)
        self.ExpectAbove(box, "the message box after " + after)
        self.Display.Key(key)
        self.WaitDialogGone(box, "the message box after " + after)

    def ExpectAbove(self, window, what):
        """window stands above the main window and is the active window."""
        stacking = self.Display.StackingOrder()
        main = self.Program.Main
        if not (window in stacking and main in stacking and
                stacking.index(window) > stacking.index(main)):
            raise TDesktopError("%s opened under the main window; %s" %
                                (what, self.Program.DescribeWindows()))
        if self.Display.ActiveWindow() != window:
            raise TDesktopError("%s is not the active window; %s" %
                                (what, self.Program.DescribeWindows()))

    # ---------------------------------------------------------------- commands

    def Command(self, key, button=None, tab="Home", click=False):
        """Runs a command by its shortcut or, with click, by its button (in the tab, which the
        caller turns back to Home once the command's dialogs are closed)."""
        self.WaitMainActive("the previous step")
        if click:
            if tab != "Home":
                self.Program.ClickTab(tab)
            self.Program.ClickControl(button, tab)
        else:
            self.Display.Key(key)

    def NewFolder(self, name, click=False, answer="ok"):
        """New Folder with name typed in the name dialog; answer "ok" (Enter) or "cancel"
        (Escape). Returns True when the name was refused (a taken or blank name): its message
        is then closed and the dialog cancelled."""
        self.Command("ctrl+e", "dxBarButton3", click=click)
        return self.AnswerNameDialog(name, answer, "New Folder")

    def RenameFolder(self, name, click=False, answer="ok"):
        self.Command("ctrl+q", "dxBarButton5", click=click)
        return self.AnswerNameDialog(name, answer, "Rename Folder")

    def AnswerNameDialog(self, name, answer, command):
        dialog = self.WaitDialog("the name dialog of " + command, NAME_DIALOG_TITLE)
        self.ExpectAbove(dialog, "the name dialog of " + command)
        # The dialog shows the old name selected; typing replaces it.
        self.Display.Key("ctrl+a")
        if name:
            self.Display.Type(name)
        else:
            self.Display.Key("BackSpace")
        if answer != "ok":
            self.Display.Key("Escape")
            self.WaitDialogGone(dialog, "cancelling " + command)
            return False
        self.Display.Key("Return")

        def Outcome():
            self.Program.CheckAlive("after OK in the name dialog")
            windows = self.Program.OtherWindows()
            if dialog not in windows:
                return "closed"
            if any(window != dialog for window in windows):
                return "refused"
            return None

        if WaitFor(Outcome, "the name dialog to close or refuse the name") == "closed":
            self.WaitMainActive(command)
            return False
        box = self.WaitDialog("the refusal of the name")
        self.ExpectAbove(box, "the refusal of the name")
        self.Display.Key("Return")
        WaitFor(lambda: box not in self.Program.Windows(), "the refusal to close")
        self.Program.WaitActive(dialog, "the name dialog to be active again")
        self.Display.Key("Escape")
        self.WaitDialogGone(dialog, "cancelling " + command)
        return True

    def DeleteFolder(self, answer="yes", click=False):
        self.Command("ctrl+w", "dxBarButton4", click=click)
        dialog = self.WaitDialog("the question of Delete Folder")
        self.ExpectAbove(dialog, "the question of Delete Folder")
        self.Display.Key("Return" if answer == "yes" else "Escape")
        self.WaitDialogGone(dialog, "answering Delete Folder")

    def Save(self, click=False):
        self.Command("ctrl+s", "btnSave", click=click)

    def OpenPrintPreview(self, click=False):
        """Print: waits for the preview and returns its window."""
        self.Command("ctrl+p", "btnPrint", click=click)
        preview = self.WaitDialog("the print preview")
        self.ExpectAbove(preview, "the print preview")
        return preview

    def ClosePrintPreview(self, preview):
        self.Display.Key("Escape")
        self.WaitDialogGone(preview, "closing the print preview")

    def About(self, click=False, key="Return"):
        self.Command("ctrl+i", "dxBarLargeButton8", tab="Help", click=click)
        box = self.WaitDialog("the about box")
        self.ExpectAbove(box, "the about box")
        self.Display.Key(key)
        self.WaitDialogGone(box, "closing the about box")
        if click:
            self.Program.ClickTab("Home")

    def ToggleStayOnTop(self, on):
        """Clicks Stay On Top and waits until the window manager keeps the main window above
        the others (on) or not, with the main window active again."""
        self.WaitMainActive("the previous step")
        self.Program.ClickControl("btnStayOnTop")
        program = self.Program

        def Done():
            main = program.FindMainWindow()
            return main and (("_NET_WM_STATE_ABOVE" in self.Display.WindowStates(main)) == on)

        try:
            WaitFor(Done, "Stay On Top to be " + ("on" if on else "off"))
        finally:
            program.RefindMainWindow("Stay On Top")
        self.WaitMainActive("Stay On Top")

    def SelectRows(self, first, count=1):
        """Focuses the details grid and selects count rows from the first'th (from 0) in the
        grid's order, by keys: Ctrl+Home (the new-item row), Down, then Shift+Down."""
        self.Display.Key("F4", "ctrl+Home")
        self.Display.Key(*(["Down"] * (first + 1)))
        if count > 1:
            self.Display.Key(*(["shift+Down"] * (count - 1)))

    def ClickRow(self, index, count=1):
        """Clicks (count times) the index'th row (from 0, in the grid's order) of the details
        grid, drawn in the window's first text style; the new-item row stands above."""
        grid = self.Program.Layout()["details"]
        x, y, width, _ = grid["rows"]
        self.Program.ClickInWindow(x + width // 2, y + grid["row"] * (index + 1) +
                                   grid["row"] // 2, count)

    def SelectFolder(self, index, click=False):
        """Makes the index'th folder (from 0, in the folders grid's order) current."""
        self.WaitMainActive("the previous step")
        if click:
            grid = self.Program.Layout()["folders"]
            x, y, width, _ = grid["rows"]
            self.Program.ClickInWindow(x + width // 2, y + grid["row"] * index + grid["row"] // 2)
        else:
            self.Display.Key("F5", "ctrl+Home")
            if index:
                self.Display.Key(*(["Down"] * index))

    def Close(self, answer="yes"):
        """Closes the main window as a user does (Alt+F4 through the window manager) and
        answers the save question, when it comes, with answer: "yes", "no" or "cancel".
        Returns (asked, ended): whether the question came and whether the program ended."""
        self.WaitMainActive("the previous step")
        self.Display.Key("alt+F4")
        program = self.Program

        def Outcome():
            if not program.Alive():
                return "ended"
            return "asked" if program.OtherWindows() else None

        asked = WaitFor(Outcome, "the program to end or ask on close") == "asked"
        if asked:
            dialog = self.WaitDialog("the save question")
            self.ExpectAbove(dialog, "the save question")
            self.Display.Key({"yes": "Return", "no": "alt+n", "cancel": "Escape"}[answer])
            if answer == "cancel":
                self.WaitDialogGone(dialog, "cancelling the close")
                return True, False
            program.WaitExit("the program to end after the save question")
        code = program.Process.returncode
        if code != 0:
            raise TDesktopError("the program ended with %s on close" % (
                "signal %d" % -code if code < 0 else "status %d" % code))
        return asked, True
