/*
 * Returns the X11 shortcut, which Create leaves null off an X server.
 */
#include "ui/shortcut/GlobalShortcut.h"

#include "ui/shortcut/X11GlobalShortcut.h"

namespace scrivello {

std::unique_ptr<TGlobalShortcut> CreatePlatformGlobalShortcut() {
    return TX11GlobalShortcut::Create();
}

}  // namespace scrivello
