#pragma once
// The row text style (font name, colour, size; see TTextStyle) as the details grid draws
// it. The style keeps the values as given, also a font that is not installed or a size that
// the size box does not list; the font database then draws with its nearest match.

#include <QColor>
#include <QFont>
#include <cstdint>

#include "app/Configuration.h"

namespace scrivello {

// The style's font: its name and size in points, never bold, italic or underlined. A size
// that is not positive draws at the default size, 10.
QFont TextStyleFont(const TTextStyle& style);

// A colour value (red in the low byte, then green, then blue) as a colour; the high byte
// is not drawn.
QColor TextStyleColor(std::uint32_t value);

// A colour as its colour value, red in the low byte.
std::uint32_t ColorValue(const QColor& color);

}  // namespace scrivello
