/*
 * Tests the three stream classes: a file stream with its open modes, sharing rules and errors, a
 * growable memory stream, and a read-only view over borrowed bytes. The file tests use a fixture
 * that gives each test its own temporary directory and removes it afterwards. Open and create
 * failures must carry the quoted file name and the system's reason. Reads follow two rules: Read
 * returns a short count, while ReadBuffer raises EReadError when fewer bytes remain than asked.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "format/FileStream.h"
#include "format/MemoryStream.h"
#include "format/MemoryViewStream.h"

namespace scrivello {
namespace {

class FileStreamTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep parallel runs and different tests from sharing
        // files.
        m_dir = std::filesystem::temp_directory_path() /
                ("scrivello-stream-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::string Path(const char* name) const { return (m_dir / name).string(); }
    // The temporary ofstream writes in binary and is closed at the end of the statement, before
    // the test opens the file.
    static void Put(const std::string& path, const std::string& content) {
        std::ofstream(path, std::ios::binary) << content;
    }

    std::filesystem::path m_dir;
};

// The inner scope closes the writer, so the reader sees the 3 new bytes; fmCreate has dropped the
// 11 old ones.
TEST_F(FileStreamTest, CreateEmptiesAnExistingFile) {
    const std::string path = Path("a.data");
    Put(path, "old content");
    {
        TFileStream f(path, TFileOpenMode::fmCreate);
        EXPECT_EQ(f.Size(), 0);
        f.WriteBuffer("new", 3);
    }
    TFileStream r(path, TFileOpenMode::fmOpenRead);
    char buf[8] = {};
    EXPECT_EQ(r.Read(buf, sizeof buf), 3u);
    EXPECT_EQ(std::string(buf), "new");
}

TEST_F(FileStreamTest, OpenAndCreateFailuresCarryTheFileNameAndReason) {
    const std::string missing = Path("missing.data");
    try {
        TFileStream f(missing, TFileOpenMode::fmOpenRead);
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open file \"" + missing + "\". No such file or directory");
    }
    const std::string inMissingDir = Path("no/such/dir.data");
    try {
        TFileStream f(inMissingDir, TFileOpenMode::fmCreate);
        FAIL();
    } catch (const EFCreateError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot create file \"" + inMissingDir + "\". No such file or directory");
    }
}

// Readers opened with the default share mode can coexist but refuse any writer or creator. A
// writer refuses a default reader; only a reader that denies nothing may join it.
TEST_F(FileStreamTest, ReadersDenyingWriteShareButExcludeWriters) {
    const std::string path = Path("shared.data");
    Put(path, "abc");
    {
        TFileStream reader1(path, TFileOpenMode::fmOpenRead);
        TFileStream reader2(path, TFileOpenMode::fmOpenRead);
        EXPECT_THROW(TFileStream(path, TFileOpenMode::fmOpenReadWrite), EFOpenError);
        EXPECT_THROW(TFileStream(path, TFileOpenMode::fmCreate), EFCreateError);
    }
    {
        TFileStream writer(path, TFileOpenMode::fmOpenReadWrite);
        EXPECT_THROW(TFileStream(path, TFileOpenMode::fmOpenRead), EFOpenError);
        TFileStream lenient(path, TFileOpenMode::fmOpenRead, TFileShareMode::fmShareDenyNone);
        EXPECT_EQ(lenient.Size(), 3);
    }
    // A refused create leaves the file's content alone.
    TFileStream reader(path, TFileOpenMode::fmOpenRead);
    // The refused create must not truncate the file first, so its size is still 3.
    EXPECT_THROW(TFileStream(path, TFileOpenMode::fmCreate), EFCreateError);
    EXPECT_EQ(reader.Size(), 3);
}

// Truncating to 4 from position 10 pulls the position back to 4. After reading "12" from position
// 1, one byte is left, so ReadBuffer of 2 throws.
TEST_F(FileStreamTest, SeekSizeAndTruncate) {
    TFileStream f(Path("s.data"), TFileOpenMode::fmCreate);
    f.WriteBuffer("0123456789", 10);
    EXPECT_EQ(f.Position(), 10);
    f.SetSize(4);
    EXPECT_EQ(f.Size(), 4);
    EXPECT_EQ(f.Position(), 4);
    f.SetPosition(1);
    char c[3] = {};
    f.ReadBuffer(c, 2);
    EXPECT_EQ(std::string(c), "12");
    EXPECT_THROW(f.ReadBuffer(c, 2), EReadError);
}

// Writing at position 8 past the 5-byte end fills bytes 5 to 7 with zeros, giving size 9.
// SetSize(2) then clamps the position from 9 to 2.
TEST(MemoryStreamTest, ReadWriteSeekAndSize) {
    TMemoryStream m;
    m.WriteBuffer("hello", 5);
    m.SetPosition(8);
    m.WriteBuffer("!", 1);
    EXPECT_EQ(m.Size(), 9);
    m.SetPosition(0);
    char buf[9];
    m.ReadBuffer(buf, 9);
    EXPECT_EQ(std::string(buf, 9), std::string("hello\0\0\0!", 9));
    EXPECT_EQ(m.Read(buf, 1), 0u);
    m.SetSize(2);
    EXPECT_EQ(m.Position(), 2);
    EXPECT_EQ(m.View(), "he");
}

// The view covers only the first 5 bytes of the string. Seek from the end by -2 gives 3, where 'l'
// stands, and seeking -10 from position 4 clamps to 0. Writes and resizing throw, and the borrowed
// string is unchanged.
TEST(MemoryViewStreamTest, ReadsAndSeeksOverTheBytesAndRefusesChanges) {
    const std::string bytes = "hello world";
    TMemoryViewStream v(std::string_view(bytes).substr(0, 5));
    EXPECT_EQ(v.Size(), 5);
    char buf[8] = {};
    EXPECT_EQ(v.Read(buf, sizeof buf), 5u);  // never past the end of the view
    EXPECT_EQ(std::string(buf, 5), "hello");
    EXPECT_EQ(v.Read(buf, 1), 0u);
    EXPECT_EQ(v.Seek(-2, TSeekOrigin::soEnd), 3);
    EXPECT_EQ(v.Read(buf, 1), 1u);
    EXPECT_EQ(buf[0], 'l');
    EXPECT_EQ(v.Seek(-10, TSeekOrigin::soCurrent), 0);
    v.SetPosition(9);  // beyond the end is allowed and reads nothing
    EXPECT_EQ(v.Read(buf, 1), 0u);

    v.SetPosition(0);
    try {
        v.WriteBuffer("J", 1);
        ADD_FAILURE() << "written";
    } catch (const EWriteError& e) {
        EXPECT_STREQ(e.what(), "Stream write error");
    }
    EXPECT_THROW(v.SetSize(0), EWriteError);
    EXPECT_EQ(v.Size(), 5);
    EXPECT_EQ(bytes, "hello world");
}

}  // namespace
}  // namespace scrivello
