#pragma once
// The window system Paste Back uses on the platform the program runs on.

#include <memory>

#include "app/WindowSystem.h"

namespace scrivello {

// The X server's, or null where the platform cannot put text into another program's
// window (Wayland, the offscreen platform, a build without XTest).
std::unique_ptr<TWindowSystem> CreatePlatformWindowSystem();

}  // namespace scrivello
