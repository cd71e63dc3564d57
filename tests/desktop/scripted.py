"""The scripted daily paths on the real program, each from a fresh program folder.

Every case starts the program, does what a user does and checks what the user would see
and what the data files hold; the program is ended after each case, whatever happened.
"""

import struct
import subprocess
import time
import traceback
import zlib

from desktop import DEADLINE, TDesktopError, TProgram, ReadLibrary, WaitFor
from user import InDetailsOrder, TUser
import paste_back


def TinyPng():
    """A 2x2 red picture in the PNG format, as an image program puts it on the clipboard."""

    def Chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    pixels = b"".join(b"\x00" + b"\xff\x00\x00" * 2 for _ in range(2))
    return (b"\x89PNG\r\n\x1a\n" + Chunk(b"IHDR", struct.pack(">IIBBBBB", 2, 2, 8, 2, 0, 0, 0)) +
            Chunk(b"IDAT", zlib.compress(pixels)) + Chunk(b"IEND", b""))


class TCase:
    """One program in its own folder on the shared display, and its user."""

    def __init__(self, context):
        self.Context = context
        self.Display = context.Display
        self.Program = TProgram(context.Display, context.ProgramFile, context.Probe)
        self.User = TUser(context.Display, self.Program)

    def Library(self):
        return ReadLibrary(self.Display, self.Context.Dump, self.Program)

    def Expect(self, condition, message):
        if not condition:
            raise TDesktopError(message)

    def ExpectRows(self, expected, after):
        """The grid shows exactly the texts expected (in any order given), in its order."""
        rows = self.User.CopiedRows(after)
        self.Expect(sorted(rows) == sorted(expected),
                    "after %s the grid shows %r, expected %r" % (after, rows, sorted(expected)))
        self.Expect(InDetailsOrder(rows), "after %s the grid's rows are out of order: %r" %
                    (after, rows))


    def FolderWithRows(self, name, rows):
        self.Program.Start()
        self.User.NewFolder(name)
        self.User.Paste("\r\n".join(rows), "button")
        self.User.CheckKeysReachSearchBox("pasting %d rows with the Paste button" % len(rows))
        self.ExpectRows(rows, "pasting the first rows")


# ---------------------------------------------------------------- the cases


def PasteAfterDeletingEditedRow(case, how):
    """Click a row, click it again so its editor opens, Delete Row(s), two lines on the
    clipboard, paste: the program goes on, with the rows it should have."""
    rows = ["apple", "banana", "cherry"]
    case.FolderWithRows("fruit", rows)
    # Looking at the rows selected them all; the user starts from one selected row.
    case.User.SelectRows(0)
    grid = case.Program.Layout()["details"]
    x, y, width, _ = grid["rows"]
    # Row 0 is the new-item row; the first stored row ("apple") is row 1.
    rowY = y + grid["row"] + grid["row"] // 2
    case.Program.ClickInWindow(x + width // 2, rowY)
    case.Program.ClickInWindow(x + width // 2, rowY)
    # The editor is open once Ctrl+C copies the row's own text (the grid would copy its
    # caption line and the row).
    case.Display.OwnClipboard(b"none", "UTF8_STRING")

    def EditorOpen():
        case.Display.Key("ctrl+c")
        return case.Display.ClipboardText() == "apple"

    WaitFor(EditorOpen, "the row's editor to open after clicking the row again")
    case.Display.Key("ctrl+d")
    case.User.Paste("date\r\nelder", how)
    case.Program.CheckAlive("after pasting two lines (%s) over the deleted row's editor" % how)
    case.User.CheckKeysReachSearchBox("pasting two lines (%s) after deleting an edited row" %
                                      how)
    case.ExpectRows(["banana", "cherry", "date", "elder"], "the paste after the delete")


def KeysAfterPaste(case, how):
    """After a paste of two lines, the keys reach the window: F3 and typing land in the
    search box, and F6, Ctrl+D and Ctrl+C work on."""
    case.FolderWithRows("notes", ["one"])
    case.User.Paste("two\nthree", how)
    case.User.CheckKeysReachSearchBox("pasting two lines (%s)" % how)
    case.ExpectRows(["one", "two", "three"], "pasting two lines (%s)" % how)
    case.Display.Key("F3")
    case.Display.Type("t")
    case.Display.Key("Return")
    case.ExpectRows(["two", "three"], "searching for t after the paste")
    case.Display.Key("F6")
    case.ExpectRows(["one", "two", "three"], "F6 after the paste")
    case.User.SelectRows(0)
    case.Display.Key("ctrl+d")
    case.ExpectRows(["three", "two"], "Ctrl+D after the paste")


def PasteWithoutText(case, how):
    """An image, no owner at all, or an empty text on the clipboard: Paste adds no row, says
    so, and leaves the clipboard as it was."""
    case.FolderWithRows("images", ["kept"])
    contents = [("an image", TinyPng(), "image/png"), ("an empty text", b"", "UTF8_STRING"),
                ("nothing", None, None)]
    for what, data, target in contents:
        if data is None:
            case.Display.EmptyClipboard()
        else:
            case.Display.OwnClipboard(data, target)
        case.User.WaitMainActive("putting %s on the clipboard" % what)
        if how == "button":
            case.Program.ClickControl("dxBarLargeButton2")
        else:
            case.Display.Key("F4", "ctrl+v")
        box = case.User.WaitDialog("the message about %s on the clipboard (%s)" % (what, how))
        case.User.ExpectAbove(box, "the message about %s on the clipboard" % what)
        targets = case.Display.ClipboardTargets()
        if data is None:
            case.Expect(not targets, "Paste (%s) of nothing left %r on the clipboard" %
                        (how, targets))
        else:
            case.Expect(target in targets, "Paste (%s) of %s took it off the clipboard (%r)" %
                        (how, what, targets))
        case.Display.Key("Return")
        case.User.WaitDialogGone(box, "the message about %s" % what)
        case.ExpectRows(["kept"], "Paste (%s) of %s" % (how, what))
        case.User.CheckKeysReachSearchBox("Paste (%s) of %s" % (how, what))


def StayOnTopDialogs(case):
    """With Stay On Top on and off, the print preview, the about box and the name dialog open
    above the main window and active; Escape closes them and the keys come back."""
    case.FolderWithRows("top", ["row"])
    for onTop in (True, False):
        case.User.ToggleStayOnTop(onTop)
        state = "with Stay On Top " + ("on" if onTop else "off")
        preview = case.User.OpenPrintPreview()
        case.User.ExpectAbove(preview, "the print preview " + state)
        case.User.ClosePrintPreview(preview)
        case.User.Command("ctrl+i")
        about = case.User.WaitDialog("the about box " + state)
        case.User.ExpectAbove(about, "the about box " + state)
        case.Display.Key("Escape")
        case.User.WaitDialogGone(about, "the about box")
        case.User.Command("ctrl+e")
        name = case.User.WaitDialog("the name dialog " + state, "Name")
        case.User.ExpectAbove(name, "the name dialog " + state)
        case.Display.Key("Escape")
        case.User.WaitDialogGone(name, "the name dialog")
        case.User.CheckKeysReachSearchBox("the dialogs " + state)


def NoCreep(case):
    """Stay On Top toggled, close, start again, several times: the place written at close is
    the place the window is at, and the window opens there again."""
    places = []
    for start in range(4):
        case.Program.Start()
        opened = case.Display.FramePosition(case.Program.Main)
        if places:
            case.Expect(opened == places[-1], "start %d opened the window at %r, it was at %r "
                        "when closed" % (start + 1, opened, places[-1]))
        case.User.ToggleStayOnTop(True)
        if start % 2:
            case.User.ToggleStayOnTop(False)
        place = case.Display.FramePosition(case.Program.Main)
        case.Expect(not case.User.Close()[0], "the program asked to save unchanged data")
        form = case.Program.ReadConfiguration().get("form", {})
        written = (int(form.get("left", -99999)), int(form.get("top", -99999)))
        case.Expect(written == place, "close %d wrote left, top %r; the window was at %r" %
                    (start + 1, written, place))
        places.append(place)


def DailyPath(case):
    """New Folder, paste lines, search, copy, save with the button, close, start again: the
    library is the same."""
    case.Program.Start()
    case.User.NewFolder("letters")
    lines = ["Dear Sir", "Yours faithfully", "Kind regards", "dear madam"]
    case.User.Paste("\r\n".join(lines) + "\r\n", "keys")
    case.User.CheckKeysReachSearchBox("pasting four lines")
    case.ExpectRows(lines, "pasting four lines")
    case.User.WaitMainActive("the paste")
    case.Display.Key("F3")
    case.Display.Type("DEAR")
    case.Display.Key("Return")
    case.ExpectRows(["Dear Sir", "dear madam"], "searching for DEAR")
    # The grid keeps all its rows selected from the last look; Copy copies them.
    case.Display.OwnClipboard(b"none", "UTF8_STRING")
    case.Program.ClickControl("dxBarLargeButton1")
    case.Display.WaitClipboardText("Details\r\ndear madam\r\nDear Sir",
                                   "the Copy button to copy the two found rows")
    case.User.WaitMainActive("Copy")
    case.Display.Key("F6")
    case.ExpectRows(lines, "F6")
    case.User.NewFolder("empty")
    case.User.Save(click=True)
    WaitFor(lambda: case.Library() == {"letters": sorted(lines), "empty": []},
            "the saved files to hold the library")
    case.Expect(not case.User.Close()[0], "the program asked to save after Save")
    case.Program.Start()
    case.Expect(case.Library() == {"letters": sorted(lines), "empty": []},
                "the library changed over a restart: %r" % case.Library())
    case.User.SelectFolder(1, click=True)
    case.ExpectRows(lines, "choosing the folder letters after the restart")


def ClickAfterSelectAll(case):
    """All rows selected, then a (double) click on one row: that row alone is selected, so
    Delete Row(s) deletes it alone."""
    case.FolderWithRows("chosen", ["apple", "banana", "cherry"])
    case.Display.Key("F4", "ctrl+a")
    # A double click: a single click on a selected row opens its editor a moment later, by a
    # timer; Escape closes the editor that the double click opens at once.
    case.User.ClickRow(1, count=2)
    case.Display.Key("Escape", "ctrl+d")
    case.ExpectRows(["apple", "cherry"], "Ctrl+A, a click on banana and Ctrl+D")


def NoDisplay(case):
    """Started without a display, the program ends and says why on standard error."""
    environment = {key: value for key, value in case.Display.Environment.items()
                   if key != "DISPLAY"}
    environment["XDG_RUNTIME_DIR"] = case.Program.Runtime
    try:
        result = subprocess.run([case.Program.Path], env=environment, capture_output=True,
                                stdin=subprocess.DEVNULL, timeout=DEADLINE)
    except subprocess.TimeoutExpired:
        raise TDesktopError("without a display the program did not end")
    error = result.stderr.decode(errors="replace")
    case.Expect(result.returncode != 0, "without a display the program ended with status 0")
    case.Expect("could not connect to display" in error,
                "without a display the program ended with status %d and said %r" %
                (result.returncode, error))


CASES = [
    ("paste_keys_after_deleting_edited_row", lambda case: PasteAfterDeletingEditedRow(case, "keys")),
    ("paste_button_after_deleting_edited_row",
     lambda case: PasteAfterDeletingEditedRow(case, "button")),
    ("keys_after_paste_keys", lambda case: KeysAfterPaste(case, "keys")),
    ("keys_after_paste_button", lambda case: KeysAfterPaste(case, "button")),
    ("paste_button_without_text", lambda case: PasteWithoutText(case, "button")),
    ("paste_keys_without_text", lambda case: PasteWithoutText(case, "keys")),
    ("stay_on_top_dialogs", StayOnTopDialogs),
    ("no_creep", NoCreep),
    ("daily_path", DailyPath),
    ("no_display", NoDisplay),
    ("click_after_select_all", ClickAfterSelectAll),
    ("paste_back_daily_path", lambda case: paste_back.DailyPath(case)),
]


def RunScripted(context, names):
    """Runs the named cases (all when none are named); returns the names of the failed ones."""
    failed = []
    for name, body in CASES:
        if names and name not in names:
            continue
        started = time.monotonic()
        case = TCase(context)
        try:
            body(case)
            print("PASS %s (%.0f s)" % (name, time.monotonic() - started), flush=True)
        except Exception as error:
            failed.append(name)
            print("FAIL %s (%.0f s): %s" % (name, time.monotonic() - started, error), flush=True)
            if not isinstance(error, TDesktopError):
                traceback.print_exc()
            stack = case.Program.Backtrace()
            if stack:
                print("     the program's main thread:\n" + stack, flush=True)
            print("     replay: %s scripted %s" % (context.Command, name), flush=True)
        finally:
            case.Program.Close()
    return failed
