#include "ui/KeyboardFocus.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace scrivello {

void ReclaimKeyboard(QWidget* window, TReclaim when) {
    if (!window || !window->isVisible() || !window->windowHandle()) return;
    QWindow* keyboardWindow = QGuiApplication::focusWindow();
    // Another program has the keys.
    if (!keyboardWindow) return;
    // Ours are where they belong, as far as the toolkit can tell.
    if (when == TReclaim::WhenStale &&
        (keyboardWindow == window->windowHandle() || keyboardWindow->isVisible())) {
        return;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return;
    // Setting the focus to the window it already has changes nothing and is not reported;
    // going by the root window makes the server report the window taking the keys.
    xcb_connection_t* connection = x11->connection();
    const auto id = static_cast<xcb_window_t>(window->winId());
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT,
                        XCB_CURRENT_TIME);
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, id, XCB_CURRENT_TIME);
    xcb_flush(connection);
}

}  // namespace scrivello
