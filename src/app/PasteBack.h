#pragma once
// TPasteBack: puts the chosen rows into the window the user came from, in one stroke. It
// remembers the window that was active before this program came to the front, and on
// Start runs these steps, each wait ended by the window system's events or a deadline,
// never by a fixed pause:
//   1. keeps what the clipboard held (every format), when the previous content is to come
//      back, and puts the text on it (and on the primary selection for a terminal);
//   2. activates the remembered window and waits until it really has the keyboard;
//   3. waits until the user has let go of every modifier key, so that the summon key's Ctrl
//      or Alt cannot join the paste key;
//   4. sends the paste key: Ctrl+V, or Shift+Insert for a window whose class is a terminal's;
//   5. asks for this program's window to be minimised, only when the settings say so;
//   6. gives the previous content back once the target asked for the text, or after a
//      deadline.
// A failure (the window went away, the keyboard never came to it, a modifier stayed down)
// ends the run with a message and leaves the text on the clipboard. Lives on the
// user-interface thread; does not own the window system.

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <array>
#include <optional>

#include "app/Configuration.h"
#include "app/WindowSystem.h"

namespace scrivello {

// How long each wait may last, in milliseconds.
struct TPasteDeadlines {
    int Focus = 2000;
    int Modifiers = 5000;
    int Request = 2000;
};

// The text Paste Back puts on the clipboard: the row texts, one per line, without a caption.
QString PasteBackText(const QStringList& rowTexts);

// The messages of Paste Back.
inline const QString kSPasteBackNeedsX11 =
    QStringLiteral("Paste Back needs an X11 desktop; on this one (%1) use Copy and paste by hand.");
inline const QString kSNoWindowToPasteInto = QStringLiteral(
    "Paste Back pastes into the window you came from: call Scrivello from "
    "another program first (the summon key, or a click on its window).");
inline const QString kSPasteWindowGone = QStringLiteral(
    "The window to paste into was closed. The text is on the clipboard; paste it by hand.");
inline const QString kSPasteNoFocus = QStringLiteral(
    "The window to paste into did not take the keyboard. The text is on the clipboard; "
    "paste it by hand.");
inline const QString kSPasteModifiersHeld = QStringLiteral(
    "A modifier key (Ctrl, Alt, Shift) stayed down, so no paste key was sent. The text is on "
    "the clipboard; paste it by hand.");
inline const QString kSNoRowsToPasteBack = QStringLiteral("Select the rows to paste first.");
inline const QString kSPasteNoKey = QStringLiteral(
    "The keyboard has no key to paste with. The text is on the clipboard; paste it by hand.");

class TPasteBack : public QObject {
    Q_OBJECT
  public:
    // windows is null where the platform cannot paste into other programs; platformName
    // then names the platform in the reason.
    TPasteBack(TWindowSystem* windows, const QString& platformName, QObject* parent = nullptr);

    void SetSettings(const TPasteSettings& settings) { m_settings = settings; }
    void SetDeadlines(const TPasteDeadlines& deadlines) { m_deadlines = deadlines; }

    // Remembers the window active now, before this program's window is raised (the summon
    // key, a second start). This program's own windows change nothing; the desktop leaves
    // nothing remembered.
    void RememberActiveWindow();
    // The remembered window, 0 when none.
    TWindowId Target() const { return m_target; }
    // Why Paste Back cannot run now; empty when it can.
    QString DisabledReason() const;
    // Whether a run waits for the target's keyboard or the modifiers' release.
    bool Busy() const { return m_step == psFocus || m_step == psModifiers; }

    // Runs the steps with text. Ignored while Busy.
    void Start(const QString& text);

  signals:
    // The remembered window changed, and with it perhaps DisabledReason.
    void TargetChanged();
    // The paste key went to the target.
    void Pasted();
    // This program's window is to be minimised (after the paste key, by the settings).
    void MinimizeRequested();
    // The run failed; message says why. The text stays on the clipboard.
    void Failed(const QString& message);

  private:
    enum TStep { psIdle, psFocus, psModifiers, psRequest };

    // The window system's focus changed: follows the user's way into this program.
    void FocusChanged();
    void SetTarget(TWindowId window);
    // The remembered window went away: it is forgotten and the run fails.
    void ForgetGoneTarget();
    // Goes on with the current step when its condition holds.
    void Advance();
    void SendKey();
    void Deadline();
    void Fail(const QString& message);
    void RestoreSelections();

    TWindowSystem* m_windows;
    QString m_platformName;
    TPasteSettings m_settings;
    TPasteDeadlines m_deadlines;
    // The last other program's window that was active, the candidate to remember when the
    // user comes to this program.
    TWindowId m_candidate = 0;
    TWindowId m_target = 0;
    TStep m_step = psIdle;
    TPasteKey m_key = TPasteKey::CtrlV;
    // What each selection held before the first paste whose restore is still to come.
    std::array<std::optional<TClipboardContent>, 2> m_saved;
    QTimer m_deadline;
};

}  // namespace scrivello
