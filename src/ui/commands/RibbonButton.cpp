/*
 * A QToolButton drawn by hand from its default action in one of three looks. Large shows a
 * 32-pixel picture over a caption of up to two lines. Small shows a 16-pixel picture with a
 * one-line caption beside it, and Picture shows the picture alone. sizeHint and paintEvent both
 * take their text from CaptionLines, so the measured text and the painted text always agree.
 */
#include "ui/commands/RibbonButton.h"

#include <QAction>
#include <QPainter>
#include <QRegularExpression>

namespace scrivello {
namespace {

constexpr int kLargeIcon = 32;
constexpr int kSmallIcon = 16;
constexpr int kLargeHeight = 70;
constexpr int kSmallHeight = 22;
// A large caption wider than this breaks into two lines at a blank.
constexpr int kLargeLineWidth = 50;

// Removes each & that is not followed by another &; e.g. "&Save" gives "Save", and "A&&B" gives
// "A&B".
QString PlainCaption(const QString& text) {
    QString plain = text;
    plain.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return plain;
}

}  // namespace

// Text, icon, enabled state and triggering all come from the default action. The button takes the
// action's object name so it can be found by that name.
TRibbonButton::TRibbonButton(QAction* action, TLook look, QWidget* parent)
    : QToolButton(parent), m_look(look) {
    setDefaultAction(action);
    setAutoRaise(true);
    // Reached by Tab after the grids, never by a click, which leaves the keys where they were.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::ArrowCursor);
    setObjectName(action->objectName());
}

// Only a large caption wider than 50 pixels is split, at the blank nearest the middle, with ties
// going to the earlier blank; e.g. "Paste Back" (size 10, middle 5) splits into "Paste" and
// "Back". A caption with no blank stays on one line.
QStringList TRibbonButton::CaptionLines() const {
    const QString caption = PlainCaption(defaultAction() ? defaultAction()->text() : text());
    if (m_look != blLarge || fontMetrics().horizontalAdvance(caption) <= kLargeLineWidth)
        return {caption};
    // Break at the blank nearest the middle.
    int best = -1;
    for (int i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char(' ') &&
            (best < 0 || qAbs(i - caption.size() / 2) < qAbs(best - caption.size() / 2))) {
            best = i;
        }
    }
    if (best < 0) return {caption};
    return {caption.left(best), caption.mid(best + 1)};
}

QSize TRibbonButton::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    int textWidth = 0;
    for (const QString& line : CaptionLines()) {
        textWidth = qMax(textWidth, metrics.horizontalAdvance(line));
    }
    // A large button is at least 44 wide and always 70 high; a picture-only button is a fixed
    // 24×22; a small one is 16 + text + 14 wide.
    if (m_look == blLarge) return {qMax(kLargeIcon + 12, textWidth + 12), kLargeHeight};
    if (m_look == blPicture) return {kSmallIcon + 8, kSmallHeight};
    return {kSmallIcon + textWidth + 14, kSmallHeight};
}

void TRibbonButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    const bool down = isDown();
    const bool hover = enabled && underMouse();
    // The half-pixel inset puts the 1-pixel pen on pixel centres, so the frame stays crisp with
    // antialiasing on.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (hover || down) {
        QLinearGradient fill(frame.topLeft(), frame.bottomLeft());
        fill.setColorAt(0, down ? QColor(0xF2, 0xA0, 0x3C) : QColor(0xFF, 0xE0, 0x8A));
        fill.setColorAt(1, down ? QColor(0xE0, 0x80, 0x20) : QColor(0xF5, 0xB8, 0x48));
        painter.setPen(QPen(QColor(0xC2, 0x8A, 0x30), 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(frame, 3, 3);
    }
    if (hasFocus()) {
        painter.setPen(QPen(QColor(0xFF, 0xFF, 0xFF), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(frame.adjusted(1, 1, -1, -1), 3, 3);
    }
    const QIcon::Mode mode = enabled ? QIcon::Normal : QIcon::Disabled;
    // Light text on the dark bar by default, dark text over the orange highlight, grey when
    // disabled.
    const QColor textColor = !enabled        ? QColor(0x85, 0x85, 0x85)
                             : hover || down ? QColor(0x20, 0x20, 0x20)
                                             : QColor(0xF2, 0xF2, 0xF2);
    painter.setPen(textColor);
    const QStringList lines = CaptionLines();
    const int lineHeight = fontMetrics().height();
    if (m_look == blLarge) {
        const QPixmap picture = icon().pixmap(kLargeIcon, kLargeIcon, mode);
        painter.drawPixmap((width() - kLargeIcon) / 2, 4, picture);
        // Caption lines start 2 below the picture (y 38), so two lines fit only while 38 plus two
        // line heights stays within the height of 70.
        int top = 4 + kLargeIcon + 2;
        for (const QString& line : lines) {
            painter.drawText(QRect(0, top, width(), lineHeight), Qt::AlignHCenter | Qt::AlignTop,
                             line);
            top += lineHeight;
        }
        return;
    }
    const QPixmap picture = icon().pixmap(kSmallIcon, kSmallIcon, mode);
    painter.drawPixmap(4, (height() - kSmallIcon) / 2, picture);
    if (m_look == blPicture) return;
    // The text begins 5 pixels after the picture, which sits at x 4 and is 16 wide, and only the
    // first caption line is drawn.
    painter.drawText(QRect(kSmallIcon + 9, 0, width() - kSmallIcon - 9, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, lines.value(0));
}

}  // namespace scrivello
