/*
 * Reads the configured summon-shortcut text and holds the key it names. ParseSummonShortcut
 * accepts only a sequence of exactly one key that is neither unknown nor a bare modifier or lock
 * key. StartSummonShortcut parses the text, reports an invalid one, then grabs the key and
 * connects Activated to summon only when the grab succeeds. Each other grab result is reported in
 * the error box.
 */
#include "ui/shortcut/SummonShortcut.h"

#include <QKeySequence>

#include "app/UserDialogs.h"
#include "ui/shortcut/GlobalShortcut.h"

namespace scrivello {

namespace {

// Keys that only modify or lock; a text whose key is one of these names no key that can be pressed
// alone.
bool IsModifierKey(Qt::Key key) {
    switch (key) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Meta:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_Hyper_L:
        case Qt::Key_Hyper_R:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
        case Qt::Key_ScrollLock:
            return true;
        default:
            return false;
    }
}

}  // namespace

TSummonShortcut ParseSummonShortcut(const QString& text) {
    if (text.isEmpty()) return {};
    const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
    // "Ctrl+K, Ctrl+L" gives two keys and an unreadable text none; both are invalid.
    if (sequence.count() != 1) return {ssInvalid, {}};
    const QKeyCombination key = sequence[0];
    // Unparsable key names come back as Key_unknown or 0.
    if (key.key() == Qt::Key_unknown || key.key() == 0 || IsModifierKey(key.key())) {
        return {ssInvalid, {}};
    }
    return {ssKey, key};
}

void StartSummonShortcut(const QString& text, TGlobalShortcut* shortcut, TUserDialogs& dialogs,
                         const std::function<void()>& summon) {
    const TSummonShortcut setting = ParseSummonShortcut(text);
    // Reported before the null check, so an invalid text is shown even where there is no global
    // shortcut.
    if (setting.State == ssInvalid) {
        dialogs.ShowError(QStringLiteral("The summon shortcut \"%1\" is not a key such as "
                                         "Ctrl+Alt+Space; it is switched off.")
                              .arg(text));
    }
    if (setting.State != ssKey || shortcut == nullptr) return;
    switch (shortcut->Grab(setting.Key)) {
        case TGlobalShortcut::grGrabbed:
            // The shortcut is also the connection's context, so the connection ends when the
            // shortcut is destroyed.
            QObject::connect(shortcut, &TGlobalShortcut::Activated, shortcut, summon);
            break;
        case TGlobalShortcut::grTaken:
            dialogs.ShowError(QStringLiteral("The summon shortcut \"%1\" is already in use by "
                                             "another program; it is switched off.")
                                  .arg(text));
            break;
        case TGlobalShortcut::grNoKey:
            dialogs.ShowError(QStringLiteral("The summon shortcut \"%1\" has no key on this "
                                             "keyboard; it is switched off.")
                                  .arg(text));
            break;
    }
}

}  // namespace scrivello
