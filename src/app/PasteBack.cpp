#include "app/PasteBack.h"

namespace scrivello {

namespace {

// Whether any of the window's class names is in the list, letters in either case.
bool IsListedClass(const QStringList& windowClass, const QStringList& listed) {
    for (const QString& name : windowClass) {
        if (listed.contains(name, Qt::CaseInsensitive)) return true;
    }
    return false;
}

}  // namespace

QString PasteBackText(const QStringList& rowTexts) {
    // Line feeds, as the desktop's programs (and terminals above all) expect them.
    return rowTexts.join(QLatin1Char('\n'));
}

TPasteBack::TPasteBack(TWindowSystem* windows, const QString& platformName, QObject* parent)
    : QObject(parent), m_windows(windows), m_platformName(platformName) {
    m_settings.ShiftInsertClasses = DefaultShiftInsertClasses();
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &TPasteBack::Deadline);
    if (!m_windows) return;
    connect(m_windows, &TWindowSystem::FocusChanged, this, &TPasteBack::FocusChanged);
    connect(m_windows, &TWindowSystem::ModifiersChanged, this, &TPasteBack::Advance);
    connect(m_windows, &TWindowSystem::WindowClosed, this, &TPasteBack::Advance);
    connect(m_windows, &TWindowSystem::SelectionRequested, this, [this](TWindowId requestor) {
        if (m_step == psRequest && m_windows->SameProgram(requestor, m_target)) {
            RestoreSelections();
        }
    });
    // The window active at the start is where the user started this program from.
    const TWindowId active = m_windows->ActiveWindow();
    if (active != 0 && !m_windows->IsOwnWindow(active) && !m_windows->IsDesktop(active)) {
        m_candidate = active;
    }
}

void TPasteBack::RememberActiveWindow() {
    if (!m_windows) return;
    const TWindowId active = m_windows->ActiveWindow();
    if (active == 0 || m_windows->IsOwnWindow(active)) return;
    m_candidate = m_windows->IsDesktop(active) ? 0 : active;
    SetTarget(m_candidate);
}

QString TPasteBack::DisabledReason() const {
    if (!m_windows) return kSPasteBackNeedsX11.arg(m_platformName);
    if (m_target == 0) return kSNoWindowToPasteInto;
    return QString();
}

void TPasteBack::Start(const QString& text) {
    if (Busy()) return;
    const QString reason = DisabledReason();
    if (!reason.isEmpty()) {
        emit Failed(reason);
        return;
    }
    // A restore still to come keeps what the clipboard held before that earlier paste.
    m_deadline.stop();
    m_step = psIdle;
    const bool terminal =
        IsListedClass(m_windows->WindowClass(m_target), m_settings.ShiftInsertClasses);
    m_key = terminal ? TPasteKey::ShiftInsert : TPasteKey::CtrlV;
    // Many terminals paste the primary selection with Shift+Insert, others the clipboard.
    const QList<TSelection> selections =
        terminal ? QList<TSelection>{slClipboard, slPrimary} : QList<TSelection>{slClipboard};
    for (const TSelection selection : selections) {
        if (m_settings.RestoreClipboard && !m_saved[selection]) {
            m_saved[selection] = m_windows->SelectionContent(selection);
        }
        m_windows->SetSelectionText(selection, text);
    }
    if (!m_windows->WindowExists(m_target)) {
        ForgetGoneTarget();
        return;
    }
    m_windows->WatchWindow(m_target);
    m_windows->Activate(m_target);
    m_step = psFocus;
    m_deadline.start(m_deadlines.Focus);
    Advance();
}

void TPasteBack::FocusChanged() {
    const TWindowId active = m_windows->ActiveWindow();
    // No active window at all is a moment between two; it says nothing of where the user
    // came from.
    if (active != 0) {
        if (m_windows->IsOwnWindow(active)) {
            SetTarget(m_candidate);
        } else {
            m_candidate = m_windows->IsDesktop(active) ? 0 : active;
        }
    }
    Advance();
}

void TPasteBack::SetTarget(TWindowId window) {
    if (window == m_target) return;
    m_target = window;
    emit TargetChanged();
}

void TPasteBack::ForgetGoneTarget() {
    // Coming back to this program must not bring it back either.
    if (m_candidate == m_target) m_candidate = 0;
    SetTarget(0);
    Fail(kSPasteWindowGone);
}

void TPasteBack::Advance() {
    if (m_step != psFocus && m_step != psModifiers) return;
    if (!m_windows->WindowExists(m_target)) {
        ForgetGoneTarget();
        return;
    }
    const bool focused = m_windows->HasKeyboardFocus(m_target);
    if (m_step == psFocus) {
        if (!focused) return;
        m_step = psModifiers;
        m_deadline.start(m_deadlines.Modifiers);
    }
    // The key goes only where the keyboard is, and alone.
    if (focused && !m_windows->ModifiersHeld()) SendKey();
}

void TPasteBack::SendKey() {
    m_windows->WatchWindow(0);
    if (!m_windows->SendPasteKey(m_key)) {
        Fail(kSPasteNoKey);
        return;
    }
    m_deadline.stop();
    m_step = psIdle;
    emit Pasted();
    if (m_settings.MinimizeAfter) emit MinimizeRequested();
    if (m_saved[slClipboard] || m_saved[slPrimary]) {
        m_step = psRequest;
        m_deadline.start(m_deadlines.Request);
    }
}

void TPasteBack::Deadline() {
    switch (m_step) {
        case psFocus:
            Fail(kSPasteNoFocus);
            break;
        case psModifiers:
            Fail(m_windows->ModifiersHeld() ? kSPasteModifiersHeld : kSPasteNoFocus);
            break;
        case psRequest:
            // The target never asked, or asked through another connection: the previous
            // content comes back all the same.
            RestoreSelections();
            break;
        case psIdle:
            break;
    }
}

void TPasteBack::Fail(const QString& message) {
    m_windows->WatchWindow(0);
    m_deadline.stop();
    m_step = psIdle;
    // The text stays for the user to paste by hand.
    m_saved = {};
    emit Failed(message);
}

void TPasteBack::RestoreSelections() {
    m_deadline.stop();
    m_step = psIdle;
    for (const TSelection selection : {slClipboard, slPrimary}) {
        if (m_saved[selection]) m_windows->SetSelectionContent(selection, *m_saved[selection]);
        m_saved[selection].reset();
    }
}

}  // namespace scrivello
