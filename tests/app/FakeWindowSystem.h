#pragma once
// A stand-in for the window system for the Paste Back tests: a few windows of other programs
// and of this one, a keyboard focus, modifier keys and the two selections. It records what
// Paste Back asks of it and reports focus, keys and clipboard requests when a test says so;
// the window manager's answer to an activation comes a moment later, as the real one's does.

#include <QMetaObject>
#include <QStringList>
#include <map>
#include <set>

#include "app/WindowSystem.h"

namespace scrivello {

inline constexpr TWindowId kEditor = 7;
inline constexpr TWindowId kEditorHelper = 8;  // another window of the editor's program
inline constexpr TWindowId kTerminal = 9;
inline constexpr TWindowId kOtherProgram = 11;
inline constexpr TWindowId kOwn = 100;
inline constexpr TWindowId kDesktop = 1;

inline const TClipboardContent kTextAndImage{{{"text/plain", "before"},
                                              {"image/png", QByteArray("\x89PNG\r\n\x1a\n", 8)},
                                              {"application/x-private", QByteArray(3, '\0')}}};

class TFakeWindowSystem : public TWindowSystem {
  public:
    TWindowId Active = 0;
    TWindowId Focus = 0;
    bool Held = false;
    bool HasPasteKeys = true;
    // Whether the window manager activates and focuses a window it is asked to.
    bool Obeys = true;
    std::set<TWindowId> Windows{kEditor, kEditorHelper, kTerminal, kOtherProgram, kOwn, kDesktop};
    std::map<TWindowId, QStringList> Classes{{kEditor, {"kwrite", "KWrite"}},
                                             {kTerminal, {"xterm", "XTerm"}}};
    TClipboardContent Selections[2];
    QStringList Log;

    TWindowId ActiveWindow() override { return Active; }
    bool IsOwnWindow(TWindowId window) override { return window == kOwn; }
    bool IsDesktop(TWindowId window) override { return window == kDesktop; }
    bool WindowExists(TWindowId window) override { return Windows.count(window) != 0; }
    QStringList WindowClass(TWindowId window) override { return Classes[window]; }
    bool SameProgram(TWindowId first, TWindowId second) override {
        return Program(first) == Program(second);
    }
    void WatchWindow(TWindowId window) override { Log << QStringLiteral("watch %1").arg(window); }
    void Activate(TWindowId window) override {
        Log << QStringLiteral("activate %1").arg(window);
        if (Obeys) Later([this, window] { GiveFocus(window); });
    }
    bool HasKeyboardFocus(TWindowId window) override { return Active == window && Focus == window; }
    bool ModifiersHeld() override { return Held; }
    bool SendPasteKey(TPasteKey key) override {
        if (!HasPasteKeys) return false;
        Log << (key == TPasteKey::CtrlV ? "key Ctrl+V" : "key Shift+Insert");
        return true;
    }
    TClipboardContent SelectionContent(TSelection selection) override {
        Log << QStringLiteral("keep %1").arg(Name(selection));
        return Selections[selection];
    }
    void SetSelectionText(TSelection selection, const QString& text) override {
        Log << QStringLiteral("text %1").arg(Name(selection));
        Selections[selection] = {{{"text/plain", text.toUtf8()}}};
    }
    void SetSelectionContent(TSelection selection, const TClipboardContent& content) override {
        Log << QStringLiteral("restore %1").arg(Name(selection));
        Selections[selection] = content;
    }

    // What the window system reports, a moment later, as the X server does.
    void GiveFocus(TWindowId window) {
        Active = Focus = window;
        emit FocusChanged();
    }
    void SetActive(TWindowId window) {
        Active = window;
        emit FocusChanged();
    }
    void SetHeld(bool held) {
        Held = held;
        emit ModifiersChanged();
    }
    void Close(TWindowId window) {
        Windows.erase(window);
        emit WindowClosed(window);
    }
    QString ClipboardText() const {
        const auto& formats = Selections[slClipboard].Formats;
        return formats.size() == 1 ? QString::fromUtf8(formats[0].second) : QString();
    }

  private:
    static TWindowId Program(TWindowId window) {
        return window == kEditorHelper ? kEditor : window;
    }
    static QString Name(TSelection selection) {
        return selection == slClipboard ? "clipboard" : "primary";
    }
    template <typename TWork>
    void Later(TWork work) {
        QMetaObject::invokeMethod(this, work, Qt::QueuedConnection);
    }
};

}  // namespace scrivello
