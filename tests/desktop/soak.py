"""A randomized soak of the real program: a seeded sequence of user actions, with a model
of the library kept beside it.

Each step picks an action the user could take now (every command by its keys or its button,
dialogs answered either way, pastes of text, lines, an empty text, an image or nothing from
another process, searches in the folder and in all folders, edits, deletes, the print
preview, Stay On Top, saves, closes and restarts) and updates the model by what the action
must do. After every step the program must be alive and the keys must reach the window
(typed into the search box and read back through the clipboard, which also checks the
box's text). The rows the grid shows are compared with the model by copying them; the data
files are compared with the model after every save and every close. A failure prints the
seed and the step, so the run can be replayed with the same seed.
"""

import random
import time
import traceback

from desktop import TDesktopError, TProgram, ReadLibrary, WaitFor
from scripted import TinyPng
from user import Contains, DetailsOrderKey, InDetailsOrder, TUser

MAX_FOLDERS = 7
MAX_ROWS = 14
FONT_SIZES = [8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72]
WORDS = ["alpha", "Bravo", "charlie", "DELTA", "echo", "Foxtrot", "golf", "hotel", "India",
         "juliet", "kilo", "Lima", "mike", "November", "oscar", "papa"]


class TModel:
    """What the library and the window must be, as the driver knows it."""

    def __init__(self):
        self.Folders = {}  # name -> row texts
        self.Saved = {}  # what the data files hold
        self.Current = None  # the current folder's name; None when not known or no folder
        self.Filter = None  # the search in force in the folder
        self.SearchText = ""  # the search box's text
        self.AllFolders = False  # the "All folders" switch
        self.Found = None  # the results of every folder shown, or None
        self.StayOnTop = False
        self.FontSize = 10  # the rows' font size, kept in the configuration

    def Restarted(self):
        self.Folders = {name: list(rows) for name, rows in self.Saved.items()}
        self.Current = None
        self.Filter = None
        self.SearchText = ""
        self.AllFolders = False
        self.Found = None
        self.StayOnTop = False

    def Names(self):
        """The folder names in the folders grid's order."""
        return sorted(self.Folders)

    def Visible(self):
        """The rows the details grid shows, in its order."""
        rows = self.Folders[self.Current]
        if self.Filter:
            rows = [row for row in rows if Contains(row, self.Filter)]
        return sorted(rows, key=lambda row: (DetailsOrderKey(row), row))

    def AllRows(self):
        return [row for rows in self.Folders.values() for row in rows]

    def Library(self):
        return {name: sorted(rows) for name, rows in self.Folders.items()}

    def SavedLibrary(self):
        return {name: sorted(rows) for name, rows in self.Saved.items()}


class TSoak:
    def __init__(self, context, seed):
        self.Context = context
        self.Display = context.Display
        self.Random = random.Random(seed)
        self.Seed = seed
        self.Model = TModel()
        self.Program = TProgram(context.Display, context.ProgramFile, context.Probe)
        self.User = TUser(context.Display, self.Program)
        self.m_serial = 0
        self.Log = []
        self.Counts = {}  # steps taken of each action

    # ---------------------------------------------------------------- helpers

    def Serial(self):
        self.m_serial += 1
        return self.m_serial

    def RowText(self):
        """A new row's text, unique (so each row can be told apart), in mixed case."""
        return "w%d %s" % (self.Serial(), self.Random.choice(WORDS))

    def FolderName(self):
        return "n%03d" % self.Serial()

    def Expect(self, condition, message):
        if not condition:
            raise TDesktopError(message)

    def Library(self):
        return ReadLibrary(self.Display, self.Context.Dump, self.Program)

    def ExpectSavedLibrary(self, after):
        expected = self.Model.SavedLibrary()
        try:
            WaitFor(lambda: self.Library() == expected, "the data files to hold the library")
        except TDesktopError:
            raise TDesktopError("after %s the data files hold %r, expected %r" %
                                (after, self.Library(), expected))

    def CheckRows(self, after):
        """The grid shows what the model says: the current folder's rows passing the search,
        or the results of every folder."""
        model = self.Model
        if not model.Folders:
            return
        if model.Found is not None:
            rows = self.User.CopiedRows(after)
            self.Expect(sorted(rows) == sorted(model.Found),
                        "after %s the results show %r, expected %r" %
                        (after, rows, sorted(model.Found)))
            return
        if model.Current is None:
            return
        rows = self.User.CopiedRows(after)
        expected = model.Visible()
        self.Expect(sorted(rows) == sorted(expected),
                    "after %s folder %s shows %r, expected %r" %
                    (after, model.Current, rows, expected))
        self.Expect(InDetailsOrder(rows), "after %s the rows are out of order: %r" %
                    (after, rows))

    def CheckKeys(self, after):
        """The keys reach the window: F3, End, a word typed after the box's text, all of it
        copied back; the clipboard must hold the box's text and the word. The word is then
        taken off again, so the box holds what it held."""
        self.Program.CheckAlive("after " + after)
        self.User.WaitMainActive(after)
        word = self.User.Token()
        expected = self.Model.SearchText + word
        self.Display.Key("F3", "End")
        self.Display.Type(word)
        self.Display.Key("ctrl+a", "ctrl+c")
        try:
            WaitFor(lambda: self.Display.ClipboardText() == expected,
                    "the search box's text on the clipboard")
        except TDesktopError:
            raise TDesktopError(
                "keys do not reach the search box after %s (or it holds other text): F3, "
                "End, typing %r and copying the box gave %r, expected %r; %s" %
                (after, word, self.Display.ClipboardText(), expected,
                 self.Program.DescribeWindows()))
        self.Display.Key("End", *(["BackSpace"] * len(word)))

    def Pick(self, *choices):
        return self.Random.choice(choices)

    # ---------------------------------------------------------------- the actions

    def Actions(self):
        """The actions possible now, each with its weight."""
        model = self.Model
        folders = bool(model.Folders)
        known = model.Current is not None
        rowsShown = model.Found is None
        visible = model.Visible() if known else []
        actions = [
            (self.NewFolder, 6 if len(model.Folders) < MAX_FOLDERS else 1),
            (self.StayOnTop, 2),
            (self.About, 1),
            (self.Save, 3),
            (self.CloseAndRestart, 3),
            (self.Search, 4 if folders else 1),
            (self.EndSearch, 2),
            (self.SwitchAllFolders, 2),
            (self.ChooseFontSize, 1),
        ]
        if not folders:
            actions += [(self.PasteWithoutFolder, 1), (self.NewRowWithoutFolder, 1)]
        if folders and not known:
            actions += [(self.SelectFolder, 12)]
        if folders:
            actions += [(self.SelectFolder, 2)]
        if known and rowsShown:
            tooMany = len(model.Folders[model.Current]) >= MAX_ROWS
            actions += [
                (self.NewRow, 1 if tooMany else 6),
                (self.PasteLines, 1 if tooMany else 6),
                (self.PasteOneLine, 1 if tooMany else 3),
                (self.PasteNoText, 3),
                (self.RenameFolder, 2),
                (self.DeleteFolder, 2),
                (self.PrintPreview, 2),
            ]
        if known and rowsShown and visible:
            actions += [(self.PasteIntoRow, 3), (self.EditRow, 4), (self.DeleteRows, 6),
                        (self.CopyRows, 3), (self.DeleteEditedRowThenPaste, 2)]
        if model.Found:
            actions += [(self.ChooseFound, 4), (self.CopyRows, 1)]
        return actions

    def NewFolder(self):
        model = self.Model
        click = self.Pick(False, True)
        kind = self.Random.choices(["ok", "cancel", "taken", "blank"], [6, 1, 1, 1])[0]
        if kind == "taken" and not model.Folders:
            kind = "ok"
        name = (self.Random.choice(model.Names()) if kind == "taken" else
                "   " if kind == "blank" else self.FolderName())
        self.Describe("New Folder %r (%s, %s)" % (name, "click" if click else "Ctrl+E", kind))
        refused = self.User.NewFolder(name, click=click,
                                      answer="cancel" if kind == "cancel" else "ok")
        model.SearchText = ""
        model.Found = None
        if kind in ("taken", "blank"):
            self.Expect(refused, "the name dialog took the %s name %r" % (kind, name))
        elif kind == "ok":
            self.Expect(not refused, "the name dialog refused the name %r" % name)
            model.Folders[name] = []
            model.Current = name

    def RenameFolder(self):
        model = self.Model
        click = self.Pick(False, True)
        answer = self.Random.choices(["ok", "cancel"], [4, 1])[0]
        name = self.FolderName()
        self.Describe("Rename Folder %s to %r (%s, %s)" % (model.Current, name,
                                                          "click" if click else "Ctrl+Q", answer))
        refused = self.User.RenameFolder(name, click=click, answer=answer)
        model.SearchText = ""
        model.Found = None
        if answer == "ok":
            self.Expect(not refused, "the name dialog refused the name %r" % name)
            model.Folders[name] = model.Folders.pop(model.Current)
            model.Current = name

    def DeleteFolder(self):
        model = self.Model
        click = self.Pick(False, True)
        answer = self.Random.choices(["yes", "no"], [3, 1])[0]
        self.Describe("Delete Folder %s (%s, %s)" % (model.Current, "click" if click else
                                                     "Ctrl+W", answer))
        self.User.DeleteFolder(answer, click=click)
        self.User.WaitIdle("Delete Folder")
        model.Found = None
        if answer == "yes":
            del model.Folders[model.Current]
            # Which folder becomes current is the table's choice; the next step looks.
            model.Current = None

    def SelectFolder(self):
        model = self.Model
        names = model.Names()
        index = self.Random.randrange(len(names))
        click = self.Pick(False, True)
        self.Describe("choose folder %s (%s)" % (names[index], "click" if click else
                                                 "F5, Down"))
        self.User.SelectFolder(index, click=click)
        model.Current = names[index]

    def NewRow(self):
        model = self.Model
        click = self.Pick(False, True)
        commit = self.Random.random() < 0.85
        text = self.RowText()
        self.Describe("New Row %r (%s, %s)" % (text, "click" if click else "Ctrl+N",
                                              "Enter" if commit else "Escape"))
        self.User.Command("ctrl+n", "dxBarLargeButton4", click=click)
        self.Display.Type(text)
        self.Display.Key("Return" if commit else "Escape")
        if commit:
            model.Folders[model.Current].append(text)
        self.CheckRows("New Row")

    def NewRowWithoutFolder(self):
        click = self.Pick(False, True)
        self.Describe("New Row without a folder (%s)" % ("click" if click else "Ctrl+N"))
        self.User.Command("ctrl+n", "dxBarLargeButton4", click=click)
        self.User.AnswerMessage("New Row without a folder", self.Pick("Return", "Escape"))

    def EditRow(self):
        model = self.Model
        visible = model.Visible()
        index = self.Random.randrange(len(visible))
        text = self.RowText()
        self.Describe("edit row %r to %r (F2)" % (visible[index], text))
        self.User.WaitMainActive("the previous step")
        self.User.SelectRows(index)
        self.Display.Key("F2", "ctrl+a")
        self.Display.Type(text)
        self.Display.Key("Return")
        rows = model.Folders[model.Current]
        rows[rows.index(visible[index])] = text
        self.CheckRows("editing a row")

    def DeleteRows(self):
        model = self.Model
        visible = model.Visible()
        if self.Random.random() < 0.2:
            first, count, how = 0, len(visible), "Ctrl+A"
        else:
            first = self.Random.randrange(len(visible))
            count = self.Random.randint(1, len(visible) - first)
            how = "keys"
        if count == 1 and self.CanClickRows() and self.Random.random() < 0.4:
            how = "click"
        command = self.Random.choices(["Ctrl+D", "click", "Delete yes", "Delete no"],
                                      [3, 2, 1, 1])[0]
        chosen = visible[first:first + count]
        self.Describe("delete rows %r (%s, %s)" % (chosen, how, command))
        self.User.WaitMainActive("the previous step")
        if how == "Ctrl+A":
            self.Display.Key("F4", "ctrl+a")
        elif how == "click":
            self.ClickRow(first)
        else:
            self.User.SelectRows(first, count)
        if command == "Ctrl+D":
            self.Display.Key("ctrl+d")
        elif command == "click":
            self.Program.ClickControl("dxBarLargeButton3")
        else:
            self.Display.Key("Delete")
            question = self.User.WaitDialog("the grid's question before deleting")
            self.Display.Key("Return" if command == "Delete yes" else "Escape")
            self.User.WaitDialogGone(question, "the grid's question")
        if command != "Delete no":
            rows = model.Folders[model.Current]
            for text in chosen:
                rows.remove(text)
        self.CheckRows("deleting rows")

    def DeleteEditedRowThenPaste(self):
        """A row's editor open (F2), the row deleted (Ctrl+D) under it, then lines pasted:
        the row goes, the lines come."""
        model = self.Model
        visible = model.Visible()
        index = self.Random.randrange(len(visible))
        lines = [self.RowText() for _ in range(2)]
        how = self.Pick("button", "keys")
        self.Describe("F2 on row %r, Ctrl+D, paste %r (%s)" % (visible[index], lines, how))
        self.User.WaitMainActive("the previous step")
        self.User.SelectRows(index)
        self.Display.Key("F2", "ctrl+d")
        rows = model.Folders[model.Current]
        rows.remove(visible[index])
        self.User.Paste("\r\n".join(lines), how)
        rows.extend(lines)
        self.CheckRows("pasting over a deleted row's editor")

    def ClickRow(self, index):
        """Selects one row by the mouse: a double click, whose editor Escape closes again. (A
        single click on a selected row opens its editor a moment later, by a timer, which
        would take the keys of the next step.)"""
        self.User.ClickRow(index, count=2)
        self.Display.Key("Escape")

    def CanClickRows(self):
        """Whether the layout probe's rows stand where the grid draws them: in the first
        text size, and all rows in view."""
        return self.Model.FontSize == 10 and len(self.Model.Visible()) <= MAX_ROWS


    def PasteLines(self):
        model = self.Model
        lines = [self.RowText() for _ in range(self.Random.randint(2, 4))]
        if self.Random.random() < 0.2:
            lines.insert(self.Random.randrange(1, len(lines)), "")
        breaks = self.Pick("\r\n", "\n", "\r")
        text = breaks.join(lines) + (breaks if self.Random.random() < 0.4 else "")
        how = self.Pick("button", "keys")
        self.Describe("paste %d lines %r (%s)" % (len(lines), text, how))
        self.User.Paste(text, how)
        model.Folders[model.Current].extend(lines)
        self.User.WaitMainActive("the paste")
        self.WaitClipboardEmptied("the paste of lines")
        self.CheckRows("pasting lines")

    def WaitClipboardEmptied(self, what):
        try:
            WaitFor(lambda: not self.Display.ClipboardText(), "the clipboard to be emptied")
        except TDesktopError:
            raise TDesktopError("%s left %r on the clipboard" % (what,
                                                                self.Display.ClipboardText()))

    def PasteOneLine(self):
        """The Paste button with one line: one row, and the clipboard emptied."""
        model = self.Model
        text = self.RowText()
        self.Describe("paste one line %r (button)" % text)
        self.User.Paste(text, "button")
        model.Folders[model.Current].append(text)
        self.User.WaitMainActive("the paste")
        self.WaitClipboardEmptied("the Paste button with one line")
        self.CheckRows("pasting one line")

    def PasteIntoRow(self):
        """Ctrl+V of one line on a chosen row: the line goes into the row's editor (which
        opens with the row's text selected), Enter posts it; the clipboard keeps the line."""
        model = self.Model
        visible = model.Visible()
        index = self.Random.randrange(len(visible))
        line = self.RowText() + (" " + model.Filter if model.Filter else "")
        self.Describe("Ctrl+V of one line %r on row %r" % (line, visible[index]))
        self.User.WaitMainActive("the previous step")
        self.User.SelectRows(index)
        self.Display.OwnClipboard(line.encode(), "UTF8_STRING")
        self.Display.Key("ctrl+v", "Return")
        rows = model.Folders[model.Current]
        rows[rows.index(visible[index])] = line
        self.CheckRows("Ctrl+V of one line on a row")

    def PasteNoText(self):
        """An image, an empty text or nothing on the clipboard: no row, a message, and the
        clipboard as it was."""
        what = self.Pick("image", "empty text", "nothing")
        how = self.Pick("button", "keys")
        self.Describe("paste %s (%s)" % (what, how))
        if what == "image":
            self.Display.OwnClipboard(TinyPng(), "image/png")
        elif what == "empty text":
            self.Display.OwnClipboard(b"", "UTF8_STRING")
        else:
            self.Display.EmptyClipboard()
        self.User.WaitMainActive("putting %s on the clipboard" % what)
        if how == "button":
            self.Program.ClickControl("dxBarLargeButton2")
        else:
            self.Display.Key("F4", "ctrl+v")
        box = self.User.WaitDialog("the message about %s on the clipboard" % what)
        self.User.ExpectAbove(box, "the message about %s on the clipboard" % what)
        targets = self.Display.ClipboardTargets()
        expected = {"image": "image/png", "empty text": "UTF8_STRING", "nothing": None}[what]
        self.Expect(expected in targets if expected else not targets,
                    "the paste of %s changed the clipboard to %r" % (what, targets))
        self.Display.Key(self.Pick("Return", "Escape"))
        self.User.WaitDialogGone(box, "the message about the clipboard")
        self.CheckRows("pasting %s" % what)

    def PasteWithoutFolder(self):
        how = self.Pick("button", "keys")
        self.Describe("paste lines without a folder (%s)" % how)
        text = "%s\r\n%s" % (self.RowText(), self.RowText())
        self.Display.OwnClipboard(text.encode(), "UTF8_STRING")
        self.User.WaitMainActive("putting text on the clipboard")
        if how == "button":
            self.Program.ClickControl("dxBarLargeButton2")
            self.User.AnswerMessage("Paste without a folder")
        else:
            # The rows grid is disabled: F4 says so, and Ctrl+V reaches no grid.
            self.Display.Key("F4")
            self.User.AnswerMessage("F4 without a folder")
        self.Expect(self.Display.ClipboardText() == text,
                    "the clipboard lost its text: %r" % self.Display.ClipboardText())

    def CopyRows(self):
        model = self.Model
        click = self.Pick(False, True)
        if model.Found is not None:
            self.Describe("copy all results (%s)" % ("click" if click else "Ctrl+C"))
            rows = self.User.CopiedRows("copying the results")
            self.Expect(sorted(rows) == sorted(model.Found),
                        "the results copied %r, expected %r" % (rows, sorted(model.Found)))
            return
        visible = model.Visible()
        first = self.Random.randrange(len(visible))
        count = self.Random.randint(1, len(visible) - first)
        rowClick = count == 1 and self.CanClickRows() and self.Random.random() < 0.4
        self.Describe("copy rows %r (%s%s)" % (visible[first:first + count],
                                               "row clicked, " if rowClick else "",
                                               "click" if click else "Ctrl+C"))
        self.Display.OwnClipboard(b"none", "UTF8_STRING")
        self.User.WaitMainActive("the previous step")
        if rowClick:
            self.ClickRow(first)
            # The click leaves the keys where they were; Ctrl+C copies from the grid.
            self.Display.Key("F4")
        else:
            self.User.SelectRows(first, count)
        if click:
            self.Program.ClickControl("dxBarLargeButton1")
        else:
            self.Display.Key("ctrl+c")
        expected = "\r\n".join(["Details"] + visible[first:first + count])
        try:
            self.Display.WaitClipboardText(expected, "the copied rows")
        except TDesktopError:
            raise TDesktopError("Copy gave %r, expected %r" % (self.Display.ClipboardText(),
                                                              expected))

    def Search(self):
        model = self.Model
        rows = model.AllRows()
        if rows and self.Random.random() < 0.7:
            row = self.Random.choice(rows) or "x"
            start = self.Random.randrange(len(row))
            fragment = row[start:start + self.Random.randint(1, 3)].strip() or "o"
        else:
            fragment = self.Pick("", "a", "o", "zz", "w1")
        if self.Random.random() < 0.5:
            fragment = fragment.swapcase()
        click = self.Pick(False, True)
        self.Describe("search %r%s (%s)" % (fragment, " in all folders" if model.AllFolders
                                            else "", "Find clicked" if click else "F3"))
        self.User.Command("F3", "btnFind", click=click)
        self.Display.Key("ctrl+a", "BackSpace")
        if fragment:
            self.Display.Type(fragment)
        self.Display.Key("Return")
        model.SearchText = fragment
        if model.AllFolders and fragment:
            model.Found = [row for row in model.AllRows() if Contains(row, fragment)]
        else:
            model.Found = None
            model.Filter = fragment or None
        self.CheckRows("searching for %r" % fragment)

    def EndSearch(self):
        self.Describe("F6")
        self.User.WaitMainActive("the previous step")
        self.Display.Key("F6")
        self.Model.SearchText = ""
        self.Model.Filter = None
        self.Model.Found = None
        self.CheckRows("F6")

    def SwitchAllFolders(self):
        model = self.Model
        click = self.Pick(False, True)
        self.Describe("switch All folders %s (%s)" % ("off" if model.AllFolders else "on",
                                                      "click" if click else "Alt+A"))
        self.User.WaitMainActive("the previous step")
        if click:
            self.Program.ClickControl("chkAllFolders")
        else:
            self.Display.Key("alt+a")
        model.AllFolders = not model.AllFolders
        if not model.AllFolders:
            model.Found = None
        self.CheckRows("switching All folders")

    def ChooseFound(self):
        model = self.Model
        first = min(model.Found, key=lambda row: (DetailsOrderKey(row), row))
        folder = next(name for name, rows in model.Folders.items() if first in rows)
        self.Describe("choose the first result %r (Enter)" % first)
        self.User.WaitMainActive("the previous step")
        self.Display.Key("F4", "ctrl+Home", "Return")
        model.Current = folder
        model.Filter = model.SearchText
        model.Found = None
        model.AllFolders = False
        self.CheckRows("choosing a result")

    def PrintPreview(self):
        click = self.Pick(False, True)
        self.Describe("print preview (%s)" % ("click" if click else "Ctrl+P"))
        preview = self.User.OpenPrintPreview(click=click)
        self.User.ClosePrintPreview(preview)

    def StayOnTop(self):
        model = self.Model
        self.Describe("Stay On Top %s (click)" % ("off" if model.StayOnTop else "on"))
        model.StayOnTop = not model.StayOnTop
        self.User.ToggleStayOnTop(model.StayOnTop)

    def ChooseFontSize(self):
        """Opens the Size box with a click and moves in its list by keys: Enter picks the
        size, Escape leaves it; the configuration keeps the size from the next close on."""
        model = self.Model
        index = FONT_SIZES.index(model.FontSize)
        moves = self.Random.randint(-2, 2)
        target = min(max(index + moves, 0), len(FONT_SIZES) - 1)
        pick = self.Random.random() < 0.8
        self.Describe("Size box: %s from %d (%s)" % (
            "%+d" % moves, model.FontSize, "Enter" if pick else "Escape"))
        self.User.WaitMainActive("the previous step")
        self.Program.ClickControl("comboSize")
        keys = ["Down"] * max(moves, 0) + ["Up"] * max(-moves, 0)
        # The click opens the list on the size in force; the keys that follow go to it.
        self.Display.Key(*(keys + ["Return" if pick else "Escape"]))
        if pick:
            model.FontSize = FONT_SIZES[target]
        self.User.WaitMainActive("the Size box")

    def About(self):
        click = self.Pick(False, True)
        self.Describe("About (%s)" % ("click" if click else "Ctrl+I"))
        self.User.About(click=click, key=self.Pick("Return", "Escape"))

    def Save(self):
        click = self.Pick(False, True)
        self.Describe("Save (%s)" % ("click" if click else "Ctrl+S"))
        self.User.Save(click=click)
        self.Model.Saved = {name: list(rows) for name, rows in self.Model.Folders.items()}
        self.ExpectSavedLibrary("Save")

    def CloseAndRestart(self):
        model = self.Model
        answer = self.Random.choices(["yes", "no", "cancel"], [3, 2, 1])[0]
        self.Describe("close (Alt+F4), answering %s if asked, then start again" % answer)
        place = self.Display.FramePosition(self.Program.Main)
        program = self.Program
        asked, ended = self.User.Close(answer)
        if not ended:
            return
        if not asked:
            self.Expect(model.Library() == model.SavedLibrary(),
                        "the program closed without asking, but the library changed since "
                        "the last save")
        elif answer == "yes":
            model.Saved = {name: list(rows) for name, rows in model.Folders.items()}
        self.ExpectSavedLibrary("closing")
        configuration = program.ReadConfiguration()
        form = configuration.get("form", {})
        written = (int(form.get("left", -99999)), int(form.get("top", -99999)))
        self.Expect(written == place, "close wrote left, top %r; the window was at %r" %
                    (written, place))
        size = configuration.get("font", {}).get("size")
        self.Expect(size == str(model.FontSize), "close wrote the font size %r, chosen was %d"
                    % (size, model.FontSize))
        model.Restarted()
        program.Start()
        opened = self.Display.FramePosition(program.Main)
        self.Expect(opened == place, "the window opened at %r; it was at %r when closed" %
                    (opened, place))
        self.Expect("_NET_WM_STATE_ABOVE" not in self.Display.WindowStates(program.Main),
                    "the window starts with Stay On Top on")

    # ---------------------------------------------------------------- the run

    def Describe(self, text):
        self.Log.append(text)
        self.m_step_text = text

    def Run(self, steps):
        self.Program.Start()
        for step in range(1, steps + 1):
            actions = self.Actions()
            action = self.Random.choices([a for a, _ in actions], [w for _, w in actions])[0]
            self.m_step_text = action.__name__
            self.Counts[action.__name__] = self.Counts.get(action.__name__, 0) + 1
            self.Step = step
            action()
            self.CheckKeys("step %d (%s)" % (step, self.m_step_text))
        # The end: everything saved, closed, started again and read back.
        self.Describe("final save, close and start")
        self.User.Save()
        self.Model.Saved = {name: list(rows) for name, rows in self.Model.Folders.items()}
        self.ExpectSavedLibrary("the final save")
        self.Expect(not self.User.Close()[0], "the program asked to save after Save")
        self.ExpectSavedLibrary("the final close")
        self.Model.Restarted()
        self.Program.Start()
        self.CheckKeys("the final start")


def RunSoak(context, steps, seed):
    print("soak: %d steps, seed %d" % (steps, seed), flush=True)
    soak = TSoak(context, seed)
    started = time.monotonic()
    soak.Step = 0
    try:
        soak.Run(steps)
        print("soak passed: %d steps, seed %d, %d folders and %d rows at the end (%.0f s)" %
              (steps, seed, len(soak.Model.Folders), len(soak.Model.AllRows()),
               time.monotonic() - started), flush=True)
        print("steps: " + ", ".join("%s %d" % item for item in sorted(soak.Counts.items())),
              flush=True)
        return True
    except Exception as error:
        print("SOAK FAILED at step %d of seed %d: %s" % (soak.Step, seed, error), flush=True)
        if not isinstance(error, TDesktopError):
            traceback.print_exc()
        print("the last steps:", flush=True)
        for number, text in enumerate(soak.Log[-12:], max(1, len(soak.Log) - 11)):
            print("  %4d %s" % (number, text), flush=True)
        stack = soak.Program.Backtrace()
        if stack:
            print("the program's main thread:\n" + stack, flush=True)
        print("replay: tools/soak %d %d" % (steps, seed), flush=True)
        return False
    finally:
        soak.Program.Close()
