#pragma once
// Getting the keyboard back to the main window after a window of ours shown over it for a
// moment (the progress of a paste) has gone. The toolkit can be left believing that the
// hidden window still has the keys while the window system never moved them off the main
// window; the keys then reach nothing until the user clicks another program and back.

class QWidget;

namespace scrivello {

// When the toolkit's keyboard window is a hidden window of ours while window is shown,
// moves the keyboard off window and back, so that the window system reports window as the
// one with the keys. Does nothing where all is as it should be, and off X11.
void ReclaimKeyboard(QWidget* window);

}  // namespace scrivello
