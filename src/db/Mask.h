#pragma once
// Mask matching for the LIKE operator of filter expressions. A mask matches a whole
// text: "*" any run of characters, "?" one character, [set] one character of a set of
// characters and ranges ("!" first negates it), anything else itself. Only the letters
// "a" to "z" are folded to upper case. Text and mask are UTF-8; "?" and a set match one
// whole character. A TMask is parsed once and may be matched any number of times; an
// invalid mask raises EMaskException each time it is matched, never when it is built.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace scrivello {

// The error of an invalid mask: "'<mask>' is an invalid mask at (<position>)".
class EMaskException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class TMask {
  public:
    // The largest number of "*" groups a mask may hold (consecutive "*" form one group).
    static constexpr int kMaxStarGroups = 30;

    // Parses the mask; never throws (an invalid mask fails when matched).
    explicit TMask(std::string_view mask);

    // True when the whole text matches the mask. Throws EMaskException for an invalid mask.
    bool Matches(std::string_view text) const;

    bool IsValid() const { return m_error.empty(); }
    const std::string& Text() const { return m_text; }

  private:
    enum class TItemKind : std::uint8_t { Literal, AnyChar, Set, Star };
    struct TItem {
        TItemKind Kind;
        std::uint32_t Value;  // the folded character of a literal, the set's index
    };
    struct TCharRange {
        std::uint32_t First;
        std::uint32_t Last;
    };
    struct TCharSet {
        bool Negated = false;
        std::vector<TCharRange> Ranges;
    };
    // Masks of the form [*]literals[*] are matched by a direct search.
    enum class TShape : std::uint8_t { General, Exact, Prefix, Suffix, Contains };

    void Parse();
    void Fail(std::size_t charPosition);
    bool ItemMatches(const TItem& item, std::uint32_t ch) const;
    bool MatchGeneral(std::string_view text) const;

    std::string m_text;
    std::string m_error;
    std::vector<TItem> m_items;
    std::vector<TCharSet> m_sets;
    TShape m_shape = TShape::General;
    std::string m_literal;  // the folded literal bytes of a non-general shape
};

// Matches text against mask once (parses the mask each call).
bool MatchesMask(std::string_view text, std::string_view mask);

// Upper-cases "a" to "z" in place; every other byte stays.
void FoldAsciiUpper(std::string& text);

}  // namespace scrivello
