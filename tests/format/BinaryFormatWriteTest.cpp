/*
 * Pins the binary stream format's output to exact bytes and reads the same bytes back. Each test
 * fills a TFakeStreamTable, saves it through the Save helper into a memory stream, and compares
 * the whole result, its tail, or fragments found anywhere against hex text turned into bytes by
 * Bytes. Some tests then run RunLoad on a fresh table to check that the values, statuses and
 * counters come back. Flag members of the format (sfDeltas, sfData, sfUsingIndex, sfDef and
 * others) are overwritten between two saves of the same table to show what each one adds or
 * removes.
 */
#include <gtest/gtest.h>

#include "format/FakeStreamTable.h"
#include "format/FormatTestSupport.h"
#include "format/orbMemBinaryStreamFormat.h"

namespace scrivello {
namespace {

using test::Bytes;
using test::Hex;
using test::TFakeRow;
using test::TFakeStreamTable;

// Both the write test and the read test use this 189-byte file, so the bytes the writer produces
// and the bytes the reader accepts are held to the same text.
constexpr const char* kExampleFile =
    "54 50 46 30 03 FB 00 01"
    " 06 09 46 4F 4C 44 45 52 5F 49 44 06 07 41 75 74 6F 49 6E 63 02 00"
    " 06 09 46 4F 4C 44 45 52 5F 49 44 06 00 02 0A 09 08 06 04 44 61 74 61 06 00"
    " 06 04 4E 41 4D 45 06 06 53 74 72 69 6E 67 02 32 06 04 4E 41 4D 45 06 00 02 32 09 08 06 04"
    " 44 61 74 61 06 00"
    " 06 0C 44 41 54 45 5F 43 52 45 41 54 45 44 06 08 44 61 74 65 54 69 6D 65 02 00 06 0C 44 41"
    " 54 45 5F 43 52 45 41 54 45 44 06 00 02 12 09 08 06 04 44 61 74 61 06 00"
    " 00 01 00 01 02 03 02 0E 02 01 02 0B 00"
    " 01 01 02 00 08 02 01 08 06 07 47 65 6E 65 72 61 6C 08 05 00 00 00 00 00 C0 3C 9D 0E 40 00 00";

// Takes the base format type so a format whose flags a test has changed can be passed, and returns
// a copy of the stream's bytes so the string outlives the local stream.
std::string Save(TorbCustomBinaryStreamFormat& format, TFakeStreamTable& table) {
    TMemoryStream stream;
    format.RunSave(table, stream);
    return std::string(stream.View());
}

TEST(BinaryFormatWriteTest, FoldersExampleIsWrittenByteForByte) {
    TFakeStreamTable table;
    test::MakeFoldersTable(table);
    // The three values follow the field order that MakeFoldersTable defines.
    table.AddRow({std::int32_t{1}, std::string("General"), 40252.75});
    TorbBinaryStreamFormat format;
    const std::string bytes = Save(format, table);
    // Checking the size first gives a short failure message before the long hex comparison.
    EXPECT_EQ(bytes.size(), 189u);
    EXPECT_EQ(Hex(bytes), Hex(Bytes(kExampleFile)));
    // The table's own save counters are checked as well: one record went out, and the save was not
    // cut short.
    EXPECT_EQ(table.SavedRecordCount, 1);
    EXPECT_TRUE(table.SavedCompletely);
}

TEST(BinaryFormatWriteTest, FoldersExampleReadsBackToTheSameTable) {
    TFakeStreamTable table;
    // A field and a row that are not in the file are put in first, so the asserts below show that
    // loading replaces both the definitions and the rows.
    table.AddFieldInfo(test::FieldOf("OLD", ftInteger, 0, 10, false));
    table.AddRow({std::int32_t{7}});
    TMemoryStream stream(Bytes(kExampleFile));
    TorbBinaryStreamFormat format;
    format.RunLoad(table, stream);
    ASSERT_EQ(table.Fields.size(), 3u);
    EXPECT_EQ(table.Fields[0].FieldName, "FOLDER_ID");
    EXPECT_EQ(table.Fields[0].DataType, ftAutoInc);
    EXPECT_EQ(table.Fields[1].Size, 50);
    EXPECT_EQ(table.Fields[2].DisplayWidth, 18);
    EXPECT_TRUE(table.Fields[2].Required);
    ASSERT_EQ(table.StoredCount(), 1u);
    EXPECT_EQ(table.Row(0), (TFakeRow{std::int32_t{1}, std::string("General"), 40252.75}));
    EXPECT_EQ(table.AutoIncMax, 1);
    EXPECT_TRUE(table.LoadedCompletely);
    EXPECT_EQ(table.LoadedRecordCount, 1);
    // Position 189 is the full file length, so the reader consumed every byte and read nothing
    // past the end.
    EXPECT_EQ(stream.Position(), 189);
}

TEST(BinaryFormatWriteTest, DetailRowsFileHasItsShape) {
    TFakeStreamTable table;
    test::MakeDetailsTable(table);
    // A 300-character text and a two-byte UTF-8 character exercise the two string items whose
    // fragments are searched for below.
    table.AddRow({std::int32_t{0}, std::int32_t{1}, std::string(300, 'x')});
    table.AddRow({std::int32_t{1}, std::int32_t{1}, std::string("caf\xC3\xA9")});
    TorbBinaryStreamFormat format;
    const std::string bytes = Save(format, table);
    // Each find only asks that a fragment appears somewhere, so these checks do not depend on
    // where it sits in the file.
    EXPECT_NE(bytes.find(Bytes("06 04 54 45 58 54 06 06 53 74 72 69 6E 67 03 B8 0B 06 04 54 45 58 "
                               "54 06 00 03 B8 0B 08 08")),
              std::string::npos);
    EXPECT_NE(bytes.find(Bytes("00 01 00 01 02 03 02 0E 02 03 02 01 00 01")), std::string::npos);
    EXPECT_NE(bytes.find(Bytes("08 0C 2C 01 00 00 78 78")), std::string::npos);
    EXPECT_NE(bytes.find(Bytes("08 14 05 00 00 00 63 61 66 C3 A9 00")), std::string::npos);
}

TEST(BinaryFormatWriteTest, EmptyTableIsDefinitionsAndAnEmptyRecordList) {
    TFakeStreamTable table;
    test::MakeFoldersTable(table);
    TorbBinaryStreamFormat format;
    const std::string bytes = Save(format, table);
    const std::string example = Bytes(kExampleFile);
    // The first 158 bytes of the example are the definitions alone, so an empty table must write
    // exactly those bytes and then the two bytes of an empty record list; the remaining 31 bytes
    // of the example hold its one row.
    EXPECT_EQ(bytes, example.substr(0, 158) + Bytes("01 00"));

    TFakeStreamTable loaded;
    TMemoryStream stream(bytes);
    format.RunLoad(loaded, stream);
    EXPECT_EQ(loaded.Fields.size(), 3u);
    EXPECT_EQ(loaded.StoredCount(), 0u);
    // The table is open even though no record was read.
    EXPECT_TRUE(loaded.Active);
}

// One field, one value: the bytes of the record and what reading them gives back.
struct TValueCase {
    // Also the test's name, through PrintTo and the instantiation's name generator, so it may hold
    // only letters, digits and underscores.
    const char* Name;
    TFieldType Type;
    // Passed to FieldOf as the field size; string cases need it large enough for their text.
    int size;
    // std::nullopt writes a null value.
    std::optional<test::TFakeValue> Value;
    std::string RecordHex;  // the bytes after the record's status
    // Can differ from Value: a zero date-time or time is written as a value but comes back as
    // null.
    std::optional<test::TFakeValue> ReadBack;
};

// Names the case in test listings and failures.
void PrintTo(const TValueCase& c, std::ostream* os) {
    *os << c.Name;
}

class BinaryFormatValueTest : public ::testing::TestWithParam<TValueCase> {};

// Saves a table of one field and one row, checks the tail of the output, then loads it into a
// fresh table and compares the single value.
TEST_P(BinaryFormatValueTest, IsWrittenAndReadAsSpecified) {
    const TValueCase& c = GetParam();
    TFakeStreamTable table;
    table.AddFieldInfo(test::FieldOf("F", c.Type, c.size, 10, false));
    table.AddRow({c.Value});
    TorbBinaryStreamFormat format;
    const std::string bytes = Save(format, table);
    // The case's record bytes are framed by the fixed bytes that surround one record in a
    // one-record list.
    const std::string expected = Bytes("01 01 02 00") + Bytes(c.RecordHex) + Bytes("00 00");
    // Without this, bytes.size() - expected.size() would wrap around as an unsigned value whenever
    // the save came out shorter than expected.
    ASSERT_GE(bytes.size(), expected.size());
    EXPECT_EQ(Hex(bytes.substr(bytes.size() - expected.size())), Hex(expected));

    TFakeStreamTable loaded;
    TMemoryStream stream(bytes);
    format.RunLoad(loaded, stream);
    ASSERT_EQ(loaded.StoredCount(), 1u);
    EXPECT_EQ(loaded.Row(0)[0], c.ReadBack);
}

// Lengths 255 and 256 fall on either side of the switch from the short string item (String255
// case) to the long one (LongStringUsesTheLongItem).
const std::string kText255(255, 'a');
const std::string kText256(256, 'b');

INSTANTIATE_TEST_SUITE_P(
    Cases, BinaryFormatValueTest,
    ::testing::Values(
        TValueCase{"IntegerMinus129", ftInteger, 0, std::int32_t{-129}, "08 03 7F FF",
                   std::int32_t{-129}},
        TValueCase{"Integer127", ftInteger, 0, std::int32_t{127}, "08 02 7F", std::int32_t{127}},
        TValueCase{"Integer65536", ftInteger, 0, std::int32_t{65536}, "08 04 00 00 01 00",
                   std::int32_t{65536}},
        TValueCase{"Null", ftInteger, 0, std::nullopt, "09", std::nullopt},
        TValueCase{"String255", ftString, 300, kText255, "08 06 FF " + test::Hex(kText255),
                   kText255},
        TValueCase{"Utf8String", ftString, 20, std::string("\xC3\xA9"), "08 14 02 00 00 00 C3 A9",
                   std::string("\xC3\xA9")},
        TValueCase{"DateTimeZeroReadsAsNull", ftDateTime, 0, 0.0,
                   "08 05 00 00 00 00 00 00 00 00 00 00", std::nullopt},
        TValueCase{"TimeZeroReadsAsNull", ftTime, 0, 0.0, "08 05 00 00 00 00 00 00 00 00 00 00",
                   std::nullopt},
        TValueCase{"Currency", ftCurrency, 0, std::int64_t{125000},
                   "08 05 00 00 00 00 00 00 00 C8 02 40", std::int64_t{125000}},
        TValueCase{"Boolean", ftBoolean, 0, true, "08 09", true},
        TValueCase{"Float", ftFloat, 0, -2.0, "08 05 00 00 00 00 00 00 00 80 00 C0", -2.0},
        TValueCase{"WideStringIsUtf8TakenAs8Bit", ftWideString, 10, std::string("\xC3\xA9"),
                   "08 14 04 00 00 00 C3 83 C2 A9", std::string("\xC3\xA9")},
        TValueCase{"BlobBytes", ftBlob, 0, std::string("\x00\xE9\x01", 3),
                   "08 14 04 00 00 00 00 C3 A9 01", std::string("\x00\xE9\x01", 3)}),
    [](const ::testing::TestParamInfo<TValueCase>& info) { return std::string(info.param.Name); });

TEST(BinaryFormatWriteTest, LongStringUsesTheLongItem) {
    TFakeStreamTable table;
    // A size of 3000 keeps the 256-character text from being cut to the field size.
    table.AddFieldInfo(test::FieldOf("F", ftString, 3000, 10, false));
    table.AddRow({kText256});
    TorbBinaryStreamFormat format;
    const std::string bytes = Save(format, table);
    // kText256 is appended as raw characters, not as hex, because it is the text itself.
    EXPECT_NE(bytes.find(Bytes("08 0C 00 01 00 00") + kText256 + Bytes("00 00")),
              std::string::npos);
}

// Only the newest version of the modified row goes out by default; with deltas saved and not
// filtered, both older versions and the deleted row are written and read back as prior versions.
TEST(BinaryFormatWriteTest, ModifiedStatusAndOlderVersionsUnderDeltas) {
    TFakeStreamTable table;
    table.AddFieldInfo(test::FieldOf("N", ftInteger, 0, 10, false));
    TRecord* modified = table.AddRow({std::int32_t{5}}, csModified);
    table.AddOlderVersion(modified, {std::int32_t{4}}, csUnmodified);
    TRecord* deleted = table.AddRow({std::int32_t{6}}, csDeleted);
    table.AddOlderVersion(deleted, {std::int32_t{6}}, csInserted);

    TorbBinaryStreamFormat format;
    std::string bytes = Save(format, table);
    // The deleted record whose oldest version was an insertion is left out.
    EXPECT_EQ(Hex(bytes.substr(bytes.size() - 9)), "01 01 02 01 08 02 05 00 00");
    // Both delta flags are set together, because this expected output keeps the deleted row that
    // the default save leaves out.
    format.sfDeltas = {sfSaveDeltas};
    format.sfDontFilterDeltas = {sfSaveDontFilterDeltas};
    bytes = Save(format, table);
    const std::string records =
        Bytes("01 01 02 01 08 02 05 02 00 08 02 04 00 01 02 03 08 02 06 02 02 08 02 06 00 00");
    EXPECT_EQ(Hex(bytes.substr(bytes.size() - records.size())), Hex(records));

    TFakeStreamTable loaded;
    TMemoryStream stream(bytes);
    format.RunLoad(loaded, stream);
    ASSERT_EQ(loaded.StoredCount(), 2u);
    EXPECT_EQ(loaded.Slots[0]->ChangeStatus, csModified);
    ASSERT_NE(loaded.Slots[0]->PriorVersion, nullptr);
    EXPECT_EQ(loaded.Slots[0]->PriorVersion->ChangeStatus, csUnmodified);
    EXPECT_EQ(loaded.Slots[1]->ChangeStatus, csDeleted);
}

// Without sfSaveData the data fields are left out too: only the statuses remain.
TEST(BinaryFormatWriteTest, WithoutSaveDataOnlyChangedRecordsAreWritten) {
    TFakeStreamTable table;
    table.AddFieldInfo(test::FieldOf("N", ftInteger, 0, 10, false));
    table.AddRow({std::int32_t{1}});
    table.AddRow({std::int32_t{2}}, csModified);
    TorbBinaryStreamFormat format;
    format.sfData = {sfLoadData};
    // Leaving only the load flag switches off the saving of data, so the unmodified first row is
    // not written at all.
    const std::string bytes = Save(format, table);
    EXPECT_EQ(Hex(bytes.substr(bytes.size() - 6)), Hex(Bytes("01 01 02 01 00 00")));
}

TEST(BinaryFormatWriteTest, RecordsFollowTheCurrentIndexUnlessUsingIndexIsOff) {
    TFakeStreamTable table;
    table.AddFieldInfo(test::FieldOf("N", ftInteger, 0, 10, false));
    table.AddRow({std::int32_t{1}});
    table.AddRow({std::int32_t{2}});
    // The index lists stored row 1 first, so the value 2 is written before the value 1.
    table.IndexOrder = {1, 0};
    TorbBinaryStreamFormat format;
    std::string bytes = Save(format, table);
    EXPECT_EQ(Hex(bytes.substr(bytes.size() - 16)),
              Hex(Bytes("01 01 02 00 08 02 02 00 01 02 00 08 02 01 00 00")));
    // With the index flag cleared, the rows go out in stored order.
    format.sfUsingIndex = {};
    bytes = Save(format, table);
    EXPECT_EQ(Hex(bytes.substr(bytes.size() - 16)),
              Hex(Bytes("01 01 02 00 08 02 01 00 01 02 00 08 02 02 00 00")));
}

TEST(BinaryFormatWriteTest, SaveLimitStopsAndMarksTheSaveIncomplete) {
    TFakeStreamTable table;
    table.AddFieldInfo(test::FieldOf("N", ftInteger, 0, 10, false));
    for (int i = 0; i < 3; ++i) table.AddRow({std::int32_t{i}});
    // With three rows and a limit of 2, the save stops after two records and reports itself as
    // incomplete.
    table.SaveLimitSetting = 2;
    TorbBinaryStreamFormat format;
    Save(format, table);
    EXPECT_EQ(table.SavedRecordCount, 2);
    EXPECT_FALSE(table.SavedCompletely);
}

TEST(BinaryFormatWriteTest, IndexDefinitionsAndOptionalSections) {
    TFakeStreamTable table;
    table.AddFieldInfo(test::FieldOf("N", ftInteger, 0, 10, false));
    table.IndexDefs.push_back({"", "", "N", true, true, false, false, true});
    TorbBinaryStreamFormat format;
    std::string bytes = Save(format, table);
    EXPECT_NE(
        bytes.find(Bytes("00 01 06 00 06 01 4E 06 09 3C 50 72 69 6D 61 72 79 3E 09 08 08 09 00")),
        std::string::npos);
    // Keeping only the load flags of these three sections leaves 13 bytes: the fixed start of the
    // file and the empty sections.
    format.sfDef = {sfLoadDef};
    format.sfIndexDef = {sfLoadIndexDef};
    format.sfDataTypeHeader = {sfLoadDataTypeHeader};
    bytes = Save(format, table);
    EXPECT_EQ(Hex(bytes), Hex(Bytes("54 50 46 30 03 FB 00 01 00 01 00 01 00")));
}

TEST(BinaryFormatWriteTest, KindNamesAreWrittenOnlyWithSaveFieldKind) {
    TFakeStreamTable table;
    auto info = test::FieldOf("C", ftInteger, 0, 10, false);
    info.Kind = fkInternalCalc;
    table.AddFieldInfo(info);
    TorbBinaryStreamFormat format;
    // With the default flags, the field kind's name appears in the output.
    EXPECT_NE(Save(format, table).find("InternalCalc"), std::string::npos);
    format.sfFieldKind = {};
    const std::string bytes = Save(format, table);
    EXPECT_EQ(bytes.find("InternalCalc"), std::string::npos);
    // The test still expects "Data" to appear in the output when the kind flag is cleared.
    EXPECT_NE(bytes.find("Data"), std::string::npos);
}

}  // namespace
}  // namespace scrivello
