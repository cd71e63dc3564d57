// The field classes: cutting text to size, per-class display widths, value encodings, range and
// conversion errors, validation, field numbering and calculated fields.

#include <gtest/gtest.h>

#include <cstring>

#include "db/Bcd.h"
#include "db/DateTime.h"
#include "db/TestDataSet.h"

namespace scrivello::testing {
namespace {

// Each test builds its own fields on the fixture's data set before opening it.
class FieldsTest : public ::testing::Test {
  protected:
    // Opens a data set with one field of the given type and starts a new record.
    TField& OneField(TFieldType type, int size = 0) {
        m_ds.GetFieldDefs().Add("F", type, size);
        m_ds.Open();
        m_ds.Append();
        return m_ds.FieldByName("F");
    }

    TTestDataSet m_ds;
};

// Field size, text written and text expected back from the field.
struct TCutCase {
    int size;
    const char* Input;
    const char* Stored;
};

// Names the case in test listings and failures.
void PrintTo(const TCutCase& c, std::ostream* os) {
    *os << c.size << " \"" << c.Input << "\"";
}

class StringCutTest : public FieldsTest, public ::testing::WithParamInterface<TCutCase> {};

// A cut value is still a value: the field must not report null.
TEST_P(StringCutTest, TextIsCutToTheSizeInCharacters) {
    TField& field = OneField(ftString, GetParam().size);
    field.SetAsString(GetParam().Input);
    EXPECT_EQ(field.AsString(), GetParam().Stored);
    EXPECT_FALSE(field.IsNull());
}

// The escaped cases check where the cut falls when the text contains multi-byte sequences; the
// last case shows an empty string stored as an empty, non-null value.
INSTANTIATE_TEST_SUITE_P(Sizes, StringCutTest,
                         ::testing::Values(TCutCase{5, "abc", "abc"}, TCutCase{2, "abc", "ab"},
                                           TCutCase{1, "\xc3\xa4x", "\xc3\xa4"},
                                           TCutCase{2, "\xc3\xa4x", "\xc3\xa4x"},
                                           TCutCase{2, "ab\xe2\x82\xac", "ab"},
                                           TCutCase{3, "ab\xe2\x82\xac!", "ab\xe2\x82\xac"},
                                           TCutCase{1, "\xf0\x9f\x98\x80z", "\xf0\x9f\x98\x80"},
                                           TCutCase{1, "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
                                           TCutCase{4, "", ""}));

// Sixty characters written into a size-50 string field come back as 50.
TEST_F(FieldsTest, FolderNameOfSixtyCharactersKeepsFifty) {
    TField& name = OneField(ftString, 50);
    name.SetAsString(std::string(60, 'x'));
    EXPECT_EQ(name.AsString().size(), 50u);
}

// String widths follow the size; the other classes have a fixed default. An explicit
// SetDisplayWidth overrides the default for every class.
TEST_F(FieldsTest, DisplayWidthDefaultsFollowTheFieldClass) {
    struct TCase {
        TFieldType Type;
        int size;
        int width;
    };
    const TCase cases[] = {
        {ftString, 50, 50},  {ftString, 3000, 3000}, {ftInteger, 0, 10}, {ftAutoInc, 0, 10},
        {ftDateTime, 0, 18}, {ftDate, 0, 10},        {ftTime, 0, 10},    {ftFloat, 0, 10},
        {ftSmallint, 0, 6},  {ftWord, 0, 5},         {ftBoolean, 0, 5},  {ftLargeint, 0, 15},
    };
    for (const TCase& c : cases) {
        // Fields are created without a data set, so only the class default is tested.
        const auto field = CreateField(c.Type, c.size);
        EXPECT_EQ(field->DisplayWidth(), c.width) << FieldTypeName(c.Type);
        field->SetDisplayWidth(7);
        EXPECT_EQ(field->DisplayWidth(), 7);
    }
}

TEST_F(FieldsTest, DisplayNameIsTheLabelOrElseTheName) {
    const auto field = CreateField(ftInteger);
    field->SetFieldName("FOLDER_ID");
    EXPECT_EQ(field->DisplayName(), "FOLDER_ID");
    field->SetDisplayLabel("Folder");
    EXPECT_EQ(field->DisplayName(), "Folder");
}

// The value 40252.75 has date part 40252 and fraction 0.75, which is 18 hours or 64800000 ms. D
// stores the day count 733846, T the milliseconds, DT the days times 86400000 plus those
// milliseconds. Reading back, D gives only the whole day and T only the fraction, while DT and TS
// return the full value.
TEST_F(FieldsTest, DateFieldsUseTheRecordEncodings) {
    m_ds.GetFieldDefs().Add("D", ftDate);
    m_ds.GetFieldDefs().Add("T", ftTime);
    m_ds.GetFieldDefs().Add("DT", ftDateTime);
    m_ds.GetFieldDefs().Add("TS", ftTimeStamp);
    m_ds.Open();
    m_ds.Append();
    const double when = 40252.75;
    for (const char* name : {"D", "T", "DT", "TS"}) {
        m_ds.FieldByName(name).SetAsDateTime(when);
    }
    std::int32_t day = 0;
    ASSERT_TRUE(m_ds.FieldByName("D").GetData(&day));
    EXPECT_EQ(day, 733846);
    std::int32_t msecs = 0;
    ASSERT_TRUE(m_ds.FieldByName("T").GetData(&msecs));
    EXPECT_EQ(msecs, 64800000);
    double total = 0;
    ASSERT_TRUE(m_ds.FieldByName("DT").GetData(&total));
    EXPECT_EQ(total, 733846.0 * 86400000 + 64800000);
    EXPECT_EQ(m_ds.FieldByName("D").AsDateTime(), 40252);
    EXPECT_EQ(m_ds.FieldByName("T").AsDateTime(), 0.75);
    EXPECT_EQ(m_ds.FieldByName("DT").AsDateTime(), when);
    EXPECT_EQ(m_ds.FieldByName("TS").AsDateTime(), when);
    EXPECT_EQ(m_ds.FieldByName("T").AsString(), "18:00:00");
    // Six hours gives the fraction 0.25 on the same day.
    m_ds.FieldByName("DT").SetAsString("2010-03-15 06:00");
    EXPECT_EQ(m_ds.FieldByName("DT").AsDateTime(), 40252.25);
}

// Smallint is read back as 16 bits and its range is part of the error text; Word refuses -1.
// Largeint takes a value beyond 32 bits. A bad integer text raises EConvertError, while an empty
// text sets null, which reads as 0 and as an empty string.
TEST_F(FieldsTest, NumbersAreStoredInTheirWidthAndCheckedAgainstTheirRange) {
    m_ds.GetFieldDefs().Add("S", ftSmallint);
    m_ds.GetFieldDefs().Add("W", ftWord);
    m_ds.GetFieldDefs().Add("I", ftInteger);
    m_ds.GetFieldDefs().Add("L", ftLargeint);
    m_ds.GetFieldDefs().Add("B", ftBoolean);
    // With size 2 the BCD value keeps two decimals, so 12.345 is stored as 12.35.
    m_ds.GetFieldDefs().Add("C", ftBCD, 2).SetPrecision(8);
    m_ds.Open();
    m_ds.Append();
    m_ds.FieldByName("S").SetAsInteger(-300);
    std::int16_t small = 0;
    m_ds.FieldByName("S").GetData(&small);
    EXPECT_EQ(small, -300);
    try {
        m_ds.FieldByName("S").SetAsInteger(40000);
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(
            e.what(),
            "40000 is not a valid value for field 'S'. The allowed range is -32768 to 32767");
    }
    EXPECT_THROW(m_ds.FieldByName("W").SetAsInteger(-1), EDatabaseError);
    m_ds.FieldByName("L").SetAsString("9000000000");
    EXPECT_EQ(m_ds.FieldByName("L").AsLargeInt(), 9000000000);
    try {
        m_ds.FieldByName("I").SetAsString("12a");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'12a' is not a valid integer value");
    }
    m_ds.FieldByName("I").SetAsString("");
    EXPECT_TRUE(m_ds.FieldByName("I").IsNull());
    EXPECT_EQ(m_ds.FieldByName("I").AsInteger(), 0);
    EXPECT_EQ(m_ds.FieldByName("I").AsString(), "");
    m_ds.FieldByName("B").SetAsString("true");
    EXPECT_TRUE(m_ds.FieldByName("B").AsBoolean());
    EXPECT_EQ(m_ds.FieldByName("B").AsString(), "True");
    m_ds.FieldByName("C").SetAsFloat(12.345);
    TBcd bcd;
    ASSERT_TRUE(m_ds.FieldByName("C").GetData(&bcd));
    EXPECT_EQ(BCDToText(bcd), "12.35");
    // Currency is read as the value times 10000: 12.35 gives 123500.
    EXPECT_EQ(m_ds.FieldByName("C").AsCurrency(), 123500);
    EXPECT_EQ(m_ds.FieldByName("C").AsVariant().Type(), varCurrency);
}

// The wide field counts UTF-16 units and the byte field counts bytes, each cut at its own size.
TEST_F(FieldsTest, WideStringsAndBytesKeepTheirEncodings) {
    m_ds.GetFieldDefs().Add("W", ftWideString, 3);
    m_ds.GetFieldDefs().Add("V", ftVarBytes, 4);
    m_ds.Open();
    m_ds.Append();
    auto& wide = dynamic_cast<TWideStringField&>(m_ds.FieldByName("W"));
    wide.SetAsString("ab\xf0\x9f\x98\x80");  // the pair would be split at 3 units: cut before it
    EXPECT_EQ(wide.AsWideString(), u"ab");
    // The raw buffer begins with a 4-byte length; "ab" is two 2-byte units, so it reads 4.
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(wide.DataSize()));
    ASSERT_TRUE(wide.GetData(raw.data()));
    std::int32_t byteCount = 0;
    std::memcpy(&byteCount, raw.data(), 4);
    EXPECT_EQ(byteCount, 4);
    // The explicit length keeps the embedded zero byte; size 4 drops only the fifth byte.
    m_ds.FieldByName("V").SetAsString(std::string("\x01\x00\x02\x03\x04", 5));
    EXPECT_EQ(m_ds.FieldByName("V").AsString(), std::string("\x01\x00\x02\x03", 4));
}

TEST_F(FieldsTest, VariantAssignmentConvertsAndNullClears) {
    TField& field = OneField(ftInteger);
    // The text "17" is converted on assignment, and the variant read back is an integer.
    field.SetAsVariant(TVariant("17"));
    EXPECT_EQ(field.AsInteger(), 17);
    EXPECT_EQ(field.AsVariant().Type(), varInteger);
    field.SetAsVariant(TVariant::Null());
    EXPECT_TRUE(field.IsNull());
    EXPECT_TRUE(field.AsVariant().IsNull());
}

// OnValidate is installed after the first write. It sees the new value, and when it throws, the
// field keeps the old one: 5 survives the refused 50.
TEST_F(FieldsTest, ValidationSeesTheNewValueAndMayRefuseIt) {
    TField& field = OneField(ftInteger);
    field.SetAsInteger(1);
    field.OnValidate = [](TField& f) {
        if (f.AsInteger() > 10) {
            throw EDatabaseError("too big");
        }
    };
    field.SetAsInteger(5);
    EXPECT_EQ(field.AsInteger(), 5);
    EXPECT_THROW(field.SetAsInteger(50), EDatabaseError);
    EXPECT_EQ(field.AsInteger(), 5);
}

// Numbers follow a depth-first walk: ADT's children X and Y come right after it, and the array of
// size 2 gets one field per element. FieldCount counts only top-level fields A, ADT, ARR and B, so
// 4, while FieldByNumber reaches nested ones.
TEST_F(FieldsTest, FieldsAreNumberedDepthFirstWithArrayElementsEach) {
    TFieldDefs& defs = m_ds.GetFieldDefs();
    defs.Add("A", ftInteger);
    TFieldDef& adt = defs.Add("ADT", ftADT);
    adt.ChildDefs().Add("X", ftInteger);
    adt.ChildDefs().Add("Y", ftString, 4);
    TFieldDef& array = defs.Add("ARR", ftArray, 2);
    array.ChildDefs().Add("E", ftSmallint);
    defs.Add("B", ftInteger);
    m_ds.Open();
    std::vector<std::pair<std::string, int>> numbers;
    for (const TField* field : m_ds.FieldList()) {
        numbers.emplace_back(field->FieldName(), field->FieldNo());
    }
    const std::vector<std::pair<std::string, int>> expected = {
        {"A", 1},   {"ADT", 2},    {"X", 3},      {"Y", 4},
        {"ARR", 5}, {"ARR[0]", 6}, {"ARR[1]", 7}, {"B", 8}};
    EXPECT_EQ(numbers, expected);
    EXPECT_EQ(m_ds.FieldCount(), 4);
    EXPECT_EQ(m_ds.FieldByNumber(7)->FieldName(), "ARR[1]");
    EXPECT_EQ(m_ds.FieldByNumber(3)->ParentField(), m_ds.FindField("ADT"));
}

// TWICE is calculated: it gets a number below 1 and is filled by OnCalcFields when the row is
// fetched, 21 times 2 giving 42. The 5 bytes of calculated space belong to TWICE alone. Fields
// added by hand are not default fields and remain after Close.
TEST_F(FieldsTest, CalculatedFieldsHaveNoNumberAndAreComputedOnFetch) {
    auto id = CreateField(ftInteger);
    id->SetFieldName("ID");
    m_ds.AddField(std::move(id));
    auto twice = CreateField(ftInteger);
    twice->SetFieldName("TWICE");
    twice->SetFieldKind(fkCalculated);
    m_ds.AddField(std::move(twice));
    m_ds.OnCalcFields = [](TDataSet& d) {
        d.FieldByName("TWICE").SetAsInteger(d.FieldByName("ID").AsInteger() * 2);
    };
    m_ds.AddRow({TTestDataSet::Int(21)});
    m_ds.Open();
    EXPECT_FALSE(m_ds.DefaultFields());
    EXPECT_EQ(m_ds.FieldByName("ID").FieldNo(), 1);
    EXPECT_LT(m_ds.FieldByName("TWICE").FieldNo(), 1);
    EXPECT_EQ(m_ds.CalcFieldsSize(), 5);
    EXPECT_EQ(m_ds.FieldByName("TWICE").AsInteger(), 42);
    m_ds.Close();
    EXPECT_EQ(m_ds.FieldCount(), 2);
}

// Only the data field NAME yields a definition, with its size, required flag and read-only
// attribute; the calculated field C yields none.
TEST_F(FieldsTest, FieldDefinitionsAreRebuiltFromFieldObjects) {
    auto name = CreateField(ftString, 50);
    name->SetFieldName("NAME");
    name->SetRequired(true);
    name->SetReadOnly(true);
    m_ds.AddField(std::move(name));
    auto calc = CreateField(ftInteger);
    calc->SetFieldName("C");
    calc->SetFieldKind(fkCalculated);
    m_ds.AddField(std::move(calc));
    // Exposes the protected InitFieldDefsFromFields for the test.
    struct TAccess : TTestDataSet {
        using TDataSet::InitFieldDefsFromFields;
    };
    static_cast<TAccess&>(m_ds).InitFieldDefsFromFields();
    ASSERT_EQ(m_ds.GetFieldDefs().Count(), 1);
    const TFieldDef& def = m_ds.GetFieldDefs()[0];
    EXPECT_EQ(def.Name(), "NAME");
    EXPECT_EQ(def.Size(), 50);
    EXPECT_TRUE(def.Required());
    EXPECT_TRUE(def.Attributes().Contains(faReadonly));
}

// Name comparison ignores case, so "a" collides with "A", and the message quotes the new name.
TEST_F(FieldsTest, DuplicateNamesAreRefused) {
    m_ds.GetFieldDefs().Add("A", ftInteger);
    try {
        m_ds.GetFieldDefs().Add("a", ftString, 5);
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Duplicate name 'a' in FieldDefs");
    }
}

// Names are trimmed, looked up without regard to case and returned in list order. ExtractFieldName
// advances pos past each separator; the empty segment between the two semicolons yields "", and
// pos ends at 4, the length of "X;;Y".
TEST_F(FieldsTest, FieldNameListsAreSplitAndTrimmed) {
    m_ds.GetFieldDefs().Add("A", ftInteger);
    m_ds.GetFieldDefs().Add("B", ftInteger);
    m_ds.Open();
    std::vector<TField*> list;
    m_ds.GetFieldList(list, " b ; A");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->FieldName(), "B");
    EXPECT_EQ(list[1]->FieldName(), "A");
    std::size_t pos = 0;
    EXPECT_EQ(ExtractFieldName("X;;Y", pos), "X");
    EXPECT_EQ(ExtractFieldName("X;;Y", pos), "");
    EXPECT_EQ(ExtractFieldName("X;;Y", pos), "Y");
    EXPECT_EQ(pos, 4u);
}

}  // namespace
}  // namespace scrivello::testing
