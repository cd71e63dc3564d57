/*
 * Checks CompareLocaleString, a three-way comparison of UTF-8 or UTF-16 strings under a numeric
 * locale identifier and flags. It also checks the cached TCollation objects behind the comparison
 * and the helpers that build and split locale identifiers. A parameterized table runs each pair in
 * both orders, and unknown identifiers must raise ECollationError.
 */
#include <gtest/gtest.h>

#include <string>

#include "db/Collation.h"

namespace scrivello {
namespace {

// Expected is -1, 0 or 1 for A against B; the reversed comparison must give its negation.
struct TCollationCase {
    std::uint32_t LocaleId;
    std::uint32_t Flags;
    std::string A;
    std::string B;
    int Expected;
};

// Names the case in test listings and failures.
void PrintTo(const TCollationCase& c, std::ostream* os) {
    *os << c.LocaleId << " \"" << c.A << "\" vs \"" << c.B << "\"";
}

class LocaleStringOrderTest : public ::testing::TestWithParam<TCollationCase> {};

TEST_P(LocaleStringOrderTest, ComparesThreeWay) {
    const TCollationCase& c = GetParam();
    EXPECT_EQ(CompareLocaleString(c.LocaleId, c.Flags, c.A, c.B), c.Expected)
        << c.A << " vs " << c.B << " in locale " << c.LocaleId;
    EXPECT_EQ(CompareLocaleString(c.LocaleId, c.Flags, c.B, c.A), -c.Expected);
}

// 1024 is MakeLocaleId(0, 1, 0), as the last test checks. kNormIgnoreCase equates case only, and
// without it case decides only when the letters tie, lowercase first.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocaleStringOrderTest,
    ::testing::Values(
        TCollationCase{1024, 0, "apple", "banana", -1},
        TCollationCase{1024, 0, "notes", "Notes", -1},  // case decides last, lower first
        TCollationCase{1024, kNormIgnoreCase, "notes", "Notes", 0},
        TCollationCase{1024, kNormIgnoreCase, "\xc3\xa9t\xc3\xa9", "\xc3\x89T\xc3\x89", 0},
        TCollationCase{1024, kNormIgnoreCase, "\xc3\xa9", "e", 1},  // accents still count
        TCollationCase{1024, 0, "Notes", "notes2", -1},             // letters decide before case
        TCollationCase{1024, 0, "", "a", -1}, TCollationCase{1024, 0, "same", "same", 0},
        TCollationCase{0x0409, 0, "\xc3\xa4", "z", -1},          // English: a-umlaut sorts with a
        TCollationCase{0x041D, 0, "\xc3\xa4", "z", 1},           // Swedish: a-umlaut after z
        TCollationCase{0x0407, 0, "M\xc3\xbcller", "Muf", 1},    // German: u-umlaut as u
        TCollationCase{0x10407, 0, "M\xc3\xbcller", "Muf", -1},  // phone book sort: as ue
        TCollationCase{0x007F, kNormIgnoreCase, "ABC", "abc", 0}));

// The UTF-16 overload gives the same results as the UTF-8 cases above.
TEST(CollationTest, WideTextComparesLikeUtf8) {
    EXPECT_EQ(CompareLocaleString(1024, 0, std::u16string_view(u"apple"), u"Apple"), -1);
    EXPECT_EQ(CompareLocaleString(1024, kNormIgnoreCase, std::u16string_view(u"\u00e9t\u00e9"),
                                  u"\u00c9T\u00c9"),
              0);
    EXPECT_EQ(CompareLocaleString(0x041D, 0, std::u16string_view(u"\u00e4"), u"z"), 1);
}

// No collator exists for these identifiers: Find returns null and a comparison throws with exactly
// this message.
TEST(CollationTest, UnknownLocaleIdentifierIsInvalidLocale) {
    for (std::uint32_t localeId : {0x1234u, 0xFFFFu, 0x12345678u}) {
        EXPECT_EQ(TCollation::Find(localeId, false), nullptr) << localeId;
        try {
            CompareLocaleString(localeId, 0, "a", "b");
            FAIL() << "no error for " << localeId;
        } catch (const ECollationError& e) {
            EXPECT_STREQ(e.what(), "Invalid locale.");
        }
    }
}

// Find keeps one object per locale and case mode: a second call returns the same pointer, and only
// the case mode differing gives another.
TEST(CollationTest, CollatorsAreCachedPerLocaleAndCaseMode) {
    const TCollation* sensitive = TCollation::Find(0x0409, false);
    const TCollation* insensitive = TCollation::Find(0x0409, true);
    ASSERT_NE(sensitive, nullptr);
    ASSERT_NE(insensitive, nullptr);
    EXPECT_NE(sensitive, insensitive);
    EXPECT_EQ(TCollation::Find(0x0409, false), sensitive);
    EXPECT_EQ(TCollation::Find(0x0409, true), insensitive);
    EXPECT_EQ(sensitive->LocaleName(), "en_US");
    EXPECT_TRUE(insensitive->IgnoresCase());
}

// The parts pack by bit position: MakeLocaleId(0x07, 1, 1) is 0x07 | 1 << 10 | 1 << 16 = 0x10407,
// and 1024 is sublanguage 1 alone.
TEST(CollationTest, LocaleIdentifierParts) {
    EXPECT_EQ(MakeLocaleId(0, 1, 0), 1024u);
    EXPECT_EQ(MakeLocaleId(0x07, 1, 1), 0x10407u);
    EXPECT_EQ(LanguageOfLocale(0x10407), 0x07u);
    EXPECT_EQ(SubLanguageOfLocale(0x10407), 1u);
    EXPECT_EQ(SortOfLocale(0x10407), 1u);
    EXPECT_EQ(SubLanguageOfLocale(1024), 1u);
}

}  // namespace
}  // namespace scrivello
