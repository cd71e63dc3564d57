#pragma once
// The lock keys' state as the windowing system reports it. On X11 it asks the X keyboard
// extension for the named indicators "Caps Lock", "Num Lock" and "Scroll Lock" through the
// X library of the running session (loaded at run time, so the program needs no X library
// to start); elsewhere the state is unknown.

#include <optional>

namespace scrivello {

// Each lock's state; nothing where the platform does not tell it.
struct TLockKeys {
    std::optional<bool> CapsLock;
    std::optional<bool> NumLock;
    std::optional<bool> ScrollLock;
};

// The current lock state.
TLockKeys ReadLockKeys();

}  // namespace scrivello
