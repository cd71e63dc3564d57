#pragma once
// Packed decimal (the ftBCD and ftFMTBcd record encoding, 34 bytes): a precision byte (number
// of digits), a sign-and-places byte (bit 7 negative, bits 0-5 the digits after the point)
// and 32 bytes of digit nibbles, most significant digit first, high nibble first.

#include <array>
#include <cstdint>
#include <string>

#include "db/Variant.h"

namespace scrivello {

struct TBcd {
    std::uint8_t Precision = 0;
    std::uint8_t SignSpecialPlaces = 0;
    std::array<std::uint8_t, 32> Fraction{};
};
static_assert(sizeof(TBcd) == 34);

// Packs a currency value (scaled by 10000) with `precision` digits of which `decimals` after
// the point (rounded half away from zero); false when the whole part does not fit.
// REQUIRES: 1 <= precision <= 64, 0 <= decimals <= precision.
bool CurrToBCD(std::int64_t scaled, TBcd& bcd, int precision = 32, int decimals = 4);
// The value scaled by 10000 (rounded half away from zero); false when it does not fit 64 bits.
bool BCDToCurr(const TBcd& bcd, std::int64_t& scaled);
double BCDToDouble(const TBcd& bcd);
std::string BCDToText(const TBcd& bcd);  // "-12.5", "0"
// The value as currency when BCDToCurr can hold it, else as a double.
TVariant BCDToVariant(const TBcd& bcd);

}  // namespace scrivello
