#pragma once
// The summon shortcut: the key, named in the configuration (for example "Ctrl+Alt+Space"),
// that brings the window to the front from any program. ParseSummonShortcut reads the
// configuration's text; StartSummonShortcut holds the key through a TGlobalShortcut and
// reports, once, a text that names no key or a key that cannot be held.

#include <QKeyCombination>
#include <QString>
#include <functional>

namespace scrivello {

class TGlobalShortcut;
class TUserDialogs;

enum TSummonState { ssOff, ssKey, ssInvalid };

struct TSummonShortcut {
    TSummonState State = ssOff;
    QKeyCombination Key;  // the key with its modifiers, when State is ssKey
};

// Off for an empty text; ssInvalid for anything but one key with its modifiers in the
// portable key names ("Ctrl+Alt+Foo", "Ctrl+Alt", "Ctrl+K, Ctrl+L").
TSummonShortcut ParseSummonShortcut(const QString& text);

// Holds the key that text names through shortcut, so that each press runs summon; nothing
// for an empty text or a null shortcut (no global shortcuts on this platform). A text that
// names no key (on any platform), a key another program holds, or a key the keyboard lacks
// is shown in the error box with the text, and the shortcut stays off.
void StartSummonShortcut(const QString& text, TGlobalShortcut* shortcut, TUserDialogs& dialogs,
                         const std::function<void()>& summon);

}  // namespace scrivello
