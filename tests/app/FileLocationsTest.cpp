/*
 * These tests cover how the program chooses the folder that holds its files. One table-driven test
 * checks the choice as a pure function of the program folder, the user data folder and three
 * facts, and another checks the name of the library copy folder. The FilesDirectoryTest fixture
 * runs the real choice on disk. It points XDG_DATA_HOME at a temporary folder and sets the
 * application name, so the user data folder is that folder plus "Scrivello/". It saves both
 * settings in SetUp and restores them in TearDown.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "app/AnotherUser.h"
#include "app/AppTestSupport.h"
#include "app/Configuration.h"
#include "app/FileLocations.h"

namespace scrivello {
namespace {

// The cases set an order of preference. A writable program folder wins. Otherwise the user data
// folder wins, gaining a trailing separator if it lacks one, and with no user data folder the
// program folder stays. When the facts mark a program folder with its own configuration, that
// folder is kept even though it is read-only. The exception is when the first fact is also true:
// then the library copy folder is chosen, unless there is no user data folder to put it in.
TEST(FileLocationsTest, CopyThenOwnConfigurationThenWritableProgramFolderElseUserData) {
    // The copy folder is worked out here with the same program and user data folders as the two
    // copy cases, so the expected value of the "library copy made from a read-only folder" case
    // matches what ChooseFilesDirectory computes.
    const QString copy = LibraryCopyDirectory("/media/stick/", "/home/u/.local/share/Scrivello");
    const struct {
        const char* Name;
        const char* Program;
        TFilesPlaceFacts Facts;
        const char* UserData;
        // Expected is a QString rather than a literal so that one case can hold the computed copy
        // folder.
        QString Expected;
    } cases[] = {
        {"writable program folder", "/opt/s/", {false, false, true}, "/home/u/d", "/opt/s/"},
        {"read-only program folder",
         "/usr/bin/",
         {false, false, false},
         "/home/u/.local/share/Scrivello",
         "/home/u/.local/share/Scrivello/"},
        {"user data folder with separator",
         "/usr/bin/",
         {false, false, false},
         "/home/u/data/",
         "/home/u/data/"},
        {"no user data folder", "/usr/bin/", {false, false, false}, "", "/usr/bin/"},
        {"read-only program folder with its own configuration",
         "/media/stick/",
         {false, true, false},
         "/home/u/.local/share/Scrivello",
         "/media/stick/"},
        {"library copy made from a read-only folder",
         "/media/stick/",
         {true, true, false},
         "/home/u/.local/share/Scrivello",
         copy},
        {"library copy without a user data folder",
         "/media/stick/",
         {true, true, false},
         "",
         "/media/stick/"},
    };
    for (const auto& c : cases) {
        // Failures are labelled with the case name, because every case runs through one shared
        // EXPECT.
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ChooseFilesDirectory(c.Program, c.UserData, c.Facts), c.Expected);
    }
}

TEST(FileLocationsTest, LibraryCopyFolderIsNamedAfterTheProgramFolderAndItsPath) {
    const QString userData = "/home/u/.local/share/Scrivello";
    const QString stick = LibraryCopyDirectory("/media/stick/", userData);
    EXPECT_TRUE(stick.startsWith(userData + "/copies/stick-")) << stick.toStdString();
    EXPECT_TRUE(stick.endsWith("/"));
    // The size check requires exactly eight characters between "stick-" and the final separator,
    // without fixing which characters they are.
    EXPECT_EQ(stick.size(), (userData + "/copies/stick-12345678/").size());
    // The same folder name elsewhere has a copy of its own; a trailing separator is the same.
    EXPECT_NE(LibraryCopyDirectory("/media/other/stick/", userData), stick);
    EXPECT_EQ(LibraryCopyDirectory("/media/stick", userData + "/"), stick);
    // Files in the user data folder already have no copy place.
    EXPECT_EQ(LibraryCopyDirectory(userData + "/", userData), "");
    EXPECT_EQ(LibraryCopyDirectory(stick, userData), "");
    // With no user data folder there is nowhere to copy to. This empty result is why the last
    // table case keeps the program folder.
    EXPECT_EQ(LibraryCopyDirectory("/media/stick/", ""), "");
}

// The running program's choice, with the user data folder in a temporary folder.
class FilesDirectoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_previousName = QCoreApplication::applicationName();
        m_previousDataHome = qgetenv("XDG_DATA_HOME");
        QCoreApplication::setApplicationName(QStringLiteral("Scrivello"));
        // The user data folder now lives under m_dataHome. Each test gets fresh temporary folders,
        // so nothing carries over between tests.
        qputenv("XDG_DATA_HOME", m_dataHome.path().toUtf8());
    }
    void TearDown() override {
        QCoreApplication::setApplicationName(m_previousName);
        qputenv("XDG_DATA_HOME", m_previousDataHome);
    }

    // Both helpers end in a separator because FilesDirectory returns folders in that form.
    QString ProgramDir() const { return m_program.path() + "/"; }
    QString UserDataDir() const { return m_dataHome.path() + "/Scrivello/"; }

    QTemporaryDir m_program;
    QTemporaryDir m_dataHome;
    QString m_previousName;
    QByteArray m_previousDataHome;
};

TEST_F(FilesDirectoryTest, WritableProgramFolderKeepsEverythingBesideTheProgram) {
    EXPECT_TRUE(IsDirectoryWritable(ProgramDir()));
    EXPECT_EQ(FilesDirectory(ProgramDir()), ProgramDir());
    // Choosing the program folder must not create the user data folder as a side effect.
    EXPECT_FALSE(QFileInfo::exists(UserDataDir()));
}

TEST_F(FilesDirectoryTest, ReadOnlyProgramFolderPutsTheFilesInTheUserDataFolder) {
    RUN_AS_ORDINARY_ACCOUNT();
    // This leaves the owner only read and execute rights, so the program folder becomes read-only.
    ASSERT_TRUE(QFile::setPermissions(m_program.path(), QFile::ReadOwner | QFile::ExeOwner));
    EXPECT_FALSE(IsDirectoryWritable(ProgramDir()));
    EXPECT_EQ(FilesDirectory(ProgramDir()), UserDataDir());
    // Choosing the user data folder also creates it.
    EXPECT_TRUE(QFileInfo(UserDataDir()).isDir());
    // The defaults there are absolute paths in the user's folder.
    const TConfiguration defaults = DefaultConfiguration(UserDataDir());
    EXPECT_EQ(ConfigurationPath(UserDataDir()), UserDataDir() + "quorvel.config");
    EXPECT_EQ(defaults.DataFile, UserDataDir() + "mydata.data");
    EXPECT_TRUE(QDir::isAbsolutePath(defaults.DetailFile));
    // Owner write permission is given back before the temporary folder is cleaned up.
    QFile::setPermissions(m_program.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A configuration written beside the program keeps the program folder chosen. Reading it back
// shows that an absolute data_file and a relative detail_file are kept exactly as written.
// HelpFile is absent from the configuration, so it falls back to the program folder.
TEST_F(FilesDirectoryTest, ConfigurationBesideTheProgramKeepsNamingDataFilesElsewhere) {
    QTemporaryDir elsewhere;
    const QString dataFile = elsewhere.filePath("folders.data");
    WriteBytes(ConfigurationPath(ProgramDir()),
               "[data]\ndata_file=" + dataFile.toUtf8() + "\ndetail_file=rows.data\n");
    const QString directory = FilesDirectory(ProgramDir());
    EXPECT_EQ(directory, ProgramDir());
    const TConfiguration c = ReadConfiguration(ConfigurationPath(directory), directory);
    EXPECT_EQ(c.DataFile, dataFile);
    EXPECT_EQ(c.DetailFile, "rows.data");
    EXPECT_EQ(c.HelpFile, ProgramDir() + "quorvel.chm");
    EXPECT_FALSE(QFileInfo::exists(UserDataDir()));
}

}  // namespace
}  // namespace scrivello
