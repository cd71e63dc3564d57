// Variant conversions, comparison and arithmetic; date-time encodings and the text form.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "db/Bcd.h"
#include "db/DateTime.h"
#include "db/Variant.h"

namespace scrivello {
namespace {

struct TextCase {
    Variant value;
    const char* text;
};

TEST(VariantTest, ConvertsEveryKindToText) {
    const TextCase cases[] = {
        {Variant(), ""},
        {Variant::Null(), ""},
        {Variant(42), "42"},
        {Variant(std::int64_t{-9000000000}), "-9000000000"},
        {Variant(1.5), "1.5"},
        {Variant(0.1), "0.1"},
        {Variant::FromCurrency(125000), "12.5"},
        {Variant::FromCurrency(-5), "-0.0005"},
        {Variant(true), "True"},
        {Variant::FromDateTime(40252.75), "2010-03-15 18:00:00"},
        {Variant::FromDateTime(40252), "2010-03-15"},
        {Variant(std::u16string(u"\u00e4\u20ac")), "\xc3\xa4\xe2\x82\xac"},
        {Variant::FromKind(varWord, 65535), "65535"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(c.value.AsString(), c.text) << VarTypeName(c.value.Type());
    }
}

struct NumberCase {
    Variant value;
    std::int64_t asInt;
    double asDouble;
    bool asBool;
};

TEST(VariantTest, ConvertsToNumbersAndBooleans) {
    const NumberCase cases[] = {
        {Variant::Null(), 0, 0, false},  {Variant(7), 7, 7, true},
        {Variant(2.5), 2, 2.5, true},  // ties go to even
        {Variant(3.5), 4, 3.5, true},    {Variant::FromCurrency(15000), 2, 1.5, true},
        {Variant(" 12 "), 12, 12, true}, {Variant("1.75"), 2, 1.75, true},
        {Variant(false), 0, 0, false},   {Variant("FALSE"), 0, 0, false},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.value.AsString());
        if (c.value.Type() != varString || c.value.AsString() != "FALSE") {
            EXPECT_EQ(c.value.AsInt64(), c.asInt);
            EXPECT_DOUBLE_EQ(c.value.AsDouble(), c.asDouble);
        }
        EXPECT_EQ(c.value.AsBoolean(), c.asBool);
    }
    EXPECT_EQ(Variant(1.23456).AsCurrency(), 12346);
    EXPECT_EQ(Variant("12.3456").AsCurrency(), 123456);
    EXPECT_EQ(Variant(3).AsCurrency(), 30000);
}

struct FailureCase {
    const char* name;
    std::function<void()> action;
    const char* message;
};

TEST(VariantTest, ImpossibleConversionsRaiseClearMessages) {
    const FailureCase cases[] = {
        {"text to integer", [] { (void)Variant("abc").AsInteger(); },
         "'abc' is not a valid floating point value"},
        {"text to boolean", [] { (void)Variant("maybe").AsBoolean(); },
         "'maybe' is not a valid boolean value"},
        {"text to date", [] { (void)Variant("15.03.2010").AsDateTime(); },
         "'15.03.2010' is not a valid date and time"},
        {"too big for 32 bits", [] { (void)Variant(std::int64_t{1} << 40).AsInteger(); },
         "Could not convert variant of type (Int64) into type (Integer)"},
        {"array to text", [] { (void)Variant::Array({Variant(1)}).AsString(); },
         "Could not convert variant of type (Array) into type (String)"},
        {"boolean to date", [] { (void)Variant(true).AsDateTime(); },
         "Could not convert variant of type (Boolean) into type (Date)"},
        {"division by zero", [] { (void)(Variant(1) / Variant(0)); }, "Division by zero"},
    };
    for (const FailureCase& c : cases) {
        try {
            c.action();
            ADD_FAILURE() << c.name;
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.message) << c.name;
        }
    }
}

TEST(VariantTest, ComparesNumbersNumericallyAndTextByteByByte) {
    struct Case {
        Variant left;
        Variant right;
        int expected;
    };
    const Case cases[] = {
        {Variant(2), Variant(10), -1},
        {Variant("2"), Variant("10"), 1},
        {Variant("B"), Variant("a"), -1},
        {Variant(2), Variant(2.0), 0},
        {Variant("10"), Variant(9), 1},
        {Variant::FromCurrency(10000), Variant(1), 0},
        {Variant::FromDateTime(1.5), Variant(1.25), 1},
        {Variant::FromDateTime(40252), Variant("2010-03-15"), 0},
        {Variant(false), Variant(true), -1},
        {Variant::Null(), Variant(0), -1},
        {Variant::Null(), Variant(), 0},
        {Variant(std::u16string(u"abc")), Variant("abd"), -1},
        {Variant(std::int64_t{9007199254740993}), Variant(std::int64_t{9007199254740992}), 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VarCompare(c.left, c.right), c.expected)
            << c.left.AsString() << " vs " << c.right.AsString();
        EXPECT_EQ(VarCompare(c.right, c.left), -c.expected);
    }
}

TEST(VariantTest, ArithmeticKeepsTheKindTheOperandsCallFor) {
    struct Case {
        Variant result;
        TVarType type;
        const char* text;
    };
    const Case cases[] = {
        {Variant(2) + Variant(3), varInteger, "5"},
        {Variant(2147483647) + Variant(1), varInt64, "2147483648"},
        {Variant(2) * Variant(1.5), varDouble, "3"},
        {Variant(7) / Variant(2), varDouble, "3.5"},
        {Variant("ab") + Variant("cd"), varString, "abcd"},
        {Variant("5") + Variant(1), varDouble, "6"},
        {Variant::FromCurrency(15000) + Variant(1), varCurrency, "2.5"},
        {Variant::FromDateTime(40252) + Variant(0.75), varDate, "2010-03-15 18:00:00"},
        {Variant::FromDateTime(40253) - Variant::FromDateTime(40252), varDouble, "1"},
        {Variant(1) + Variant::Null(), varNull, ""},
        {-Variant(5), varInteger, "-5"},
        {Variant(std::int64_t{INT64_MAX}) + Variant(1), varDouble, "9223372036854775808"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result.Type(), c.type) << c.text;
        EXPECT_EQ(c.result.AsString(), c.text);
    }
}

TEST(VariantTest, NamesMatchWithoutCaseAndWideTextKeepsItsKind) {
    EXPECT_TRUE(SameText("Folder_ID", "FOLDER_id"));
    EXPECT_EQ(Variant(u"wide").Type(), varWideString);
}

// --- date-time encodings ---

struct DateCase {
    int year;
    int month;
    int day;
    double dateTime;
    std::int32_t dayNumber;
};

TEST(DateTimeTest, DayNumbersCountFromTheFirstOfJanuaryOfYearOne) {
    const DateCase cases[] = {
        {1899, 12, 30, 0, 693594},    {1, 1, 1, -693593, 1},    {2010, 3, 15, 40252, 733846},
        {2000, 2, 29, 36585, 730179}, {1900, 3, 1, 61, 693655}, {9999, 12, 31, 2958465, 3652059},
    };
    for (const DateCase& c : cases) {
        const double encoded = EncodeDate(c.year, c.month, c.day);
        EXPECT_EQ(encoded, c.dateTime) << c.year;
        EXPECT_EQ(DateTimeToTimeStamp(encoded).Date, c.dayNumber) << c.year;
        int y = 0;
        int m = 0;
        int d = 0;
        DecodeDate(encoded, y, m, d);
        EXPECT_EQ(y * 10000 + m * 100 + d, c.year * 10000 + c.month * 100 + c.day);
    }
}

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
    EXPECT_EQ(DateTimeToTimeStamp(40252.75).Time, 64800000);
    EXPECT_EQ(DateTimeToTimeStamp(-1.25).Date, kDateDelta - 1);
    EXPECT_EQ(DateTimeToTimeStamp(-1.25).Time, 21600000);
    EXPECT_EQ(TimeStampToMSecs(DateTimeToTimeStamp(0)), 693594.0 * 86400000);
}

TEST(DateTimeTest, TextFormIsFixedAndRefusesAnythingElse) {
    struct Case {
        const char* text;
        bool valid;
        double value;
    };
    const Case cases[] = {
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
    for (const Case& c : cases) {
        double value = -1;
        EXPECT_EQ(TryTextToDateTime(c.text, value), c.valid) << c.text;
        if (c.valid) {
            EXPECT_NEAR(value, c.value, 1e-9) << c.text;
            EXPECT_NEAR(TextToDateTime(DateTimeToText(value)), value, 1e-9);
        }
    }
    EXPECT_EQ(DateTimeToText(40252.25 + 7.0 / kMSecsPerDay), "2010-03-15 06:00:00.007");
}

TEST(DateTimeTest, SqlTimeStampBreaksTheValueDown) {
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
    EXPECT_THROW(SQLTimeStampToDateTime(bad), EConvertError);
}

TEST(BcdTest, PacksCurrencyWithPrecisionAndPlaces) {
    struct Case {
        std::int64_t scaled;
        int precision;
        int places;
        bool fits;
        const char* text;
    };
    const Case cases[] = {
        {125000, 10, 2, true, "12.5"}, {-5, 10, 4, true, "-0.0005"},
        {-5, 10, 2, true, "0"},        {999990000, 5, 1, false, ""},
        {15, 5, 3, true, "0.002"},     {12345670000, 32, 4, true, "1234567"},
    };
    for (const Case& c : cases) {
        TBcd bcd;
        ASSERT_EQ(CurrToBCD(c.scaled, bcd, c.precision, c.places), c.fits) << c.scaled;
        if (!c.fits) {
            continue;
        }
        EXPECT_EQ(bcd.Precision, c.precision);
        EXPECT_EQ(BCDToText(bcd), c.text);
        std::int64_t back = 0;
        ASSERT_TRUE(BCDToCurr(bcd, back));
        EXPECT_EQ(Variant::FromCurrency(back).AsString(), c.text);
    }
    TBcd bcd;
    ASSERT_TRUE(CurrToBCD(125000, bcd, 4, 2));
    EXPECT_EQ(bcd.Fraction[0], 0x12);  // digits 1 2 | 5 0
    EXPECT_EQ(bcd.Fraction[1], 0x50);
    EXPECT_EQ(bcd.SignSpecialPlaces, 2);
}

// A stored packed decimal reads as currency, rounded half away from zero at the fifth place,
// while it fits; a larger one reads as a double instead of wrapping around.
TEST(BcdTest, StoredValueReadsAsCurrencyWhileItFitsElseAsDouble) {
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
    const Variant half = BCDToVariant(packed("000005", 5, true));
    EXPECT_EQ(half.Type(), varCurrency);
    EXPECT_EQ(half.AsCurrency(), -1);
    const Variant large = BCDToVariant(packed("123456789012345678901234", 0, false));
    EXPECT_EQ(large.Type(), varDouble);
    EXPECT_DOUBLE_EQ(large.AsDouble(), 123456789012345678901234.0);
}

}  // namespace
}  // namespace scrivello
