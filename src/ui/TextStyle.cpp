/*
 * Converts between the stored text style and the font and colour objects used for drawing.
 */
#include "ui/TextStyle.h"

namespace scrivello {

QFont TextStyleFont(const TTextStyle& style) {
    QFont font(style.FontName);
    // A size of zero or below falls back to the size of a default-constructed TTextStyle.
    font.setPointSize(style.size > 0 ? style.size : TTextStyle{}.size);
    font.setBold(false);
    font.setItalic(false);
    font.setUnderline(false);
    return font;
}

QColor TextStyleColor(std::uint32_t value) {
    // The value 0x0000FF gives red 255 with green and blue 0; the value 0xFF0000 gives pure blue.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

std::uint32_t ColorValue(const QColor& color) {
    const QColor rgb = color.toRgb();
    return std::uint32_t(rgb.red()) | std::uint32_t(rgb.green()) << 8 |
           std::uint32_t(rgb.blue()) << 16;
}

}  // namespace scrivello
