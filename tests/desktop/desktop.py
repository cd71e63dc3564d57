"""Drives the real program on a real X display, from outside, as a user does.

A TDisplay is a private Xvfb server (on a free display number, chosen by the server itself)
with openbox as its window manager. A TProgram is the program copied into a fresh program
folder (it keeps its configuration and data files beside itself) with a runtime folder of
its own, started on that display. Keys and clicks go through the X server (XTest, by
xdotool); the clipboard is owned and read by other processes (xclip); what the window
manager thinks (active window, stacking, frame) is read from the root window's properties.

Nothing here sleeps for a fixed time: every wait is a condition polled until a deadline,
and a missed deadline raises TDesktopError with what was awaited.
"""

import json
import os
import re
import select
import shutil
import signal
import subprocess
import tempfile
import time

# How long a window, a focus change or a clipboard owner may take to appear. Generous: the
# machine may be busy building; a wait ends as soon as its condition holds.
DEADLINE = 20.0
POLL = 0.02
APPLICATION_TITLE = "Scrivello"


class TDesktopError(Exception):
    """A condition the test waited for did not come, or the program misbehaved."""


def WaitFor(condition, what, timeout=DEADLINE):
    """Polls condition() until it returns a true value, which is returned; raises
    TDesktopError naming what when the deadline passes first."""
    end = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > end:
            raise TDesktopError("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(POLL)


def KillGroup(process):
    """Ends a process started in its own session, with everything it started."""
    if process is None or process.poll() is not None:
        return
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(process.pid, sig)
        except ProcessLookupError:
            return
        try:
            process.wait(timeout=5)
            return
        except subprocess.TimeoutExpired:
            continue


class TDisplay:
    """A private X server with openbox, and the X tools run against it."""

    def __init__(self, width=1280, height=1024):
        self.Root = tempfile.mkdtemp(prefix="scrivello-desktop-")
        self.Home = os.path.join(self.Root, "home")
        os.makedirs(self.Home)
        self.m_xvfb = None
        self.m_openbox = None
        self.m_owners = []
        try:
            self.StartServer(width, height)
            self.StartWindowManager()
        except BaseException:
            self.Close()
            raise

    def StartServer(self, width, height):
        reader, writer = os.pipe()
        self.m_xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(writer), "-screen", "0", "%dx%dx24" % (width, height),
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(writer,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(writer)
        number = b""
        end = time.monotonic() + DEADLINE
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([reader], [], [], max(0.0, end - time.monotonic()))
            if not ready:
                raise TDesktopError("Xvfb did not report its display number")
            chunk = os.read(reader, 16)
            if not chunk:
                raise TDesktopError("Xvfb ended before reporting its display number")
            number += chunk
        os.close(reader)
        self.Name = ":" + number.decode().strip()
        self.Environment = self.CleanEnvironment()

    def CleanEnvironment(self):
        """The environment of every process on this display: its own home, no session bus,
        the X platform (the caller's may ask for the offscreen one)."""
        environment = {key: value for key, value in os.environ.items()
                       if not key.startswith(("QT_", "XDG_", "DBUS_", "WAYLAND_"))}
        environment.update({
            "DISPLAY": self.Name,
            "HOME": self.Home,
            "XDG_CONFIG_HOME": os.path.join(self.Home, ".config"),
            "XDG_CACHE_HOME": os.path.join(self.Home, ".cache"),
            "XDG_DATA_HOME": os.path.join(self.Home, ".local", "share"),
            "QT_QPA_PLATFORM": "xcb",
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
        })
        return environment

    def StartWindowManager(self):
        self.m_openbox = subprocess.Popen(
            ["openbox"], env=self.Environment, stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        WaitFor(lambda: self.RootProperty("_NET_SUPPORTING_WM_CHECK") or
                self.m_openbox.poll() is not None, "openbox to manage the display")
        if self.m_openbox.poll() is not None:
            raise TDesktopError("openbox ended at start")

    def Close(self):
        for owner in self.m_owners:
            KillGroup(owner)
        KillGroup(self.m_openbox)
        KillGroup(self.m_xvfb)
        shutil.rmtree(self.Root, ignore_errors=True)

    # ---------------------------------------------------------------- running X tools

    def Run(self, arguments, stdin=None, check=True):
        try:
            result = subprocess.run(arguments, env=self.Environment, input=stdin,
                                    capture_output=True, timeout=DEADLINE)
        except subprocess.TimeoutExpired:
            # xclip waits for the clipboard's owner: a program that takes no events.
            raise TDesktopError("%s got no answer in %.0f s" % (" ".join(arguments), DEADLINE))
        if check and result.returncode != 0:
            raise TDesktopError("%s failed: %s" % (" ".join(arguments),
                                                   result.stderr.decode(errors="replace")))
        return result

    def Tool(self, *arguments):
        return self.Run(list(arguments)).stdout.decode(errors="replace")

    # ---------------------------------------------------------------- window properties

    @staticmethod
    def ParseWindows(text):
        return [int(value, 16) for value in re.findall(r"0x[0-9a-fA-F]+", text)]

    def RootProperty(self, name):
        """The windows a root window property lists (ids), empty when it is not set."""
        result = self.Run(["xprop", "-root", "-notype", name], check=False)
        text = result.stdout.decode(errors="replace")
        if result.returncode != 0 or "not found" in text or "no such atom" in text:
            return []
        return self.ParseWindows(text.split(":", 1)[-1] if ":" in text else text)

    def WindowProperty(self, window, name):
        """The raw value of a window's property after the name, or None."""
        result = self.Run(["xprop", "-id", str(window), "-notype", name], check=False)
        text = result.stdout.decode(errors="replace").strip()
        if result.returncode != 0 or "not found" in text or "no such atom" in text:
            return None
        match = re.match(r"[^=:]+[=:]\s*(.*)$", text, re.S)
        return match.group(1) if match else None

    def ActiveWindow(self):
        windows = self.RootProperty("_NET_ACTIVE_WINDOW")
        return windows[0] if windows else 0

    def ClientList(self):
        return self.RootProperty("_NET_CLIENT_LIST")

    def StackingOrder(self):
        """Managed windows from bottom to top."""
        return self.RootProperty("_NET_CLIENT_LIST_STACKING")

    def WindowTitle(self, window):
        value = self.WindowProperty(window, "_NET_WM_NAME")
        if value is None:
            return None
        match = re.match(r'"(.*)"$', value, re.S)
        return match.group(1) if match else value

    def WindowPid(self, window):
        value = self.WindowProperty(window, "_NET_WM_PID")
        return int(value) if value and value.strip().isdigit() else None

    def WindowStates(self, window):
        value = self.WindowProperty(window, "_NET_WM_STATE") or ""
        return set(re.findall(r"_NET_WM_STATE_\w+", value))

    def ClientGeometry(self, window):
        """The client area's place on the screen and its size: (x, y, width, height)."""
        text = self.Tool("xwininfo", "-id", str(window))

        def Field(label):
            match = re.search(label + r":\s+(-?\d+)", text)
            if not match:
                raise TDesktopError("xwininfo gave no %s for window %#x" % (label, window))
            return int(match.group(1))

        return (Field("Absolute upper-left X"), Field("Absolute upper-left Y"), Field("Width"),
                Field("Height"))

    def FrameExtents(self, window):
        """The window manager's frame around the client: (left, right, top, bottom)."""
        value = self.WindowProperty(window, "_NET_FRAME_EXTENTS")
        numbers = [int(number) for number in re.findall(r"-?\d+", value or "")]
        return tuple(numbers) if len(numbers) == 4 else (0, 0, 0, 0)

    def FramePosition(self, window):
        """Where the window stands on the screen, frame included (the window's place)."""
        x, y, _, _ = self.ClientGeometry(window)
        left, _, top, _ = self.FrameExtents(window)
        return (x - left, y - top)

    # ---------------------------------------------------------------- keyboard and mouse

    def Key(self, *keys):
        """Presses keys (xdotool names, e.g. "ctrl+v", "F3") one after the other, as typed."""
        self.Tool("xdotool", "key", "--delay", "30", *keys)

    def Type(self, text):
        self.Tool("xdotool", "type", "--delay", "20", "--", text)

    def Click(self, x, y, count=1):
        self.Tool("xdotool", "mousemove", "--sync", str(x), str(y), "click", "--repeat",
                  str(count), "--delay", "80", "1")
        # The pointer leaves the window, so no tooltip or hover hint stays behind it.
        self.Tool("xdotool", "mousemove", "--sync", "0", "0")

    # ---------------------------------------------------------------- clipboard

    def OwnClipboard(self, data, target):
        """Another process takes the clipboard with data (bytes) of one target type (e.g.
        "UTF8_STRING", "image/png"); returns once the clipboard offers it."""
        owner = subprocess.Popen(
            ["xclip", "-quiet", "-selection", "clipboard", "-t", target, "-i"],
            env=self.Environment, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True)
        owner.stdin.write(data)
        owner.stdin.close()
        self.m_owners = [process for process in self.m_owners if process.poll() is None]
        self.m_owners.append(owner)
        WaitFor(lambda: target in self.ClipboardTargets() and
                (target != "UTF8_STRING" or self.ClipboardText() == data.decode()),
                "the clipboard to offer %s" % target)
        return owner

    def EmptyClipboard(self):
        """Leaves the clipboard without an owner, as after its owner went away."""
        owner = self.OwnClipboard(b"going", "UTF8_STRING")
        KillGroup(owner)
        WaitFor(lambda: not self.ClipboardTargets(), "the clipboard to have no owner")

    def ClipboardTargets(self):
        """The types the clipboard's owner offers (empty without an owner)."""
        result = self.Run(["xclip", "-o", "-selection", "clipboard", "-t", "TARGETS"],
                          check=False)
        if result.returncode != 0:
            return []
        return result.stdout.decode(errors="replace").split()

    def ClipboardText(self):
        """The clipboard's text, or None when it holds none (no owner, or an owner without
        text, whom xclip would otherwise hand whatever it offers)."""
        if "UTF8_STRING" not in self.ClipboardTargets():
            return None
        result = self.Run(["xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING"],
                          check=False)
        if result.returncode != 0:
            return None
        return result.stdout.decode(errors="replace")

    def WaitClipboardText(self, expected, what):
        try:
            WaitFor(lambda: self.ClipboardText() == expected, what)
        except TDesktopError:
            raise TDesktopError("timed out waiting for %s: the clipboard holds %r, expected %r" %
                                (what, self.ClipboardText(), expected))


class TProgram:
    """The program in a fresh program folder of its own, on a display."""

    def __init__(self, display, program, probe):
        self.Display = display
        self.m_probe = probe
        self.Root = tempfile.mkdtemp(prefix="program-", dir=display.Root)
        self.Folder = os.path.join(self.Root, "program")
        self.Runtime = os.path.join(self.Root, "runtime")
        os.makedirs(self.Folder)
        os.makedirs(self.Runtime, mode=0o700)
        self.Path = os.path.join(self.Folder, "scrivello")
        shutil.copy2(program, self.Path)
        self.Process = None
        self.Main = 0
        self.m_log = None
        self.m_layouts = {}
        self.m_pids = {}

    @property
    def Configuration(self):
        return os.path.join(self.Folder, "quorvel.config")

    @property
    def DataFiles(self):
        return (os.path.join(self.Folder, "mydata.data"),
                os.path.join(self.Folder, "mydetails.data"))

    def Start(self):
        """Starts the program and waits for its main window to be shown and active."""
        if self.m_log:
            self.m_log.close()
        self.m_log = open(os.path.join(self.Root, "program.log"), "ab")
        environment = dict(self.Display.Environment, XDG_RUNTIME_DIR=self.Runtime)
        self.Process = subprocess.Popen([self.Path], cwd=self.Root, env=environment,
                                        stdin=subprocess.DEVNULL, stdout=self.m_log,
                                        stderr=self.m_log, start_new_session=True)
        self.m_pids = {}
        self.Main = WaitFor(self.FindMainWindow, "the main window to be shown")
        self.WaitActive(self.Main, "the main window to be active after start")
        return self.Main

    def Stop(self):
        KillGroup(self.Process)
        self.Main = 0

    def Close(self):
        self.Stop()
        if self.m_log:
            self.m_log.close()
            self.m_log = None

    def Backtrace(self):
        """The main thread's call stack of the running program (by gdb, when installed),
        to tell where a program that takes no input is stuck; empty when unknown."""
        if not self.Alive() or not shutil.which("gdb"):
            return ""
        result = subprocess.run(["gdb", "-p", str(self.Process.pid), "-batch", "-nx", "-ex",
                                 "thread 1", "-ex", "bt 30"], capture_output=True,
                                timeout=120, stdin=subprocess.DEVNULL)
        frames = []
        for line in result.stdout.decode(errors="replace").splitlines():
            # "thread 1" shows the innermost frame once more before the stack.
            if line.startswith("#") and line not in frames:
                frames.append(line)
        return "\n".join(frames)

    def Alive(self):
        return self.Process is not None and self.Process.poll() is None

    def CheckAlive(self, when):
        if not self.Alive():
            code = self.Process.returncode if self.Process else None
            reason = ("signal %d" % -code) if code is not None and code < 0 else "status %s" % code
            raise TDesktopError("the program ended (%s) %s" % (reason, when))

    def WaitExit(self, what):
        WaitFor(lambda: self.Process.poll() is not None, what)
        return self.Process.returncode

    # ---------------------------------------------------------------- windows

    def Windows(self):
        """The program's managed windows, bottom to top."""
        windows = []
        for window in self.Display.StackingOrder():
            if window not in self.m_pids:
                self.m_pids[window] = self.Display.WindowPid(window)
            if self.Process and self.m_pids[window] == self.Process.pid:
                windows.append(window)
        return windows

    def FindMainWindow(self):
        """The program's main window: titled as the program, and no other window's dialog
        (its dialogs and boxes carry the same title). 0 while there is none."""
        self.CheckAlive("while looking for the main window")
        for window in self.Windows():
            if (self.Display.WindowTitle(window) == APPLICATION_TITLE and
                    self.Display.WindowProperty(window, "WM_TRANSIENT_FOR") is None):
                return window
        return 0

    def RefindMainWindow(self, what):
        """Finds the main window again after it may have been made anew (a change of its
        window flags recreates it)."""
        self.Main = WaitFor(self.FindMainWindow, "the main window after " + what)
        return self.Main

    def OtherWindows(self):
        return [window for window in self.Windows() if window != self.Main]

    def WaitDialog(self, what, title=None):
        """Waits for a window of the program other than the main window (with the title,
        when given) and returns it."""

        def Found():
            self.CheckAlive("while waiting for " + what)
            for window in reversed(self.OtherWindows()):
                if title is None or self.Display.WindowTitle(window) == title:
                    return window
            return 0

        return WaitFor(Found, what)

    def WaitNoDialog(self, what):
        WaitFor(lambda: self.CheckAlive("while waiting for " + what) or not self.OtherWindows(),
                what)

    def WaitActive(self, window, what):
        def Active():
            self.CheckAlive("while waiting for " + what)
            return self.Display.ActiveWindow() == window
        WaitFor(Active, what)

    def DescribeWindows(self):
        active = self.Display.ActiveWindow()
        parts = []
        for window in self.Windows():
            parts.append("%#x %r%s%s" % (window, self.Display.WindowTitle(window),
                                         " main" if window == self.Main else "",
                                         " active" if window == active else ""))
        return "windows bottom to top: " + (", ".join(parts) or "none") + \
            "; active %#x" % active

    # ---------------------------------------------------------------- the window's controls

    def Layout(self):
        """Where the controls of the main window stand, as the layout probe tells for the
        window's present client size."""
        _, _, width, height = self.Display.ClientGeometry(self.Main)
        if (width, height) not in self.m_layouts:
            output = self.Display.Tool(self.m_probe, str(width), str(height))
            self.m_layouts[(width, height)] = json.loads(output)
        return self.m_layouts[(width, height)]

    def ClickControl(self, name, tab="Home", count=1):
        """Clicks the middle of a named control of the main window (e.g. "btnSave")."""
        layout = self.Layout()
        if name not in layout[tab]:
            raise TDesktopError("no control %s in the %s tab" % (name, tab))
        x, y, width, height = layout[tab][name]
        self.ClickInWindow(x + width // 2, y + height // 2, count)

    def ClickTab(self, tab):
        x, y, width, height = self.Layout()["tabs"][tab]
        self.ClickInWindow(x + width // 2, y + height // 2)

    def ClickInWindow(self, x, y, count=1):
        left, top, _, _ = self.Display.ClientGeometry(self.Main)
        self.Display.Click(left + x, top + y, count)

    def ReadConfiguration(self):
        """The configuration file as {section: {key: value}}."""
        sections = {}
        section = None
        with open(self.Configuration, encoding="utf-8", errors="replace") as lines:
            for line in lines:
                line = line.strip()
                if line.startswith("[") and line.endswith("]"):
                    section = sections.setdefault(line[1:-1].lower(), {})
                elif "=" in line and section is not None:
                    key, value = line.split("=", 1)
                    section[key.strip().lower()] = value.strip()
        return sections


def ReadLibrary(display, dump, program):
    """The library in the program folder's data files: {folder name: sorted row texts},
    with the rows of no folder under None."""
    data, details = program.DataFiles
    library = json.loads(display.Tool(dump, data, details))
    names = {folder["id"]: folder["name"] for folder in library["folders"]}
    folders = {name: [] for name in names.values()}
    if len(folders) != len(names):
        raise TDesktopError("two folders share a name: %s" % sorted(names.values()))
    for row in library["rows"]:
        folders.setdefault(names.get(row["folder"]), []).append(row["text"] or "")
    return {name: sorted(texts) for name, texts in folders.items()}
