#include "ui/KeyboardFocus.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <memory>

namespace scrivello {

namespace {

xcb_connection_t* X11Connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The window the X server sends the keys to, or none when it cannot be asked.
xcb_window_t ServerKeyboardWindow(xcb_connection_t* connection) {
    const std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr),
        &std::free);
    return reply ? reply->focus : xcb_window_t{XCB_WINDOW_NONE};
}

bool IsOurs(xcb_window_t id) {
    if (id == XCB_WINDOW_NONE || id == XCB_INPUT_FOCUS_POINTER_ROOT) return false;
    const QWindowList windows = QGuiApplication::allWindows();
    return std::any_of(windows.begin(), windows.end(), [id](const QWindow* window) {
        return window->handle() && static_cast<xcb_window_t>(window->winId()) == id;
    });
}

}  // namespace

void ReclaimKeyboard(QWidget* window, TReclaim when) {
    if (!window || !window->isVisible() || !window->windowHandle()) return;
    xcb_connection_t* connection = X11Connection();
    if (!connection) return;
    const QWindow* keyboardWindow = QGuiApplication::focusWindow();
    // Ours are where they belong, as far as the toolkit can tell.
    if (when == TReclaim::WhenStale && keyboardWindow && keyboardWindow->isVisible()) return;
    // Another program has the keys, or the window manager has not yet given them to anyone.
    if (!IsOurs(ServerKeyboardWindow(connection))) return;
    // Setting the focus to the window it already has changes nothing and is not reported;
    // going by the root window makes the server report the window taking the keys.
    const auto id = static_cast<xcb_window_t>(window->winId());
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT,
                        XCB_CURRENT_TIME);
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, id, XCB_CURRENT_TIME);
    xcb_flush(connection);
}

TKeyboardKeeper::TKeyboardKeeper(QWidget* mainWindow)
    : QObject(mainWindow), m_mainWindow(mainWindow) {
    connect(
        qGuiApp, &QGuiApplication::focusWindowChanged, this,
        [this] { ReclaimKeyboard(m_mainWindow, TReclaim::WhenStale); }, Qt::QueuedConnection);
    m_mainWindow->installEventFilter(this);
    WatchNativeWindow();
}

void TKeyboardKeeper::WatchNativeWindow() {
    QWindow* native = m_mainWindow->windowHandle();
    if (native == m_nativeWindow) return;
    if (m_nativeWindow) m_nativeWindow->removeEventFilter(this);
    m_nativeWindow = native;
    if (native) native->installEventFilter(this);
}

bool TKeyboardKeeper::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == m_mainWindow) {
        if (type == QEvent::WinIdChange || type == QEvent::Show) WatchNativeWindow();
    } else if (watched == m_nativeWindow && type == QEvent::ShortcutOverride &&
               QGuiApplication::focusWindow() != m_nativeWindow) {
        // The server sends keys here while the toolkit thinks the keys are elsewhere: this
        // key reaches the focused control, and the window's commands take the next ones.
        ReclaimKeyboard(m_mainWindow, TReclaim::WhenStale);
    }
    return false;
}

}  // namespace scrivello
