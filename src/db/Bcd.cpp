/*
 * Converts between the packed decimal record layout and currency integers, doubles and text, one
 * digit nibble at a time. CurrToBCD first rounds the scaled value to the requested places, then
 * places each digit by its weight. The readers walk the nibbles most significant first and take
 * the sign bit and the count of places from the second byte.
 */
#include "db/Bcd.h"

#include <string_view>

namespace scrivello {
namespace {

int Digit(const TBcd& bcd, int index) {
    const std::uint8_t byte = bcd.Fraction[static_cast<std::size_t>(index / 2)];
    // Even indexes take the high nibble, so index 3 reads the low nibble of byte 1.
    return index % 2 == 0 ? byte >> 4 : byte & 0x0F;
}

int Places(const TBcd& bcd) {
    return bcd.SignSpecialPlaces & 0x3F;
}

bool Negative(const TBcd& bcd) {
    return (bcd.SignSpecialPlaces & 0x80) != 0;
}

}  // namespace

bool CurrToBCD(std::int64_t scaled, TBcd& bcd, int precision, int decimals) {
    bcd = TBcd{};
    const bool negative = scaled < 0;
    // Negating in unsigned arithmetic keeps the smallest int64 from overflowing.
    std::uint64_t magnitude =
        negative ? static_cast<std::uint64_t>(0) - static_cast<std::uint64_t>(scaled)
                 : static_cast<std::uint64_t>(scaled);
    int scale = 4;
    while (scale > decimals) {
        // Each pass drops one place, rounding half up on the magnitude: 15000 (1.5) with decimals
        // 0 goes 1500, 150, then 15 becomes 2. With decimals of 4 or more the loop does not run.
        magnitude = (magnitude + 5) / 10;
        --scale;
    }
    // Digits of magnitude (with `scale` places), least significant first.
    std::array<int, 24> digits{};
    int count = 0;
    for (std::uint64_t m = magnitude; m != 0; m /= 10) {
        digits[static_cast<std::size_t>(count++)] = static_cast<int>(m % 10);
    }
    // Magnitude 123 with scale 2 (1.23) has count 3 and one whole digit, so precision 3 with
    // decimals 2 fits and precision 2 does not.
    const int wholeDigits = count > scale ? count - scale : 0;
    if (wholeDigits > precision - decimals) {
        return false;
    }
    bcd.Precision = static_cast<std::uint8_t>(precision);
    bcd.SignSpecialPlaces =
        static_cast<std::uint8_t>(decimals | (negative && magnitude != 0 ? 0x80 : 0));
    // Digit at position p (0 = most significant) has weight 10^(precision - decimals - 1 - p)
    // relative to the point; digits[k] has weight 10^(k - scale).
    for (int p = 0; p < precision; ++p) {
        // For 1.23 with precision 4, decimals 2 and scale 2, positions 0 to 3 take k = 3, 2, 1, 0,
        // so the nibbles read 0, 1, 2, 3; a k outside the digits leaves a zero.
        const int k = (precision - 1 - p) - (decimals - scale);
        if (k < 0 || k >= count) {
            continue;
        }
        const auto value = static_cast<std::uint8_t>(digits[static_cast<std::size_t>(k)]);
        std::uint8_t& byte = bcd.Fraction[static_cast<std::size_t>(p / 2)];
        byte = p % 2 == 0 ? static_cast<std::uint8_t>((byte & 0x0F) | (value << 4))
                          : static_cast<std::uint8_t>((byte & 0xF0) | value);
    }
    return true;
}

bool BCDToCurr(const TBcd& bcd, std::int64_t& scaled) {
    const int precision = bcd.Precision > 64 ? 64 : bcd.Precision;
    const int places = Places(bcd);
    std::uint64_t magnitude = 0;
    bool roundUp = false;
    for (int p = 0; p < precision; ++p) {
        // Digits past the fourth place are dropped, and only the fifth place decides whether to
        // round up.
        const int fractionIndex = p - (precision - places);  // 0 = first digit after the point
        if (fractionIndex >= 4) {
            if (fractionIndex == 4) {
                roundUp = Digit(bcd, p) >= 5;
            }
            continue;
        }
        if (magnitude > (UINT64_MAX - 9) / 10) {
            return false;
        }
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(Digit(bcd, p));
    }
    // Fewer than four places are padded up to the scale of 10000: 12.5 with one place reads 125
    // and becomes 125000.
    for (int shown = places < 4 ? places : 4; shown < 4; ++shown) {
        if (magnitude > UINT64_MAX / 10) {
            return false;
        }
        magnitude *= 10;
    }
    if (roundUp) {
        ++magnitude;
    }
    if (magnitude > static_cast<std::uint64_t>(INT64_MAX)) {
        return false;
    }
    scaled = Negative(bcd) ? -static_cast<std::int64_t>(magnitude)
                           : static_cast<std::int64_t>(magnitude);
    return true;
}

double BCDToDouble(const TBcd& bcd) {
    const int precision = bcd.Precision > 64 ? 64 : bcd.Precision;
    double value = 0;
    for (int p = 0; p < precision; ++p) {
        // Every digit is gathered into a whole number and then divided by ten once per place, so
        // 12.5 builds 125 and ends as 12.5.
        value = value * 10 + Digit(bcd, p);
    }
    for (int i = 0; i < Places(bcd); ++i) {
        value /= 10;
    }
    return Negative(bcd) ? -value : value;
}

std::string BCDToText(const TBcd& bcd) {
    const int precision = bcd.Precision > 64 ? 64 : bcd.Precision;
    const int places = Places(bcd) > precision ? precision : Places(bcd);
    int first = 0;  // first significant digit of the whole part
    while (first < precision - places && Digit(bcd, first) == 0) {
        ++first;
    }
    int last = precision;  // one past the last significant fraction digit
    while (last > precision - places && Digit(bcd, last - 1) == 0) {
        --last;
    }
    std::string text;
    text.reserve(68);
    // A value with no significant digit prints without a sign, so a negative zero shows as "0".
    if (Negative(bcd) && (first < precision - places || last > precision - places)) {
        text.push_back('-');
    }
    if (first == precision - places) {
        text.push_back('0');
    }
    for (int p = first; p < last; ++p) {
        // The point goes just before the first fraction digit, and only when one survives the trim
        // of trailing zeros.
        if (p == precision - places) {
            text.push_back('.');
        }
        text.push_back(static_cast<char>('0' + Digit(bcd, p)));
    }
    return text;
}

TVariant BCDToVariant(const TBcd& bcd) {
    std::int64_t scaled = 0;
    // Currency is tried first; a value too large for it falls back to a double and may lose
    // digits.
    if (BCDToCurr(bcd, scaled)) {
        return TVariant::FromCurrency(scaled);
    }
    return TVariant(BCDToDouble(bcd));
}

}  // namespace scrivello
