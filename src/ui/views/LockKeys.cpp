/*
 * Reads the Caps, Num and Scroll Lock states from the X keyboard extension's named indicators,
 * resolving XInternAtom and XkbGetNamedIndicator with dlopen at run time. A function-local static
 * holds the resolved pointers, loaded on the first call made under the xcb platform. Another
 * platform, a missing library or symbol, no display, an unknown atom or an indicator the server
 * does not report each leave that lock nullopt, never on or off.
 */
#include "ui/views/LockKeys.h"

#include <dlfcn.h>

#include <QGuiApplication>

namespace scrivello {
namespace {

// The few X library entry points used, resolved once from the session's library.
struct TXlib {
    using TDisplay = void;
    using TAtom = unsigned long;
    using TInternAtom = TAtom (*)(TDisplay*, const char*, int);
    using TGetNamedIndicator = int (*)(TDisplay*, TAtom, int*, int*, void*, int*);

    TInternAtom InternAtom = nullptr;
    TGetNamedIndicator GetNamedIndicator = nullptr;

    TXlib() {
        // On failure both pointers stay null, so Usable reports false and every lock stays
        // unknown.
        void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (!library) return;
        InternAtom = reinterpret_cast<TInternAtom>(dlsym(library, "XInternAtom"));
        GetNamedIndicator =
            reinterpret_cast<TGetNamedIndicator>(dlsym(library, "XkbGetNamedIndicator"));
    }
    bool Usable() const { return InternAtom && GetNamedIndicator; }
};

void* X11Display() {
#if defined(QT_FEATURE_xcb) && QT_CONFIG(xcb)
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        return x11->display();
    }
#endif
    return nullptr;
}

}  // namespace

TLockKeys ReadLockKeys() {
    TLockKeys keys;
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return keys;
    // Static, so dlopen and dlsym run once, on the first call that passes the platform check;
    // later calls reuse the pointers.
    static const TXlib xlib;
    void* display = X11Display();
    if (!xlib.Usable() || !display) return keys;
    auto indicator = [&](const char* name) -> std::optional<bool> {
        // A nonzero only_if_exists makes XInternAtom return 0 instead of creating the atom, and 0
        // is then treated as unknown.
        const TXlib::TAtom atom = xlib.InternAtom(display, name, 1);
        int index = 0;
        int state = 0;
        int real = 0;
        // Only state is used; index and real are filled in because the call writes to them.
        if (atom == 0 || !xlib.GetNamedIndicator(display, atom, &index, &state, nullptr, &real)) {
            return std::nullopt;
        }
        return state != 0;
    };
    keys.CapsLock = indicator("Caps Lock");
    keys.NumLock = indicator("Num Lock");
    keys.ScrollLock = indicator("Scroll Lock");
    return keys;
}

}  // namespace scrivello
