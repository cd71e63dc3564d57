#pragma once
// The order of the details grid: rows without text first, then by text with the letters
// a to z taken as A to Z and every other byte of the stored (UTF-8) text by its unsigned
// code, a text that is a prefix of another first. So "Alpha" < "alpha2" < "beta", and
// accented letters come after Z.

#include <cstdint>
#include <string_view>

#include "db/Variant.h"

namespace scrivello {

// The details grid's comparison event. v1 and v2 are the TEXT values of two rows (null when
// the field is null); compare becomes -1 when the first row goes first, 0 when they are
// equal and 1 otherwise. A null v1 gives -1 whatever v2 is, so two null rows give -1 too.
void viewDetailsDataControllerCompare(const TVariant& v1, const TVariant& v2, int& compare);

// The comparison of two texts that are not null: -1, 0 or 1.
int CompareDetailTexts(std::string_view left, std::string_view right);

// The first eight bytes of a text as they compare, the first byte highest, padded with
// zero bytes: two texts whose keys differ compare as their keys do; equal keys say nothing.
std::uint64_t DetailPrefixKey(std::string_view text);

// The strict order the grid sorts by: the comparison above, with two null rows equal.
inline bool DetailRowLess(bool leftNull, std::string_view left, bool rightNull,
                          std::string_view right) {
    if (leftNull || rightNull) return leftNull && !rightNull;
    return CompareDetailTexts(left, right) < 0;
}

}  // namespace scrivello
