/*
 * Exercises TProfileFile, which reads keyed values from sections of a text profile and writes
 * changed values back. Reads match section and key names without regard to case, trim values, keep
 * the first of duplicate keys and cut values to kMaxValueLength. WriteString only records a value.
 * Flush then writes the whole file at once, keeping every other line and its line endings. When it
 * cannot write, it raises EAppError and leaves an existing file as it was.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "app/AppError.h"
#include "app/AppTestSupport.h"
#include "app/ProfileFile.h"

namespace scrivello {
namespace {

class ProfileFileTest : public ::testing::Test {
  protected:
    QString Path() const { return m_dir.filePath("quorvel.config"); }
    QTemporaryDir m_dir;
};

// The first TOP wins over the later top, and a line without "=" is not a key. The section name is
// trimmed, a CRLF line is read, and spaces inside a value stay.
TEST_F(ProfileFileTest, NamesMatchWithoutCaseAndValuesAreTrimmed) {
    WriteBytes(Path(),
               "; comment\n"
               "[Form]\n"
               "  TOP =  42  \n"
               "top=99\n"
               "noequals\n"
               "[ data ]\r\n"
               "Data_File= /x y/z.data \n");
    const TProfileFile file(Path());
    EXPECT_EQ(file.ReadString("form", "top", "d"), "42");
    EXPECT_EQ(file.ReadString("FORM", "Top", "d"), "42");
    EXPECT_EQ(file.ReadString("data", "data_file", "d"), "/x y/z.data");
    EXPECT_EQ(file.ReadString("form", "noequals", "d"), "d");
    EXPECT_EQ(file.ReadString("form", "left", "d"), "d");
    EXPECT_EQ(file.ReadString("font", "top", "d"), "d");
}

// A key above the first section belongs to no section.
TEST_F(ProfileFileTest, KeysBelongToTheirOwnSectionOnly) {
    WriteBytes(Path(), "top=1\n[font]\ntop=2\n[form]\nleft=3\n");
    const TProfileFile file(Path());
    EXPECT_EQ(file.ReadString("form", "top", "d"), "d");
    EXPECT_EQ(file.ReadString("font", "top", "d"), "2");
}

TEST_F(ProfileFileTest, ValuesAreReadUpToTheLengthLimit) {
    const QString longValue(3000, QLatin1Char('a'));
    WriteBytes(Path(), ("[data]\ndata_file=" + longValue + "\n").toUtf8());
    const TProfileFile file(Path());
    EXPECT_EQ(file.ReadString("data", "data_file", "d").size(), TProfileFile::kMaxValueLength);
}

// New sections go to the end in the order they were first written, and a key written later to an
// earlier section joins that section; a new file uses "\n".
TEST_F(ProfileFileTest, MissingFileReadsDefaultsAndIsCreatedByFlush) {
    TProfileFile file(Path());
    EXPECT_EQ(file.ReadString("form", "top", "100"), "100");
    file.WriteString("form", "top", "5");
    file.WriteString("font", "name", "Arial");
    file.WriteString("form", "left", "6");
    file.Flush();
    EXPECT_EQ(ReadBytes(Path()), "[form]\ntop=5\nleft=6\n[font]\nname=Arial\n");
}

// An existing key keeps its place but takes the case of the written name. A new key follows the
// section's last key, before the blank line, and new lines use the file's CRLF endings.
TEST_F(ProfileFileTest, WritingKeepsEveryOtherLine) {
    WriteBytes(Path(),
               "; my notes\r\n"
               "[form]\r\n"
               "TOP=1\r\n"
               "custom=keep me\r\n"
               "\r\n"
               "[other]\r\n"
               "x=y\r\n");
    TProfileFile file(Path());
    file.WriteString("form", "top", "7");
    file.WriteString("form", "left", "8");
    file.WriteString("help", "help_file", "/h.chm");
    file.Flush();
    EXPECT_EQ(ReadBytes(Path()),
              "; my notes\r\n"
              "[form]\r\n"
              "top=7\r\n"
              "custom=keep me\r\n"
              "left=8\r\n"
              "\r\n"
              "[other]\r\n"
              "x=y\r\n"
              "[help]\r\n"
              "help_file=/h.chm\r\n");
}

TEST_F(ProfileFileTest, FlushReplacesTheFileWholeAndLeavesNoTemporaryFile) {
    WriteBytes(Path(), "[form]\ntop=1\n");
    TProfileFile file(Path());
    file.WriteString("form", "top", "2");
    file.Flush();
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"quorvel.config"});
    EXPECT_EQ(ReadBytes(Path()), "[form]\ntop=2\n");
}

TEST_F(ProfileFileTest, UnwritablePlaceRaisesUnableToWrite) {
    // Flush does not create a missing directory.
    const QString inMissingDir = m_dir.filePath("gone/quorvel.config");
    TProfileFile file(inMissingDir);
    file.WriteString("form", "top", "1");
    try {
        file.Flush();
        ADD_FAILURE() << "no error";
    } catch (const EAppError& error) {
        EXPECT_EQ(ErrorText(error), "Unable to write to " + inMissingDir);
    }
}

TEST_F(ProfileFileTest, ReadOnlyDirectoryKeepsTheOldFile) {
    if (IgnoresPermissions()) GTEST_SKIP() << "read-only directories are writable for this user";
    WriteBytes(Path(), "[form]\ntop=1\n");
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    TProfileFile file(Path());
    file.WriteString("form", "top", "2");
    EXPECT_THROW(file.Flush(), EAppError);
    // Restoring write permission before the final read also lets the temporary directory remove
    // its files.
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(ReadBytes(Path()), "[form]\ntop=1\n");
}

}  // namespace
}  // namespace scrivello
