#include <gtest/gtest.h>

#include <string>

#include "db/Mask.h"

namespace scrivello {
namespace {

struct TMaskCase {
    const char* Mask;
    const char* Text;
    bool Matches;
};

// Each mask is tried against texts it must and must not match.
const TMaskCase kMaskCases[] = {
    {"abc", "abc", true},
    {"abc", "ABC", true},
    {"abc", "abcd", false},  // whole-text match
    {"abc", "xabc", false},
    {"", "", true},
    {"", "a", false},
    {"*", "", true},
    {"*", "anything", true},
    {"*AB*", "Xab", true},
    {"*AB*", "cAbd", true},
    {"*AB*", "a b", false},
    {"*AB*", "", false},
    {"AB*", "abx", true},
    {"AB*", "xab", false},
    {"*AB", "xab", true},
    {"*AB", "abx", false},
    {"a?c", "abc", true},
    {"a?c", "aXc", true},
    {"a?c", "ac", false},
    {"a?c", "aéc", true},  // "?" takes one whole character
    {"a?c", "abbc", false},
    {"*A?C*", "xxabcxx", true},
    {"a*c", "abbbc", true},
    {"a*c", "ac", true},
    {"a*c", "abbbcd", false},
    {"*a*b*a*", "xaxbxbxa", true},  // backtracking over several "*"
    {"*a*b*a*", "xaxbxbx", false},
    {"a*?", "a", true},    // a "?" right after "*" is dropped
    {"a*??", "a", false},  // only the first one
    {"a*??", "ab", true},
    {"[xy]", "y", true},
    {"[xy]", "z", false},
    {"*[xy]*", "abcx", true},
    {"*[XY]*", "abc", false},
    {"[a-f]", "D", true},
    {"[a-f]", "g", false},
    {"[!a-f]", "g", true},
    {"[!a-f]", "b", false},
    {"[!a-f]", "", false},
    {"[ab]c", "Bc", true},
    {"[é]", "é", true},  // a set takes one whole character
    {"[!é]", "é", false},
    {"[!é]", "e", true},
    {"café", "CAFé", true},
    {"café", "CAFÉ", false},  // only "a" to "z" fold
    {"CAFÉ", "café", false},
    {"*É*", "xéx", false},
    {"don't", "DON'T", true},
    {"a]b", "a]b", true},
    {"a!b", "a!b", true},
};

TEST(MaskMatchTest, MatchesCaseTable) {
    for (const TMaskCase& c : kMaskCases) {
        EXPECT_EQ(MatchesMask(c.Text, c.Mask), c.Matches)
            << "mask '" << c.Mask << "' text '" << c.Text << "'";
    }
}

struct TInvalidCase {
    std::string Mask;
    int Position;
};

TEST(MaskMatchTest, InvalidMasksFailWhenMatchedWithTheirPosition) {
    std::string tooManyStars;
    for (int i = 0; i < TMask::kMaxStarGroups + 1; ++i) tooManyStars += "*a";
    const TInvalidCase cases[] = {
        {"*[AB*", 2},                     // set not closed: the position of its "["
        {"ab[]", 4},                      // empty set
        {"[!]", 3},         {"[-a]", 2},  // a range starting with "-"
        {"[a-]", 3},        {"é[", 2},    // positions count characters
        {tooManyStars, 61},
    };
    for (const TInvalidCase& c : cases) {
        const TMask mask(c.Mask);  // building never fails
        EXPECT_FALSE(mask.IsValid()) << c.Mask;
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                mask.Matches("ab");
                ADD_FAILURE() << "no error for " << c.Mask;
            } catch (const EMaskException& e) {
                EXPECT_EQ(std::string(e.what()), "'" + c.Mask + "' is an invalid mask at (" +
                                                     std::to_string(c.Position) + ")");
            }
        }
    }
}

TEST(MaskMatchTest, ThirtyStarGroupsAreAllowedAndConsecutiveStarsFormOneGroup) {
    std::string thirty;
    for (int i = 0; i < TMask::kMaxStarGroups; ++i) thirty += "**?*a";
    EXPECT_TRUE(TMask(thirty).IsValid());
    std::string text(TMask::kMaxStarGroups, 'a');
    EXPECT_TRUE(TMask(thirty).Matches(text));
}

TEST(MaskMatchTest, MalformedUtf8BytesAreSingleCharacters) {
    const std::string text =
        "a\xC3"
        "b";  // a lead byte without its second byte
    EXPECT_TRUE(MatchesMask(text, "a?b"));
    EXPECT_TRUE(MatchesMask(text, "*B"));
    EXPECT_FALSE(MatchesMask(text, "a??b"));
}

}  // namespace
}  // namespace scrivello
