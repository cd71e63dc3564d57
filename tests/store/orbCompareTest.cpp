/*
 * Tests the store's ordering rules at four levels. CompareFieldValues is checked on raw value
 * bytes for each field type and option, and CompareStoredValues with a bounded room per value.
 * CompareRecordKeys runs over field lists built from field names with option letters, and the last
 * tests check the mapping between index options and compare options. Helpers build buffers in the
 * layouts the comparer reads: native integers and doubles, zero-terminated narrow text,
 * length-prefixed UTF-16, timestamp parts and packed decimals. RecordKeyOrderTest makes unstored
 * records straight from variants in an opened four-field table and frees them at teardown.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "store/orbCompare.h"
#include "store/orbErrors.h"

namespace scrivello {
namespace {

using TBytes = std::vector<std::uint8_t>;

// Grows the vector and copies the bytes in at its old end, so repeated calls lay values out one
// after another.
void Append(TBytes& bytes, const void* data, std::size_t size) {
    const std::size_t at = bytes.size();
    bytes.resize(at + size);
    std::memcpy(bytes.data() + at, data, size);
}

template <typename T>
TBytes Raw(T value) {
    TBytes bytes;
    Append(bytes, &value, sizeof value);
    return bytes;
}

// The trailing zero ends the text, since these narrow values carry no length.
TBytes Text(const std::string& text) {
    TBytes bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

// A 32-bit byte count comes first, two bytes per unit, then the UTF-16 units: u"ab" gives a prefix
// of 4 and then 4 bytes.
TBytes Wide(const std::u16string& text) {
    TBytes bytes = Raw(static_cast<std::int32_t>(text.size() * 2));
    Append(bytes, text.data(), text.size() * 2);
    return bytes;
}

// Lays out a 16-bit signed year, five 16-bit parts and a 32-bit fraction, 16 bytes in all, so a
// negative year can be tested.
TBytes Stamp(std::int16_t year, std::uint16_t month, std::uint16_t day, std::uint16_t hour,
             std::uint16_t minute, std::uint16_t second, std::uint32_t fraction) {
    TBytes bytes = Raw(year);
    for (std::uint16_t part : {month, day, hour, minute, second}) Append(bytes, &part, 2);
    Append(bytes, &fraction, 4);
    return bytes;
}

// A packed decimal: precision, sign-and-places, then the digits as nibbles.
TBytes Packed(const std::string& digits, int places, bool negative = false) {
    // Takes 34 zeroed bytes. Digit i goes into byte 2 + i / 2, even positions in the high nibble:
    // "1234" with 2 places gives 4, 2, 0x12, 0x34, and a negative value sets 0x80 in the second
    // byte.
    TBytes bytes(34, 0);
    bytes[0] = static_cast<std::uint8_t>(digits.size());
    bytes[1] = static_cast<std::uint8_t>(places | (negative ? 0x80 : 0));
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const auto digit = static_cast<std::uint8_t>(digits[i] - '0');
        bytes[2 + i / 2] |= (i % 2 == 0) ? static_cast<std::uint8_t>(digit << 4) : digit;
    }
    return bytes;
}

// Reduces a comparison result to -1, 0 or 1, because the comparers may return any magnitude, such
// as a byte difference of -2.
int Sign(int value) {
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// ExpectedFull says whether the comparer reports that the whole value took part, as opposed to a
// partial key matching only a prefix.
struct TValueCase {
    const char* Name;
    TFieldType Type;
    TBytes Key;
    TBytes Record;
    TorbifoOptions Options;
    int ExpectedSign;
    bool ExpectedFull;
};

// Names the case in test listings and failures.
void PrintTo(const TValueCase& c, std::ostream* os) {
    *os << c.Name;
}

class FieldValueOrderTest : public ::testing::TestWithParam<TValueCase> {};

// fullCompare starts as the opposite of the expected value, so the second check proves the
// comparer writes it.
TEST_P(FieldValueOrderTest, FollowsTheTypeRule) {
    const TValueCase& c = GetParam();
    bool fullCompare = !c.ExpectedFull;
    const int result =
        CompareFieldValues(c.Key.data(), c.Record.data(), c.Type, 1024, c.Options, fullCompare);
    EXPECT_EQ(Sign(result), c.ExpectedSign);
    EXPECT_EQ(fullCompare, c.ExpectedFull);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Types, FieldValueOrderTest,
    ::testing::Values(
        TValueCase{"SmallintSigned", ftSmallint, Raw<std::int16_t>(-5), Raw<std::int16_t>(3), 0, -1,
                   true},
        TValueCase{"WordUnsigned", ftWord, Raw<std::uint16_t>(65535), Raw<std::uint16_t>(1), 0, 1,
                   true},
        TValueCase{"IntegerEqual", ftInteger, Raw<std::int32_t>(7), Raw<std::int32_t>(7), 0, 0,
                   true},
        TValueCase{"AutoIncSigned", ftAutoInc, Raw<std::int32_t>(-1), Raw<std::int32_t>(0), 0, -1,
                   true},
        TValueCase{"DateDayNumbers", ftDate, Raw<std::int32_t>(739000), Raw<std::int32_t>(738999),
                   0, 1, true},
        TValueCase{"LargeintBeyond32Bits", ftLargeint, Raw<std::int64_t>(1LL << 40),
                   Raw<std::int64_t>(1), 0, 1, true},
        TValueCase{"BooleanAnyNonZeroIsTrue", ftBoolean, Raw<std::uint16_t>(2),
                   Raw<std::uint16_t>(1), 0, 0, true},
        TValueCase{"BooleanFalseFirst", ftBoolean, Raw<std::uint16_t>(0), Raw<std::uint16_t>(7), 0,
                   -1, true},
        TValueCase{"FloatOrdered", ftFloat, Raw(1.5), Raw(2.5), 0, -1, true},
        TValueCase{"FloatNaNIsEqual", ftFloat, Raw(kNaN), Raw(1.0), 0, 0, true},
        TValueCase{"CurrencyAsDouble", ftCurrency, Raw(-0.01), Raw(0.0), 0, -1, true},
        TValueCase{"DateTimeDifference", ftDateTime, Raw(6.0e10), Raw(5.9e10), 0, 1, true},
        TValueCase{"TimeStampYearFirst", ftTimeStamp, Stamp(2024, 1, 1, 0, 0, 0, 0),
                   Stamp(2023, 12, 31, 23, 59, 59, 9), 0, 1, true},
        TValueCase{"TimeStampNegativeYear", ftTimeStamp, Stamp(-5, 1, 1, 0, 0, 0, 0),
                   Stamp(5, 1, 1, 0, 0, 0, 0), 0, -1, true},
        TValueCase{"TimeStampFraction", ftTimeStamp, Stamp(2024, 1, 1, 0, 0, 0, 1),
                   Stamp(2024, 1, 1, 0, 0, 0, 2), 0, -1, true},
        TValueCase{"BcdOrdered", ftBCD, Packed("1234", 2), Packed("1235", 2), 0, -1, true},
        TValueCase{"BcdSign", ftFMTBcd, Packed("1", 0, true), Packed("0", 0), 0, -1, true},
        TValueCase{"BcdScaleIndependent", ftBCD, Packed("150", 2), Packed("15", 1), 0, 0, true},
        TValueCase{"BcdBeyondCurrencyIsEqual", ftBCD, Packed(std::string(30, '9'), 0),
                   Packed("1", 0), 0, 0, true},
        TValueCase{"BytesAlwaysEqual", ftBytes, Raw<std::int32_t>(1), Raw<std::int32_t>(2), 0, 0,
                   true},
        TValueCase{"BlobAlwaysEqual", ftBlob, Raw<std::int32_t>(1), Raw<std::int32_t>(2), 0, 0,
                   true},
        TValueCase{"DescendingNegates", ftInteger, Raw<std::int32_t>(1), Raw<std::int32_t>(2),
                   mtifoDescending, 1, true},
        TValueCase{"StringByLocale", ftString, Text("apple"), Text("banana"), 0, -1, true},
        TValueCase{"StringCaseMatters", ftString, Text("Notes"), Text("notes"), 0, 1, true},
        TValueCase{"StringCaseInsensitive", ftString, Text("Notes"), Text("notes"),
                   mtifoCaseInsensitive, 0, true},
        TValueCase{"GuidAsText", ftGuid, Text("{A}"), Text("{B}"), 0, -1, true},
        TValueCase{"PartialKeyIsPrefix", ftString, Text("AB"), Text("ABC"), mtifoPartial, 0, false},
        TValueCase{"PartialKeySameLength", ftString, Text("AB"), Text("AB"), mtifoPartial, 0, true},
        TValueCase{"PartialKeyLongerThanValue", ftString, Text("ABC"), Text("AB"), mtifoPartial, 1,
                   false},
        TValueCase{"PartialKeyDifferent", ftString, Text("AC"), Text("ABC"), mtifoPartial, 1,
                   false},
        TValueCase{"BytewiseFoldsAsciiOnly", ftString, Text("a"), Text("A"),
                   mtifoIgnoreLocale | mtifoCaseInsensitive, 0, true},
        TValueCase{"BytewiseKeepsAccentCase", ftString, Text("\xc3\xa9"), Text("\xc3\x89"),
                   mtifoIgnoreLocale | mtifoCaseInsensitive, 1, true},
        TValueCase{"LocaleFoldsAccentCase", ftString, Text("\xc3\xa9"), Text("\xc3\x89"),
                   mtifoCaseInsensitive, 0, true},
        TValueCase{"BytewiseUpperBeforeLower", ftString, Text("B"), Text("a"), mtifoIgnoreLocale,
                   -1, true},
        TValueCase{"WideByLocale", ftWideString, Wide(u"apple"), Wide(u"Banana"), 0, -1, true},
        TValueCase{"WideCaseInsensitive", ftWideString, Wide(u"\u00e9t\u00e9"),
                   Wide(u"\u00c9T\u00c9"), mtifoCaseInsensitive, 0, true},
        TValueCase{"WidePartialByCharacters", ftWideString, Wide(u"ab"), Wide(u"abc"), mtifoPartial,
                   0, false},
        TValueCase{"WideIgnoreLocaleUsesDefault", ftWideString, Wide(u"a"), Wide(u"A"),
                   mtifoIgnoreLocale | mtifoCaseInsensitive, 0, true}),
    [](const ::testing::TestParamInfo<TValueCase>& info) { return std::string(info.param.Name); });

// Without the locale the result keeps its magnitude: 'a' - 'c' = 97 - 99 = -2. "abc" against its
// prefix "a" gives 2, matching the length difference 3 - 1, and descending negates it to -2.
TEST(FieldValueOrderTest, BytewiseResultIsTheByteDifference) {
    bool full = false;
    const TBytes a = Text("a");
    const TBytes c = Text("c");
    const TBytes abc = Text("abc");
    EXPECT_EQ(CompareFieldValues(a.data(), c.data(), ftString, 1024, mtifoIgnoreLocale, full), -2);
    EXPECT_EQ(CompareFieldValues(abc.data(), a.data(), ftString, 1024, mtifoIgnoreLocale, full), 2);
    EXPECT_EQ(CompareFieldValues(abc.data(), a.data(), ftString, 1024,
                                 mtifoIgnoreLocale | mtifoDescending, full),
              -2);
}

// 0x1234 is not a known locale, so narrow and wide string comparisons throw. Ignoring the locale,
// or comparing integers, does not consult it and gives 0.
TEST(FieldValueOrderTest, UnknownLocaleFailsStringComparisonsOnly) {
    bool full = false;
    const TBytes a = Text("a");
    const TBytes one = Raw<std::int32_t>(1);
    EXPECT_THROW(CompareFieldValues(a.data(), a.data(), ftString, 0x1234, 0, full),
                 EMemTableInvalidLocale);
    const TBytes w = Wide(u"a");
    EXPECT_THROW(CompareFieldValues(w.data(), w.data(), ftWideString, 0x1234, 0, full),
                 EMemTableInvalidLocale);
    try {
        CompareFieldValues(a.data(), a.data(), ftString, 0x1234, 0, full);
    } catch (const EMemTableInvalidLocale& e) {
        EXPECT_STREQ(e.what(), "Invalid locale.");
    }
    EXPECT_EQ(CompareFieldValues(a.data(), a.data(), ftString, 0x1234, mtifoIgnoreLocale, full), 0);
    EXPECT_EQ(CompareFieldValues(one.data(), one.data(), ftInteger, 0x1234, 0, full), 0);
}

TEST(FieldValueOrderTest, StringsAreNotReadPastTheirRoom) {
    // Two unterminated values: only the given room takes part.
    const char key[4] = {'a', 'b', 'c', 'd'};
    const char record[4] = {'a', 'b', 'x', 'y'};
    bool full = false;
    // Two bytes each are "ab" against "ab", which are equal. Three bytes bring in 'c' against 'x',
    // which orders the key first.
    EXPECT_EQ(CompareStoredValues(key, 2, record, 2, ftString, 1024, 0, full), 0);
    EXPECT_LT(CompareStoredValues(key, 3, record, 3, ftString, 1024, 0, full), 0);
}

}  // namespace
}  // namespace scrivello

#include "store/orbMemTable.h"

namespace scrivello {
namespace {

// A table with two integers, a string and a blob, and records made straight from values.
class RecordKeyOrderTest : public ::testing::Test {
  protected:
    // Fields in definition order: A and B integers, S a 20-character string (field number 3, as
    // checked below), and PIC a blob that field lists must refuse.
    void SetUp() override {
        TFieldDefs& defs = m_table.GetFieldDefs();
        defs.Add("A", ftInteger);
        defs.Add("B", ftInteger);
        defs.Add("S", ftString, 20);
        defs.Add("PIC", ftBlob);
        m_table.Open();
    }
    // Each record from Make is freed here, since none of them is ever stored.
    void TearDown() override {
        for (TRecord* record : m_records) m_table.Common().FreeRecordBlock(record, true, false);
    }

    // A record holding a, b and s; a null variant leaves the field null.
    TRecord* Make(const TVariant& a, const TVariant& b, const TVariant& s = TVariant::Null()) {
        // The block is never stored; PutFieldValue writes each value into it, and a null variant
        // leaves that field null.
        TRecord* record = m_table.Common().NewRecordBlock();
        m_records.push_back(record);
        m_table.PutFieldValue(record, m_table.FieldByName("A"), a);
        m_table.PutFieldValue(record, m_table.FieldByName("B"), b);
        m_table.PutFieldValue(record, m_table.FieldByName("S"), s);
        return record;
    }

    // Parses the field text with its option letters into a list, and returns only the sign.
    // maxFields 0 compares every field, and the test below shows that -1 does too.
    int Compare(const char* fields, const TRecord* key, const TRecord* record,
                TorbCompareMode mode = cmLexical, bool ignoreNull = false, bool partial = false,
                int maxFields = 0) {
        TorbFieldList list;
        BuildFieldList(m_table.FieldListSource(), list, fields);
        return Sign(CompareRecordKeys(m_table.Common(), list, maxFields, key, record, ignoreNull,
                                      partial, mode));
    }

    TorbMemTable m_table;
    std::vector<TRecord*> m_records;
};

// A null sorts before any value ascending and after it under the :D option, and two nulls are
// equal.
TEST_F(RecordKeyOrderTest, NullsComeFirstAscendingAndLastDescending) {
    TRecord* null = Make(TVariant::Null(), 1);
    TRecord* one = Make(1, 1);
    EXPECT_EQ(Compare("A", null, one), -1);
    EXPECT_EQ(Compare("A", one, null), 1);
    EXPECT_EQ(Compare("A", null, null), 0);
    EXPECT_EQ(Compare("A:D", null, one), 1);
    EXPECT_EQ(Compare("A:D", one, null), -1);
}

// The key has A null and B 5. Plain "A;B" orders it first against (7, 5), while "A:N" skips A and
// B ties. The ignoreNull argument skips A for every field, so B decides: 5 against 6 gives -1.
TEST_F(RecordKeyOrderTest, NullKeyFieldIsSkippedWhenIgnoringNulls) {
    TRecord* key = Make(TVariant::Null(), 5);
    EXPECT_EQ(Compare("A;B", key, Make(7, 5)), -1);
    EXPECT_EQ(Compare("A:N;B", key, Make(7, 5)), 0);
    EXPECT_EQ(Compare("A;B", key, Make(TVariant::Null(), 5), cmLexical, true), 0);
    EXPECT_EQ(Compare("A;B", key, Make(7, 6), cmLexical, true), -1);
    // Only the key side's null is skipped; every field skipped compares equal.
    EXPECT_EQ(Compare("A:N", key, Make(TVariant::Null(), 1)), 0);
    // B has no :N, so the record side's null B still sorts first against the key's 5.
    EXPECT_EQ(Compare("B;A:N", Make(7, TVariant::Null()), key), -1);
}

// "AB" is a prefix of "ABC", so S:P matches and B is never compared. An exact "AB" match goes on
// to B, where 9 against 1 gives 1. The partial argument acts like :P here.
TEST_F(RecordKeyOrderTest, PartialMatchOnAFieldEndsTheComparison) {
    TRecord* key = Make(1, 9, "AB");
    EXPECT_EQ(Compare("S:P;B", key, Make(1, 1, "ABC")), 0);
    EXPECT_EQ(Compare("S:P;B", key, Make(1, 1, "AB")), 1);  // whole match: B decides
    EXPECT_EQ(Compare("S;B", key, Make(1, 1, "ABC")), -1);
    EXPECT_EQ(Compare("S;B", key, Make(1, 1, "ABC"), cmLexical, false, true), 0);
    EXPECT_EQ(Compare("S:P", Make(1, 1, "ABC"), Make(1, 1, "AB")), 1);
}

struct TStopCase {
    TorbCompareMode Mode;
    int KeyA, KeyB, RecordA, RecordB;
    int Expected;
};

// Each field's result is tested against the mode alone. cmStopOnGreater returns at the first field
// giving 1, otherwise the last field's result. With (1, 9) against (2, 5), A gives -1 and B gives
// 1, so the result is 1.
TEST_F(RecordKeyOrderTest, StopModesTestEachFieldOnItsOwn) {
    const TStopCase cases[] = {
        {cmStopOnGreater, 1, 9, 2, 5, 1},   // second field greater, whatever the first gave
        {cmStopOnGreater, 1, 5, 2, 9, -1},  // no field greater: the last field's result
        {cmStopOnLess, 3, 9, 2, 5, 1},
        {cmStopOnLess, 3, 1, 2, 5, -1},
        {cmStopOnLessOrEqual, 3, 5, 2, 5, 0},
        {cmStopOnGreaterOrEqual, 1, 5, 1, 9, 0},
        {cmStopOnGreaterOrEqual, 0, 5, 1, 9, -1},
        {cmLexical, 1, 9, 2, 5, -1},
    };
    for (const TStopCase& c : cases) {
        EXPECT_EQ(Compare("A;B", Make(c.KeyA, c.KeyB), Make(c.RecordA, c.RecordB), c.Mode),
                  c.Expected)
            << "mode " << int(c.Mode) << " key " << c.KeyA << "," << c.KeyB;
    }
    // Stop modes compare in ascending sense even on descending fields.
    EXPECT_EQ(Compare("A:D;B:D", Make(1, 9), Make(2, 5), cmStopOnGreater), 1);
}

// A limit of 1 compares only A, which ties. A limit of 2, or -1, lets B decide, 9 against 5.
TEST_F(RecordKeyOrderTest, MaximumFieldCountLimitsTheWalk) {
    TRecord* key = Make(1, 9);
    TRecord* record = Make(1, 5);
    EXPECT_EQ(Compare("A;B", key, record, cmLexical, false, false, 1), 0);
    EXPECT_EQ(Compare("A;B", key, record, cmLexical, false, false, 2), 1);
    EXPECT_EQ(Compare("A;B", key, record, cmLexical, false, false, -1), 1);
}

// A null key or record, or an empty field list, compares as equal.
TEST_F(RecordKeyOrderTest, MissingRecordOrEmptyListIsEqual) {
    TRecord* record = Make(1, 2);
    EXPECT_EQ(Compare("A", nullptr, record), 0);
    EXPECT_EQ(Compare("A", record, nullptr), 0);
    EXPECT_EQ(Compare("", Make(5, 5), record), 0);
}

// The handler sees the field and its type in place of the built-in comparison. Leaving the result
// untouched gave equality here, and null fields are settled before the handler is called. The
// second handler returns record - key = 2 - 1 = 1, reversing the order.
TEST_F(RecordKeyOrderTest, CompareFieldsHandlerReplacesTheValueComparison) {
    int calls = 0;
    m_table.OnCompareFields = [&](TDataSet*, TField* field, const void*, const void*,
                                  TFieldType type, TorbifoOptions, bool&, int&) {
        ++calls;
        EXPECT_EQ(field, &m_table.FieldByName("A"));
        EXPECT_EQ(type, ftInteger);
    };
    EXPECT_EQ(Compare("A", Make(1, 0), Make(2, 0)), 0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Compare("A", Make(TVariant::Null(), 0), Make(2, 0)), -1);  // nulls never reach it
    EXPECT_EQ(calls, 1);
    m_table.OnCompareFields = [](TDataSet*, TField*, const void* key, const void* record,
                                 TFieldType, TorbifoOptions, bool&, int& result) {
        std::int32_t k = 0;
        std::int32_t r = 0;
        std::memcpy(&k, key, 4);
        std::memcpy(&r, record, 4);
        result = r - k;  // reversed order
    };
    EXPECT_EQ(Compare("A", Make(1, 0), Make(2, 0)), 1);
}

// Spaces are ignored and option letters read in either case: c is case-insensitive, d descending,
// n ignore null, p partial and l ignore locale, while x adds no option. A refused or unknown field
// throws but leaves the fields parsed before it in the list.
TEST_F(RecordKeyOrderTest, FieldListTakesOptionLettersAndRefusesUnsuitableFields) {
    TorbFieldList list;
    BuildFieldList(m_table.FieldListSource(), list, " a : cdx ; B:nPl ;S");
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list[0].Field, &m_table.FieldByName("A"));
    EXPECT_EQ(list[0].Options, mtifoCaseInsensitive | mtifoDescending);
    EXPECT_EQ(list[1].Options, mtifoIgnoreNull | mtifoPartial | mtifoIgnoreLocale);
    EXPECT_EQ(list[2].Options, 0);
    EXPECT_EQ(list[2].FieldNo, 3);

    try {
        BuildFieldList(m_table.FieldListSource(), list, "A;PIC;B");
        FAIL() << "a blob field was accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Can't index on field PIC");
    }
    EXPECT_EQ(list.Count(), 1);  // the fields before the refused one stay
    EXPECT_THROW(BuildFieldList(m_table.FieldListSource(), list, "A;NOPE"), EDatabaseError);

    BuildFieldList(m_table.FieldListSource(), list, "A:D;B;S");
    // Sets the option on the named fields and clears it on the others, so A loses the descending
    // flag it had from :D.
    SetFieldListOption(m_table.FieldListSource(), list, mtifoDescending, "B;S");
    EXPECT_EQ(list[0].Options, 0);
    EXPECT_EQ(list[1].Options, mtifoDescending);
    EXPECT_EQ(list[2].Options, mtifoDescending);
}

// Primary and expression add no compare option. Unique has no field-level option, so the reverse
// mapping drops it.
TEST(CompareOptionsTest, IndexOptionsMapToCompareOptions) {
    EXPECT_EQ(CompareOptionsFromIndexOptions({ixPrimary, ixExpression}), 0);
    EXPECT_EQ(CompareOptionsFromIndexOptions(
                  {ixUnique, ixDescending, ixCaseInsensitive, ixNonMaintained}),
              mtcoUnique | mtcoDescending | mtcoCaseInsensitive | mtcoNonMaintained);
    EXPECT_EQ(FieldOptionsFromCompareOptions(mtcoUnique | mtcoDescending | mtcoIgnoreLocale),
              mtifoDescending | mtifoIgnoreLocale);
}

// Long strings of a balanced table live in variable-length blocks; a buffer that holds only
// the marker compares with the stored record's value.
TEST(RecordKeyOrderVarLengthTest, BufferWithoutBlockUsesTheStoredValue) {
    // Under balanced performance the 40-character string is held in a variable-length block, as
    // the IsVarField check confirms.
    TorbMemTable table;
    table.GetFieldDefs().Add("S", ftString, 40);
    table.SetPerformance(mtpfBalanced);
    table.Open();
    table.Append();
    table.FieldByName("S").SetAsString("stored value");
    table.Post();
    TorbCommon& store = table.Common();
    ASSERT_TRUE(store.IsVarField(1));

    TRecord* stored = table.CurrentIndex().Record(0);
    // The clone without its block still carries the stored record's slot, so the comparison reads
    // the stored value. Setting the slot to -1 makes it throw.
    TRecord* buffer = store.CloneRecord(stored, false);
    TRecord* key = store.NewRecordBlock();
    table.PutFieldValue(key, table.FieldByName("S"), TVariant("stored value"));
    TorbFieldList list;
    BuildFieldList(table.FieldListSource(), list, "S");
    EXPECT_EQ(CompareRecordKeys(store, list, 0, key, buffer, false, false, cmLexical), 0);
    buffer->SlotNo = -1;
    try {
        CompareRecordKeys(store, list, 0, key, buffer, false, false, cmLexical);
        ADD_FAILURE() << "no error for an unstored buffer";
    } catch (const EMemTableInvalidRecord& e) {
        EXPECT_STREQ(e.what(), "Invalid record ");
    }
    store.FreeRecordBlock(buffer, true, false);
    store.FreeRecordBlock(key, true, false);
}

}  // namespace
}  // namespace scrivello
