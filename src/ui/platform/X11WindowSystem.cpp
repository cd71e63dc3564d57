#include "ui/platform/X11WindowSystem.h"

#include <QtGui/qguiapplication_platform.h>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSocketNotifier>
#include <cstring>

namespace scrivello {

namespace {

// Xlib's replies are released with XFree.
template <typename T>
struct TXFree {
    T* Data = nullptr;
    ~TXFree() {
        if (Data) XFree(Data);
    }
};

// Catches the errors of the requests made while it lives (a window that went away in the
// meantime) instead of the process-wide handler.
class TErrorTrap {
  public:
    explicit TErrorTrap(Display* display) : m_display(display) {
        XSync(display, False);
        s_failed = false;
        m_previous = XSetErrorHandler(&TErrorTrap::Handler);
    }
    ~TErrorTrap() { XSetErrorHandler(m_previous); }
    // Whether a request made so far failed.
    bool Failed() {
        XSync(m_display, False);
        return s_failed;
    }

  private:
    static int Handler(Display*, XErrorEvent*) {
        s_failed = true;
        return 0;
    }
    static inline bool s_failed = false;
    Display* m_display;
    XErrorHandler m_previous;
};

// The toolkit's name of a selection.
QClipboard::Mode ClipboardMode(TSelection selection) {
    return selection == slClipboard ? QClipboard::Clipboard : QClipboard::Selection;
}

}  // namespace

std::unique_ptr<TX11WindowSystem> TX11WindowSystem::Create() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr) return nullptr;
    Display* display = XOpenDisplay(x11->display() ? DisplayString(x11->display()) : nullptr);
    if (display == nullptr) return nullptr;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        XCloseDisplay(display);
        return nullptr;
    }
    const xcb_setup_t* setup = xcb_get_setup(x11->connection());
    return std::unique_ptr<TX11WindowSystem>(
        new TX11WindowSystem(display, setup->resource_id_base, setup->resource_id_mask));
}

TX11WindowSystem::TX11WindowSystem(Display* display, std::uint32_t ownBase, std::uint32_t idMask)
    : m_display(display),
      m_root(DefaultRootWindow(display)),
      m_ownBase(ownBase),
      m_idMask(idMask),
      m_notifier(new QSocketNotifier(ConnectionNumber(display), QSocketNotifier::Read, this)) {
    XSelectInput(m_display, m_root, PropertyChangeMask);
    int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (XkbQueryExtension(m_display, &opcode, &m_xkbEvent, &error, &major, &minor)) {
        XkbSelectEventDetails(m_display, XkbUseCoreKbd, XkbStateNotify, XkbModifierStateMask,
                              XkbModifierStateMask);
    } else {
        m_xkbEvent = -1;
    }
    XFlush(m_display);
    connect(m_notifier, &QSocketNotifier::activated, this, &TX11WindowSystem::ReadEvents);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

TX11WindowSystem::~TX11WindowSystem() {
    QCoreApplication::instance()->removeNativeEventFilter(this);
    delete m_notifier;
    XCloseDisplay(m_display);
}

unsigned long TX11WindowSystem::InternAtom(const char* name) {
    return XInternAtom(m_display, name, False);
}

TWindowId TX11WindowSystem::ActiveWindow() {
    ::Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    TXFree<unsigned char> data;
    const int status =
        XGetWindowProperty(m_display, m_root, InternAtom("_NET_ACTIVE_WINDOW"), 0, 1, False,
                           XA_WINDOW, &type, &format, &count, &after, &data.Data);
    ReadEventsLater();
    if (status != Success || type != XA_WINDOW || format != 32 || count != 1) return 0;
    return *reinterpret_cast<const unsigned long*>(data.Data);
}

bool TX11WindowSystem::IsOwnWindow(TWindowId window) {
    return window != 0 && (window & ~TWindowId{m_idMask}) == m_ownBase;
}

bool TX11WindowSystem::SameProgram(TWindowId first, TWindowId second) {
    return first != 0 && second != 0 &&
           (first & ~TWindowId{m_idMask}) == (second & ~TWindowId{m_idMask});
}

bool TX11WindowSystem::IsDesktop(TWindowId window) {
    if (window == m_root) return true;
    ::Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    TXFree<unsigned char> data;
    const TErrorTrap trap(m_display);
    const int status =
        XGetWindowProperty(m_display, window, InternAtom("_NET_WM_WINDOW_TYPE"), 0, 16, False,
                           XA_ATOM, &type, &format, &count, &after, &data.Data);
    ReadEventsLater();
    if (status != Success || type != XA_ATOM || format != 32) return false;
    const auto* types = reinterpret_cast<const unsigned long*>(data.Data);
    const unsigned long desktop = InternAtom("_NET_WM_WINDOW_TYPE_DESKTOP");
    for (unsigned long i = 0; i < count; ++i) {
        if (types[i] == desktop) return true;
    }
    return false;
}

bool TX11WindowSystem::WindowExists(TWindowId window) {
    XWindowAttributes attributes;
    TErrorTrap trap(m_display);
    const bool exists = XGetWindowAttributes(m_display, window, &attributes) != 0;
    ReadEventsLater();
    return exists && !trap.Failed();
}

QStringList TX11WindowSystem::WindowClass(TWindowId window) {
    XClassHint hint{};
    TErrorTrap trap(m_display);
    const bool read = XGetClassHint(m_display, window, &hint) != 0;
    QStringList names;
    if (read) {
        if (hint.res_name) names.append(QString::fromLocal8Bit(hint.res_name));
        if (hint.res_class) names.append(QString::fromLocal8Bit(hint.res_class));
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    ReadEventsLater();
    return names;
}

void TX11WindowSystem::WatchWindow(TWindowId window) {
    TErrorTrap trap(m_display);
    if (m_watched != 0) XSelectInput(m_display, m_watched, NoEventMask);
    m_watched = window;
    if (window != 0) XSelectInput(m_display, window, FocusChangeMask | StructureNotifyMask);
    trap.Failed();
    ReadEventsLater();
}

bool TX11WindowSystem::HasWindowManager() {
    ::Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    TXFree<unsigned char> data;
    const int status =
        XGetWindowProperty(m_display, m_root, InternAtom("_NET_SUPPORTING_WM_CHECK"), 0, 1, False,
                           XA_WINDOW, &type, &format, &count, &after, &data.Data);
    return status == Success && type == XA_WINDOW && count == 1;
}

void TX11WindowSystem::Activate(TWindowId window) {
    TErrorTrap trap(m_display);
    if (HasWindowManager()) {
        // Asked as the user's own choice (source 2, as a task bar does), so that the window
        // manager's guard against windows taking the focus lets it through.
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = InternAtom("_NET_ACTIVE_WINDOW");
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, m_root, False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
    } else {
        XRaiseWindow(m_display, window);
        XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
    }
    trap.Failed();
    ReadEventsLater();
}

bool TX11WindowSystem::HasKeyboardFocus(TWindowId window) {
    if (HasWindowManager() && ActiveWindow() != window) return false;
    ::Window focus = None;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    // The keys may go to a window inside the target.
    TErrorTrap trap(m_display);
    while (focus != None && focus != PointerRoot && focus != m_root) {
        if (focus == window) break;
        ::Window root = None, parent = None;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display, focus, &root, &parent, &children, &count)) break;
        if (children) XFree(children);
        focus = parent;
    }
    ReadEventsLater();
    return focus == window;
}

bool TX11WindowSystem::ModifiersHeld() {
    char keys[32];
    XQueryKeymap(m_display, keys);
    XModifierKeymap* modifiers = XGetModifierMapping(m_display);
    bool held = false;
    if (modifiers) {
        for (int i = 0; i < 8 * modifiers->max_keypermod && !held; ++i) {
            const KeyCode code = modifiers->modifiermap[i];
            held = code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0;
        }
        XFreeModifiermap(modifiers);
    }
    ReadEventsLater();
    return held;
}

bool TX11WindowSystem::SendPasteKey(TPasteKey key) {
    const KeyCode modifier =
        XKeysymToKeycode(m_display, key == TPasteKey::CtrlV ? XK_Control_L : XK_Shift_L);
    const KeyCode main = XKeysymToKeycode(m_display, key == TPasteKey::CtrlV ? XK_v : XK_Insert);
    if (modifier == 0 || main == 0) return false;
    XTestFakeKeyEvent(m_display, modifier, True, CurrentTime);
    XTestFakeKeyEvent(m_display, main, True, CurrentTime);
    XTestFakeKeyEvent(m_display, main, False, CurrentTime);
    XTestFakeKeyEvent(m_display, modifier, False, CurrentTime);
    XFlush(m_display);
    return true;
}

TClipboardContent TX11WindowSystem::SelectionContent(TSelection selection) {
    TClipboardContent content;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(ClipboardMode(selection));
    if (data == nullptr) return content;
    for (const QString& format : data->formats()) {
        // The toolkit's own image format stands for the image types offered beside it.
        if (format == QLatin1String("application/x-qt-image")) continue;
        content.Formats.append({format, data->data(format)});
    }
    return content;
}

void TX11WindowSystem::SetSelectionText(TSelection selection, const QString& text) {
    QGuiApplication::clipboard()->setText(text, ClipboardMode(selection));
}

void TX11WindowSystem::SetSelectionContent(TSelection selection, const TClipboardContent& content) {
    if (content.Formats.isEmpty()) {
        QGuiApplication::clipboard()->clear(ClipboardMode(selection));
        return;
    }
    auto* data = new QMimeData;
    for (const auto& [format, bytes] : content.Formats) data->setData(format, bytes);
    QGuiApplication::clipboard()->setMimeData(data, ClipboardMode(selection));
}

void TX11WindowSystem::ReadEventsLater() {
    if (m_readScheduled) return;
    m_readScheduled = true;
    QMetaObject::invokeMethod(this, &TX11WindowSystem::ReadEvents, Qt::QueuedConnection);
}

void TX11WindowSystem::ReadEvents() {
    m_readScheduled = false;
    const unsigned long activeWindow = InternAtom("_NET_ACTIVE_WINDOW");
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type == m_xkbEvent) {
            emit ModifiersChanged();
        } else if (event.type == PropertyNotify) {
            if (event.xproperty.window == m_root && event.xproperty.atom == activeWindow) {
                emit FocusChanged();
            }
        } else if (event.type == FocusIn || event.type == FocusOut) {
            emit FocusChanged();
        } else if (event.type == DestroyNotify && event.xdestroywindow.window == m_watched &&
                   m_watched != 0) {
            emit WindowClosed(event.xdestroywindow.window);
        }
    }
}

bool TX11WindowSystem::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_SELECTION_REQUEST) return false;
    const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event);
    // Asking which formats there are is not yet taking the text.
    for (const char* listing : {"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS"}) {
        if (request->target == InternAtom(listing)) return false;
    }
    if (request->selection != InternAtom("CLIPBOARD") && request->selection != XA_PRIMARY)
        return false;
    // Reported after the toolkit has handed the data over.
    const TWindowId requestor = request->requestor;
    QMetaObject::invokeMethod(
        this, [this, requestor] { emit SelectionRequested(requestor); }, Qt::QueuedConnection);
    return false;
}

}  // namespace scrivello
