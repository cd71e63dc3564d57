#pragma once
// TGlobalShortcut: one key combination that reaches the program while any program has the
// keyboard focus. The platform's implementation holds the key from Grab until the next Grab
// or its destruction and emits Activated, on the user-interface thread, each time the key is
// pressed. Tests stand in for it, so no real grab is needed to test what the key does.

#include <QKeyCombination>
#include <QObject>
#include <memory>

namespace scrivello {

class TGlobalShortcut : public QObject {
    Q_OBJECT
  public:
    // grGrabbed: the key now calls Activated; grTaken: another program already holds it;
    // grNoKey: the keyboard has no key for it.
    enum TGrabResult { grGrabbed, grTaken, grNoKey };

    // Lets go of the key held so far, then holds key; on failure no key is held.
    virtual TGrabResult Grab(QKeyCombination key) = 0;

  signals:
    void Activated();
};

// The global shortcut of the platform the program runs on (the X server), or null where
// the platform offers none (Wayland, the offscreen platform).
std::unique_ptr<TGlobalShortcut> CreatePlatformGlobalShortcut();

}  // namespace scrivello
