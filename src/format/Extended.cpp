/*
 * Converts doubles to and from the 10-byte extended layout using bit operations only, so the bytes
 * match on every host. DoubleToExtended is exact. It makes the double's implicit integer bit
 * explicit in a 64-bit significand and rebiases the exponent. ExtendedToDouble first normalizes
 * the significand, then drops the extra bits with round-half-to-even, giving subnormals, zeros or
 * infinities at the edges of the double range. Both directions end in Pack or FromBits and keep no
 * state.
 */
#include "format/Extended.h"

#include <bit>
#include <cstring>

namespace scrivello {

namespace {

constexpr int kExtendedBias = 16383;
constexpr int kDoubleBias = 1023;

// The significand goes low byte first into bytes 0-7. Bytes 8-9 hold a 16-bit word whose low 15
// bits are the masked exponent and whose bit 15 is the sign.
TExtendedBytes Pack(std::uint64_t significand, unsigned exponent, bool negative) {
    TExtendedBytes out{};
    for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(significand >> (8 * i));
    const unsigned top = (exponent & 0x7FFFu) | (negative ? 0x8000u : 0u);
    out[8] = static_cast<std::uint8_t>(top);
    out[9] = static_cast<std::uint8_t>(top >> 8);
    return out;
}

double FromBits(std::uint64_t bits) {
    return std::bit_cast<double>(bits);
}

}  // namespace

TExtendedBytes DoubleToExtended(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const auto exponent = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    // An all-ones double exponent means infinity or NaN. A NaN's fraction moves up 11 bits, under
    // the integer bit and the quiet bit 62. For example, a signaling NaN with fraction 1 becomes
    // significand 0xC000000000000800.
    if (exponent == 0x7FF) {
        // Infinity keeps a bare integer bit; a NaN keeps its payload and is made quiet.
        const std::uint64_t significand =
            fraction == 0 ? (std::uint64_t{1} << 63) : (std::uint64_t{3} << 62) | (fraction << 11);
        return Pack(significand, 0x7FFF, negative);
    }
    if (exponent == 0) {
        if (fraction == 0) return Pack(0, 0, negative);
        // A subnormal double is a normal extended value.
        const int high = 63 - std::countl_zero(fraction);
        const std::uint64_t significand = fraction << (63 - high);
        return Pack(significand, static_cast<unsigned>(high - 1074 + kExtendedBias), negative);
    }
    // The 52 fraction bits fill bits 62-11 below the explicit integer bit. For example, 1.0
    // (double exponent 1023) gets extended exponent 16383.
    const std::uint64_t significand = (std::uint64_t{1} << 63) | (fraction << 11);
    return Pack(significand, static_cast<unsigned>(exponent - kDoubleBias + kExtendedBias),
                negative);
}

double ExtendedToDouble(const TExtendedBytes& bytes) {
    std::uint64_t significand = 0;
    for (int i = 7; i >= 0; --i) significand = (significand << 8) | bytes[i];
    const unsigned top = static_cast<unsigned>(bytes[8]) | (static_cast<unsigned>(bytes[9]) << 8);
    const std::uint64_t sign = static_cast<std::uint64_t>(top >> 15) << 63;
    const int exponent = static_cast<int>(top & 0x7FFF);

    // An all-ones exponent with nothing set below the integer bit is infinity. Otherwise it is a
    // NaN: the 52 bits under the integer bit become the payload, and the quiet bit is forced on.
    if (exponent == 0x7FFF) {
        if ((significand << 1) == 0) return FromBits(sign | (std::uint64_t{0x7FF} << 52));
        const std::uint64_t payload = (significand >> 11) & ((std::uint64_t{1} << 52) - 1);
        return FromBits(sign | (std::uint64_t{0x7FF} << 52) | (std::uint64_t{1} << 51) | payload);
    }
    // A zero significand gives a signed zero whatever the exponent.
    if (significand == 0) return FromBits(sign);

    // value = significand * 2^(e - bias - 63), with a zero exponent counting as 1.
    int scale = (exponent == 0 ? 1 : exponent) - kExtendedBias;
    // Shifting out leading zeros lets denormal (exponent 0) and unnormal (bit 63 clear) forms be
    // read by their numeric value. Each zero shifted out lowers the scale by one.
    const int shift = std::countl_zero(significand);
    significand <<= shift;
    scale -= shift;  // now value = 1.f * 2^scale with bit 63 the integer bit

    // A scale above 1023 is beyond every finite double, so the result is a signed infinity.
    if (scale > kDoubleBias) return FromBits(sign | (std::uint64_t{0x7FF} << 52));

    int drop = 11;  // bits dropped from the 64-bit significand
    // Below -1022 the result is subnormal, and each step further down drops one more bit. For
    // example, scale -1030 drops 11 + 8 = 19 bits.
    if (scale < 1 - kDoubleBias) drop += (1 - kDoubleBias) - scale;
    // Dropping more than 64 bits means the value is below 2^-1075, half the smallest subnormal, so
    // it rounds to zero. At exactly 64, an exact half ties to even and gives zero.
    if (drop > 64) return FromBits(sign);

    std::uint64_t mantissa = drop == 64 ? 0 : significand >> drop;
    const std::uint64_t rest =
        drop == 64 ? significand : significand & ((std::uint64_t{1} << drop) - 1);
    // Ties to even: a remainder above half rounds up, and exactly half rounds up only when the
    // kept low bit is odd.
    const std::uint64_t half = std::uint64_t{1} << (drop - 1);
    if (rest > half || (rest == half && (mantissa & 1) != 0)) ++mantissa;

    if (drop > 11) {
        // Subnormal result; a carry into bit 52 gives the smallest normal, which the same
        // bit pattern encodes.
        return FromBits(sign | mantissa);
    }
    // An all-ones mantissa that rounds up reaches 2^53. It is halved and the scale raised, which
    // can now overflow to infinity.
    if (mantissa == (std::uint64_t{1} << 53)) {
        mantissa >>= 1;
        ++scale;
        if (scale > kDoubleBias) return FromBits(sign | (std::uint64_t{0x7FF} << 52));
    }
    // The scale is biased back, and the explicit integer bit is masked off because the double
    // keeps it implicit.
    const auto biased = static_cast<std::uint64_t>(scale + kDoubleBias);
    return FromBits(sign | (biased << 52) | (mantissa & ((std::uint64_t{1} << 52) - 1)));
}

}  // namespace scrivello
