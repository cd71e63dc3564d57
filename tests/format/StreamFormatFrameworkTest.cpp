/*
 * Tests the save and load driver of the binary stream format against a fake table that logs each
 * call made on it and keeps counters for locks and disabled controls. The fixture's table carries
 * a filter, a master/detail restriction and, in one test, a range; the tests count the rows a save
 * writes under each option set. They also check that the restrictions, lock depth and disable
 * count are given back when the stream, its truncation or a compress hook throws. Other tests fix
 * the order of save and load steps, appending and inserting, compress hooks, Assign and the choice
 * of fields to save and load.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "format/FakeStreamTable.h"
#include "format/FormatTestSupport.h"
#include "format/orbMemBinaryStreamFormat.h"
#include "store/orbErrors.h"

namespace scrivello {
namespace {

using test::TFakeRow;
using test::TFakeStreamTable;

// A detail-rows table of two folders (1 and 2) whose current folder is 1 and whose search
// filter lets only the text "keep" through.
class RestrictedDetailsTest : public ::testing::Test {
  protected:
    // Rows are (id, folder, text): row 0 is folder 1 "keep", row 1 is folder 1 "other", row 2 is
    // folder 2 "keep". The filter passes rows 0 and 2, the master restriction passes rows 0 and 1,
    // and only row 0 passes both.
    void SetUp() override {
        test::MakeDetailsTable(m_table);
        m_table.AddRow({std::int32_t{0}, std::int32_t{1}, std::string("keep")});
        m_table.AddRow({std::int32_t{1}, std::int32_t{1}, std::string("other")});
        m_table.AddRow({std::int32_t{2}, std::int32_t{2}, std::string("keep")});
        m_table.FilterOn = true;
        m_table.FilterPredicate = [](const TFakeRow& row) {
            return std::get<std::string>(*row[2]) == "keep";
        };
        m_table.MasterDetail = true;
        m_table.MasterPredicate = [](const TFakeRow& row) {
            return std::get<std::int32_t>(*row[1]) == 1;
        };
    }
    // Each call saves into a fresh memory stream, so one result never depends on what an earlier
    // save wrote.
    int SavedRows() {
        TMemoryStream stream;
        m_format.RunSave(m_table, stream);
        return m_table.SavedRecordCount;
    }

    TFakeStreamTable m_table;
    TorbBinaryStreamFormat m_format;
};

// The default options ignore both the filter and master/detail, so all three rows are written. The
// flags must be back on afterwards because the save switches them off while it writes.
TEST_F(RestrictedDetailsTest, EveryRowOfEveryFolderIsSavedAndTheRestrictionsComeBack) {
    EXPECT_EQ(SavedRows(), 3);
    EXPECT_TRUE(m_table.FilterOn);
    EXPECT_TRUE(m_table.MasterDetail);
    EXPECT_EQ(m_table.LockDepth, 0);
    EXPECT_EQ(m_table.ControlsDisabled, 0);
}

TEST_F(RestrictedDetailsTest, FilterAndMasterDetailApplyWhenTheirOptionsAreRemoved) {
    // With sfFiltered empty the filter applies and master/detail is still ignored, so rows 0 and 2
    // pass.
    m_format.sfFiltered = {};
    EXPECT_EQ(SavedRows(), 2);  // filter on, master/detail off
    // Now both restrictions apply and only row 0 passes.
    m_format.sfIgnoreMasterDetail = {};
    EXPECT_EQ(SavedRows(), 1);
    // Ignoring the filter again leaves only the master restriction, which passes rows 0 and 1.
    m_format.sfFiltered = {sfSaveFiltered};
    EXPECT_EQ(SavedRows(), 2);
    EXPECT_TRUE(m_table.FilterOn);
    EXPECT_TRUE(m_table.MasterDetail);
}

// The range passes only row 2, the row whose first column is 2. By default it is ignored, so 3
// rows are saved; once sfIgnoreRange is cleared only row 2 is saved, because the filter and
// master/detail are still ignored.
TEST_F(RestrictedDetailsTest, ARangeIsIgnoredUnlessAsked) {
    m_table.RangeOn = true;
    m_table.RangePredicate = [](const TFakeRow& row) {
        return std::get<std::int32_t>(*row[0]) == 2;
    };
    EXPECT_EQ(SavedRows(), 3);
    m_format.sfIgnoreRange = {};
    EXPECT_EQ(SavedRows(), 1);
    EXPECT_TRUE(m_table.RangeOn);
}

// The stream takes 100 bytes and then fails; 2000 rows of 50 characters are far more than that, so
// the failure comes during the rows. The stream keeps exactly the 100 bytes written before it
// failed.
TEST_F(RestrictedDetailsTest, AFailedWriteLeavesTheFileAsWrittenAndTheTableGivenBack) {
    test::TFullDiskStream disk(100);
    for (int i = 0; i < 2000; ++i)
        m_table.AddRow({std::int32_t{i + 3}, std::int32_t{1}, std::string(50, 'x')});
    EXPECT_THROW(m_format.RunSave(m_table, disk), EWriteError);
    EXPECT_EQ(disk.Size(), 100);
    EXPECT_TRUE(m_table.FilterOn);
    EXPECT_TRUE(m_table.MasterDetail);
    EXPECT_EQ(m_table.LockDepth, 0);
    EXPECT_EQ(m_table.ControlsDisabled, 0);
}

// A stream that cannot be truncated, so a save fails while it begins.
class TNoTruncateStream : public TMemoryStream {
  public:
    // Every truncation throws, so a save that resizes the stream as it begins fails before it
    // writes anything.
    void SetSize(std::int64_t) override { throw EWriteError("Stream write error"); }
};

// The restrictions were already switched off when the failure comes, so this checks that the
// driver undoes its setup on an early error too.
TEST_F(RestrictedDetailsTest, ASaveThatCannotBeginGivesTheTableBack) {
    TNoTruncateStream stream;
    EXPECT_THROW(m_format.RunSave(m_table, stream), EWriteError);
    EXPECT_TRUE(m_table.FilterOn);
    EXPECT_TRUE(m_table.MasterDetail);
    EXPECT_EQ(m_table.LockDepth, 0);
    EXPECT_EQ(m_table.ControlsDisabled, 0);
}

TEST_F(RestrictedDetailsTest, AFailingCompressHandlerStillGivesTheTableBack) {
    // The hook runs after the rows are written into the work stream; its error must still pass
    // through the same cleanup.
    m_format.OnCompress = [](TStreamTable&, TStream&, TStream&) {
        throw EWriteError("Stream write error");
    };
    TMemoryStream stream;
    EXPECT_THROW(m_format.RunSave(m_table, stream), EWriteError);
    EXPECT_TRUE(m_table.FilterOn);
    EXPECT_EQ(m_table.LockDepth, 0);
    EXPECT_EQ(m_table.ControlsDisabled, 0);
}

// Each setup step is undone in reverse order: the filter is switched off inside the lock and back
// on before Unlock. BeforeSave and AfterSave run only while the filter is off.
TEST(StreamFormatFrameworkTest, SaveStepsRunInOrder) {
    TFakeStreamTable table;
    test::MakeFoldersTable(table);
    table.FilterOn = true;
    TorbBinaryStreamFormat format;
    format.OnBeforeSave = [&](TorbCustomStreamFormat&) { table.Log.push_back("BeforeSave"); };
    format.OnAfterSave = [&](TorbCustomStreamFormat&) { table.Log.push_back("AfterSave"); };
    TMemoryStream stream;
    format.RunSave(table, stream);
    const std::vector<std::string> expected = {
        "DisableControls",   "Lock",       "SaveProgress 0",    "Filtered off",
        "UpdateFilterState", "BeforeSave", "AfterSave",         "Filtered on",
        "SaveProgress 100",  "Unlock",     "UpdateFilterState", "EnableControls"};
    EXPECT_EQ(table.Log, expected);
}

TEST(StreamFormatFrameworkTest, LoadStepsRunInOrder) {
    TFakeStreamTable source;
    test::MakeFoldersTable(source);
    TorbBinaryStreamFormat format;
    TMemoryStream stream;
    format.RunSave(source, stream);

    // The load must switch persistence off and put it back afterwards; the handler below checks it
    // is off while loading runs.
    TFakeStreamTable table;
    table.PersistentOn = true;
    // By the time BeforeLoad runs, persistence is off, indexes are disabled and the table is in
    // loading state.
    format.OnBeforeLoad = [&](TorbCustomStreamFormat&) {
        EXPECT_FALSE(table.PersistentOn);
        EXPECT_FALSE(table.IndexesEnabled);
        EXPECT_TRUE(table.Loading);
        table.Log.push_back("BeforeLoad");
    };
    format.OnAfterLoad = [&](TorbCustomStreamFormat&) { table.Log.push_back("AfterLoad"); };
    format.RunLoad(table, stream);
    // Indexes are rebuilt once after all records are loaded. The table is moved to its first
    // record before controls are enabled, and the final progress report comes last, unlike a
    // save's.
    const std::vector<std::string> expected = {"DisableControls", "Lock",
                                               "LoadProgress 0",  "BeforeLoad",
                                               "Close",           "Open",
                                               "BeginRecordLoad", "EndRecordLoad",
                                               "AfterLoad",       "RebuildIndexes",
                                               "Unlock",          "First",
                                               "EnableControls",  "LoadProgress 100"};
    EXPECT_EQ(table.Log, expected);
    EXPECT_TRUE(table.PersistentOn);
    EXPECT_TRUE(table.IndexesEnabled);
    EXPECT_FALSE(table.Loading);
}

// The base format cannot read a header, so loading fails at once with this message, and the lock
// taken at the start must be released.
TEST(StreamFormatFrameworkTest, TheBareFrameworkCannotLoad) {
    TFakeStreamTable table;
    test::MakeFoldersTable(table);
    TorbCustomStreamFormat format;
    TMemoryStream stream;
    try {
        format.RunLoad(table, stream);
        FAIL();
    } catch (const EMemTableError& e) {
        EXPECT_STREQ(e.what(), "Couldnt determine field count for load.");
    }
    EXPECT_EQ(table.LockDepth, 0);
}

// sfSaveAppend writes a second image after the first. The second image holds two rows, so the
// stream ends up longer than twice the one-row image. The second signature begins exactly at
// offset one.
TEST(StreamFormatFrameworkTest, AppendingTwiceKeepsTwoImagesAndLoadingReadsTheFirst) {
    TFakeStreamTable table;
    table.AddFieldInfo(test::FieldOf("N", ftInteger, 0, 10, false));
    table.AddRow({std::int32_t{1}});
    TorbBinaryStreamFormat format;
    format.sfAppend = {sfSaveAppend};
    TMemoryStream stream;
    format.RunSave(table, stream);
    const std::int64_t one = stream.Size();
    table.AddRow({std::int32_t{2}});
    format.RunSave(table, stream);
    EXPECT_GT(stream.Size(), 2 * one);
    EXPECT_EQ(stream.View().substr(static_cast<std::size_t>(one), 4), "TPF0");

    TFakeStreamTable loaded;
    // With the stream at its end, the default sfFromStart rewinds to offset 0. It reads the first
    // image of 1 row and stops at its end, offset one.
    stream.SetPosition(stream.Size());
    format.RunLoad(loaded, stream);
    EXPECT_EQ(loaded.StoredCount(), 1u);
    EXPECT_EQ(stream.Position(), one);

    // Without sfLoadFromStart reading starts where the stream stands: the second image.
    format.sfFromStart = {};
    TFakeStreamTable second;
    format.RunLoad(second, stream);
    EXPECT_EQ(second.StoredCount(), 2u);
}

// sfSaveInsert writes at position 10 into 200 filler bytes without truncating, so the size stays
// 200. A save with sfAppend empty writes from offset 0 and cuts the stream to the new image's
// size, which is below 200.
TEST(StreamFormatFrameworkTest, InsertWritesAtThePositionWithoutTruncating) {
    TFakeStreamTable table;
    table.AddFieldInfo(test::FieldOf("N", ftInteger, 0, 10, false));
    TorbBinaryStreamFormat format;
    TMemoryStream stream(std::string(200, '\xEE'));
    stream.SetPosition(10);
    format.sfAppend = {sfSaveInsert};
    format.RunSave(table, stream);
    EXPECT_EQ(stream.Size(), 200);
    EXPECT_EQ(stream.View().substr(10, 4), "TPF0");
    format.sfAppend = {};
    format.RunSave(table, stream);
    EXPECT_EQ(stream.View().substr(0, 4), "TPF0");
    EXPECT_LT(stream.Size(), 200);
}

// OnCompress gets the plain work stream positioned at its end and must rewind it itself. The
// stored bytes are inverted, so the stream no longer begins with the signature, and loading works
// only because OnDeCompress inverts them back.
TEST(StreamFormatFrameworkTest, CompressHooksSeeTheWorkStream) {
    TFakeStreamTable table;
    table.AddFieldInfo(test::FieldOf("N", ftInteger, 0, 10, false));
    table.AddRow({std::int32_t{77}});
    TorbBinaryStreamFormat format;
    // A reversible "compression": every byte inverted.
    format.OnCompress = [](TStreamTable&, TStream& plain, TStream& stored) {
        EXPECT_EQ(plain.Position(), plain.Size());
        plain.SetPosition(0);
        char c;
        while (plain.Read(&c, 1) == 1) {
            c = static_cast<char>(~c);
            stored.WriteBuffer(&c, 1);
        }
    };
    format.OnDeCompress = [](TStreamTable&, TStream& stored, TStream& plain) {
        char c;
        while (stored.Read(&c, 1) == 1) {
            c = static_cast<char>(~c);
            plain.WriteBuffer(&c, 1);
        }
    };
    TMemoryStream stream;
    format.RunSave(table, stream);
    EXPECT_NE(stream.View().substr(0, 4), "TPF0");
    TFakeStreamTable loaded;
    format.RunLoad(loaded, stream);
    ASSERT_EQ(loaded.StoredCount(), 1u);
    EXPECT_EQ(loaded.Row(0), (TFakeRow{std::int32_t{77}}));
}

// Assign leaves the target's default buffer size of 16384 and gives it no OnBeforeSave handler.
TEST(StreamFormatFrameworkTest, AssignCopiesTheOptionSetsOnly) {
    TorbBinaryStreamFormat source;
    source.sfData = {};
    source.sfFromStart = {};
    source.sfAppend = {sfSaveAppend};
    source.sfUsingIndex = {};
    source.SetBufferSize(50000);
    source.OnBeforeSave = [](TorbCustomStreamFormat&) {};
    TorbBinaryStreamFormat target;
    target.Assign(source);
    EXPECT_TRUE(target.sfData.Empty());
    EXPECT_TRUE(target.sfFromStart.Empty());
    EXPECT_TRUE(target.sfAppend.Contains(sfSaveAppend));
    EXPECT_TRUE(target.sfUsingIndex.Contains(sfSaveUsingIndex));
    EXPECT_EQ(target.BufferSize(), 16384);
    EXPECT_FALSE(target.OnBeforeSave);
}

// Each map entry is the field's own index when the field is chosen and -1 otherwise. By default
// the calculated and aggregate fields are left out and the hidden and blob fields are kept. After
// the changes the calculated field is kept and the hidden and blob fields are dropped; the
// aggregate field is never chosen here.
TEST(StreamFormatFrameworkTest, FieldSelectionFollowsKindsVisibilityAndBlobs) {
    TFakeStreamTable table;
    auto data = test::FieldOf("D", ftInteger, 0, 10, false);
    auto calc = test::FieldOf("C", ftInteger, 0, 10, false);
    calc.Kind = fkCalculated;
    auto hidden = test::FieldOf("H", ftInteger, 0, 10, false);
    hidden.Visible = false;
    auto blob = test::FieldOf("B", ftBlob, 0, 10, false);
    auto aggregate = test::FieldOf("A", ftInteger, 0, 10, false);
    aggregate.Kind = fkAggregate;
    for (const auto& f : {data, calc, hidden, blob, aggregate}) table.AddFieldInfo(f);
    TorbBinaryStreamFormat format;
    format.SelectSaveFields(table);
    EXPECT_EQ(format.SaveMap(), (std::vector<int>{0, -1, 2, 3, -1}));
    format.sfCalculated = {sfSaveCalculated, sfLoadCalculated};
    format.sfNonVisible = {};
    format.sfBlobs = {};
    format.SelectSaveFields(table);
    EXPECT_EQ(format.SaveMap(), (std::vector<int>{0, 1, -1, -1, -1}));
    format.SelectLoadFields(table, 1);
    EXPECT_EQ(format.LoadMap(), (std::vector<int>{0, 1, -1, -1, -1}));
}

}  // namespace
}  // namespace scrivello
