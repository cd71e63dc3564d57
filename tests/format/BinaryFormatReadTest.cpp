/*
 * Checks that the binary stream format reads files into a fake stream table. Hand-built files of
 * each format version, written as hexadecimal text and turned into bytes by Bytes, must yield the
 * same two fields and two records and be read to the end. The other tests write a file with
 * RunSave and read it back with RunLoad. They cover a load limit, rejected records, records placed
 * in existing fields by position, positions that are skipped, index definitions, and a stream that
 * ends inside a record. The last test checks the fixed version text and the buffer size.
 */
#include <gtest/gtest.h>

#include "format/FakeStreamTable.h"
#include "format/FormatTestSupport.h"
#include "format/orbMemBinaryStreamFormat.h"
#include "store/orbErrors.h"

namespace scrivello {
namespace {

using test::Bytes;
using test::TFakeRow;
using test::TFakeStreamTable;

// Two fields N (Integer) and S (String of 10) written by each version of the format, with
// the records (5, "A") and (null or 0, "BC").
struct TVersionCase {
    // Name names the instance, a false Header clears sfDataTypeHeader before loading, and Second
    // is the second record as that version reads it.
    const char* Name;
    std::string File;
    bool Header;
    TFakeRow Second;
};

// Names the case in test listings and failures.
void PrintTo(const TVersionCase& c, std::ostream* os) {
    *os << c.Name;
}

// Pieces of the version files as hexadecimal text; each case joins them in the order its version
// lays them out.
const std::string kSig = "54 50 46 30 ";
const std::string kFieldN = "06 01 4E 06 07 49 6E 74 65 67 65 72 02 00 06 01 4E 06 00 02 0A 08 08 ";
const std::string kFieldS = "06 01 53 06 06 53 74 72 69 6E 67 02 0A 06 01 53 06 00 02 0A 08 08 ";
const std::string kData = "06 04 44 61 74 61 ";
const std::string kEmptyIndexes = "01 00 ";
const std::string kHeader = "01 02 02 02 03 02 01 00 ";

// The three oldest versions read the second record's N as 0 and the later ones read it as null,
// which Second records; the files from Version250 on carry further pieces after each field
// definition.
std::vector<TVersionCase> VersionCases() {
    return {
        {"Version100",
         kSig + "01 " + kFieldN + kFieldS + "00 " + "01 02 05 06 01 41 02 00 06 02 42 43 00", false,
         TFakeRow{std::int32_t{0}, std::string("BC")}},
        {"Version200",
         kSig + "03 C8 00 01 " + kFieldN + kFieldS + "00 " + kEmptyIndexes + kHeader +
             "01 02 05 06 01 41 02 00 06 02 42 43 00",
         true, TFakeRow{std::int32_t{0}, std::string("BC")}},
        {"Version230",
         kSig + "03 E6 00 01 " + kFieldN + kFieldS + "00 " + kEmptyIndexes + kHeader +
             "01 01 02 00 02 05 06 01 41 00 01 02 00 02 00 06 02 42 43 00 00",
         true, TFakeRow{std::int32_t{0}, std::string("BC")}},
        {"Version249",
         kSig + "03 F9 00 01 " + kFieldN + kFieldS + "00 " + kEmptyIndexes + kHeader +
             "01 01 02 00 08 02 05 08 06 01 41 00 01 02 00 09 08 06 02 42 43 00 00",
         true, TFakeRow{std::nullopt, std::string("BC")}},
        {"Version250",
         kSig + "03 FA 00 01 " + kFieldN + kData + kFieldS + kData + "00 " + kEmptyIndexes +
             kHeader + "01 01 02 00 08 02 05 08 06 01 41 00 01 02 00 09 08 06 02 42 43 00 00",
         true, TFakeRow{std::nullopt, std::string("BC")}},
        {"Version300ReadAs251",
         kSig + "03 2C 01 01 " + kFieldN + kData + "06 00 " + kFieldS + kData + "06 00 00 " +
             kEmptyIndexes + kHeader +
             "01 01 02 00 08 02 05 08 06 01 41 00 01 02 00 09 08 06 02 42 43 00 00",
         true, TFakeRow{std::nullopt, std::string("BC")}},
    };
}

class BinaryFormatVersionTest : public ::testing::TestWithParam<TVersionCase> {};

TEST_P(BinaryFormatVersionTest, OlderFilesAreRead) {
    const TVersionCase& c = GetParam();
    TFakeStreamTable table;
    TorbBinaryStreamFormat format;
    // The oldest file has no data type header, so the format must not expect one.
    if (!c.Header) format.sfDataTypeHeader = {};
    TMemoryStream stream(Bytes(c.File));
    format.RunLoad(table, stream);
    ASSERT_EQ(table.Fields.size(), 2u);
    EXPECT_EQ(table.Fields[0].DataType, ftInteger);
    EXPECT_EQ(table.Fields[1].Size, 10);
    EXPECT_EQ(table.Fields[1].Kind, fkData);
    ASSERT_EQ(table.StoredCount(), 2u);
    EXPECT_EQ(table.Row(0), (TFakeRow{std::int32_t{5}, std::string("A")}));
    EXPECT_EQ(table.Row(1), c.Second);
    // The whole file must be consumed, leaving no bytes unread.
    EXPECT_EQ(stream.Position(), stream.Size());
}

// Each instance is named after the case's Name, which must therefore be a valid test name.
INSTANTIATE_TEST_SUITE_P(All, BinaryFormatVersionTest, ::testing::ValuesIn(VersionCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

// Saves three records, (1, bbbbb), (2, ccccc) and (3, ddddd), whose text is longer than the size S
// is given, and returns the written bytes.
std::string ThreeRecordFile() {
    TFakeStreamTable table;
    table.AddFieldInfo(test::FieldOf("N", ftInteger, 0, 10, false));
    table.AddFieldInfo(test::FieldOf("S", ftString, 3, 3, false));
    for (int i = 1; i <= 3; ++i)
        table.AddRow({std::int32_t{i}, std::string(5, static_cast<char>('a' + i))});
    TorbBinaryStreamFormat format;
    TMemoryStream stream;
    format.RunSave(table, stream);
    return std::string(stream.View());
}

TEST(BinaryFormatReadTest, LoadLimitStopsQuietlyAndMarksTheLoadIncomplete) {
    TFakeStreamTable table;
    // With a limit of one record, loading stops after the first record without an error and
    // LoadedCompletely is false.
    table.LoadLimitSetting = 1;
    TorbBinaryStreamFormat format;
    TMemoryStream stream(ThreeRecordFile());
    format.RunLoad(table, stream);
    EXPECT_EQ(table.StoredCount(), 1u);
    EXPECT_EQ(table.LoadedRecordCount, 1);
    EXPECT_FALSE(table.LoadedCompletely);
}

TEST(BinaryFormatReadTest, StringsLongerThanTheFieldAreCutOnAssignment) {
    TFakeStreamTable table;
    TorbBinaryStreamFormat format;
    TMemoryStream stream(ThreeRecordFile());
    format.RunLoad(table, stream);
    ASSERT_EQ(table.StoredCount(), 3u);
    // The third record's ddddd is cut to S's three characters.
    EXPECT_EQ(table.Row(2), (TFakeRow{std::int32_t{3}, std::string("ddd")}));
}

TEST(BinaryFormatReadTest, WithoutLoadDefRecordsGoToTheExistingFieldsByPosition) {
    TFakeStreamTable table;
    table.AddFieldInfo(test::FieldOf("A", ftInteger, 0, 10, false));
    table.AddFieldInfo(test::FieldOf("B", ftString, 2, 2, false));
    table.AddRow({std::int32_t{9}, std::string("zz")});
    TorbBinaryStreamFormat format;
    // Without the load-definition option the table keeps its fields A and B. The three records
    // follow its own record, so the first loaded one is row 1, with bbbbb cut to B's two
    // characters.
    format.sfDef = {sfSaveDef};
    TMemoryStream stream(ThreeRecordFile());
    format.RunLoad(table, stream);
    EXPECT_EQ(table.Fields[0].FieldName, "A");
    ASSERT_EQ(table.StoredCount(), 4u);  // appended to what the store held
    EXPECT_EQ(table.Row(1), (TFakeRow{std::int32_t{1}, std::string("bb")}));
}

TEST(BinaryFormatReadTest, RejectedRecordsAreNotStored) {
    TFakeStreamTable table;
    int seen = 0;
    // The handler rejects only the second record: all three are offered, but only two are stored
    // and counted.
    table.OnLoadRecord = [&] { return ++seen != 2; };
    TorbBinaryStreamFormat format;
    TMemoryStream stream(ThreeRecordFile());
    format.RunLoad(table, stream);
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(table.StoredCount(), 2u);
    EXPECT_EQ(table.LoadedRecordCount, 2);
}

// A is hidden in the table, and with these options it is not loaded. Its saved value is skipped,
// so A stays null and B gets 42, both with and without the data type header.
TEST(BinaryFormatReadTest, PositionsThatAreNotLoadedAreSkippedWithOrWithoutHeader) {
    for (const bool header : {true, false}) {
        TFakeStreamTable source;
        source.AddFieldInfo(test::FieldOf("A", ftString, 10, 10, false));
        source.AddFieldInfo(test::FieldOf("B", ftInteger, 0, 10, false));
        source.AddRow({std::string("hidden"), std::int32_t{42}});
        TorbBinaryStreamFormat format;
        if (!header) format.sfDataTypeHeader = {};
        TMemoryStream stream;
        format.RunSave(source, stream);

        TFakeStreamTable table;
        table.AddFieldInfo(test::FieldOf("A", ftString, 10, 10, false));
        table.Fields[0].Visible = false;
        table.AddFieldInfo(test::FieldOf("B", ftInteger, 0, 10, false));
        format.sfDef = {};
        format.sfNonVisible = {sfSaveNonVisible};
        format.RunLoad(table, stream);
        ASSERT_EQ(table.StoredCount(), 1u) << header;
        EXPECT_EQ(table.Row(0), (TFakeRow{std::nullopt, std::int32_t{42}})) << header;
    }
}

TEST(BinaryFormatReadTest, IndexDefinitionsAreAppliedWithTheDisplayNameAndRebuilt) {
    TFakeStreamTable source;
    source.AddFieldInfo(test::FieldOf("N", ftInteger, 0, 10, false));
    // An unnamed index and one named byN; their other settings are checked only through the loaded
    // results below.
    source.IndexDefs.push_back({"", "", "N", true, false, false, false, true});
    source.IndexDefs.push_back({"byN", "", "N", false, true, true, false, false});
    TorbBinaryStreamFormat format;
    TMemoryStream stream;
    format.RunSave(source, stream);

    TFakeStreamTable table;
    format.RunLoad(table, stream);
    // The unnamed index reads back as <Primary>, byN keeps its descending and case-insensitive
    // flags, and the load asks the table to rebuild its indexes.
    ASSERT_EQ(table.IndexDefs.size(), 2u);
    EXPECT_EQ(table.IndexDefs[0].Name, "<Primary>");
    EXPECT_TRUE(table.IndexDefs[0].Unique);
    EXPECT_EQ(table.IndexDefs[1].Name, "byN");
    EXPECT_TRUE(table.IndexDefs[1].Descending);
    EXPECT_TRUE(table.IndexDefs[1].CaseInsensitive);
    EXPECT_NE(std::find(table.Log.begin(), table.Log.end(), "RebuildIndexesFromDefs"),
              table.Log.end());
}

TEST(BinaryFormatReadTest, AFailedLoadKeepsTheDefinitionsAndTheCompleteRecords) {
    const std::string file = ThreeRecordFile();
    // Cut inside the third record.
    TFakeStreamTable table;
    TorbBinaryStreamFormat format;
    // Dropping the last four bytes ends the stream inside the third record.
    TMemoryStream stream(file.substr(0, file.size() - 4));
    try {
        format.RunLoad(table, stream);
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_STREQ(e.what(), "Stream read error");
    }
    // After the read error the table is still active with its fields and the two complete records.
    // The lock depth, the disabled controls and the loading flag are back at rest, so the failed
    // load leaves the table usable.
    EXPECT_TRUE(table.Active);
    EXPECT_EQ(table.Fields.size(), 2u);
    EXPECT_EQ(table.StoredCount(), 2u);
    EXPECT_EQ(table.LockDepth, 0);
    EXPECT_EQ(table.ControlsDisabled, 0);
    EXPECT_FALSE(table.Loading);
}

TEST(BinaryFormatReadTest, VersionAndBufferSize) {
    TorbBinaryStreamFormat format;
    TorbCustomStreamFormat framework;
    // The version texts are fixed and SetVersion leaves them unchanged; the buffer size starts at
    // 16384, ignores 100 and takes 65536.
    EXPECT_EQ(format.Version(), "3.00");
    EXPECT_EQ(framework.Version(), "1.00");
    format.SetVersion("9.99");
    EXPECT_EQ(format.Version(), "3.00");
    EXPECT_EQ(format.BufferSize(), 16384);
    format.SetBufferSize(100);
    EXPECT_EQ(format.BufferSize(), 16384);
    format.SetBufferSize(65536);
    EXPECT_EQ(format.BufferSize(), 65536);
}

}  // namespace
}  // namespace scrivello
