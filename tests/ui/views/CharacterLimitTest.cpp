/*
 * Tests that LimitCharacters caps a QLineEdit at a number of characters rather than UTF-16 units.
 * Each table case sets starting text and a cursor, inserts a string, then checks the resulting
 * text and that the edit still reports acceptable input; a separate test types key by key.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "app/AppTestSupport.h"
#include "ui/views/CharacterLimit.h"

namespace scrivello {
namespace {

// U+1D11E, a character outside the basic plane: two UTF-16 units, one character.
const QString kClef = QString::fromUtf8("\xF0\x9D\x84\x9E");

// One insertion scenario: Before is the starting text, Cursor is where Added goes, Limit is the
// character cap and After is the expected text.
struct TLimitCase {
    const char* Name;
    QString Before;
    int Cursor;
    QString Added;
    int Limit;
    QString After;
};

// Prints only the case name, so failure messages stay short.
void PrintTo(const TLimitCase& c, std::ostream* os) {
    *os << c.Name;
}

class CharacterLimitCasesTest : public ::testing::TestWithParam<TLimitCase> {};

// What a paste adds at the cursor, as the user sees it afterwards.
TEST_P(CharacterLimitCasesTest, KeepsWholeCharactersUpToTheLimit) {
    const TLimitCase& c = GetParam();
    QLineEdit edit;
    LimitCharacters(edit, c.Limit);
    edit.setText(c.Before);
    // Cursor counts UTF-16 units, so cases place it only at zero or after basic-plane text.
    edit.setCursorPosition(c.Cursor);
    edit.insert(c.Added);
    EXPECT_EQ(edit.text(), c.After);
    EXPECT_TRUE(edit.hasAcceptableInput());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CharacterLimitCasesTest,
    ::testing::Values(
        TLimitCase{"TextWithinTheLimitIsKept", "ab", 2, "cd", 4, "abcd"},
        TLimitCase{"PasteBeyondTheLimitKeepsItsFirstPart", "ab", 2, "cdef", 4, "abcd"},
        TLimitCase{"TextAfterTheCursorStays", "ad", 1, "bcX", 4, "abcd"},
        TLimitCase{"CharactersOutsideTheBasicPlaneCountOneEach", "", 0, kClef + kClef + kClef, 3,
                   kClef + kClef + kClef},
        TLimitCase{"ACutNeverSplitsACharacter", "a", 1, kClef + kClef, 2, "a" + kClef},
        TLimitCase{"AFullBoxTakesNothing", "abcd", 4, "e", 4, "abcd"}),
    [](const ::testing::TestParamInfo<TLimitCase>& info) { return info.param.Name; });

TEST(CharacterLimitTest, TypingStopsAtTheLimit) {
    QLineEdit edit;
    LimitCharacters(edit, 3);
    // Each character arrives as its own key press, so the limit is checked per keystroke rather
    // than on one pasted string.
    QTest::keyClicks(&edit, "abcdef");
    EXPECT_EQ(edit.text(), "abc");
}

}  // namespace
}  // namespace scrivello
