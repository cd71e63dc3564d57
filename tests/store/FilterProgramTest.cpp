/*
 * Tests the evaluator of compiled filter buffers. Expression texts are compiled against a fixed
 * list of seven fields and run against a fake record that serves values by field name. The tests
 * cover operator and function results, the null rules, errors that recur at every evaluation,
 * buffers patched with nodes the compiler never writes, and a random-text test. A program binds a
 * buffer to a field reader when it is built; Evaluate then reads values through that reader for
 * the record it is given, which the fake ignores.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "db/DateTime.h"
#include "db/FilterCompiler.h"
#include "store/FilterProgram.h"
#include "store/orbErrors.h"

namespace scrivello {
namespace {

// Field values of one imaginary record, read by name.
class TFakeRecord : public TFilterFieldReader {
  public:
    // A name not present here reads as null, so a record with only TEXT set makes every other
    // field null.
    std::map<std::string, TVariant> Values;
    // A handle is the index of the name here, in the order of FindFilterField calls; a repeated
    // name gets a new handle.
    std::vector<std::string> Names;
    // Counts every value read, for the read-once test.
    int Reads = 0;

    int FindFilterField(std::string_view name) override {
        Names.emplace_back(name);
        return static_cast<int>(Names.size()) - 1;
    }
    TVariant FilterFieldValue(int handle, const TRecord*) override {
        ++Reads;
        auto found = Values.find(Names[static_cast<std::size_t>(handle)]);
        return found == Values.end() ? TVariant::Null() : found->second;
    }
    TInlineText FilterInlineText(int) override { return {}; }
};

// The field types decide how a text constant compared with a date or time field is parsed.
const std::vector<TFilterFieldInfo> kFields = {
    {"ID", ftInteger, fkData, 1},       {"TEXT", ftString, fkData, 2},
    {"CREATED", ftDateTime, fkData, 3}, {"PRICE", ftFloat, fkData, 4},
    {"BORN", ftDate, fkData, 5},        {"AT", ftTime, fkData, 6},
    {"STAMP", ftTimeStamp, fkData, 7},
};

// CREATED and STAMP hold the same moment, 2024-03-07 10:30:15, so the same text constant matches
// both.
TFakeRecord SampleRecord() {
    TFakeRecord record;
    record.Values["ID"] = TVariant(5);
    record.Values["TEXT"] = TVariant("abcdef");
    record.Values["CREATED"] =
        TVariant::FromDateTime(EncodeDate(2024, 3, 7) + EncodeTime(10, 30, 15, 0));
    record.Values["PRICE"] = TVariant(2.5);
    record.Values["BORN"] = TVariant::FromDateTime(EncodeDate(1990, 5, 17));
    record.Values["AT"] = TVariant::FromDateTime(EncodeTime(8, 15, 0, 0));
    record.Values["STAMP"] = record.Values["CREATED"];
    return record;
}

// Compiled with no options, so plain comparisons are case-sensitive.
bool EvaluateText(const std::string& text, TFakeRecord& record) {
    TFilterProgram program(CompileFilterExpression(text, {}, kFields), record);
    return program.Evaluate(nullptr);
}

struct TValueCase {
    const char* Text;
    bool Expected;
};

TEST(FilterEvaluatorTest, PartialCompareCountsCharacters) {
    // Upper-casing "\u0131" (dotless i, two bytes) gives "I" (one byte): a prefix of two bytes
    // would take part of the next character, a prefix of two characters does not.
    TFakeRecord record = SampleRecord();
    record.Values["TEXT"] = TVariant("\xc4\xb1xyz");
    TFilterProgram program(
        CompileFilterExpression("TEXT = '\xc4\xb1x*'", {foCaseInsensitive}, kFields), record);
    EXPECT_TRUE(program.Evaluate(nullptr));
}

// Division gives a fraction (5 / 2 = 2.5), and SUBSTRING counts from 1 ('abcdef' from 4 is 'def').
// LIKE matched 'ABC*' although '=' is case-sensitive. TIME gives a fraction of a day: 10:30 times
// 24 is 10.5, and 10:30:15 is about 0.438.
TEST(FilterEvaluatorTest, ExpressionsGiveTheirValues) {
    const TValueCase cases[] = {
        {"ID = 5", true},
        {"ID <> 5", false},
        {"5 = ID", true},
        {"ID > 3 AND ID < 10", true},
        {"ID >= 6 OR ID <= 4", false},
        {"NOT (ID = 4)", true},
        {"ID + 1 = 6", true},
        {"ID - 10 = -5", true},
        {"ID * 2 = 10", true},
        {"ID / 2 = 2.5", true},
        {"PRICE * 2 = 5", true},
        {"ID IN (1, 5, 7)", true},
        {"ID IN (1, 2)", false},
        {"ID IN (5)", true},
        {"TEXT IN ('x', 'abcdef')", true},
        {"TEXT = 'abcdef'", true},
        {"TEXT = 'ABCDEF'", false},  // case-sensitive
        {"TEXT > 'abc'", true},
        {"TEXT = 'abc*'", true},  // partial compare
        {"TEXT <> 'abd*'", true},
        {"TEXT LIKE 'abc*'", true},  // prefix match
        {"TEXT LIKE 'ABC*'", true},
        {"TEXT LIKE '*def'", true},
        {"TEXT LIKE 'a?c*'", true},
        {"TEXT LIKE 'abc'", false},
        {"UPPER(TEXT) = 'ABCDEF'", true},
        {"LOWER(UPPER(TEXT)) = 'abcdef'", true},
        {"upper(text) like upper('*CD*')", true},
        {"SUBSTRING(TEXT, 2, 3) = 'bcd'", true},
        {"SUBSTRING(TEXT, 4) = 'def'", true},
        {"SUBSTRING(TEXT, '2,2') = 'bc'", true},  // length after a comma in the start
        {"YEAR(CREATED) = 2024", true},
        {"MONTH(CREATED) = 3", true},
        {"DAY(CREATED) = 7", true},
        {"HOUR(CREATED) = 10", true},
        {"MINUTE(CREATED) = 30", true},
        {"SECOND(CREATED) = 15", true},
        {"GETDATE() > CREATED", true},
        {"YEAR(DATE('31/12/2023', 'dd/mm/yyyy')) = 2023", true},
        {"DAY(DATE('12-31-2023', 'mm-dd-yyyy')) = 31", true},
        {"TIME('10:30', 'hh:nn') * 24 = 10.5", true},
        {"DATE(CREATED) = 45358", true},  // 2024-03-07 as a day number
        {"TIME(CREATED) > 0.43", true},
        {"TRIM(' a ') = 'a'", true},
        {"TRIMLEFT(' a ') = 'a '", true},
        {"TRIMRIGHT(' a ') = ' a'", true},
        // Text against a date or time field is read as a constant of the field's type.
        {"CREATED = '2024-03-07 10:30:15'", true},
        {"CREATED > '2024-03-07'", true},
        {"'2024-03-08' > CREATED", true},
        {"BORN = '1990-05-17'", true},
        {"BORN < '1990-05-16'", false},
        {"AT = '08:15'", true},
        {"STAMP = '2024-03-07 10:30:15'", true},
    };
    // A fresh record for each case.
    for (const TValueCase& c : cases) {
        TFakeRecord record = SampleRecord();
        EXPECT_EQ(EvaluateText(c.Text, record), c.Expected) << c.Text;
    }
}

// Only TEXT is set to null; ID is absent and reads as null as well, which is why ID + 1 IS NULL
// holds. A comparison with a null is false both ways, yet NOT of that false is true.
TEST(FilterEvaluatorTest, NullOperandsFollowTheNullRules) {
    const TValueCase cases[] = {
        {"TEXT IS NULL", true},        {"TEXT = NULL", true},
        {"TEXT IS NOT NULL", false},   {"TEXT = 'a'", false},
        {"TEXT <> 'a'", false},  // a null compares false either way
        {"NOT (TEXT = 'a')", true},    {"TEXT LIKE '*'", false},
        {"TEXT = 'a*'", false},        {"TEXT IN ('a')", false},
        {"UPPER(TEXT) IS NULL", true}, {"TRIM(TEXT) IS NULL", true},
        {"YEAR(TEXT) IS NULL", true},  {"ID + 1 IS NULL", true},
        {"ID + NULL = 1", false},      {"(TEXT = 'a') OR (ID IS NULL)", true},
    };
    for (const TValueCase& c : cases) {
        TFakeRecord record;
        record.Values["TEXT"] = TVariant::Null();
        EXPECT_EQ(EvaluateText(c.Text, record), c.Expected) << c.Text;
    }
}

struct TErrorCase {
    const char* Text;
    const char* Message;
};

// Each program is evaluated twice so an error cannot be raised only on the first run. The number
// in a mask error is the position in the mask where it fails.
TEST(FilterEvaluatorTest, EvaluationErrorsAreRaisedAtEveryRecord) {
    const TErrorCase cases[] = {
        {"TEXT LIKE '[ab'", "'[ab' is an invalid mask at (1)"},
        {"UPPER(TEXT) LIKE UPPER('*[ab*')", "'*[AB*' is an invalid mask at (2)"},
        {"SUBSTRING(TEXT, 'x') = 'a'", "Invalid or missing parameter for function SUBSTRING"},
        {"DATE('2024', 'dd/mm/yyyy') = 1", "Invalid or missing parameter for function DATE"},
        {"TIME('99:99', 'hh:nn') = 1", "Invalid or missing parameter for function TIME"},
    };
    for (const TErrorCase& c : cases) {
        TFakeRecord record = SampleRecord();
        TFilterProgram program(CompileFilterExpression(c.Text, {}, kFields), record);
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                program.Evaluate(nullptr);
                ADD_FAILURE() << "no error: " << c.Text;
            } catch (const std::exception& e) {
                EXPECT_STREQ(e.what(), c.Message) << c.Text;
            }
        }
    }
}

// A null text gives false before the mask is parsed, so the bad mask throws only once a real text
// arrives.
TEST(FilterEvaluatorTest, MaskErrorWaitsForANonNullText) {
    TFakeRecord record;
    record.Values["TEXT"] = TVariant::Null();
    TFilterProgram program(CompileFilterExpression("UPPER(TEXT) LIKE UPPER('*[ab*')", {}, kFields),
                           record);
    EXPECT_FALSE(program.Evaluate(nullptr));  // null text: false before any matching
    record.Values["TEXT"] = TVariant("x");
    EXPECT_THROW(program.Evaluate(nullptr), EMaskException);
}

// Two evaluations of one TEXT reference must give exactly two reads.
TEST(FilterEvaluatorTest, FieldIsReadOnceForEachRecordTest) {
    TFakeRecord record = SampleRecord();
    TFilterProgram program(
        CompileFilterExpression("UPPER( TEXT ) LIKE UPPER( '*CD*' )", {}, kFields), record);
    EXPECT_TRUE(program.Evaluate(nullptr));
    EXPECT_TRUE(program.Evaluate(nullptr));
    EXPECT_EQ(record.Reads, 2);
}

// Compiles text and patches one 16- or 32-bit value of the buffer.
TFilterBuffer Patched(const std::string& text, std::size_t at, std::uint32_t value, int width) {
    // The value is written least significant byte first at byte offset at.
    TFilterBuffer buffer = CompileFilterExpression(text, {}, kFields);
    for (int i = 0; i < width; ++i)
        buffer[at + i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
    return buffer;
}

// Patches at +0, +4 and +8 of a node set its class, its operator and the constant's field type.
// Writing "COUN" over the first four letters of "UPPER" leaves "COUNR".
TEST(FilterEvaluatorTest, NodesTheCompilerNeverWritesAreRefused) {
    // "ID = 5": binary at node 0, field at 12, constant at 24 (positions + 10 in the buffer).
    struct TBufferCase {
        TFilterBuffer Buffer;
        const char* Message;
    };
    const TBufferCase cases[] = {
        {Patched("ID = 5", 10, 7, 4), "iClass Out of range (7)"},
        {Patched("ID = 5", 10 + 4, 12, 4), "Operator not supported (12)."},
        {Patched("ID = 5", 10 + 12 + 4, 99, 4), "Unknown operator (99)"},
        {Patched("ID = 5", 10 + 24 + 8, 25, 2), "Unknown fieldtype (25)"},
        // UPPER(TEXT) = 'A': the function's name is the first literal.
        {Patched("UPPER(TEXT) = 'A'", 72, 'C' | 'O' << 8 | 'U' << 16 | 'N' << 24, 4),
         "Invalid function name COUNR"},
        {Patched("UPPER(TEXT) = 'A'", 10 + 12 + 4, 34, 4), "Operator not supported (34)."},
    };
    for (const TBufferCase& c : cases) {
        TFakeRecord record = SampleRecord();
        TFilterProgram program(c.Buffer, record);
        try {
            program.Evaluate(nullptr);
            ADD_FAILURE() << "no error for " << c.Message;
        } catch (const EMemTableFilterError& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
    }
}

// The program still evaluates; node 24, evaluated alone, gives an empty value, which compares
// false.
TEST(FilterEvaluatorTest, UnknownConstantOperatorGivesAnEmptyValue) {
    TFakeRecord record = SampleRecord();
    // ID = 5 with the constant's operator cleared: the comparison sees an empty value.
    TFilterProgram program(Patched("ID = 5", 10 + 24 + 4, 0, 4), record);
    EXPECT_FALSE(program.Evaluate(nullptr));
    EXPECT_TRUE(program.EvaluateFilterNode(24, nullptr).IsEmpty());
}

TEST(FilterEvaluatorTest, DamagedBufferFailsWhenPrepared) {
    TFakeRecord record;
    TFilterBuffer buffer = CompileFilterExpression("ID = 5", {}, kFields);
    // Cutting the buffer to 20 bytes leaves less than its recorded nodes, so the program fails
    // when it is built, not when it is evaluated.
    buffer.resize(20);
    EXPECT_THROW(TFilterProgram(buffer, record), EMemTableFilterError);
    // A child that points back at its parent.
    EXPECT_THROW(TFilterProgram(Patched("ID = 5", 10 + 8, 0, 2), record), EMemTableFilterError);
}

// Random texts from the language's pieces: each compiles or fails with a database error,
// and each compiled one evaluates to a value or fails with an ordinary error.
TEST(FilterEvaluatorTest, RandomTextsCompileOrFailCleanlyAndEvaluateWithoutCrashing) {
    // The pieces include unbalanced quotes, brackets and comments, a non-ASCII letter and a
    // control byte, so many texts fail to compile.
    const char* pieces[] = {
        "ID",    "TEXT",   "CREATED",   "PRICE",  "'a*'", "'[x'",   "'don't'",    "''",
        "'",     "(",      ")",         "=",      "<>",   "<",      ">=",         "+",
        "-",     "*",      "/",         ",",      " ",    "AND",    "OR",         "NOT",
        "LIKE",  "IN",     "IS",        "NULL",   "TRUE", "UPPER(", "SUBSTRING(", "YEAR(",
        "DATE(", "COUNT(", "GETDATE()", "[TEXT]", "[",    "]",      "/*",         "*/",
        "1",     "0",      "2.5",       "-3",     "é",    "\x01"};
    // A fixed seed makes each run use the same texts.
    std::mt19937 random(20261212);
    int compiled = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        // Each text has from 1 to 12 pieces.
        const int count = 1 + static_cast<int>(random() % 12);
        for (int i = 0; i < count; ++i)
            text += std::string(pieces[random() % std::size(pieces)]) + " ";
        TFilterBuffer buffer;
        try {
            buffer = CompileFilterExpression(text, {}, kFields);
        } catch (const EDatabaseError&) {
            continue;
        }
        ++compiled;
        // Every compiled buffer must record its own length in the total-size word.
        ASSERT_EQ(ReadFilterWord(buffer.data() + kFilterOffTotalSize), buffer.size()) << text;
        TFakeRecord record = SampleRecord();
        try {
            // Building the program is inside the try because preparing a buffer can throw as well.
            TFilterProgram program(std::move(buffer), record);
            program.Evaluate(nullptr);
        } catch (const std::exception&) {
        }
    }
    EXPECT_GT(compiled, 50);  // enough texts reach the evaluator
}

}  // namespace
}  // namespace scrivello
