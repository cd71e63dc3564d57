/*
 * Four indicator labels in a row: CAPS, NUM, SCRL and INS. A 300 ms timer re-reads the lock keys
 * through ReadLockKeys. The INS label changes only through ToggleInsertMode. ShowState styles a
 * label from an optional on/off, and the label's "state" property remembers what was last shown,
 * so polls that find no change touch nothing.
 */
#include "ui/views/KeyboardStatePanel.h"

#include <QHBoxLayout>
#include <QLabel>

#include "ui/views/LockKeys.h"

namespace scrivello {
namespace {

QLabel* MakeIndicator(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    // Every label gets the width of "SCRL", the widest caption, plus 10 pixels, so switching
    // between INS and OVR never changes the layout.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 10);
    return label;
}

}  // namespace

TKeyboardStatePanel::TKeyboardStatePanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("KeyboardState"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(2);
    m_caps = MakeIndicator(QStringLiteral("CAPS"), this);
    m_num = MakeIndicator(QStringLiteral("NUM"), this);
    m_scroll = MakeIndicator(QStringLiteral("SCRL"), this);
    m_insert = MakeIndicator(QStringLiteral("INS"), this);
    for (QLabel* label : {m_caps, m_num, m_scroll, m_insert}) layout->addWidget(label);
    // The insert indicator is styled as on once and is never polled; toggling only swaps its text.
    ShowState(*m_insert, true);
    UpdateLocks();
    connect(&m_poll, &QTimer::timeout, this, &TKeyboardStatePanel::UpdateLocks);
    m_poll.start(300);
}

void TKeyboardStatePanel::ToggleInsertMode() {
    m_insertMode = !m_insertMode;
    m_insert->setText(m_insertMode ? QStringLiteral("INS") : QStringLiteral("OVR"));
}

void TKeyboardStatePanel::UpdateLocks() {
    const TLockKeys keys = ReadLockKeys();
    ShowState(*m_caps, keys.CapsLock);
    ShowState(*m_num, keys.NumLock);
    ShowState(*m_scroll, keys.ScrollLock);
}

void TKeyboardStatePanel::ShowState(QLabel& label, std::optional<bool> on) {
    // An empty optional means the system did not report that key.
    const char* state = !on ? "unknown" : (*on ? "on" : "off");
    // On the first call the property is unset and matches no state, so every label is styled at
    // least once.
    if (label.property("state").toByteArray() == state) return;
    label.setProperty("state", QByteArray(state));
    label.setToolTip(on ? QString() : QStringLiteral("Not reported by this system"));
    QFont font = label.font();
    // Only an unknown state is struck out and given the tooltip. An on state is drawn light; an
    // off or unknown state is drawn grey.
    font.setStrikeOut(!on);
    label.setFont(font);
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText,
                     on && *on ? QColor(0xF0, 0xF0, 0xF0) : QColor(0x80, 0x80, 0x80));
    label.setPalette(palette);
}

}  // namespace scrivello
