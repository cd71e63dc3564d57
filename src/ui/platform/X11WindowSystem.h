#pragma once
// TX11WindowSystem: Paste Back's window system on an X server. It talks to the server over a
// connection of its own (Xlib), so that the events it asks for (the root's active-window
// property, the focus and end of the target window, the keyboard's modifier state by XKB)
// never change what the toolkit's connection receives; keys are sent with XTest. The
// selections are the toolkit's (QClipboard), and the requests other programs make for them
// are seen on the toolkit's connection. Used on the user-interface thread only.

#include <QAbstractNativeEventFilter>
#include <memory>

#include "app/WindowSystem.h"

class QSocketNotifier;
struct _XDisplay;  // Xlib's Display

namespace scrivello {

class TX11WindowSystem : public TWindowSystem, private QAbstractNativeEventFilter {
  public:
    // The window system of the application's X display; null when the application does not
    // run on an X server, or the server lacks XTest.
    static std::unique_ptr<TX11WindowSystem> Create();
    ~TX11WindowSystem() override;

    TWindowId ActiveWindow() override;
    bool IsOwnWindow(TWindowId window) override;
    bool IsDesktop(TWindowId window) override;
    bool WindowExists(TWindowId window) override;
    QStringList WindowClass(TWindowId window) override;
    bool SameProgram(TWindowId first, TWindowId second) override;
    void WatchWindow(TWindowId window) override;
    void Activate(TWindowId window) override;
    bool HasKeyboardFocus(TWindowId window) override;
    bool ModifiersHeld() override;
    bool SendPasteKey(TPasteKey key) override;
    TClipboardContent SelectionContent(TSelection selection) override;
    void SetSelectionText(TSelection selection, const QString& text) override;
    void SetSelectionContent(TSelection selection, const TClipboardContent& content) override;

  private:
    TX11WindowSystem(_XDisplay* display, std::uint32_t ownBase, std::uint32_t idMask);
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    // Handles every event the own connection has received, also those a reply brought in.
    void ReadEvents();
    // Reads the events later, after the call that may have queued them returns.
    void ReadEventsLater();
    unsigned long InternAtom(const char* name);
    // Whether the window manager publishes the active window.
    bool HasWindowManager();

    _XDisplay* m_display;
    unsigned long m_root;
    // The toolkit's connection's resource ids: every window of one connection shares the
    // bits outside the mask.
    std::uint32_t m_ownBase;
    std::uint32_t m_idMask;
    int m_xkbEvent = -1;
    unsigned long m_watched = 0;
    bool m_readScheduled = false;
    QSocketNotifier* m_notifier;
};

}  // namespace scrivello
