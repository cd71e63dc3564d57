#pragma once
// TWindowSystem: what Paste Back needs of the desktop's window system, so that the order of
// its steps (TPasteBack) is written once, without the platform, and tested with a stand-in.
// The platform's implementation lives in the user-interface layer (the X server's in
// ui/platform); it reports changes by its signals, on the user-interface thread, and never
// blocks waiting for another program.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace scrivello {

// A top-level window of any program; 0 is none.
using TWindowId = std::uint64_t;

// The key that pastes in the target: Ctrl+V, or Shift+Insert for terminals.
enum class TPasteKey { CtrlV, ShiftInsert };

// The two selections a paste reads: the clipboard (Ctrl+V) and the primary selection, which
// many terminals paste with Shift+Insert.
enum TSelection { slClipboard, slPrimary };

// Everything a selection offered: each format (a MIME type) with its data; empty when the
// selection had no owner.
struct TClipboardContent {
    QList<QPair<QString, QByteArray>> Formats;
    bool operator==(const TClipboardContent&) const = default;
};

class TWindowSystem : public QObject {
    Q_OBJECT
  public:
    // The window the window manager calls active (the root's active-window property), 0
    // when none is.
    virtual TWindowId ActiveWindow() = 0;
    // Whether window is one of this program's own.
    virtual bool IsOwnWindow(TWindowId window) = 0;
    // Whether window is the desktop (the root, or a window of the desktop type).
    virtual bool IsDesktop(TWindowId window) = 0;
    // Whether window still exists.
    virtual bool WindowExists(TWindowId window) = 0;
    // The names of the window's class (instance and class name), empty when unknown.
    virtual QStringList WindowClass(TWindowId window) = 0;
    // Whether the two windows belong to the same program (the same connection to the
    // window system).
    virtual bool SameProgram(TWindowId first, TWindowId second) = 0;

    // Reports FocusChanged and WindowClosed for window from now on (0: for none).
    virtual void WatchWindow(TWindowId window) = 0;
    // Asks the window manager to raise window and give it the keyboard.
    virtual void Activate(TWindowId window) = 0;
    // Whether window really has the keyboard: the window manager calls it active and the
    // keyboard focus is in it.
    virtual bool HasKeyboardFocus(TWindowId window) = 0;
    // Whether the user holds a modifier key (Shift, Ctrl, Alt, the Windows key, ...) down.
    virtual bool ModifiersHeld() = 0;
    // Presses and releases key as the keyboard types it now; false when the keyboard has no
    // key for it.
    virtual bool SendPasteKey(TPasteKey key) = 0;

    // What the selection offers now, every format.
    virtual TClipboardContent SelectionContent(TSelection selection) = 0;
    // Makes this program the selection's owner with one plain text.
    virtual void SetSelectionText(TSelection selection, const QString& text) = 0;
    // Gives the selection content back (no owner when content is empty).
    virtual void SetSelectionContent(TSelection selection, const TClipboardContent& content) = 0;

  signals:
    // The active window or the keyboard focus changed.
    void FocusChanged();
    // A key went down or up, a modifier among them.
    void ModifiersChanged();
    // The watched window went away.
    void WindowClosed(TWindowId window);
    // A window of another program asked this program for the data (not only the list of
    // formats) of a selection it owns; reported once the data was handed over.
    void SelectionRequested(TWindowId requestor);
};

}  // namespace scrivello
