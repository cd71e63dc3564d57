/*
 * Holds one global key on an X server through the application's own xcb connection. Grab reads the
 * server's current keyboard and modifier mappings into a TX11Keyboard and turns the Qt key into an
 * X symbol with X11KeySym. It then finds the key codes that produce that symbol, builds the
 * modifier mask, and grabs every code on every root window once for each Caps Lock and Num Lock
 * combination. The native event filter matches presses on those roots against the held codes and
 * mask and queues Activated. Release ungrabs the same combinations from the codes, mask and lock
 * bits that Grab stored.
 */
#include "ui/shortcut/X11GlobalShortcut.h"

#include <QtGui/qguiapplication_platform.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>

namespace scrivello {

namespace {

// xcb replies and errors are released with free().
template <typename T>
struct TXcbReply {
    // Reply may be null when a request failed; free of null does nothing.
    T* Reply;
    ~TXcbReply() { std::free(Reply); }
};

// The keyboard as the server maps it: the symbols of each key code and the key codes of
// each of the eight modifiers.
class TX11Keyboard {
  public:
    // Both mappings are fetched with a round trip each. A failed request leaves its table empty,
    // so Keycodes finds nothing and ModifierMask returns its fallback.
    explicit TX11Keyboard(xcb_connection_t* connection) {
        const xcb_setup_t* setup = xcb_get_setup(connection);
        m_minKeycode = setup->min_keycode;
        // With key codes 8 to 255 the server is asked for 248 codes.
        const int count = setup->max_keycode - setup->min_keycode + 1;
        const TXcbReply<xcb_get_keyboard_mapping_reply_t> mapping{xcb_get_keyboard_mapping_reply(
            connection, xcb_get_keyboard_mapping(connection, m_minKeycode, count), nullptr)};
        if (mapping.Reply != nullptr) {
            // The symbols come code by code, m_symsPerCode of them for each, starting at the
            // minimum key code.
            m_symsPerCode = mapping.Reply->keysyms_per_keycode;
            const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.Reply);
            m_syms.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(mapping.Reply));
        }
        const TXcbReply<xcb_get_modifier_mapping_reply_t> modifiers{xcb_get_modifier_mapping_reply(
            connection, xcb_get_modifier_mapping(connection), nullptr)};
        if (modifiers.Reply != nullptr) {
            // The modifier map holds eight groups of m_codesPerModifier codes, in the order Shift,
            // Lock, Control, Mod1 to Mod5.
            m_codesPerModifier = modifiers.Reply->keycodes_per_modifier;
            const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(modifiers.Reply);
            m_modifierCodes.assign(
                codes, codes + xcb_get_modifier_mapping_keycodes_length(modifiers.Reply));
        }
    }

    // The key codes whose symbol in the given column (0: plain, 1: with Shift) is sym.
    std::vector<std::uint8_t> Keycodes(xcb_keysym_t sym, int column) const {
        std::vector<std::uint8_t> codes;
        // A symbol of 0 means X11KeySym found none; a column past the row width does not exist.
        if (sym == 0 || column >= m_symsPerCode) return codes;
        // Row i belongs to code m_minKeycode + i; with 7 symbols per code, row 2 starts at index
        // 14.
        for (std::size_t i = 0; i * m_symsPerCode < m_syms.size(); ++i) {
            if (m_syms[i * m_symsPerCode + column] == sym) {
                codes.push_back(static_cast<std::uint8_t>(m_minKeycode + i));
            }
        }
        return codes;
    }

    // The mask of the modifier that a key with the symbol sym sets, or fallback when no
    // modifier holds such a key.
    std::uint16_t ModifierMask(xcb_keysym_t sym, std::uint16_t fallback) const {
        for (std::size_t i = 0; i < m_modifierCodes.size(); ++i) {
            const xcb_keycode_t code = m_modifierCodes[i];
            // Zero fills the unused slots of the modifier map.
            if (code == 0 || code < m_minKeycode || m_symsPerCode == 0) continue;
            // Only the code's first, unshifted symbol is compared.
            const std::size_t row = static_cast<std::size_t>(code - m_minKeycode) * m_symsPerCode;
            if (row < m_syms.size() && m_syms[row] == sym) {
                // The group index picks the mask bit: with 2 codes per modifier, index 7 is group
                // 3, Mod1, mask 8.
                return static_cast<std::uint16_t>(1u << (i / m_codesPerModifier));
            }
        }
        return fallback;
    }

  private:
    xcb_keycode_t m_minKeycode = 0;
    int m_symsPerCode = 0;
    std::vector<xcb_keysym_t> m_syms;
    // 1 until the modifier mapping's reply sets it.
    int m_codesPerModifier = 1;
    std::vector<xcb_keycode_t> m_modifierCodes;
};

// None, Caps Lock, Num Lock, and both.
constexpr std::uint16_t kLockVariants = 4;

}  // namespace

std::uint32_t X11KeySym(Qt::Key key, bool keypad) {
    if (keypad) {
        // The keypad digits are consecutive X symbols, so Key_7 gives XK_KP_0 + 7.
        if (key >= Qt::Key_0 && key <= Qt::Key_9) return XK_KP_0 + (key - Qt::Key_0);
        switch (key) {
            case Qt::Key_Asterisk:
                return XK_KP_Multiply;
            case Qt::Key_Plus:
                return XK_KP_Add;
            case Qt::Key_Minus:
                return XK_KP_Subtract;
            case Qt::Key_Slash:
                return XK_KP_Divide;
            case Qt::Key_Period:
                return XK_KP_Decimal;
            case Qt::Key_Enter:
                return XK_KP_Enter;
            default:
                return 0;
        }
    }
    // Printable Latin-1 keys carry their character's code, which is also the X symbol; the
    // keyboard's first level holds the small letter.
    if (key >= Qt::Key_Space && key <= Qt::Key_ydiaeresis) {
        // The codes between '~' and the no-break space are control characters that no key prints.
        if (key > Qt::Key_AsciiTilde && key < Qt::Key_nobreakspace) return 0;
        // Key_A (0x41) becomes 'a' (0x61), the symbol at the keyboard's first level.
        return QChar(static_cast<char16_t>(key)).toLower().unicode();
    }
    // F1 to F35 run consecutively in both Qt and X.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35) return XK_F1 + (key - Qt::Key_F1);
    switch (key) {
        case Qt::Key_Escape:
            return XK_Escape;
        case Qt::Key_Tab:
            return XK_Tab;
        case Qt::Key_Backtab:
            return XK_ISO_Left_Tab;
        case Qt::Key_Backspace:
            return XK_BackSpace;
        case Qt::Key_Return:
            return XK_Return;
        case Qt::Key_Enter:
            return XK_KP_Enter;
        case Qt::Key_Insert:
            return XK_Insert;
        case Qt::Key_Delete:
            return XK_Delete;
        case Qt::Key_Pause:
            return XK_Pause;
        case Qt::Key_Print:
            return XK_Print;
        case Qt::Key_SysReq:
            return XK_Sys_Req;
        case Qt::Key_Home:
            return XK_Home;
        case Qt::Key_End:
            return XK_End;
        case Qt::Key_Left:
            return XK_Left;
        case Qt::Key_Up:
            return XK_Up;
        case Qt::Key_Right:
            return XK_Right;
        case Qt::Key_Down:
            return XK_Down;
        case Qt::Key_PageUp:
            return XK_Prior;
        case Qt::Key_PageDown:
            return XK_Next;
        case Qt::Key_Menu:
            return XK_Menu;
        case Qt::Key_Help:
            return XK_Help;
        default:
            return 0;
    }
}

std::unique_ptr<TX11GlobalShortcut> TX11GlobalShortcut::Create() {
    // Null without a QGuiApplication or when the platform is not X11.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr) return nullptr;
    return std::unique_ptr<TX11GlobalShortcut>(new TX11GlobalShortcut(x11->connection()));
}

TX11GlobalShortcut::TX11GlobalShortcut(xcb_connection_t* connection) : m_connection(connection) {
    // The display has one root window per screen, and the key is grabbed on each.
    for (xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
         screen.rem > 0; xcb_screen_next(&screen)) {
        m_roots.push_back(screen.data->root);
    }
    // The filter stays installed for the object's whole life; the destructor removes it before
    // letting go of the key.
    QCoreApplication::instance()->installNativeEventFilter(this);
}

TX11GlobalShortcut::~TX11GlobalShortcut() {
    QCoreApplication::instance()->removeNativeEventFilter(this);
    Release();
}

TGlobalShortcut::TGrabResult TX11GlobalShortcut::Grab(QKeyCombination key) {
    // Letting go first means a failed grab leaves no key held, as TGlobalShortcut promises.
    Release();
    // The mapping is read fresh on each Grab, so a keyboard layout changed since the last grab is
    // taken into account.
    const TX11Keyboard keyboard(m_connection);
    const xcb_keysym_t sym =
        X11KeySym(key.key(), key.keyboardModifiers().testFlag(Qt::KeypadModifier));
    std::vector<std::uint8_t> codes = keyboard.Keycodes(sym, 0);
    std::uint16_t modifiers = 0;
    if (codes.empty()) {
        // A symbol the keyboard gives only with Shift ("!" on many keyboards).
        codes = keyboard.Keycodes(sym, 1);
        modifiers |= XCB_MOD_MASK_SHIFT;
    }
    if (codes.empty()) return grNoKey;
    const Qt::KeyboardModifiers wanted = key.keyboardModifiers();
    if (wanted.testFlag(Qt::ShiftModifier)) modifiers |= XCB_MOD_MASK_SHIFT;
    if (wanted.testFlag(Qt::ControlModifier)) modifiers |= XCB_MOD_MASK_CONTROL;
    if (wanted.testFlag(Qt::AltModifier))
        modifiers |= keyboard.ModifierMask(XK_Alt_L, XCB_MOD_MASK_1);
    if (wanted.testFlag(Qt::MetaModifier)) {
        // Meta likewise follows Super_L, Mod4 when no modifier holds it.
        modifiers |= keyboard.ModifierMask(XK_Super_L, XCB_MOD_MASK_4);
    }
    // Num Lock's modifier varies by server; Mod2 when none holds it.
    const std::uint16_t numLock = keyboard.ModifierMask(XK_Num_Lock, XCB_MOD_MASK_2);
    // The server matches modifiers exactly, so without these a press with Caps Lock or Num Lock on
    // would be missed. Ctrl (4) with Num Lock on Mod2 (16) grabs masks 4, 6, 20 and 22.
    const std::uint16_t variants[kLockVariants] = {
        0, XCB_MOD_MASK_LOCK, numLock, static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | numLock)};

    std::vector<xcb_void_cookie_t> cookies;
    for (const std::uint32_t root : m_roots) {
        for (const std::uint8_t code : codes) {
            for (const std::uint16_t variant : variants) {
                // Checked requests return their errors through the cookies; all are sent before
                // any is checked, so the errors come back together.
                cookies.push_back(xcb_grab_key_checked(
                    m_connection, 0, root, static_cast<std::uint16_t>(modifiers | variant), code,
                    XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
            }
        }
    }
    // Stored before the errors are checked, so that Release can undo the grabs that did succeed.
    m_keycodes = std::move(codes);
    m_modifiers = modifiers;
    m_lockModifiers = static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | numLock);
    bool taken = false;
    bool failed = false;
    for (const xcb_void_cookie_t cookie : cookies) {
        const TXcbReply<xcb_generic_error_t> error{xcb_request_check(m_connection, cookie)};
        if (error.Reply == nullptr) continue;
        failed = true;
        // BadAccess means another client already holds that combination; any other error is
        // reported as no key.
        taken = taken || error.Reply->error_code == XCB_ACCESS;
    }
    if (!failed) return grGrabbed;
    Release();
    return taken ? grTaken : grNoKey;
}

void TX11GlobalShortcut::Release() {
    if (m_keycodes.empty()) return;
    // Num Lock's bit is what remains of the stored lock bits once Caps Lock's is removed.
    const std::uint16_t numLock = static_cast<std::uint16_t>(m_lockModifiers & ~XCB_MOD_MASK_LOCK);
    const std::uint16_t variants[kLockVariants] = {0, XCB_MOD_MASK_LOCK, numLock, m_lockModifiers};
    for (const std::uint32_t root : m_roots) {
        for (const std::uint8_t code : m_keycodes) {
            for (const std::uint16_t variant : variants) {
                xcb_ungrab_key(m_connection, code, root,
                               static_cast<std::uint16_t>(m_modifiers | variant));
            }
        }
    }
    // Ungrabs are unchecked, so they are flushed to reach the server now.
    xcb_flush(m_connection);
    m_keycodes.clear();
}

bool TX11GlobalShortcut::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    // Returning false throughout leaves every event to Qt.
    if (m_keycodes.empty() || eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client; masking it lets those count as presses too.
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS) return false;
    const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
    if (std::find(m_roots.begin(), m_roots.end(), press->event) == m_roots.end() ||
        std::find(m_keycodes.begin(), m_keycodes.end(), press->detail) == m_keycodes.end() ||
        (press->state & 0xff & ~m_lockModifiers) != m_modifiers) {
        return false;
    }
    // The press goes on to Qt, which takes its time as the user's latest action, so that the
    // window manager lets the window that Activated raises take the focus.
    QMetaObject::invokeMethod(
        this, [this] { emit Activated(); }, Qt::QueuedConnection);
    return false;
}

}  // namespace scrivello
