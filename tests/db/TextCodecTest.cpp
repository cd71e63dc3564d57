#include <gtest/gtest.h>

#include <string>

#include "db/TextCodec.h"

namespace scrivello {
namespace {

// Sound UTF-8 passes unchanged; the first byte of each broken sequence becomes '?' and the
// bytes after it are read afresh.
TEST(TextCodecTest, SanitizingKeepsSoundCharactersAndMarksEachBrokenSequence) {
    const struct {
        std::string In;
        std::string Out;
    } cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"caf\xC3\xA9 \xE2\x82\xAC 5 \xF0\x9F\x98\x80",
         "caf\xC3\xA9 \xE2\x82\xAC 5 \xF0\x9F\x98\x80"},
        {"a\xFF"
         "b",
         "a?b"},
        {"\xC3", "?"},
        {"x\xC3(y", "x?(y"},
        {"\xE2\x82", "??"},
        {"\xC0\xAF", "??"},             // overlong form
        {"\xED\xA0\x80 ok", "??? ok"},  // surrogate half
        {"\xF4\x90\x80\x80", "????"},   // beyond U+10FFFF
        {"\x80\xC3\xA9\x80", "?\xC3\xA9?"},
        {"seventeen letters\xFF"
         "and nine\xC3\xA9 then more text",
         "seventeen letters?and nine\xC3\xA9 then more text"},
        {"twelve chars\xE2\x82", "twelve chars??"},
    };
    for (const auto& c : cases) EXPECT_EQ(SanitizeUtf8(c.In), c.Out) << c.In;
}

// Each broken byte of text as "?", read one character at a time.
std::string RepairedOneByOne(std::string_view text) {
    std::string out(text);
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        if (NextUtf8(text, pos) == kBrokenUtf8) out[start] = '?';
    }
    return out;
}

TEST(TextCodecTest, RepairInPlaceFindsBrokenBytesAtEveryPlaceOfABlock) {
    // Sound and broken pieces at every offset of the sixteen-byte blocks the repair reads at
    // once, between accented letters and plain ones.
    const std::string pieces[] = {
        "\xC3\xA9", "\xC3",         "\xA9",     "\xC3\xC3\xA9",
        "\xC0\xAF", "\xE2\x82\xAC", "\xE2\x82", "\xF0\x9F\x98\x80",
        "\xF0\x9F", "\xED\xA0\x80", "\xFF",     "\xC5\x82\xC3",
        "\x80\x80", "\xDF\xBF",     "\xC2\x80",
    };
    for (const std::string& piece : pieces) {
        for (std::size_t offset = 0; offset < 34; ++offset) {
            for (const char* filler : {"a", "\xC3\xB3"}) {
                std::string text;
                while (text.size() < offset) text += filler;
                text += piece;
                while (text.size() < offset + 40) text += filler;
                std::string repaired = text;
                RepairUtf8(repaired);
                ASSERT_EQ(repaired, RepairedOneByOne(text)) << offset << " " << piece;
                EXPECT_EQ(SanitizeUtf8(text), repaired);
            }
        }
    }
}

TEST(TextCodecTest, SevenBitTextIsRecognisedAtAnyLength) {
    EXPECT_TRUE(IsSevenBit(""));
    EXPECT_TRUE(IsSevenBit(std::string(1000, 'a')));
    EXPECT_FALSE(IsSevenBit(std::string(999, 'a') + "\x80"));
    EXPECT_FALSE(IsSevenBit("\xC3\xA9" + std::string(100, 'a')));
}

// Every byte of the code page survives the trip to UTF-8 and back, the five undefined ones
// included; characters the code page lacks and broken bytes come back as '?'.
TEST(TextCodecTest, CodePageTextMakesTheRoundTripAndLackingCharactersBecomeQuestionMarks) {
    std::string everyByte;
    for (int b = 1; b < 256; ++b) everyByte += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(everyByte)), everyByte);
    EXPECT_EQ(Cp1252ToUtf8("caf\xE9 \x80"), "caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(Cp1252ToUtf8("\x81"), "\xC2\x81");
    EXPECT_EQ(Utf8ToCp1252("\xE2\x82\xAC \xD0\x96 \xF0\x9F\x98\x80 \xC3"), "\x80 ? ? ?");
}

// The same rule holds between UTF-8 and UTF-16: one '?' per broken byte or unpaired half.
TEST(TextCodecTest, WideTextFollowsTheSameRuleForBrokenCharacters) {
    const std::string sound = "\xF0\x9F\x98\x80 \xC3\xA4 \xE2\x82\xAC";
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(sound)), sound);
    EXPECT_EQ(Utf8ToUtf16(sound), std::u16string(u"\U0001F600 \u00E4 \u20AC"));
    EXPECT_EQ(Utf8ToUtf16("a\xFF"
                          "b\xE2\x82"),
              std::u16string(u"a?b??"));
    EXPECT_EQ(Utf16ToUtf8(std::u16string(u"a") + char16_t(0xD800) + u"b" + char16_t(0xDC00)),
              "a?b?");
}

// Counting and cutting agree with the rule: a sound character is one, a broken byte is one, and
// no cut splits a sound character.
TEST(TextCodecTest, CountsAndCutsKeepCharactersWhole) {
    const struct {
        std::string Text;
        std::size_t Count;
        std::size_t Chars;       // cut to this many characters ...
        std::string CharPrefix;  // ... gives this
        std::size_t Bytes;       // cut to this many bytes ...
        std::string BytePrefix;  // ... gives this
    } cases[] = {
        {"", 0, 3, "", 3, ""},
        {"abc", 3, 2, "ab", 2, "ab"},
        {"a\xC3\xA4", 2, 1, "a", 2, "a"},
        {"\xE2\x82\xAC!", 2, 1, "\xE2\x82\xAC", 3, "\xE2\x82\xAC"},
        {"\xF0\x9F\x98\x80", 1, 0, "", 3, ""},
        {"\xC3\xA9t\xC3\xA9", 3, 2, "\xC3\xA9t", 4, "\xC3\xA9t"},
        {"\x80\x80\x80", 3, 2, "\x80\x80", 2, "\x80\x80"},
        {"ab\xE2\x82", 4, 3, "ab\xE2", 3, "ab\xE2"},
        {std::string(20, 'x') + "\xC3\xA9" + std::string(20, 'y'), 41, 21,
         std::string(20, 'x') + "\xC3\xA9", 21, std::string(20, 'x')},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8CharCount(c.Text), c.Count) << c.Text;
        EXPECT_EQ(Utf8CharPrefix(c.Text, c.Chars), c.CharPrefix) << c.Text;
        EXPECT_EQ(Utf8Prefix(c.Text, c.Bytes), c.BytePrefix) << c.Text;
    }
}

}  // namespace
}  // namespace scrivello
