#pragma once
// The 80-bit extended float of the table files, built and parsed byte by byte so that files
// are the same on every platform: bytes 0-7 the significand with its explicit integer bit
// (little-endian), bytes 8-9 the 15-bit exponent (bias 16383) and the sign in bit 15.

#include <array>
#include <cstdint>

namespace scrivello {

using TExtendedBytes = std::array<std::uint8_t, 10>;

// The exact extended form of a double (every double has one), including zeros, subnormals,
// infinities and NaNs.
TExtendedBytes DoubleToExtended(double value);

// The double nearest to an extended value (ties to even); values beyond the double range
// become infinities or zeros. Denormal and unnormal forms are read by their numeric value.
double ExtendedToDouble(const TExtendedBytes& bytes);

}  // namespace scrivello
