/*
 * These tests compile filter text against the fixed field table kFields through
 * CompileFilterExpression and inspect the resulting byte buffer by position. Small helpers read
 * 16- and 32-bit words at absolute positions, map node-area offsets to positions past the header,
 * and read zero-terminated literals relative to the literal-area start stored in the header. One
 * test compares a whole buffer byte for byte. The others check node classes, operators, operand
 * links and literal text. Malformed input must raise EDatabaseError with an exact message.
 */
#include <gtest/gtest.h>

#include "db/DbError.h"
#include "db/FilterCompiler.h"

namespace scrivello {
namespace {

// The detail rows table's fields, plus a few of other types and kinds.
const std::vector<TFilterFieldInfo> kFields = {
    {"ID", ftAutoInc, fkData, 1},      {"FOLDER_ID", ftInteger, fkData, 2},
    {"TEXT", ftString, fkData, 3},     {"DONE", ftBoolean, fkData, 4},
    {"NOTES", ftMemo, fkData, 5},      {"LOOK", ftString, fkLookup, 6},
    {"MY FIELD", ftString, fkData, 7}, {"WHEN", ftDateTime, fkData, 8},
};

// Every test compiles against the same kFields table, so field numbers and names stay fixed;
// options default to none.
TFilterBuffer Compile(std::string_view text, TFilterOptions options = {}) {
    return CompileFilterExpression(text, options, kFields);
}

// Reads at an absolute byte position from the buffer start; callers derive positions with NodeAt
// and Operand.
std::uint16_t Word(const TFilterBuffer& b, std::size_t at) {
    return ReadFilterWord(b.data() + at);
}
std::uint32_t Long(const TFilterBuffer& b, std::size_t at) {
    return ReadFilterLong(b.data() + at);
}

// Absolute position of a node given by its node-area offset.
std::size_t NodeAt(std::size_t offset) {
    return kFilterHeaderSize + offset;
}
// A node starts with two 32-bit values, its class at +0 and its operator at +4, followed by 16-bit
// operand words from +8. For example, Operand(72, 1) is kFilterHeaderSize + 82.
std::size_t Operand(std::size_t offset, int i) {
    return NodeAt(offset) + 8 + 2 * i;
}
// The header word at kFilterOffLiteralStart gives where the literal area begins, and offset counts
// from there. The text runs up to the terminating zero byte; in the worked buffer, offset 6 is
// "TEXT".
std::string LiteralText(const TFilterBuffer& b, std::size_t offset) {
    return reinterpret_cast<const char*>(b.data() + Word(b, kFilterOffLiteralStart) + offset);
}

TEST(FilterCompilerTest, SearchExpressionCompilesToTheHandWorkedBuffer) {
    // UPPER( TEXT ) LIKE UPPER( '*ab*' ), nodes parents first:
    //   0 binary LIKE (12, 48) | 12 function "UPPER" -> 24 | 24 list element (36, 0)
    //  36 field 3 "TEXT" | 48 function "UPPER" -> 60 | 60 list element (72, 0)
    //  72 constant type 1, 5 bytes "*ab*"
    // literals: 0 "UPPER" | 6 "TEXT" | 11 "UPPER" | 17 "*ab*"
    const std::vector<std::uint8_t> expected = {
        2,   0,   118, 0,   255, 255, 10,  0,   96,  0,                  // header
        2,   0,   0,   0,   30,  0,   0,   0,   12,  0,   48, 0,         // 0: binary LIKE
        10,  0,   0,   0,   35,  0,   0,   0,   0,   0,   24, 0,         // 12: function
        11,  0,   0,   0,   36,  0,   0,   0,   36,  0,   0,  0,         // 24: list element
        4,   0,   0,   0,   13,  0,   0,   0,   3,   0,   6,  0,         // 36: field
        10,  0,   0,   0,   35,  0,   0,   0,   11,  0,   60, 0,         // 48: function
        11,  0,   0,   0,   36,  0,   0,   0,   72,  0,   0,  0,         // 60: list element
        5,   0,   0,   0,   14,  0,   0,   0,   1,   0,   5,  0, 17, 0,  // 72: constant
        'U', 'P', 'P', 'E', 'R', 0,   'T', 'E', 'X', 'T', 0,             // literals
        'U', 'P', 'P', 'E', 'R', 0,   '*', 'a', 'b', '*', 0,
    };
    // Any change to node layout, node order or literal order shows up here as a byte difference.
    EXPECT_EQ(Compile("UPPER( TEXT ) LIKE UPPER( '*ab*' )"), expected);
}

TEST(FilterCompilerTest, FunctionNamesAndKeywordsAreReadInAnyCase) {
    const TFilterBuffer upper = Compile("UPPER( TEXT ) LIKE UPPER( '*ab*' )");
    // The mixed-case text must produce the same layout as the upper-case form, so the buffers must
    // be the same size.
    const TFilterBuffer lower = Compile("upper(text) like Upper('*ab*')");
    ASSERT_EQ(upper.size(), lower.size());
    EXPECT_EQ(Long(lower, NodeAt(12)), nodeFunc);
    EXPECT_EQ(LiteralText(lower, 0), "upper");
    // The function name is stored as written ("upper"), but a field is stored under the name from
    // kFields, not as typed ("text").
    EXPECT_EQ(LiteralText(lower, 6), "TEXT");  // the field's own name
}

struct TErrorCase {
    const char* Text;
    const char* Message;
};

TEST(FilterCompilerTest, FaultyTextsFailWithTheirMessages) {
    // Each entry pairs a faulty text with the exact what() message it must raise.
    const TErrorCase cases[] = {
        {"UPPER( TEXT ) LIKE UPPER( '*5'2*' )", "Unterminated string constant"},
        {"TEXT = 'abc", "Unterminated string constant"},
        {"[TEXT = 'a'", "Unterminated field name"},
        {"TEXT = 'a' /* open", "Invalid filter expression character: '/'"},
        {"TEXT # 'a'", "Invalid filter expression character: '#'"},
        {"NOPE = 1", "Field 'NOPE' not found"},
        {"LOOK = 'a'", "Field 'LOOK' cannot be used in a filter expression"},
        {"NOTES = 'a'", "Type mismatch in expression"},
        {"UPPER() = 'A'", "Type mismatch in expression"},
        {"TEXT = ", "Expression expected but nothing found"},
        {"TEXT = )", "Expression expected but ')' found"},
        {"(TEXT = 'a'", "')' expected but nothing found"},
        {"UPPER(TEXT 'a') = 'A'", "')' or ',' expected but ''a'' found"},
        {"ID IN 1, 2", "'(' expected but '1' found"},
        {"ID IN ()", "IN predicate list may not be empty"},
        {"ID IN (1, 2", "')' or ',' expected but nothing found"},
        {"TEXT = AND", "Invalid use of keyword"},
        {"NOT NOT DONE", "Invalid use of keyword"},
        {"TEXT IS 'a'", "Invalid use of keyword"},
        {"TEXT = 'a' 'b'", "Filter expression incorrectly terminated"},
        {"ID = 1 = 2", "Filter expression incorrectly terminated"},
        {"SUM(ID) > 1", "Aggregate expressions not allowed in filters"},
        {"COUNT(*) > 1", "Aggregate expressions not allowed in filters"},
        {"TEXT", "Incorrectly formed filter expression"},
        {"ID + 1", "Incorrectly formed filter expression"},
        {"TEXT LIKE NULL", "NULL only allowed with '=' and '<>'"},
        {"ID > NULL", "NULL only allowed with '=' and '<>'"},
        {"TEXT AND DONE", "Type mismatch in expression"},
        {"ID = 1.2.3", "'1.2.3' is not a valid floating point value"},
        {"-TEXT = 'a'", "'-' is not a valid floating point value"},
        {"WHEN = 'soon'", "'soon' is not a valid date and time"},
    };
    // Compiling must throw; if it returns, the case is reported as a failure and the loop moves
    // on.
    for (const TErrorCase& c : cases) {
        try {
            Compile(c.Text);
            ADD_FAILURE() << "compiled: " << c.Text;
        } catch (const EDatabaseError& e) {
            EXPECT_STREQ(e.what(), c.Message) << c.Text;
        }
    }
}

// The first literal is the field name "TEXT" plus its zero byte at offsets 0 to 4, so the constant
// begins at offset 5.
TEST(FilterCompilerTest, QuoteInsideConstantBelongsToTextOnlyBeforeAPlainName) {
    struct TQuoteCase {
        const char* Text;
        const char* Constant;
    };
    // An apostrophe followed by a plain word stays in the constant, while a doubled quote becomes
    // one quote. When the next word is a keyword such as OR, possibly after closing parentheses,
    // the quote ends the constant.
    const TQuoteCase cases[] = {
        {"TEXT = 'don't'", "don't"},
        {"TEXT = 'it''s'", "it's"},
        {"TEXT = 'O'Brien' OR TEXT = 'x'", "O'Brien"},
        {"TEXT = 'a' OR TEXT = 'b'", "a"},    // the next word is a keyword
        {"(TEXT = 'a') OR TEXT = 'b'", "a"},  // closing parentheses are skipped
    };
    for (const TQuoteCase& c : cases) {
        const TFilterBuffer b = Compile(c.Text);
        // The first constant's value is the first literal after the field name "TEXT".
        EXPECT_EQ(LiteralText(b, 5), c.Constant) << c.Text;
    }
}

TEST(FilterCompilerTest, ConstantOnTheLeftOfAFieldIsTurnedAround) {
    // "5 < ID" becomes ID > 5. Operand 0 points to the field, and operand 1 points to a constant
    // whose operands give its type fldINT32 and its size of 4 bytes.
    const TFilterBuffer b = Compile("5 < ID");
    EXPECT_EQ(Long(b, NodeAt(0)), nodeBinary);
    EXPECT_EQ(Long(b, NodeAt(0) + 4), canGT);
    EXPECT_EQ(Long(b, NodeAt(Word(b, Operand(0, 0)))), nodeField);
    const std::size_t constant = Word(b, Operand(0, 1));
    EXPECT_EQ(Long(b, NodeAt(constant)), nodeConst);
    EXPECT_EQ(Word(b, Operand(constant, 0)), fldINT32);
    EXPECT_EQ(Word(b, Operand(constant, 1)), 4);
}

TEST(FilterCompilerTest, ComparisonWithNullBecomesNullTest) {
    // Each of the four forms gives a unary node with the blank-test operator, with the field as
    // its only operand, whichever side NULL was written on.
    for (auto [text, op] :
         {std::pair{"TEXT = NULL", canISBLANK}, std::pair{"NULL <> TEXT", canNOTBLANK},
          std::pair{"TEXT IS NULL", canISBLANK}, std::pair{"TEXT IS NOT NULL", canNOTBLANK}}) {
        const TFilterBuffer b = Compile(text);
        EXPECT_EQ(Long(b, NodeAt(0)), nodeUnary) << text;
        EXPECT_EQ(Long(b, NodeAt(0) + 4), op) << text;
        EXPECT_EQ(Long(b, NodeAt(Word(b, Operand(0, 0)))), nodeField) << text;
    }
}

TEST(FilterCompilerTest, FieldAgainstStringBecomesCompareNodeForPartialOrCaseInsensitive) {
    struct TCompareCase {
        const char* Text;
        TFilterOptions Options;
        std::uint32_t NodeClass;
        std::uint16_t CaseFlag;
        std::uint16_t Partial;
        const char* Constant;
    };
    // A trailing "*" asks for a partial compare, and its length is the count of characters before
    // it. For example, 'abc*' gives partial 3 and the constant "abc" without the star. With
    // foNoPartialCompare the star stays in the constant, and a compare node appears only when
    // case-insensitivity is also requested.
    const TCompareCase cases[] = {
        {"TEXT = 'abc*'", {}, nodeCompare, 0, 3, "abc"},
        {"TEXT LIKE 'abc*'", {}, nodeCompare, 0, 3, "abc"},
        {"TEXT = 'abc'", {foCaseInsensitive}, nodeCompare, 1, 0, "abc"},
        {"TEXT <> 'ab*'", {foCaseInsensitive}, nodeCompare, 1, 2, "ab"},
        {"TEXT = 'abc*'", {foNoPartialCompare}, nodeBinary, 0, 0, "abc*"},
        {"TEXT = 'abc*'", {foNoPartialCompare, foCaseInsensitive}, nodeCompare, 1, 0, "abc*"},
        {"TEXT = '*'", {}, nodeBinary, 0, 0, "*"},  // a lone "*" asks for nothing
        {"TEXT = 'abc'", {}, nodeBinary, 0, 0, "abc"},
    };
    for (const TCompareCase& c : cases) {
        const TFilterBuffer b = Compile(c.Text, c.Options);
        EXPECT_EQ(Long(b, NodeAt(0)), c.NodeClass) << c.Text;
        // For compare nodes, operand 0 holds the case flag and operand 1 holds the partial length.
        if (c.NodeClass == nodeCompare) {
            EXPECT_EQ(Word(b, Operand(0, 0)), c.CaseFlag) << c.Text;
            EXPECT_EQ(Word(b, Operand(0, 1)), c.Partial) << c.Text;
        }
        EXPECT_EQ(LiteralText(b, 5), c.Constant) << c.Text;
    }
}

TEST(FilterCompilerTest, BooleanFieldAsConditionBecomesNotEqualFalse) {
    // A bare boolean field becomes DONE <> constant, where the constant has type fldBOOL and a
    // size of 2 bytes.
    const TFilterBuffer b = Compile("DONE");
    EXPECT_EQ(Long(b, NodeAt(0)), nodeBinary);
    EXPECT_EQ(Long(b, NodeAt(0) + 4), canNE);
    const std::size_t constant = Word(b, Operand(0, 1));
    EXPECT_EQ(Word(b, Operand(constant, 0)), fldBOOL);
    EXPECT_EQ(Word(b, Operand(constant, 1)), 2);

    // NOT wraps the generated <> node rather than the field itself.
    const TFilterBuffer n = Compile("NOT DONE AND ID > 1");
    EXPECT_EQ(Long(n, NodeAt(0) + 4), canAND);
    const std::size_t notNode = Word(n, Operand(0, 0));
    EXPECT_EQ(Long(n, NodeAt(notNode) + 4), canNOT);
    EXPECT_EQ(Long(n, NodeAt(Word(n, Operand(notNode, 0))) + 4), canNE);
}

TEST(FilterCompilerTest, InListIsAChainOfListElements) {
    // Operand 1 of the IN node is the first list element. Each element's operand 1 links to the
    // next one, and an offset of 0 ends the chain.
    const TFilterBuffer b = Compile("ID IN (1, 2, 3)");
    EXPECT_EQ(Long(b, NodeAt(0) + 4), canIN);
    std::size_t element = Word(b, Operand(0, 1));
    int count = 0;
    for (; element != 0; element = Word(b, Operand(element, 1))) {
        EXPECT_EQ(Long(b, NodeAt(element)), nodeListElem);
        ++count;
    }
    EXPECT_EQ(count, 3);
}

TEST(FilterCompilerTest, MinusOrDigitAfterAnOperandIsSubtraction) {
    // A minus sign right after an operand is read as subtraction. After an operator, "-1" becomes
    // a constant.
    const TFilterBuffer b = Compile("ID-1 > 0");  // ID - 1 > 0
    const std::size_t left = Word(b, Operand(0, 0));
    EXPECT_EQ(Long(b, NodeAt(left) + 4), canSUB);
    const TFilterBuffer n = Compile("ID > -1");
    EXPECT_EQ(Long(n, NodeAt(Word(n, Operand(0, 1)))), nodeConst);
    // "ID 5" reads as ID - <missing operand>.
    EXPECT_THROW(Compile("ID 5 > 1"), EDatabaseError);
}

TEST(FilterCompilerTest, QuotedNamesAndCommentsAreAccepted) {
    EXPECT_NO_THROW(Compile("[MY FIELD] = 'x' /* a comment */ AND ID > 1"));
}

TEST(FilterCompilerTest, LongStringConstantsKeepTheirWholeText) {
    const std::string fragment(300, 'q');
    // The 300 'q's are wrapped in stars, which lengthens only the last literal and leaves the
    // earlier offsets of the worked buffer in place.
    const TFilterBuffer b = Compile("UPPER( TEXT ) LIKE UPPER( '*" + fragment + "*' )");
    EXPECT_EQ(LiteralText(b, 17), "*" + fragment + "*");
    // The constant node at offset 72 records a byte length of 303: 300 'q's, two stars and the
    // terminating zero byte.
    EXPECT_EQ(Word(b, Operand(72, 1)), fragment.size() + 3);
}

TEST(FilterCompilerTest, BufferBeyondSixteenBitOffsetsFailsToCompile) {
    const std::string fits(65000, 'q');
    // A literal of 65000 bytes still fits 16-bit offsets, while one of 70000 bytes does not and
    // must raise kSFilterTooLong.
    EXPECT_NO_THROW(Compile("TEXT = '" + fits + "'"));
    const std::string tooLong(70000, 'q');
    try {
        Compile("TEXT = '" + tooLong + "'");
        ADD_FAILURE() << "compiled";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(std::string(e.what()), kSFilterTooLong);
    }
}

TEST(FilterCompilerTest, HugeOrDeeplyNestedTextsFailCleanly) {
    std::string chain = "ID = 1";
    // A 100000-term sum and a 5000-element list must fail with EDatabaseError; only the type of
    // the error is checked here.
    for (int i = 0; i < 100000; ++i) chain += "+1";
    EXPECT_THROW(Compile(chain), EDatabaseError);
    std::string list = "ID IN (0";
    for (int i = 1; i < 5000; ++i) list += "," + std::to_string(i);
    EXPECT_THROW(Compile(list + ")"), EDatabaseError);
    // 100000 levels of parentheses must raise the nesting message rather than exhaust the stack,
    // while 50 levels compile.
    const std::string nested = std::string(100000, '(') + "ID = 1" + std::string(100000, ')');
    try {
        Compile(nested);
        ADD_FAILURE() << "compiled";
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Filter expression is nested too deeply");
    }
    const std::string fits = std::string(50, '(') + "ID = 1" + std::string(50, ')');
    EXPECT_NO_THROW(Compile(fits));
}

TEST(FilterCompilerTest, TrimRemovesBlanksAndControlCharacters) {
    // Leading and trailing blanks and control characters go, while the inner spaces stay.
    EXPECT_EQ(TrimFilterText(" \t\r\n ID = 1 \n"), "ID = 1");
    EXPECT_EQ(TrimFilterText("   "), "");
}

}  // namespace
}  // namespace scrivello
