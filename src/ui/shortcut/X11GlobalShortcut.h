#pragma once
// TX11GlobalShortcut: the global shortcut on an X server. It grabs the key on every root
// window of the display, through the connection the application already has, together with
// the Caps Lock and Num Lock variants of its modifiers (the server counts those as modifiers
// too), and watches that connection's events for the key's presses. Owned by the program's
// run; used on the user-interface thread only.

#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <memory>
#include <vector>

#include "ui/shortcut/GlobalShortcut.h"

struct xcb_connection_t;

namespace scrivello {

// The X key symbol of a Qt key (a letter as its small letter, the symbol on the keyboard's
// first level; the keypad's symbol when keypad is set), or 0 when X has none for it.
std::uint32_t X11KeySym(Qt::Key key, bool keypad);

class TX11GlobalShortcut : public TGlobalShortcut, private QAbstractNativeEventFilter {
  public:
    // The shortcut on the application's X connection; null when the application does not
    // run on an X server.
    static std::unique_ptr<TX11GlobalShortcut> Create();
    ~TX11GlobalShortcut() override;

    TGrabResult Grab(QKeyCombination key) override;

  private:
    explicit TX11GlobalShortcut(xcb_connection_t* connection);
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    // Lets go of every grab of the current key.
    void Release();

    xcb_connection_t* m_connection;
    std::vector<std::uint32_t> m_roots;
    std::vector<std::uint8_t> m_keycodes;  // empty while no key is held
    std::uint16_t m_modifiers = 0;
    std::uint16_t m_lockModifiers = 0;  // Caps Lock and Num Lock
};

}  // namespace scrivello
