#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "format/Extended.h"

namespace scrivello {
namespace {

TExtendedBytes Make(std::uint64_t significand, unsigned top) {
    TExtendedBytes b{};
    for (int i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(significand >> (8 * i));
    b[8] = static_cast<std::uint8_t>(top);
    b[9] = static_cast<std::uint8_t>(top >> 8);
    return b;
}

std::uint64_t Bits(double d) {
    return std::bit_cast<std::uint64_t>(d);
}

TEST(ExtendedFloatTest, KnownValuesHaveTheirBytes) {
    struct TCase {
        double Value;
        std::uint64_t Significand;
        unsigned top;
    } cases[] = {
        {0.0, 0, 0},
        {1.0, 0x8000000000000000ull, 0x3FFF},
        {-2.0, 0x8000000000000000ull, 0xC000},
        {12.5, 0xC800000000000000ull, 0x4002},
        {40252.75, 0x9D3CC00000000000ull, 0x400E},
        {std::numeric_limits<double>::infinity(), 0x8000000000000000ull, 0x7FFF},
        {std::numeric_limits<double>::denorm_min(), 0x8000000000000000ull, 16383 - 1074},
        {DBL_MAX, 0xFFFFFFFFFFFFF800ull, 16383 + 1023},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(DoubleToExtended(c.Value), Make(c.Significand, c.top)) << c.Value;
        EXPECT_EQ(Bits(ExtendedToDouble(Make(c.Significand, c.top))), Bits(c.Value)) << c.Value;
    }
}

TEST(ExtendedFloatTest, NegativeZeroKeepsItsSign) {
    EXPECT_EQ(DoubleToExtended(-0.0), Make(0, 0x8000));
    EXPECT_EQ(Bits(ExtendedToDouble(Make(0, 0x8000))), Bits(-0.0));
}

TEST(ExtendedFloatTest, EveryExponentAndManyMantissasRoundTripExactly) {
    std::mt19937_64 random(42);
    for (std::uint64_t exponent = 0; exponent < 0x7FF; ++exponent) {
        for (int k = 0; k < 200; ++k) {
            std::uint64_t fraction = random() & ((std::uint64_t{1} << 52) - 1);
            if (k == 0) fraction = 0;
            if (k == 1) fraction = (std::uint64_t{1} << 52) - 1;
            if (k == 2) fraction = 1;
            for (std::uint64_t sign : {std::uint64_t{0}, std::uint64_t{1} << 63}) {
                const double d = std::bit_cast<double>(sign | (exponent << 52) | fraction);
                const TExtendedBytes e = DoubleToExtended(d);
                ASSERT_EQ(Bits(ExtendedToDouble(e)), Bits(d)) << exponent << " " << fraction;
                // The writer's low 11 significand bits are always zero.
                ASSERT_EQ(e[0], 0);
                ASSERT_EQ(e[1] & 0x07, 0);
            }
        }
    }
}

TEST(ExtendedFloatTest, NaNStaysNaN) {
    const TExtendedBytes e = DoubleToExtended(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(std::isnan(ExtendedToDouble(e)));
}

TEST(ExtendedFloatTest, ReadingRoundsToNearestEven) {
    // 1 + half an ulp of a double: ties go to even (down), above half goes up.
    const std::uint64_t one = 0x8000000000000000ull;
    EXPECT_EQ(ExtendedToDouble(Make(one | 0x400, 0x3FFF)), 1.0);
    EXPECT_EQ(ExtendedToDouble(Make(one | 0x401, 0x3FFF)), std::nextafter(1.0, 2.0));
    EXPECT_EQ(ExtendedToDouble(Make(one | 0xC00, 0x3FFF)),
              std::nextafter(std::nextafter(1.0, 2.0), 2.0));
    // The largest significand rounds up into the next binade.
    EXPECT_EQ(ExtendedToDouble(Make(0xFFFFFFFFFFFFFFFFull, 0x3FFF)), 2.0);
    // Beyond the double range: infinity and zero.
    EXPECT_TRUE(std::isinf(ExtendedToDouble(Make(one, 0x3FFF + 1024))));
    EXPECT_TRUE(std::isinf(ExtendedToDouble(Make(0xFFFFFFFFFFFFFFFFull, 0x3FFF + 1023))));
    EXPECT_EQ(ExtendedToDouble(Make(one, 0x3FFF - 1080)), 0.0);
    // Half of the smallest subnormal is a tie and rounds to zero; a little more rounds up.
    EXPECT_EQ(ExtendedToDouble(Make(one, 16383 - 1075)), 0.0);
    EXPECT_EQ(Bits(ExtendedToDouble(Make(one | 1, 16383 - 1075))), 1u);
}

// On a platform whose long double is the x87 extended type the hardware conversion is the
// reference: random extended values (all normal) must round the same way.
TEST(ExtendedFloatTest, ReadingAgreesWithHardwareRounding) {
    if constexpr (LDBL_MANT_DIG != 64) {
        GTEST_SKIP() << "long double is not the 80-bit extended type here";
    } else {
        std::mt19937_64 random(7);
        for (int k = 0; k < 2000000; ++k) {
            const std::uint64_t significand = random() | (std::uint64_t{1} << 63);
            // Exponents around and inside the double range, subnormals included.
            const unsigned exponent = 16383 - 1100 + static_cast<unsigned>(random() % 2230);
            const unsigned top = exponent | ((random() & 1) ? 0x8000u : 0u);
            const TExtendedBytes e = Make(significand, top);
            long double native = 0;
            std::memcpy(&native, e.data(), 10);
            ASSERT_EQ(Bits(ExtendedToDouble(e)), Bits(static_cast<double>(native)))
                << std::hex << significand << " " << top;
        }
    }
}

}  // namespace
}  // namespace scrivello
