/*
 * Checks the conversions between stored colour values and QColor in both directions, and how a
 * QFont is built from a TTextStyle. The colour cases run once each through a parameterised test.
 */
#include <gtest/gtest.h>

#include "ui/TextStyle.h"

namespace scrivello {
namespace {

// One colour case: the stored value and the colour it must turn into and come back from.
struct TColorCase {
    std::uint32_t Value;
    QColor Color;
};

// Colour values keep red in the low byte, then green, then blue.
class TextStyleColorsTest : public ::testing::TestWithParam<TColorCase> {};

// Each case must hold both ways. For example, 0x336699 has 0x99 in its low byte, so red is 0x99,
// green 0x66 and blue 0x33.
TEST_P(TextStyleColorsTest, ValueAndColorConvertBothWays) {
    EXPECT_EQ(TextStyleColor(GetParam().Value), GetParam().Color);
    EXPECT_EQ(ColorValue(GetParam().Color), GetParam().Value);
}

INSTANTIATE_TEST_SUITE_P(Colors, TextStyleColorsTest,
                         ::testing::Values(TColorCase{0x000000, QColor(0, 0, 0)},
                                           TColorCase{0x0000FF, QColor(255, 0, 0)},
                                           TColorCase{0x00FF00, QColor(0, 255, 0)},
                                           TColorCase{0xFF0000, QColor(0, 0, 255)},
                                           TColorCase{0x336699, QColor(0x99, 0x66, 0x33)}));

TEST(TextStyleTest, FontKeepsNameAndSizeAsGiven) {
    // The font family is kept even though no such font is installed, and the style's second field,
    // here 0xFF, still gives no bold, italic or underline.
    const QFont font = TextStyleFont(TTextStyle{"No Such Font Here", 0xFF, 13});
    EXPECT_EQ(font.family(), "No Such Font Here");
    EXPECT_EQ(font.pointSize(), 13);
    EXPECT_FALSE(font.bold() || font.italic() || font.underline());
    // A size of zero or below falls back to 10 points.
    EXPECT_EQ(TextStyleFont(TTextStyle{"Courier New", 0, 0}).pointSize(), 10);
    EXPECT_EQ(TextStyleFont(TTextStyle{"Courier New", 0, -4}).pointSize(), 10);
}

}  // namespace
}  // namespace scrivello
