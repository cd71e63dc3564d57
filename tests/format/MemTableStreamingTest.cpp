/*
 * Exercises saving and loading whole memory tables with the binary format through files, memory
 * streams and views of memory. The tests cover byte-for-byte agreement with a reference file, what
 * the format options do to filtered and master-linked detail tables, and errors before and during
 * I/O. Also covered are partial and limited loads, record status, save events, persistent tables
 * and slot placement. Each test gets fresh fixture tables, a scratch directory removed afterwards
 * and its own format object, so option changes in one test stay out of the others.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "format/FileStream.h"
#include "format/FormatTestSupport.h"
#include "format/MemoryViewStream.h"
#include "format/orbMemBinaryStreamFormat.h"
#include "store/StoreTestSupport.h"
#include "store/orbErrors.h"

namespace scrivello {
namespace {

using scrivello::testing::AppendFolder;
using scrivello::testing::AppendRow;
using scrivello::testing::Column;
using scrivello::testing::DefineCards;
using scrivello::testing::DefineMemos;
using scrivello::testing::OpenLinked;

// Reads the whole file as raw bytes so two files can be compared byte for byte.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The window's two tables linked on FOLDER_ID, the one format, and a scratch folder.
class MemTableStreamingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The directory name carries the process id and test name, so parallel processes and
        // different tests do not share a scratch directory.
        m_dir = std::filesystem::temp_directory_path() /
                ("scrivello-format-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
        DefineCards(m_cards);
        DefineMemos(m_memos);
        OpenLinked(m_cards, m_memos, m_cardsSource);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::string Path(const char* name) const { return (m_dir / name).string(); }

    TorbMemTable m_cards;
    TorbMemTable m_memos;
    TDataSource m_cardsSource{&m_cards};
    TorbBinaryStreamFormat orbIO_Control;
    std::filesystem::path m_dir;
};

TEST_F(MemTableStreamingTest, FoldersFileIsTheExampleByteForByteAndReadsBack) {
    AppendFolder(m_cards, "General", 40252.75);
    const std::string path = Path("mydata.data");
    m_cards.WriteToFile(path, &orbIO_Control);
    // The written file must equal the checked-in example byte for byte, so any change to the
    // layout the format writes shows up here.
    EXPECT_EQ(ReadFile(path),
              ReadFile(std::filesystem::path(SCRIVELLO_TEST_DATA) / "example-folders.data"));
    EXPECT_EQ(m_cards.SavedRecordCount(), 1);

    TorbMemTable loaded;
    loaded.ReadFromFile(path, &orbIO_Control);
    ASSERT_TRUE(loaded.Active());
    EXPECT_EQ(loaded.RecordCount(), 1);
    EXPECT_EQ(loaded.FieldByName("FOLDER_ID").AsInteger(), 1);
    EXPECT_EQ(loaded.FieldByName("NAME").AsString(), "General");
    EXPECT_EQ(loaded.FieldByName("DATE_CREATED").AsDateTime(), 40252.75);
    EXPECT_EQ(loaded.FieldByName("NAME").Size(), 50);
    EXPECT_TRUE(loaded.FieldByName("DATE_CREATED").Required());
    EXPECT_EQ(loaded.AutoIncMinValue() <= 1, true);
    EXPECT_TRUE(loaded.LoadedCompletely());

    // The next folder continues after the greatest number loaded.
    loaded.SetAutoIncMinValue(1);
    loaded.Append();
    EXPECT_EQ(loaded.FieldByName("FOLDER_ID").AsInteger(), 2);
    loaded.Cancel();
}

TEST_F(MemTableStreamingTest, SavingDetailsWritesEveryRowAndPutsTheViewBack) {
    AppendFolder(m_cards, "Letters");
    AppendFolder(m_cards, "Reports");
    AppendRow(m_memos, 2, "b1");
    m_cards.First();  // Letters
    AppendRow(m_memos, 1, "a1");
    AppendRow(m_memos, 1, "a2 \xC3\xA9");
    m_memos.SetFilter("TEXT = 'a1'");
    m_memos.SetFiltered(true);
    ASSERT_EQ(Column(m_memos, "TEXT"), (std::vector<std::string>{"a1"}));

    TMemoryStream stream;
    // The filter shows one of three rows and the master link hides b1, yet with the fixture's
    // default options the save writes all three, and afterwards the filter, the link and the
    // visible row are as before.
    m_memos.RunSave(stream, &orbIO_Control);
    EXPECT_EQ(m_memos.SavedRecordCount(), 3);
    EXPECT_EQ(Column(m_memos, "TEXT"), (std::vector<std::string>{"a1"}));
    EXPECT_TRUE(m_memos.Filtered());
    EXPECT_TRUE(m_memos.MasterLinkInUse());

    TorbMemTable loaded;
    loaded.ReadFromStream(stream, &orbIO_Control);
    // Rows load in stored order, so b1, appended first, comes first with ID 0.
    EXPECT_EQ(Column(loaded, "TEXT"), (std::vector<std::string>{"b1", "a1", "a2 \xC3\xA9"}));
    EXPECT_EQ(Column(loaded, "ID"), (std::vector<std::string>{"0", "1", "2"}));
}

TEST_F(MemTableStreamingTest, WithoutTheIgnoreOptionsOnlyVisibleRowsAreSaved) {
    AppendFolder(m_cards, "Letters");
    AppendRow(m_memos, 1, "a1");
    AppendRow(m_memos, 1, "a2");
    AppendFolder(m_cards, "Reports");
    AppendRow(m_memos, 2, "b1");
    m_memos.SetFilter("TEXT <> 'b1'");
    m_memos.SetFiltered(true);
    TMemoryStream stream;
    // Only sfIgnoreMasterDetail is cleared, so the master link counts: of the three rows only b1
    // belongs to Reports, and it is saved.
    orbIO_Control.sfIgnoreMasterDetail = {};
    m_memos.RunSave(stream, &orbIO_Control);
    EXPECT_EQ(m_memos.SavedRecordCount(), 1);  // Reports is current; the filter is switched off
    // Clearing sfFiltered as well: Letters gives a1 and a2 through TEXT <> 'b1' (2), Reports only
    // b1, which that filter rejects (0); the stream is reused, so only the counts are checked.
    orbIO_Control.sfFiltered = {};
    m_cards.First();  // Letters
    m_memos.RunSave(stream, &orbIO_Control);
    EXPECT_EQ(m_memos.SavedRecordCount(), 2);
    m_cards.Last();  // Reports
    m_memos.RunSave(stream, &orbIO_Control);
    EXPECT_EQ(m_memos.SavedRecordCount(), 0);  // both restrictions apply
}

TEST_F(MemTableStreamingTest, WriteToFileChecksTableAndFormatBeforeTouchingTheFile) {
    const std::string path = Path("never.data");
    TorbMemTable closed;
    DefineCards(closed);
    try {
        closed.WriteToFile(path, &orbIO_Control);
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot perform this operation on a closed dataset"),
                  std::string::npos);
    }
    try {
        m_cards.WriteToFile(path, nullptr);
        FAIL();
    } catch (const EMemTableError& e) {
        EXPECT_STREQ(e.what(), "No format specified.");
    }
    // The closed table and the missing format are both rejected before the file is created, so the
    // path must still not exist.
    EXPECT_FALSE(std::filesystem::exists(path));
    TMemoryStream stream;
    EXPECT_THROW(m_cards.RunLoad(stream, nullptr), EMemTableError);
}

TEST_F(MemTableStreamingTest, ReadFromFileReportsAMissingFile) {
    const std::string path = Path("missing.data");
    try {
        m_cards.ReadFromFile(path, &orbIO_Control);
        FAIL();
    } catch (const EFOpenError& e) {
        // The message quotes the path and ends with the system's text for the failed open.
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open file \"" + path + "\". No such file or directory");
    }
}

TEST_F(MemTableStreamingTest, AppendingTwiceToAFileThenLoadingReadsTheFirstImage) {
    const std::string path = Path("twice.data");
    AppendFolder(m_cards, "One");
    // With sfSaveAppend each WriteToFile adds a whole image after what the file holds; the second
    // image has two folders, hence more than twice the first size, yet loading stops after the
    // first image.
    orbIO_Control.sfAppend = {sfSaveAppend};
    m_cards.WriteToFile(path, &orbIO_Control);
    const auto first = std::filesystem::file_size(path);
    AppendFolder(m_cards, "Two");
    m_cards.WriteToFile(path, &orbIO_Control);
    EXPECT_GT(std::filesystem::file_size(path), 2 * first);
    TorbMemTable loaded;
    loaded.ReadFromFile(path, &orbIO_Control);
    EXPECT_EQ(Column(loaded, "NAME"), (std::vector<std::string>{"One"}));
}

TEST_F(MemTableStreamingTest, ADamagedFileLeavesTheRecordsReadSoFarAndAnUnlockedTable) {
    for (int i = 0; i < 5; ++i) AppendFolder(m_cards, "F" + std::to_string(i));
    TMemoryStream stream;
    m_cards.RunSave(stream, &orbIO_Control);
    const std::string bytes(stream.View());
    // Cutting the last 6 bytes spoils the final record: loading throws but keeps the four complete
    // records and leaves the table out of loading mode with controls enabled.
    TMemoryStream damaged(bytes.substr(0, bytes.size() - 6));
    TorbMemTable loaded;
    EXPECT_THROW(loaded.ReadFromStream(damaged, &orbIO_Control), EReadError);
    ASSERT_TRUE(loaded.Active());
    EXPECT_EQ(loaded.RecordCount(), 4);
    EXPECT_FALSE(loaded.Loading());
    EXPECT_FALSE(loaded.ControlsDisabled());
    loaded.Append();  // the table is usable again
    loaded.FieldByName("NAME").SetAsString("new");
    loaded.FieldByName("DATE_CREATED").SetAsDateTime(1.0);
    loaded.Post();
    EXPECT_EQ(loaded.RecordCount(), 5);
}

// A view of a file's bytes loads as the bytes in a stream of their own do, and reads nothing
// past the view's end, where other bytes may follow in memory.
TEST_F(MemTableStreamingTest, ATableLoadsThroughAViewOfItsBytesAndNotBeyondIt) {
    for (int i = 0; i < 3; ++i) AppendFolder(m_cards, "F" + std::to_string(i));
    TMemoryStream stream;
    m_cards.RunSave(stream, &orbIO_Control);
    const std::string image(stream.View());
    // The view ends where the first image ends; the copy after it is memory the load must not
    // reach.
    const std::string memory = image + image;  // a second whole image right after the first

    TMemoryViewStream whole(std::string_view(memory).substr(0, image.size()));
    TorbMemTable loaded;
    loaded.ReadFromStream(whole, &orbIO_Control);
    EXPECT_EQ(Column(loaded, "NAME"), (std::vector<std::string>{"F0", "F1", "F2"}));
    EXPECT_TRUE(loaded.LoadedCompletely());

    // A view cut short is as damaged as a cut copy: the records before the cut stay.
    TMemoryViewStream cut(std::string_view(memory).substr(0, image.size() - 6));
    TorbMemTable damaged;
    EXPECT_THROW(damaged.ReadFromStream(cut, &orbIO_Control), EReadError);
    // As with the cut copy above, the last record is lost and the ones before it remain.
    EXPECT_EQ(Column(damaged, "NAME"), (std::vector<std::string>{"F0", "F1"}));
}

TEST_F(MemTableStreamingTest, LoadLimitLoadsOneRecordAndSaysSo) {
    for (int i = 0; i < 3; ++i) AppendFolder(m_cards, "F" + std::to_string(i));
    TMemoryStream stream;
    m_cards.RunSave(stream, &orbIO_Control);
    TorbMemTable loaded;
    // A load limit of 1 stops after the first record, and the load is reported as incomplete.
    loaded.SetLoadLimit(1);
    loaded.ReadFromStream(stream, &orbIO_Control);
    EXPECT_EQ(loaded.RecordCount(), 1);
    EXPECT_EQ(loaded.LoadedRecordCount(), 1);
    EXPECT_FALSE(loaded.LoadedCompletely());
}

TEST_F(MemTableStreamingTest, ModifiedStatusSurvivesSaveAndLoad) {
    AppendFolder(m_cards, "A");
    m_cards.Edit();
    m_cards.FieldByName("NAME").SetAsString("B");
    m_cards.Post();
    TMemoryStream stream;
    m_cards.RunSave(stream, &orbIO_Control);
    TorbMemTable loaded;
    loaded.ReadFromStream(stream, &orbIO_Control);
    ASSERT_EQ(loaded.Common().Slots().size(), 1u);
    // The edit after posting leaves csModified, which must survive save and load; it is read
    // directly from the loaded table's slot.
    EXPECT_EQ(loaded.Common().Slots()[0]->ChangeStatus, csModified);
}

TEST_F(MemTableStreamingTest, EventsSeeEveryRecordAndField) {
    AppendFolder(m_cards, "A");
    AppendFolder(m_cards, "B");
    int fields = 0;
    m_cards.OnSaveField = [&](TDataSet&, int, TField&) { ++fields; };
    m_cards.OnSaveRecord = [&](TDataSet& table, bool& accept) {
        // OnSaveRecord rejects A, so SavedRecordCount is 1; OnSave must run exactly once for
        // WriteToFile, with mtstFile.
        accept = table.FieldByName("NAME").AsString() != "A";
    };
    int saves = 0;
    m_cards.OnSave = [&](TDataSet&, TorbMemTableStorageType type, TStream&) {
        EXPECT_EQ(type, mtstFile);
        ++saves;
    };
    m_cards.WriteToFile(Path("events.data"), &orbIO_Control);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(fields, 3);
    EXPECT_EQ(m_cards.SavedRecordCount(), 1);
}

}  // namespace
}  // namespace scrivello

namespace scrivello {
namespace {

TEST_F(MemTableStreamingTest, PersistentTableSavesOnCloseAndLoadsOnOpen) {
    const std::string path = Path("persist.data");
    TorbMemTable table;
    DefineCards(table);
    table.SetPersistentFile(path);
    table.SetPersistentFormat(&orbIO_Control);
    table.SetPersistentBackup(true);
    table.SetPersistent(true);
    table.Open();
    AppendFolder(table, "Kept");
    table.Close();
    ASSERT_TRUE(std::filesystem::exists(path));
    // Closing a persistent table writes its file and opening reads it back; no persist.$$$ may
    // remain after a save, and with backup on, the second save leaves persist.bak beside the file.
    EXPECT_FALSE(std::filesystem::exists(Path("persist.$$$")));

    table.Open();
    EXPECT_EQ(Column(table, "NAME"), (std::vector<std::string>{"Kept"}));
    EXPECT_TRUE(table.Persistent());
    AppendFolder(table, "More");
    table.Close();
    EXPECT_TRUE(std::filesystem::exists(Path("persist.bak")));
    table.Open();
    EXPECT_EQ(Column(table, "NAME"), (std::vector<std::string>{"Kept", "More"}));
    table.SetPersistent(false);
}

}  // namespace
}  // namespace scrivello

namespace scrivello {
namespace {

TEST_F(MemTableStreamingTest, LoadedRecordsAreAppendedAfterFreedSlots) {
    AppendFolder(m_cards, "A");
    TMemoryStream stream;
    m_cards.RunSave(stream, &orbIO_Control);
    AppendFolder(m_cards, "B");
    AppendFolder(m_cards, "C");
    m_cards.First();
    m_cards.Next();
    m_cards.Delete();  // frees slot 1
    orbIO_Control.sfDef = {sfSaveDef};
    // Deleting B left slot 1 empty; the load with sfSaveDef must append the loaded A at slot 3
    // instead of reusing slot 1, with SlotNo equal to its position.
    m_cards.ReadFromStream(stream, &orbIO_Control);
    const auto& slots = m_cards.Common().Slots();
    ASSERT_EQ(slots.size(), 4u);
    EXPECT_EQ(slots[1], nullptr);
    ASSERT_NE(slots[3], nullptr);
    EXPECT_EQ(slots[3]->SlotNo, 3);
    EXPECT_EQ(Column(m_cards, "NAME"), (std::vector<std::string>{"A", "C", "A"}));
}

}  // namespace
}  // namespace scrivello
