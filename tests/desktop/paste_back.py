"""Paste Back on the real program: a small text editor of another program (Tk's wish running
paste_target.tcl) is the target; its text is read back from the file it writes. The user
works in the editor, presses the summon key, types a fragment, Enter, Down and Ctrl+Enter,
and the row must stand in the editor's text with the clipboard's previous content (a text
or an image, put there by another program) back on the clipboard afterwards.

RunMeasure does it many times in a row, half of them with the summon key's modifiers still
held when Ctrl+Enter is pressed, and prints the time from the key press to the text in the
target (median and maximum).
"""

import os
import statistics
import subprocess
import time

from desktop import DEADLINE, KillGroup, TDesktopError, TProgram, WaitFor
import scripted
from user import TUser

TARGET_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "paste_target.tcl")
TARGET_TITLE = "Paste target"
SUMMON_KEY = "Ctrl+Alt+Space"
SUMMON_KEYS = ("ctrl", "alt", "space")
# The measurement polls the target's file this often: the times are read to that precision.
FINE_POLL = 0.002


class TTarget:
    """The other program: a Tk text window whose text is written to a file on every change.
    As a terminal it carries a terminal's window class (xterm) and pastes with Shift+Insert
    alone."""

    def __init__(self, display, terminal=False):
        self.Display = display
        self.File = os.path.join(display.Root, "target-text-%d.txt" % id(self))
        self.Title = TARGET_TITLE + (" (terminal)" if terminal else "")
        # Tk names the window's class after the application's name.
        name = ["-name", "xterm"] if terminal else []
        self.Process = subprocess.Popen(
            ["wish", TARGET_SCRIPT] + name + ["--", self.File, self.Title] +
            (["terminal"] if terminal else []), env=display.Environment,
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True)
        self.Window = WaitFor(self.FindWindow, "the target editor's window")
        WaitFor(lambda: self.Text() == "", "the target editor to write its empty text")

    def FindWindow(self):
        if self.Process.poll() is not None:
            raise TDesktopError("the target editor ended at start")
        for window in self.Display.ClientList():
            name = self.Display.WindowProperty(window, "WM_NAME")
            if name and name.strip('"') == self.Title:
                return window
        return 0

    def Text(self):
        try:
            with open(self.File, encoding="utf-8") as text:
                return text.read()
        except FileNotFoundError:
            return None

    def Activate(self):
        """The user clicks into the editor's text."""
        x, y, width, height = self.Display.ClientGeometry(self.Window)
        self.Display.Click(x + width // 2, y + height // 2)
        WaitFor(lambda: self.Display.ActiveWindow() == self.Window, "the target editor active")

    def Close(self):
        KillGroup(self.Process)


def Rows(count):
    """Different rows, each found by a fragment of its own ("k007" finds one row)."""
    return ["Phrase k%03d: the patient was seen today" % number for number in range(count)]


def PrepareProgram(display, context, rows):
    """The program with one folder of rows and the summon key, started again and shown."""
    program = TProgram(display, context.ProgramFile, context.Probe)
    user = TUser(display, program)
    program.Start()
    user.NewFolder("phrases")
    user.Paste("\r\n".join(rows), "button")
    user.Save()
    user.Close()
    with open(program.Configuration, "a", encoding="utf-8") as configuration:
        configuration.write("[hotkey]\nsummon=%s\n" % SUMMON_KEY)
    program.Start()
    return program, user


def PreviousContent(display, number):
    """Another program owns the clipboard: a text, or every other time an image."""
    if number % 2:
        return ("image/png", scripted.TinyPng())
    return ("UTF8_STRING", ("previous clipboard %d" % number).encode())


def ClipboardData(display, target):
    result = display.Run(["xclip", "-o", "-selection", "clipboard", "-t", target], check=False)
    return result.stdout if result.returncode == 0 else None


def PasteOnce(display, program, target, row, number, holdModifiers):
    """One Paste Back from the editor and back; returns the seconds from the Ctrl+Enter
    press to the row in the editor's text."""
    kind, data = PreviousContent(display, number)
    display.OwnClipboard(data, kind)
    WaitFor(lambda: display.ActiveWindow() == target.Window,
            "the target editor to be active before paste %d" % number)
    before = target.Text()
    display.Key("+".join(SUMMON_KEYS))
    program.WaitActive(program.Main, "the summon key to bring the window (paste %d)" % number)
    display.Type(row.split(":")[0].split(" ")[1])
    display.Key("Return", "Down")
    if holdModifiers:
        # The summon key's Ctrl and Alt are still down when Enter is pressed.
        display.Tool("xdotool", "keydown", "ctrl", "alt")
        started = time.monotonic()
        display.Tool("xdotool", "key", "Return")
        display.Tool("xdotool", "keyup", "alt", "ctrl")
    else:
        started = time.monotonic()
        display.Key("ctrl+Return")
    expected = before + row
    end = started + DEADLINE
    while target.Text() != expected:
        if time.monotonic() > end:
            raise TDesktopError("paste %d: the editor holds %r, expected %r; %s" % (
                number, target.Text(), expected, program.DescribeWindows()))
        time.sleep(FINE_POLL)
    elapsed = time.monotonic() - started
    # The previous content is back, every format of it, from this program now.
    try:
        WaitFor(lambda: ClipboardData(display, kind) ==
                data, "the previous clipboard back after paste %d" % number)
    except TDesktopError:
        raise TDesktopError("paste %d: the clipboard holds %r (%r), expected the previous %s" % (
            number, display.ClipboardTargets(), ClipboardData(display, kind), kind))
    program.CheckAlive("after paste %d" % number)
    return elapsed


def PrimaryText(display):
    result = display.Run(["xclip", "-o", "-selection", "primary"], check=False)
    return result.stdout.decode(errors="replace") if result.returncode == 0 else None


def DailyPath(case):
    """Summon key, fragment, Enter, Down, Ctrl+Enter: the row is in the other program's
    text and the clipboard's previous text and image come back; into a terminal it goes by
    Shift+Insert, and the primary selection comes back too."""
    rows = Rows(4)
    display = case.Display
    case.Program, case.User = PrepareProgram(display, case.Context, rows)
    target = TTarget(display)
    try:
        target.Activate()
        PasteOnce(display, case.Program, target, rows[1], 0, False)
        PasteOnce(display, case.Program, target, rows[2], 1, True)
        case.Expect(target.Text() == rows[1] + rows[2], "the editor holds %r" % target.Text())
    finally:
        target.Close()
    terminal = TTarget(display, terminal=True)
    selector = subprocess.Popen(
        ["xclip", "-quiet", "-selection", "primary", "-i"], env=display.Environment,
        stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        start_new_session=True)
    try:
        selector.stdin.write(b"selected words")
        selector.stdin.close()
        WaitFor(lambda: PrimaryText(display) == "selected words", "the primary selection")
        terminal.Activate()
        PasteOnce(display, case.Program, terminal, rows[3], 2, False)
        WaitFor(lambda: PrimaryText(display) == "selected words",
                "the primary selection back after pasting into the terminal")
    finally:
        KillGroup(selector)
        terminal.Close()


def RunMeasure(context, count):
    """count Paste Backs in a row of different rows; prints the times; True when every row
    arrived and every previous clipboard came back."""
    display = context.Display
    rows = Rows(count)
    program, _ = PrepareProgram(display, context, rows)
    target = TTarget(display)
    times = {False: [], True: []}
    failures = 0
    try:
        target.Activate()
        for number, row in enumerate(rows):
            held = number % 2 == 1
            try:
                times[held].append(PasteOnce(display, program, target, row, number, held))
            except TDesktopError as error:
                failures += 1
                print("FAIL %s" % error, flush=True)
                if not program.Alive():
                    break
                program.Display.Key("Escape")
                target.Activate()
    finally:
        target.Close()
        program.Close()
    every = times[False] + times[True]
    for label, values in (("all", every), ("modifiers released", times[False]),
                          ("summon modifiers held", times[True])):
        if values:
            print("paste back %-22s %3d/%d  median %5.0f ms  max %5.0f ms" % (
                label, len(values), len(values) + (failures if label == "all" else 0),
                statistics.median(values) * 1000, max(values) * 1000), flush=True)
    print("%d passed, %d failed" % (len(every), failures), flush=True)
    return failures == 0 and len(every) == count
