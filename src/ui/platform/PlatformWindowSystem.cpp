#include "ui/platform/PlatformWindowSystem.h"

#if SCRIVELLO_WITH_XTEST
#include "ui/platform/X11WindowSystem.h"
#endif

namespace scrivello {

std::unique_ptr<TWindowSystem> CreatePlatformWindowSystem() {
#if SCRIVELLO_WITH_XTEST
    return TX11WindowSystem::Create();
#else
    return nullptr;
#endif
}

}  // namespace scrivello
