/*
 * Converts text between Windows-1252 bytes, UTF-8 and UTF-16LE code units, replacing what cannot
 * be converted with "?". NextUtf8 decodes one character for Utf8ToCp1252 and SanitizeUtf8.
 * AppendUtf8 encodes one code point for Cp1252ToUtf8 and Utf16LeToUtf8. The three 8-bit
 * conversions return their input unchanged when IsSevenBit holds. No state is shared but the
 * constant table.
 */
#include "format/orbTextCodec.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace scrivello {

namespace {

// Code points of the bytes 0x80 to 0x9F; the undefined ones keep their own number.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// One to four bytes are chosen by the code point's size. For example, 0xE9 becomes 0xC3 (0xC0 |
// 0x03) followed by 0xA9 (0x80 | 0x29).
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// This is above 0x10FFFF, which NextUtf8 rejects, so it can never equal a decoded character.
constexpr char32_t kBroken = 0xFFFFFFFF;

// Decodes one UTF-8 character at text[i], advancing i; kBroken for a broken sequence
// (i then advances past the first byte only).
char32_t NextUtf8(std::string_view text, std::size_t& i) {
    const auto lead = static_cast<std::uint8_t>(text[i]);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    // The lead byte sets the length and the smallest code point that length may hold. For example,
    // C3 A9 gives 0x03 << 6 | 0x29 = 0xE9, while the overlong C0 80 gives 0, below 0x80, and is
    // broken.
    int length = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) { length = 2; c = lead & 0x1F; minimum = 0x80; }
    else if ((lead & 0xF0) == 0xE0) { length = 3; c = lead & 0x0F; minimum = 0x800; }
    else if ((lead & 0xF8) == 0xF0) { length = 4; c = lead & 0x07; minimum = 0x10000; }
    else { ++i; return kBroken; }
    // A sequence cut off by the end of the text is broken.
    if (i + static_cast<std::size_t>(length) > text.size()) { ++i; return kBroken; }
    for (int k = 1; k < length; ++k) {
        const auto next = static_cast<std::uint8_t>(text[i + static_cast<std::size_t>(k)]);
        if ((next & 0xC0) != 0x80) { ++i; return kBroken; }
        c = (c << 6) | (next & 0x3F);
    }
    // Surrogate code points and values past 0x10FFFF are broken even when their bytes are well
    // formed.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) { ++i; return kBroken; }
    i += static_cast<std::size_t>(length);
    return c;
}

}  // namespace

bool IsSevenBit(std::string_view text) {
    // One pass without an early exit, which the compiler turns into wide loads.
    std::uint8_t bits = 0;
    for (const char ch : text) bits |= static_cast<std::uint8_t>(ch);
    return bits < 0x80;
}

std::string Cp1252ToUtf8(std::string_view text) {
    if (IsSevenBit(text)) return std::string(text);
    std::string out;
    // Bytes from 0xA0 up map to the code point of the same number, taking two UTF-8 bytes. Table
    // entries may take three, so the string can grow past this reservation.
    out.reserve(text.size() * 2);
    for (const char ch : text) {
        const auto b = static_cast<std::uint8_t>(ch);
        if (b < 0x80) out += ch;
        else if (b < 0xA0) AppendUtf8(out, kHighControls[b - 0x80]);
        else AppendUtf8(out, b);
    }
    return out;
}

std::string Utf8ToCp1252(std::string_view text) {
    if (IsSevenBit(text)) return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const char32_t c = NextUtf8(text, i);
        // kBroken falls in neither range and matches no table entry, so it becomes "?".
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += static_cast<char>(c);
            continue;
        }
        char mapped = '?';
        // A code point found in the table maps back to byte 0x80 plus its index.
        for (std::size_t k = 0; k < kHighControls.size(); ++k)
            if (kHighControls[k] == c) mapped = static_cast<char>(0x80 + k);
        out += mapped;
    }
    return out;
}

std::string SanitizeUtf8(std::string_view text) {
    if (IsSevenBit(text)) return std::string(text);
    std::string out;
    out.reserve(text.size());
    // Sound characters are copied in runs; each broken sequence's first byte becomes '?'.
    std::size_t i = 0;
    std::size_t run = 0;
    // `run` marks the start of text not yet copied. For example, "a\xFFb" appends "a" and "?",
    // sets run to 2, and the final append adds "b".
    while (i < text.size()) {
        std::uint64_t eight;
        if (i + sizeof eight <= text.size()) {
            std::memcpy(&eight, text.data() + i, sizeof eight);
            // The mask tests the top bit of each of the eight bytes.
            if ((eight & 0x8080808080808080u) == 0) {  // eight ASCII characters
                i += sizeof eight;
                continue;
            }
        }
        if (static_cast<std::uint8_t>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        if (NextUtf8(text, i) != kBroken) continue;
        out.append(text.substr(run, start - run));
        out += '?';
        run = i;
    }
    out.append(text.substr(run));
    return out;
}

std::string Utf16LeToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    // An odd trailing byte is not part of any unit and is dropped.
    const std::size_t units = bytes.size() / 2;
    auto unit = [&](std::size_t k) {
        return static_cast<char32_t>(static_cast<std::uint8_t>(bytes[2 * k]) |
                                     (static_cast<std::uint8_t>(bytes[2 * k + 1]) << 8));
    };
    for (std::size_t k = 0; k < units; ++k) {
        const char32_t c = unit(k);
        // A high surrogate followed by a low one forms one code point. For example, D83D DE00
        // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && k + 1 < units) {
            const char32_t low = unit(k + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
                ++k;
                continue;
            }
        }
        // A low surrogate alone, or a high one not followed by a low one, becomes "?".
        if (c >= 0xD800 && c <= 0xDFFF) out += '?';
        else AppendUtf8(out, c);
    }
    return out;
}

}  // namespace scrivello
