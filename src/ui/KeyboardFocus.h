#pragma once
// Getting the keyboard back to the main window after a window of ours shown over it for a
// moment (the progress of a paste, a question) has gone. The toolkit can be left believing
// that no window of ours, or a hidden one, has the keys while the window system gives them
// to the main window; the keys then reach the window but no command runs by its keys until
// the user clicks another program and back.

#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

namespace scrivello {

// When to move the keys: only when the toolkit names no window or a hidden one as the one
// with the keys, or whenever the window system gives them to a window of ours (after a
// window shown for a moment has gone, when the toolkit's record may be right in one place
// and stale in another).
enum class TReclaim { WhenStale, Always };

// Moves the keyboard off window and back, so that the window system reports window as the
// one with the keys. Does nothing when the window system gives the keys to another program
// (or to nobody yet), and off X11.
void ReclaimKeyboard(QWidget* window, TReclaim when);

// Keeps the main window's keys alive: reclaims them when the toolkit's record of the window
// with the keys changes to a stale one, and when a key reaches the main window while the
// toolkit believes another window, or none, has the keys.
class TKeyboardKeeper : public QObject {
    Q_OBJECT

  public:
    explicit TKeyboardKeeper(QWidget* mainWindow);

    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Watches the main window's native window, which is made again when its flags change.
    void WatchNativeWindow();

    QWidget* m_mainWindow;
    QPointer<QWindow> m_nativeWindow;
};

}  // namespace scrivello
