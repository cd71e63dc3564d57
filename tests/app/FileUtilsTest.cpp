/*
 * These tests cover the file helpers: splitting a path into its folder, checking for files and
 * folders, and copying and deleting files. Failures are thrown as EAppError, and ErrorText turns
 * them into the message text the tests compare. FileUtilsFilesTest gives each test a fresh
 * temporary folder and a Path helper for names inside it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/AppError.h"
#include "app/AppTestSupport.h"
#include "app/FileUtils.h"

namespace scrivello {
namespace {

// Each row holds a path together with the folder part and program folder expected from it.
struct TDirCase {
    const char* Path;
    const char* Directory;
    const char* ProgramDirectory;
};

TEST(FileUtilsTest, DirectoryPartKeepsOnlyTheRootsSeparator) {
    // ExtractFileDir removes only the last name and the one separator before it. Doubled
    // separators therefore survive: "/opt//app" gives "/opt//". A bare "/" is kept as the root,
    // and a trailing separator counts as an empty last name, so "/opt/tools/" gives "/opt/tools".
    // ProgramDirectoryOf always appends one separator, so "/" becomes "//" and "" becomes "/".
    const TDirCase cases[] = {
        {"/opt/tools/app", "/opt/tools", "/opt/tools/"},
        {"/app", "/", "//"},
        {"//app", "//", "///"},
        {"/opt//app", "/opt//", "/opt///"},
        {"app", "", "/"},
        {"/opt/tools/", "/opt/tools", "/opt/tools/"},
    };
    for (const TDirCase& c : cases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(ExtractFileDir(QString::fromUtf8(c.Path)), QString::fromUtf8(c.Directory));
        EXPECT_EQ(ProgramDirectoryOf(QString::fromUtf8(c.Path)),
                  QString::fromUtf8(c.ProgramDirectory));
    }
}

class FileUtilsFilesTest : public ::testing::Test {
  protected:
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

// FileExists is false for a folder, for a missing path and for an empty string.
TEST_F(FileUtilsFilesTest, FileExistsOnlyForFiles) {
    WriteBytes(Path("a.data"), "x");
    EXPECT_TRUE(FileExists(Path("a.data")));
    EXPECT_FALSE(FileExists(m_dir.path()));
    EXPECT_FALSE(FileExists(Path("missing")));
    EXPECT_FALSE(FileExists(QString()));
}

// Trailing blanks and one trailing separator are ignored. A path naming a file also counts as
// existing. A path of blanks alone is false, just like an empty one.
TEST_F(FileUtilsFilesTest, DirectoryExistsLooseIgnoresTrailingBlanksAndOneSeparator) {
    WriteBytes(Path("file"), "x");
    const struct {
        QString Path;
        bool Exists;
    } cases[] = {
        {m_dir.path(), true},
        {m_dir.path() + "/", true},
        {m_dir.path() + "/   ", true},
        {Path("file"), true},
        {Path("nothing"), false},
        {"/", true},
        {"", false},
        {"   ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path.toStdString());
        EXPECT_EQ(DirectoryExistsLoose(c.Path), c.Exists);
    }
}

// Copying a short file over a longer one must leave no tail of the old bytes. The 300 KiB pattern
// changes from byte to byte, so any dropped or shifted range would show up in the comparison.
TEST_F(FileUtilsFilesTest, CopyReplacesTheWholeDestinationEvenWhenShorter) {
    WriteBytes(Path("source"), "new");
    WriteBytes(Path("target"), "old and much longer");
    CopyFileOrFail(Path("source"), Path("target"));
    EXPECT_EQ(ReadBytes(Path("target")), "new");

    QByteArray large(300 * 1024, '\0');
    for (int i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7);
    WriteBytes(Path("large"), large);
    CopyFileOrFail(Path("large"), Path("target"));
    EXPECT_EQ(ReadBytes(Path("target")), large);
}

// An empty source must still produce a destination file.
TEST_F(FileUtilsFilesTest, CopyOfAnEmptyFileCreatesAnEmptyFile) {
    WriteBytes(Path("empty"), "");
    CopyFileOrFail(Path("empty"), Path("copy"));
    EXPECT_TRUE(FileExists(Path("copy")));
    EXPECT_EQ(ReadBytes(Path("copy")), "");
}

TEST_F(FileUtilsFilesTest, CopyToABareFileNameWritesIntoTheCurrentDirectory) {
    WriteBytes(Path("source"), "bytes");
    const QString previous = QDir::currentPath();
    // The destination has no folder, so it resolves against the current directory. The previous
    // directory is restored before the check, and EXPECT_NO_THROW keeps a throw from skipping that
    // restore.
    QDir::setCurrent(m_dir.path());
    EXPECT_NO_THROW(CopyFileOrFail(Path("source"), "bare.backup"));
    QDir::setCurrent(previous);
    EXPECT_EQ(ReadBytes(Path("bare.backup")), "bytes");
}

// A missing source and a folder given as the source both give "Could not find file." A destination
// in a missing folder names that folder in the message. No failed copy may leave a target behind.
TEST_F(FileUtilsFilesTest, CopyFailuresCarryTheirMessages) {
    WriteBytes(Path("source"), "bytes");
    const QString missing = Path("missing");
    const QString noDir = Path("nodir/target");
    const struct {
        QString Source;
        QString Destination;
        QString Message;
    } cases[] = {
        {missing, Path("target"), "Error copying file " + missing + ". Could not find file."},
        {m_dir.path(), Path("target"),
         "Error copying file " + m_dir.path() + ". Could not find file."},
        {Path("source"), noDir,
         "Error copying file " + Path("source") + ". Could not find destination directory " +
             Path("nodir") + "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message.toStdString());
        try {
            CopyFileOrFail(c.Source, c.Destination);
            ADD_FAILURE() << "no error";
        } catch (const EAppError& error) {
            EXPECT_EQ(ErrorText(error), c.Message);
        }
    }
    EXPECT_FALSE(FileExists(Path("target")));
}

// A folder given as the destination fails when the file is created. Only the start of that message
// is fixed, so only the start is compared.
TEST_F(FileUtilsFilesTest, CopyOntoADirectoryFailsWithTheCreateError) {
    WriteBytes(Path("source"), "bytes");
    QDir(m_dir.path()).mkdir("sub");
    try {
        CopyFileOrFail(Path("source"), Path("sub"));
        ADD_FAILURE() << "no error";
    } catch (const EAppError& error) {
        EXPECT_TRUE(ErrorText(error).startsWith("Cannot create file \"" + Path("sub") + "\". "))
            << ErrorText(error).toStdString();
    }
}

// Deleting a file that is already gone reports "Could not find file."
TEST_F(FileUtilsFilesTest, DeleteRemovesTheFileAndReportsWhatItCannotDelete) {
    WriteBytes(Path("doomed"), "x");
    DeleteFileOrFail(Path("doomed"));
    EXPECT_FALSE(FileExists(Path("doomed")));
    try {
        DeleteFileOrFail(Path("doomed"));
        ADD_FAILURE() << "no error";
    } catch (const EAppError& error) {
        EXPECT_EQ(ErrorText(error),
                  "Error deleting file " + Path("doomed") + ". Could not find file.");
    }
}

TEST_F(FileUtilsFilesTest, DeleteInAReadOnlyDirectoryFails) {
    // An account that can write into read-only folders would succeed at the delete, so the test is
    // skipped for such an account.
    if (IgnoresPermissions()) GTEST_SKIP() << "read-only directories are writable for this user";
    QDir(m_dir.path()).mkdir("locked");
    const QString path = Path("locked/file");
    WriteBytes(path, "x");
    // With write permission removed from its folder, the file cannot be removed. The message then
    // ends after the path, with no reason appended.
    QFile::setPermissions(Path("locked"), QFile::ReadOwner | QFile::ExeOwner);
    try {
        DeleteFileOrFail(path);
        ADD_FAILURE() << "no error";
    } catch (const EAppError& error) {
        EXPECT_EQ(ErrorText(error), "Error deleting file " + path + ".");
    }
    // Write permission is restored so that the temporary folder can be cleaned up, and the file
    // must still be there.
    QFile::setPermissions(Path("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(FileExists(path));
}

}  // namespace
}  // namespace scrivello
