#include <gtest/gtest.h>

#include <string>

#include "format/orbTextCodec.h"

namespace scrivello {
namespace {

// Sound UTF-8 passes unchanged; the first byte of each broken sequence becomes '?' and the
// bytes after it are read afresh.
TEST(TextCodec, SanitizingKeepsSoundCharactersAndMarksEachBrokenSequence) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"caf\xC3\xA9 \xE2\x82\xAC 5 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC 5 \xF0\x9F\x98\x80"},
        {"a\xFF" "b", "a?b"},
        {"\xC3", "?"},
        {"x\xC3(y", "x?(y"},
        {"\xE2\x82", "??"},
        {"\xC0\xAF", "??"},                    // overlong form
        {"\xED\xA0\x80 ok", "??? ok"},          // surrogate half
        {"\xF4\x90\x80\x80", "????"},           // beyond U+10FFFF
        {"\x80\xC3\xA9\x80", "?\xC3\xA9?"},
        {"seventeen letters\xFF" "and nine\xC3\xA9 then more text", "seventeen letters?and nine\xC3\xA9 then more text"},
        {"twelve chars\xE2\x82", "twelve chars??"},
    };
    for (const auto& c : cases) EXPECT_EQ(SanitizeUtf8(c.in), c.out) << c.in;
}

TEST(TextCodec, SevenBitTextIsRecognisedAtAnyLength) {
    EXPECT_TRUE(IsSevenBit(""));
    EXPECT_TRUE(IsSevenBit(std::string(1000, 'a')));
    EXPECT_FALSE(IsSevenBit(std::string(999, 'a') + "\x80"));
    EXPECT_FALSE(IsSevenBit("\xC3\xA9" + std::string(100, 'a')));
}

}  // namespace
}  // namespace scrivello
