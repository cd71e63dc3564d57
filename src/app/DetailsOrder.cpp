/*
 * Orders the details grid's texts. A 256-entry fold table, built at compile time, maps a to z onto
 * A to Z. CompareDetailTexts walks two byte strings through that table, DetailPrefixKey packs the
 * first eight folded bytes into one integer, and the grid's comparison event puts a null first
 * value first before comparing texts.
 */
#include "app/DetailsOrder.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace scrivello {
namespace {

// Each byte as it compares: a to z as A to Z, every other byte as itself.
constexpr std::array<std::uint8_t, 256> MakeFoldTable() {
    std::array<std::uint8_t, 256> table{};
    for (int code = 0; code < 256; ++code) {
        table[static_cast<std::size_t>(code)] =
            static_cast<std::uint8_t>(code >= 'a' && code <= 'z' ? code - ('a' - 'A') : code);
    }
    return table;
}

constexpr std::array<std::uint8_t, 256> kFold = MakeFoldTable();

}  // namespace

int CompareDetailTexts(std::string_view left, std::string_view right) {
    const std::size_t common = left.size() < right.size() ? left.size() : right.size();
    const auto* l = reinterpret_cast<const std::uint8_t*>(left.data());
    const auto* r = reinterpret_cast<const std::uint8_t*>(right.data());
    // Equal bytes compare equal, so a run of them is passed eight at a time.
    std::size_t i = 0;
    // Whole 8-byte words are tested only for equality, so byte order does not matter. memcpy reads
    // them without an alignment requirement. When two words differ, the loop stops with i at that
    // word, and the byte loop below finds the first differing byte.
    for (std::uint64_t a, b; i + 8 <= common; i += 8) {
        std::memcpy(&a, l + i, 8);
        std::memcpy(&b, r + i, 8);
        if (a != b) break;
    }
    for (; i < common; ++i) {
        // Identical raw bytes skip the table lookup. Only differing bytes are folded, so 'a'
        // against 'A' continues the walk.
        if (l[i] == r[i]) continue;
        const std::uint8_t lf = kFold[l[i]];
        const std::uint8_t rf = kFold[r[i]];
        if (lf != rf) return lf < rf ? -1 : 1;
    }
    // Texts that match under folding up to the shorter length are ordered by length. For example,
    // "Alpha" and "alpha2" share 5 folded bytes, the left is shorter, and the result is -1.
    if (left.size() == right.size()) return 0;
    return left.size() < right.size() ? -1 : 1;
}

std::uint64_t DetailPrefixKey(std::string_view text) {
    std::uint64_t key = 0;
    const std::size_t count = text.size() < 8 ? text.size() : 8;
    for (std::size_t i = 0; i < count; ++i) {
        // Byte i lands at bit 56-8i, so the first byte is the highest. For example, "Ab" gives
        // 0x41 shifted by 56 OR 0x42 shifted by 48, and missing bytes stay zero.
        key |= static_cast<std::uint64_t>(kFold[static_cast<std::uint8_t>(text[i])])
               << (56 - 8 * i);
    }
    return key;
}

void viewDetailsDataControllerCompare(const TVariant& v1, const TVariant& v2, int& compare) {
    if (v1.IsNullOrEmpty()) {
        // The first value is checked first, so a null v1 wins even when v2 is null.
        compare = -1;
    } else if (v2.IsNullOrEmpty()) {
        compare = 1;
    } else {
        compare = CompareDetailTexts(v1.AsString(), v2.AsString());
    }
}

}  // namespace scrivello
