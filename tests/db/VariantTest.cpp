// Variant conversions, comparison and arithmetic; date-time encodings and the text form.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "db/Bcd.h"
#include "db/DateTime.h"
#include "db/Variant.h"

namespace scrivello {
namespace {

// One value with the text AsString is expected to give for it; an unassigned value and a null both
// give empty text.
struct TTextCase {
    TVariant Value;
    const char* Text;
};

// Currency is kept scaled by 10000 and printed without trailing zeros, so 125000 gives 12.5 and -5
// gives -0.0005. A date-time prints its time only when it has one: 40252.75 adds 18:00:00, since
// 0.75 of 24 hours is 18, while 40252 prints the date alone. Wide text comes out as UTF-8.
TEST(VariantTest, ConvertsEveryKindToText) {
    const TTextCase cases[] = {
        {TVariant(), ""},
        {TVariant::Null(), ""},
        {TVariant(42), "42"},
        {TVariant(std::int64_t{-9000000000}), "-9000000000"},
        {TVariant(1.5), "1.5"},
        {TVariant(0.1), "0.1"},
        {TVariant::FromCurrency(125000), "12.5"},
        {TVariant::FromCurrency(-5), "-0.0005"},
        {TVariant(true), "True"},
        {TVariant::FromDateTime(40252.75), "2010-03-15 18:00:00"},
        {TVariant::FromDateTime(40252), "2010-03-15"},
        {TVariant(std::u16string(u"\u00e4\u20ac")), "\xc3\xa4\xe2\x82\xac"},
        {TVariant::FromKind(varWord, 65535), "65535"},
    };
    for (const TTextCase& c : cases) {
        // The kind's name labels a failing case.
        EXPECT_EQ(c.Value.AsString(), c.Text) << VarTypeName(c.Value.Type());
    }
}

struct TNumberCase {
    TVariant Value;
    std::int64_t AsInt;
    double AsDouble;
    bool AsBool;
};

// Currency 15000 is 1.5 and rounds to the integer 2, text is trimmed before it is read so " 12 "
// is 12, and "1.75" rounds to 2.
TEST(VariantTest, ConvertsToNumbersAndBooleans) {
    const TNumberCase cases[] = {
        {TVariant::Null(), 0, 0, false},  {TVariant(7), 7, 7, true},
        {TVariant(2.5), 2, 2.5, true},  // ties go to even
        {TVariant(3.5), 4, 3.5, true},    {TVariant::FromCurrency(15000), 2, 1.5, true},
        {TVariant(" 12 "), 12, 12, true}, {TVariant("1.75"), 2, 1.75, true},
        {TVariant(false), 0, 0, false},   {TVariant("FALSE"), 0, 0, false},
    };
    for (const TNumberCase& c : cases) {
        SCOPED_TRACE(c.Value.AsString());
        // The text FALSE is no number, so only its boolean reading is checked and the zeros in its
        // case are not asserted.
        if (c.Value.Type() != varString || c.Value.AsString() != "FALSE") {
            EXPECT_EQ(c.Value.AsInt64(), c.AsInt);
            EXPECT_DOUBLE_EQ(c.Value.AsDouble(), c.AsDouble);
        }
        EXPECT_EQ(c.Value.AsBoolean(), c.AsBool);
    }
    // AsCurrency scales by 10000 and rounds: 1.23456 becomes 12345.6 and then 12346, the text
    // 12.3456 gives exactly 123456, and the integer 3 gives 30000.
    EXPECT_EQ(TVariant(1.23456).AsCurrency(), 12346);
    EXPECT_EQ(TVariant("12.3456").AsCurrency(), 123456);
    EXPECT_EQ(TVariant(3).AsCurrency(), 30000);
}

// A named action that must throw, with the exact text its exception is expected to carry.
struct TFailureCase {
    const char* Name;
    std::function<void()> Action;
    const char* Message;
};

// The integer case expects a message about a floating point value. A number too big for 32 bits,
// or a kind with no conversion, gives the generic message naming both types.
TEST(VariantTest, ImpossibleConversionsRaiseClearMessages) {
    const TFailureCase cases[] = {
        {"text to integer", [] { (void)TVariant("abc").AsInteger(); },
         "'abc' is not a valid floating point value"},
        {"text to boolean", [] { (void)TVariant("maybe").AsBoolean(); },
         "'maybe' is not a valid boolean value"},
        {"text to date", [] { (void)TVariant("15.03.2010").AsDateTime(); },
         "'15.03.2010' is not a valid date and time"},
        {"too big for 32 bits", [] { (void)TVariant(std::int64_t{1} << 40).AsInteger(); },
         "Could not convert variant of type (Int64) into type (Integer)"},
        {"array to text", [] { (void)TVariant::Array({TVariant(1)}).AsString(); },
         "Could not convert variant of type (Array) into type (String)"},
        {"boolean to date", [] { (void)TVariant(true).AsDateTime(); },
         "Could not convert variant of type (Boolean) into type (Date)"},
        {"division by zero", [] { (void)(TVariant(1) / TVariant(0)); }, "Division by zero"},
    };
    // An action that returns normally fails under its case's name; one that throws must carry
    // exactly the expected text.
    for (const TFailureCase& c : cases) {
        try {
            c.Action();
            ADD_FAILURE() << c.Name;
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.Message) << c.Name;
        }
    }
}

// Text against text compares bytes, so "2" is above "10" and "B" is below "a". When a number is
// involved the text is read as a number, so "10" is above 9. Currency 10000 equals 1, null sorts
// below 0 but equals an unassigned value, and wide text compares with narrow text.
TEST(VariantTest, ComparesNumbersNumericallyAndTextByteByByte) {
    struct TCase {
        TVariant left;
        TVariant Right;
        int Expected;
    };
    // The last pair differs only beyond 2^53, where doubles cannot tell the two values apart, so
    // the expected 1 needs the 64-bit integers to be compared as integers.
    const TCase cases[] = {
        {TVariant(2), TVariant(10), -1},
        {TVariant("2"), TVariant("10"), 1},
        {TVariant("B"), TVariant("a"), -1},
        {TVariant(2), TVariant(2.0), 0},
        {TVariant("10"), TVariant(9), 1},
        {TVariant::FromCurrency(10000), TVariant(1), 0},
        {TVariant::FromDateTime(1.5), TVariant(1.25), 1},
        {TVariant::FromDateTime(40252), TVariant("2010-03-15"), 0},
        {TVariant(false), TVariant(true), -1},
        {TVariant::Null(), TVariant(0), -1},
        {TVariant::Null(), TVariant(), 0},
        {TVariant(std::u16string(u"abc")), TVariant("abd"), -1},
        {TVariant(std::int64_t{9007199254740993}), TVariant(std::int64_t{9007199254740992}), 1},
    };
    // Each pair is checked both ways, so swapping the operands must negate the result.
    for (const TCase& c : cases) {
        EXPECT_EQ(VarCompare(c.left, c.Right), c.Expected)
            << c.left.AsString() << " vs " << c.Right.AsString();
        EXPECT_EQ(VarCompare(c.Right, c.left), -c.Expected);
    }
}

// The result's kind follows the operands. 2147483647 + 1 leaves 32 bits and becomes Int64, and
// INT64_MAX + 1 leaves 64 bits and becomes a double. Text plus a number gives a double, so "5" + 1
// is 6, while text plus text concatenates. Currency plus an integer stays currency: 1.5 + 1 = 2.5.
// A date plus 0.75 stays a date, the difference of two dates is a plain double, and a null operand
// makes the result null.
TEST(VariantTest, ArithmeticKeepsTheKindTheOperandsCallFor) {
    struct TCase {
        TVariant Result;
        TVarType Type;
        const char* Text;
    };
    const TCase cases[] = {
        {TVariant(2) + TVariant(3), varInteger, "5"},
        {TVariant(2147483647) + TVariant(1), varInt64, "2147483648"},
        {TVariant(2) * TVariant(1.5), varDouble, "3"},
        {TVariant(7) / TVariant(2), varDouble, "3.5"},
        {TVariant("ab") + TVariant("cd"), varString, "abcd"},
        {TVariant("5") + TVariant(1), varDouble, "6"},
        {TVariant::FromCurrency(15000) + TVariant(1), varCurrency, "2.5"},
        {TVariant::FromDateTime(40252) + TVariant(0.75), varDate, "2010-03-15 18:00:00"},
        {TVariant::FromDateTime(40253) - TVariant::FromDateTime(40252), varDouble, "1"},
        {TVariant(1) + TVariant::Null(), varNull, ""},
        {-TVariant(5), varInteger, "-5"},
        {TVariant(std::int64_t{INT64_MAX}) + TVariant(1), varDouble, "9223372036854775808"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(c.Result.Type(), c.Type) << c.Text;
        EXPECT_EQ(c.Result.AsString(), c.Text);
    }
}

// SameText ignores letter case, and a char16_t literal makes a wide string variant rather than a
// narrow one.
TEST(VariantTest, NamesMatchWithoutCaseAndWideTextKeepsItsKind) {
    EXPECT_TRUE(SameText("Folder_ID", "FOLDER_id"));
    EXPECT_EQ(TVariant(u"wide").Type(), varWideString);
}

// --- date-time encodings ---

struct TDateCase {
    int Year;
    int Month;
    int Day;
    // Days since 1899-12-30, with the time of day as the fraction.
    double DateTime;
    std::int32_t DayNumber;
};

// The day number is the date-time's whole part plus 693594: 40252 + 693594 = 733846 for
// 2010-03-15, and -693593 + 693594 = 1 for the first day. 1900-03-01 is 61 because 1900 has no
// February 29.
TEST(DateTimeTest, DayNumbersCountFromTheFirstOfJanuaryOfYearOne) {
    const TDateCase cases[] = {
        {1899, 12, 30, 0, 693594},    {1, 1, 1, -693593, 1},    {2010, 3, 15, 40252, 733846},
        {2000, 2, 29, 36585, 730179}, {1900, 3, 1, 61, 693655}, {9999, 12, 31, 2958465, 3652059},
    };
    for (const TDateCase& c : cases) {
        const double encoded = EncodeDate(c.Year, c.Month, c.Day);
        EXPECT_EQ(encoded, c.DateTime) << c.Year;
        EXPECT_EQ(DateTimeToTimeStamp(encoded).Date, c.DayNumber) << c.Year;
        int y = 0;
        int m = 0;
        int d = 0;
        DecodeDate(encoded, y, m, d);
        // Year, month and day are packed into one number, so a mismatch shows all three together.
        EXPECT_EQ(y * 10000 + m * 100 + d, c.Year * 10000 + c.Month * 100 + c.Day);
    }
}

// Each value must survive both trips, to a time stamp and back and through milliseconds, with the
// day and the time of day matching exactly.
TEST(DateTimeTest, TimeStampsAndMillisecondsRoundTrip) {
    const double values[] = {40252.75, 0, 0.5, -1.25, 36585.999988425923};
    for (double value : values) {
        const TTimeStamp stamp = DateTimeToTimeStamp(value);
        EXPECT_NEAR(TimeStampToDateTime(stamp), value, 1e-9) << value;
        const double msecs = TimeStampToMSecs(stamp);
        const TTimeStamp back = MSecsToTimeStamp(msecs);
        EXPECT_EQ(back.Date, stamp.Date);
        EXPECT_EQ(back.Time, stamp.Time);
    }
    // 0.75 of a day is 64800000 of its 86400000 milliseconds.
    EXPECT_EQ(DateTimeToTimeStamp(40252.75).Time, 64800000);
    // A negative value keeps its fraction as time forward from its day: -1.25 is day -1, one below
    // kDateDelta, at 21600000 ms, which is a quarter of a day or six hours.
    EXPECT_EQ(DateTimeToTimeStamp(-1.25).Date, kDateDelta - 1);
    EXPECT_EQ(DateTimeToTimeStamp(-1.25).Time, 21600000);
    // Milliseconds count from day number 0, so date-time 0, which is day 693594, gives 693594
    // times 86400000.
    EXPECT_EQ(TimeStampToMSecs(DateTimeToTimeStamp(0)), 693594.0 * 86400000);
}

// Only a fixed form is read: a four-digit year with two-digit month and day, a space or T before
// the time, optional seconds and milliseconds, a time alone, or surrounding spaces. 2010-02-30, a
// one-digit month, 24:00, an hour without minutes and empty text are refused.
TEST(DateTimeTest, TextFormIsFixedAndRefusesAnythingElse) {
    struct TCase {
        const char* Text;
        bool Valid;
        double Value;
    };
    const TCase cases[] = {
        {"2010-03-15", true, 40252},
        {"2010-03-15 18:00", true, 40252.75},
        {"2010-03-15T18:00:00", true, 40252.75},
        {"2010-03-15 06:00:00.5", true, 40252.25 + 500.0 / kMSecsPerDay},
        {"12:00", true, 0.5},
        {" 1899-12-30 ", true, 0},
        {"2010-02-30", false, 0},
        {"2010-3-15", false, 0},
        {"24:00", false, 0},
        {"2010-03-15 18", false, 0},
        {"", false, 0},
    };
    for (const TCase& c : cases) {
        double value = -1;
        EXPECT_EQ(TryTextToDateTime(c.Text, value), c.Valid) << c.Text;
        if (c.Valid) {
            EXPECT_NEAR(value, c.Value, 1e-9) << c.Text;
            // A valid parse must also survive the trip through DateTimeToText and TextToDateTime.
            EXPECT_NEAR(TextToDateTime(DateTimeToText(value)), value, 1e-9);
        }
    }
    // Milliseconds print as three digits, so 7 ms gives .007.
    EXPECT_EQ(DateTimeToText(40252.25 + 7.0 / kMSecsPerDay), "2010-03-15 06:00:00.007");
}

TEST(DateTimeTest, SqlTimeStampBreaksTheValueDown) {
    // 0.75 of a day is 18:00, and the 123 added milliseconds land in Fractions.
    const TSQLTimeStamp stamp = DateTimeToSQLTimeStamp(40252.75 + 123.0 / kMSecsPerDay);
    EXPECT_EQ(stamp.Year, 2010);
    EXPECT_EQ(stamp.Month, 3);
    EXPECT_EQ(stamp.Day, 15);
    EXPECT_EQ(stamp.Hour, 18);
    EXPECT_EQ(stamp.Fractions, 123u);
    EXPECT_NEAR(SQLTimeStampToDateTime(stamp), 40252.75 + 123.0 / kMSecsPerDay, 1e-9);
    EXPECT_EQ(SQLTimeStampToDateTime(TSQLTimeStamp{}), 0);
    TSQLTimeStamp bad = stamp;
    bad.Month = 13;
    // A month of 13 raises EConvertError rather than rolling over into the next year.
    EXPECT_THROW(SQLTimeStampToDateTime(bad), EConvertError);
}

// CurrToBCD packs a scaled currency into the given precision and places, rounding to those places.
// -5, that is -0.0005, becomes 0 at 2 places, and 15, that is 0.0015, becomes 0.002 at 3 places.
// 999990000 is 99999, which needs six digits with one place, more than a precision of 5, so it
// does not fit.
TEST(BcdTest, PacksCurrencyWithPrecisionAndPlaces) {
    struct TCase {
        std::int64_t Scaled;
        int Precision;
        int Places;
        bool Fits;
        const char* Text;
    };
    const TCase cases[] = {
        {125000, 10, 2, true, "12.5"}, {-5, 10, 4, true, "-0.0005"},
        {-5, 10, 2, true, "0"},        {999990000, 5, 1, false, ""},
        {15, 5, 3, true, "0.002"},     {12345670000, 32, 4, true, "1234567"},
    };
    for (const TCase& c : cases) {
        TBcd bcd;
        ASSERT_EQ(CurrToBCD(c.Scaled, bcd, c.Precision, c.Places), c.Fits) << c.Scaled;
        if (!c.Fits) {
            continue;
        }
        EXPECT_EQ(bcd.Precision, c.Precision);
        EXPECT_EQ(BCDToText(bcd), c.Text);
        std::int64_t back = 0;
        ASSERT_TRUE(BCDToCurr(bcd, back));
        // Read back as currency, the packed value gives the same text, so the rounded value is
        // what survives the trip.
        EXPECT_EQ(TVariant::FromCurrency(back).AsString(), c.Text);
    }
    TBcd bcd;
    ASSERT_TRUE(CurrToBCD(125000, bcd, 4, 2));
    // Precision 4 with 2 places holds 12.50 as four digits, two per byte, with the first digit in
    // the high half.
    EXPECT_EQ(bcd.Fraction[0], 0x12);  // digits 1 2 | 5 0
    EXPECT_EQ(bcd.Fraction[1], 0x50);
    // The low bits hold the places, and the sign bit is clear for a positive value.
    EXPECT_EQ(bcd.SignSpecialPlaces, 2);
}

// A stored packed decimal reads as currency, rounded half away from zero at the fifth place,
// while it fits; a larger one reads as a double instead of wrapping around.
TEST(BcdTest, StoredValueReadsAsCurrencyWhileItFitsElseAsDouble) {
    // Builds a packed decimal from digit text: one digit per half byte with the first in the high
    // half, the places in SignSpecialPlaces, and 0x80 added for a negative value.
    auto packed = [](std::string_view digits, int places, bool negative) {
        TBcd bcd;
        bcd.Precision = static_cast<std::uint8_t>(digits.size());
        bcd.SignSpecialPlaces = static_cast<std::uint8_t>(places | (negative ? 0x80 : 0));
        for (std::size_t p = 0; p < digits.size(); ++p) {
            const auto value = static_cast<std::uint8_t>(digits[p] - '0');
            bcd.Fraction[p / 2] |= static_cast<std::uint8_t>(p % 2 == 0 ? value << 4 : value);
        }
        return bcd;
    };
    // -0.00005 has one place more than currency keeps; away from zero it rounds to -0.0001, which
    // is -1 when scaled.
    const TVariant half = BCDToVariant(packed("000005", 5, true));
    EXPECT_EQ(half.Type(), varCurrency);
    EXPECT_EQ(half.AsCurrency(), -1);
    // Twenty-four digits exceed the 64-bit range of scaled currency, so the value comes back as a
    // double.
    const TVariant large = BCDToVariant(packed("123456789012345678901234", 0, false));
    EXPECT_EQ(large.Type(), varDouble);
    EXPECT_DOUBLE_EQ(large.AsDouble(), 123456789012345678901234.0);
}

}  // namespace
}  // namespace scrivello
