/*
 * Matches text against wildcard masks made of "*", "?" and bracketed character sets, folding only
 * "a" to "z" to upper case on both sides. Parse turns the mask once into a list of items and the
 * sets they index. A faulty mask stores an error message, and Matches raises it as EMaskException
 * on every call. A mask made only of literals, with at most a leading and a trailing "*", gets a
 * shape and a folded literal, and Matches then compares bytes directly. Any other mask goes
 * through MatchGeneral, which walks the text by UTF-8 characters and backtracks to the last "*".
 */
#include "db/Mask.h"

#include <cstring>

#include "db/TextCodec.h"

namespace scrivello {

namespace {

// Code points given to broken bytes: each such byte is one
// character of its own, distinct from every real character.
constexpr std::uint32_t kRawByteBase = 0x110000;

struct TDecoded {
    std::uint32_t Ch;
    std::size_t Length;
    bool Valid;
};

// Decodes the character at pos; a broken byte is one character of its own.
TDecoded DecodeAt(std::string_view text, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t next = pos;
    const char32_t ch = NextUtf8(text, next);
    // A broken byte advances by one byte and maps above the Unicode range, so in a mask it matches
    // only the same broken byte in the text.
    if (ch == kBrokenUtf8) return {kRawByteBase + lead, 1, false};
    return {ch, next - pos, true};
}

constexpr std::uint32_t FoldChar(std::uint32_t ch) {
    return (ch >= 'a' && ch <= 'z') ? ch - ('a' - 'A') : ch;
}

constexpr char FoldByte(char b) {
    return (b >= 'a' && b <= 'z') ? static_cast<char>(b - ('a' - 'A')) : b;
}

// The folded argument must already be upper-cased, because only text is folded here.
bool FoldedEqual(const char* text, const char* folded, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i)
        if (FoldByte(text[i]) != folded[i]) return false;
    return true;
}

// Finds the folded needle in text, folding text's "a" to "z" on the way.
bool FoldedContains(std::string_view text, std::string_view needle) {
    // The Contains shape arises only with at least one literal item between the stars, so needle
    // is never empty and needle[0] exists.
    if (needle.size() > text.size()) return false;
    const char first = needle[0];
    // The folded needle starts with the upper-case form, so the text's byte is accepted in either
    // case as a quick first test before the full comparison.
    const char firstLower =
        (first >= 'A' && first <= 'Z') ? static_cast<char>(first + ('a' - 'A')) : first;
    const std::size_t last = text.size() - needle.size();
    const char* data = text.data();
    for (std::size_t i = 0; i <= last; ++i) {
        const char c = data[i];
        if ((c == first || c == firstLower) &&
            FoldedEqual(data + i + 1, needle.data() + 1, needle.size() - 1))
            return true;
    }
    return false;
}

}  // namespace

void FoldAsciiUpper(std::string& text) {
    for (char& c : text) c = FoldByte(c);
}

TMask::TMask(std::string_view mask) : m_text(mask) {
    Parse();
}

void TMask::Fail(std::size_t charPosition) {
    m_error = "'" + m_text + "' is an invalid mask at (" + std::to_string(charPosition) + ")";
}

void TMask::Parse() {
    const std::string_view mask = m_text;
    std::size_t pos = 0;
    std::size_t charNo = 0;  // 1-based number of the character at pos once read
    int starGroups = 0;
    bool previousWasStar = false;
    bool allValid = true;
    while (pos < mask.size()) {
        const TDecoded d = DecodeAt(mask, pos);
        ++charNo;
        allValid = allValid && d.Valid;
        pos += d.Length;
        if (d.Ch == '*') {
            // A run of "*" collapses into one item, so "**a" gives the same items as "*a" and
            // counts as one group toward kMaxStarGroups.
            if (!m_items.empty() && m_items.back().Kind == TItemKind::Star) {
                previousWasStar = true;
                continue;
            }
            if (++starGroups > kMaxStarGroups) return Fail(charNo);
            m_items.push_back({TItemKind::Star, 0});
            previousWasStar = true;
            continue;
        }
        if (d.Ch == '?') {
            // A "?" right after a "*" adds no item, so "*?c" matches like "*c", including a text
            // that is just "c".
            if (!previousWasStar) m_items.push_back({TItemKind::AnyChar, 0});
            previousWasStar = false;
            continue;
        }
        previousWasStar = false;
        if (d.Ch != '[') {
            m_items.push_back({TItemKind::Literal, FoldChar(d.Ch)});
            continue;
        }
        const std::size_t openCharNo = charNo;
        TCharSet set;
        // A "!" right after "[" negates the set, and it counts as one character for error
        // positions.
        if (pos < mask.size() && mask[pos] == '!') {
            set.Negated = true;
            ++pos;
            ++charNo;
        }
        bool closed = false;
        while (pos < mask.size()) {
            const TDecoded first = DecodeAt(mask, pos);
            ++charNo;
            pos += first.Length;
            if (first.Ch == ']') {
                // An empty set such as "[]" or "[!]" is a fault, reported at the "]".
                if (set.Ranges.empty()) return Fail(charNo);
                closed = true;
                break;
            }
            if (first.Ch == '-') return Fail(charNo);
            std::uint32_t last = first.Ch;
            // "a-c" becomes one range. A "-" just before "]" does not form a range, and since an
            // item may not start with "-", "[a-]" fails at that "-". Both ends are folded, so
            // "[a-z]" covers "A" to "Z".
            if (pos + 1 < mask.size() && mask[pos] == '-' && mask[pos + 1] != ']') {
                const TDecoded end = DecodeAt(mask, pos + 1);
                charNo += 2;
                pos += 1 + end.Length;
                last = end.Ch;
            }
            set.Ranges.push_back({FoldChar(first.Ch), FoldChar(last)});
        }
        // A set that is never closed is reported at its "[" rather than at the end of the mask.
        if (!closed) return Fail(openCharNo);
        m_items.push_back({TItemKind::Set, static_cast<std::uint32_t>(m_sets.size())});
        m_sets.push_back(std::move(set));
    }

    // Recognise [*]literals[*] so that matching becomes a direct search.
    if (!allValid || m_sets.size() > 0) return;
    std::size_t begin = 0;
    std::size_t end = m_items.size();
    // Example: "*ab*" gives Star, A, B, Star, so the shape is Contains with the literal "AB".
    // "ab*" gives Prefix with "AB". "a?b" returns early at its AnyChar item and stays General.
    const bool leadingStar = end > 0 && m_items[0].Kind == TItemKind::Star;
    if (leadingStar) ++begin;
    const bool trailingStar = end > begin && m_items[end - 1].Kind == TItemKind::Star;
    if (trailingStar) --end;
    std::string literal;
    for (std::size_t i = begin; i < end; ++i) {
        if (m_items[i].Kind != TItemKind::Literal) return;
    }
    // The literal bytes are the mask's own bytes with "a" to "z" folded, without the "*"
    // and the dropped "?" that follow a "*".
    for (char c : mask) {
        // Every item between begin and end is a Literal here, so the only "?" bytes left are those
        // dropped after a "*", and the only "*" bytes are the outer ones. Removing both leaves
        // exactly the literal characters, for example "*?ab*" gives "AB".
        if (c != '*' && c != '?') literal.push_back(FoldByte(c));
    }
    m_literal = std::move(literal);
    if (leadingStar && trailingStar)
        m_shape = TShape::Contains;
    else if (leadingStar)
        m_shape = TShape::Suffix;
    else if (trailingStar)
        m_shape = TShape::Prefix;
    else
        m_shape = TShape::Exact;
}

// A Star item never matches a character itself, because MatchGeneral handles it before calling
// here.
bool TMask::ItemMatches(const TItem& item, std::uint32_t ch) const {
    switch (item.Kind) {
        case TItemKind::Literal:
            return FoldChar(ch) == item.Value;
        case TItemKind::AnyChar:
            return true;
        case TItemKind::Set: {
            const TCharSet& set = m_sets[item.Value];
            const std::uint32_t folded = FoldChar(ch);
            bool inSet = false;
            for (const TCharRange& range : set.Ranges) {
                if (folded >= range.First && folded <= range.Last) {
                    inSet = true;
                    break;
                }
            }
            // Negation flips the range test, so "[!a-c]" accepts any character outside "A" to "C"
            // once folded.
            return inSet != set.Negated;
        }
        case TItemKind::Star:
            break;
    }
    return false;
}

// Example: mask "*AB" against "XAB". The star records text position 0, and "X" fails against A, so
// the star swallows "X" and matching restarts at position 1. A and B then match, no items are left
// over, and the result is true.
bool TMask::MatchGeneral(std::string_view text) const {
    const std::size_t itemCount = m_items.size();
    std::size_t ti = 0;
    std::size_t mi = 0;
    std::size_t starItem = itemCount;  // none yet
    std::size_t starText = 0;
    while (ti < text.size()) {
        if (mi < itemCount && m_items[mi].Kind == TItemKind::Star) {
            starItem = mi++;
            starText = ti;
            continue;
        }
        const TDecoded d = DecodeAt(text, ti);
        if (mi < itemCount && ItemMatches(m_items[mi], d.Ch)) {
            ti += d.Length;
            ++mi;
            continue;
        }
        // If no "*" has been seen, a mismatch, or running out of items before the text ends, means
        // no match.
        if (starItem == itemCount) return false;
        // Let the last "*" swallow one more character and retry from there.
        starText += DecodeAt(text, starText).Length;
        ti = starText;
        mi = starItem + 1;
    }
    while (mi < itemCount && m_items[mi].Kind == TItemKind::Star) ++mi;
    return mi == itemCount;
}

bool TMask::Matches(std::string_view text) const {
    if (!m_error.empty()) throw EMaskException(m_error);
    const std::string_view literal = m_literal;
    switch (m_shape) {
        case TShape::General:
            return MatchGeneral(text);
        case TShape::Exact:
            // The fast shapes compare bytes directly. This works because the literal holds only
            // whole, valid characters and folding changes only ASCII letters.
            return text.size() == literal.size() &&
                   FoldedEqual(text.data(), literal.data(), literal.size());
        case TShape::Prefix:
            return text.size() >= literal.size() &&
                   FoldedEqual(text.data(), literal.data(), literal.size());
        case TShape::Suffix:
            return text.size() >= literal.size() &&
                   FoldedEqual(text.data() + text.size() - literal.size(), literal.data(),
                               literal.size());
        case TShape::Contains:
            return FoldedContains(text, literal);
    }
    return false;
}

// Parses the mask on every call. Building a TMask once avoids parsing again when the same mask is
// matched repeatedly.
bool MatchesMask(std::string_view text, std::string_view mask) {
    return TMask(mask).Matches(text);
}

}  // namespace scrivello
