#include "db/TextCodec.h"

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace scrivello {

namespace {

// Code points of the bytes 0x80 to 0x9F; the undefined ones keep their own number.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// True when the eight bytes at text[pos] are all 7-bit. REQUIRES: pos + 8 <= text.size().
bool EightSevenBit(std::string_view text, std::size_t pos) {
    std::uint64_t eight;
    std::memcpy(&eight, text.data() + pos, sizeof eight);
    return (eight & kHighBits) == 0;
}

// The length of the sound two- or three-byte character at p (the accented letters and signs of
// European text), 0 for anything else. left counts the bytes from p to the end (at least 1).
inline std::size_t ShortSequence(const std::uint8_t* p, std::size_t left) {
    const std::uint32_t lead = p[0];
    if (lead >= 0xC2 && lead <= 0xDF) return left >= 2 && (p[1] & 0xC0) == 0x80 ? 2 : 0;
    if (lead < 0xE0 || lead > 0xEF || left < 3 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80)
        return 0;
    const std::uint32_t c = ((lead & 0x0F) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
    return c >= 0x800 && (c < 0xD800 || c > 0xDFFF) ? 3 : 0;
}

// How many of the sixteen bytes at p hold plain characters and sound two-byte characters that
// end among them (a lead byte in the last place is left to the next block); 0 when the block
// holds anything else (longer characters, broken bytes), which is then read byte by byte.
std::size_t SoundShortBlock(const std::uint8_t* p) {
#if defined(__SSE2__)
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto mask = [&](int keep, int value) {
        const __m128i kept = _mm_and_si128(block, _mm_set1_epi8(static_cast<char>(keep)));
        return static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(kept, _mm_set1_epi8(static_cast<char>(value)))));
    };
    const auto high = static_cast<unsigned>(_mm_movemask_epi8(block));
    if (high == 0) return 16;
    const unsigned continuation = mask(0xC0, 0x80);
    unsigned lead = mask(0xE0, 0xC0);
    // Anything else beyond ASCII, or C0 and C1 (overlong forms), is left to the byte reader.
    if ((high & ~(continuation | lead)) != 0 || mask(0xFE, 0xC0) != 0) return 0;
    std::size_t length = 16;
    if ((lead & 0x8000u) != 0) {
        lead &= 0x7FFFu;
        length = 15;
    }
    // Every lead is followed by a continuation byte, and every continuation byte follows one.
    return continuation == ((lead << 1) & 0xFFFFu) ? length : 0;
#else
    (void)p;
    return 0;
#endif
}

// Advances pos past up to maxChars characters, counting them into count.
void SkipChars(std::string_view text, std::size_t& pos, std::size_t maxChars, std::size_t& count) {
    while (pos < text.size() && count < maxChars) {
        if (maxChars - count >= 8 && pos + 8 <= text.size() && EightSevenBit(text, pos)) {
            pos += 8;
            count += 8;
        } else if (static_cast<std::uint8_t>(text[pos]) < 0x80) {
            ++pos;
            ++count;
        } else {
            NextUtf8(text, pos);
            ++count;
        }
    }
}

}  // namespace

char32_t NextUtf8(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<std::uint8_t>(text[pos]);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    std::size_t length = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        c = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        c = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        c = lead & 0x07;
        minimum = 0x10000;
    } else {
        ++pos;
        return kBrokenUtf8;
    }
    if (length > text.size() - pos) {
        ++pos;
        return kBrokenUtf8;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<std::uint8_t>(text[pos + k]);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return kBrokenUtf8;
        }
        c = (c << 6) | (next & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++pos;
        return kBrokenUtf8;
    }
    pos += length;
    return c;
}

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

bool IsSevenBit(std::string_view text) {
    // One pass without an early exit, which the compiler turns into wide loads.
    std::uint8_t bits = 0;
    for (const char ch : text) bits |= static_cast<std::uint8_t>(ch);
    return bits < 0x80;
}

std::string SanitizeUtf8(std::string_view text) {
    std::string out(text);
    RepairUtf8(out);
    return out;
}

namespace {

// The first position from i on that holds a broken byte, or size.
std::size_t SkipSoundUtf8(const std::uint8_t* bytes, std::size_t size, std::size_t i) {
    while (i < size) {
        if (i + 16 <= size) {  // blocks of sixteen bytes of plain text and accented letters
            if (const std::size_t sound = SoundShortBlock(bytes + i)) {
                i += sound;
                continue;
            }
        } else if (i + 1 < size) {
            // The last bytes, padded with zeros (plain characters) to a block: a character cut
            // off by the end fails the block test and is read byte by byte below.
            std::uint8_t last[16] = {};
            std::memcpy(last, bytes + i, size - i);
            if (SoundShortBlock(last) == 16) return size;
        }
        if (bytes[i] < 0x80) {
            ++i;
        } else if (const std::size_t length = ShortSequence(bytes + i, size - i)) {
            i += length;
        } else {
            const std::string_view view(reinterpret_cast<const char*>(bytes), size);
            std::size_t next = i;
            if (NextUtf8(view, next) == kBrokenUtf8) return i;
            i = next;
        }
    }
    return size;
}

}  // namespace

void RepairUtf8(std::string& text) {
    // A broken byte is passed over by itself, so each becomes one '?' in its own place.
    auto* bytes = reinterpret_cast<std::uint8_t*>(text.data());
    const std::size_t size = text.size();
    for (std::size_t i = SkipSoundUtf8(bytes, size, 0); i < size;
         i = SkipSoundUtf8(bytes, size, i + 1))
        bytes[i] = '?';
}

bool IsSoundUtf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    return SkipSoundUtf8(bytes, text.size(), 0) == text.size();
}

std::string Cp1252ToUtf8(std::string_view text) {
    if (IsSevenBit(text)) return std::string(text);
    std::string out;
    out.reserve(text.size() * 2);
    for (const char ch : text) {
        const auto b = static_cast<std::uint8_t>(ch);
        if (b < 0x80) {
            out += ch;
        } else if (b < 0xA0) {
            AppendUtf8(out, kHighControls[b - 0x80]);
        } else {
            AppendUtf8(out, b);
        }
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
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += static_cast<char>(c);
            continue;
        }
        char mapped = '?';
        for (std::size_t k = 0; k < kHighControls.size(); ++k) {
            if (kHighControls[k] == c) mapped = static_cast<char>(0x80 + k);
        }
        out += mapped;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            out += '?';
        } else {
            AppendUtf8(out, c);
        }
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t c = NextUtf8(text, i);
        if (c == kBrokenUtf8) {
            out += u'?';
        } else if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::size_t Utf8CharCount(std::string_view text) {
    std::size_t pos = 0;
    std::size_t count = 0;
    SkipChars(text, pos, text.size(), count);
    return count;
}

std::string_view Utf8CharPrefix(std::string_view text, std::size_t maxChars) {
    if (text.size() <= maxChars) return text;  // no character takes less than a byte
    std::size_t pos = 0;
    std::size_t count = 0;
    SkipChars(text, pos, maxChars, count);
    return text.substr(0, pos);
}

std::string_view Utf8Prefix(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // The character holding byte maxBytes starts at most three continuation bytes before it;
    // the cut moves back to that start when the character there is sound.
    std::size_t lead = maxBytes;
    while (lead > 0 && maxBytes - lead < 3 &&
           (static_cast<std::uint8_t>(text[lead]) & 0xC0) == 0x80) {
        --lead;
    }
    if (lead == maxBytes) return text.substr(0, maxBytes);
    std::size_t end = lead;
    if (NextUtf8(text, end) != kBrokenUtf8 && end > maxBytes) return text.substr(0, lead);
    return text.substr(0, maxBytes);
}

}  // namespace scrivello
