#pragma once
// Getting the keyboard back to the main window after a window of ours shown over it for a
// moment (the progress of a paste) has gone. The toolkit can be left believing that the
// hidden window still has the keys while the window system never moved them off the main
// window; the keys then reach nothing until the user clicks another program and back.

class QWidget;

namespace scrivello {

// When to move the keys: only when the toolkit names a hidden window of ours as the one
// with the keys, or whenever a window of ours has them (after a window shown for a moment
// has gone, when the toolkit's record may be right in one place and stale in another).
enum class TReclaim { WhenStale, Always };

// Moves the keyboard off window and back, so that the window system reports window as the
// one with the keys, while window is shown and the keys are with this program. Does nothing
// when another program has them, and off X11.
void ReclaimKeyboard(QWidget* window, TReclaim when);

}  // namespace scrivello
