#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "app/AppError.h"
#include "app/AppTestSupport.h"
#include "app/DataFiles.h"
#include "app/DataFilesFixture.h"
#include "app/FakeTableFile.h"
#include "app/FileUtils.h"

namespace scrivello {
namespace {

TEST(BackupPathTest, ExtensionOfTheFileNameIsReplaced) {
    const struct {
        const char* Path;
        const char* Backup;
    } cases[] = {
        {"/p/mydata.data", "/p/mydata.backup"}, {"/p/x.tar.gz", "/p/x.tar.backup"},
        {"/p/noext", "/p/noext.backup"},        {"/p.d/noext", "/p.d/noext.backup"},
        {"bare.data", "bare.backup"},           {"/p/.data", "/p/.backup"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(BackupPath(c.Path), c.Backup);
    }
}

class DataFilesTest : public TDataFilesFixture {};

TEST_F(DataFilesTest, BothFilesLoadWithoutAQuestion) {
    WriteBytes(DataPath(), FakeImage("folders"));
    WriteBytes(DetailPath(), FakeImage("rows"));
    EXPECT_TRUE(m_files.LoadDataFiles());
    EXPECT_EQ(m_folders.Payload, "folders");
    EXPECT_EQ(m_details.Payload, "rows");
    EXPECT_TRUE(m_dialogs.BackupQuestions.isEmpty());
    EXPECT_TRUE(m_dialogs.Messages.isEmpty());
}

TEST_F(DataFilesTest, MissingFileRestoredFromItsBackupLetsTheProgramRun) {
    WriteBytes(DataBackup(), FakeImage("old folders"));
    WriteBytes(DetailPath(), FakeImage("rows"));
    for (TModalResult answer : {mrYes, mrCancel}) {  // the title-bar close counts as yes
        SCOPED_TRACE(answer);
        QFile::remove(DataPath());
        m_dialogs.BackupQuestions.clear();
        m_dialogs.BackupAnswers = {answer};
        EXPECT_TRUE(m_files.LoadDataFiles());
        EXPECT_EQ(
            m_dialogs.BackupQuestions,
            QList<QStringList>{Question("Data file " + DataPath() + " not found", DataBackup())});
        EXPECT_EQ(ReadBytes(DataPath()), FakeImage("old folders"));
        EXPECT_EQ(m_folders.Payload, "old folders");
        EXPECT_EQ(m_details.Payload, "rows");
        EXPECT_TRUE(m_dialogs.Messages.isEmpty());
    }
}

TEST_F(DataFilesTest, NoToTheQuestionEndsAtOnceWithoutWritingOrLookingFurther) {
    WriteBytes(DataBackup(), FakeImage("old folders"));
    WriteBytes(DetailPath(), "garbage");
    m_dialogs.BackupAnswers = {mrNo};
    EXPECT_FALSE(m_files.LoadDataFiles());
    EXPECT_EQ(m_dialogs.BackupQuestions.size(), 1);
    EXPECT_EQ(m_details.Reads, 0);
    EXPECT_EQ(Files(), (QStringList{"mydata.backup", "mydetails.data"}));
}

TEST_F(DataFilesTest, UnreadableFileRestoredFromItsBackupEndsWithTheRestartMessage) {
    for (const QByteArray& damaged : {QByteArray("garbage"), QByteArray("FA"), QByteArray()}) {
        SCOPED_TRACE(damaged.toStdString());
        WriteBytes(DataPath(), damaged);
        WriteBytes(DataBackup(), FakeImage("old folders"));
        WriteBytes(DetailPath(), FakeImage("rows"));
        m_dialogs.BackupQuestions.clear();
        m_dialogs.Messages.clear();
        m_dialogs.BackupAnswers = {mrYes};
        m_details.Reads = 0;
        EXPECT_FALSE(m_files.LoadDataFiles());
        EXPECT_EQ(m_dialogs.BackupQuestions,
                  QList<QStringList>{Question(
                      "Cannot load data file " + DataPath() + ". It appears to be corrput.",
                      DataBackup())});
        EXPECT_EQ(m_dialogs.Messages,
                  QStringList{"Data file was restored from backup. This will take effect after "
                              "you restart the program"});
        EXPECT_EQ(ReadBytes(DataPath()), FakeImage("old folders"));
        EXPECT_EQ(m_details.Reads, 0);
    }
    // The next start loads the restored file without a question.
    m_dialogs.BackupQuestions.clear();
    EXPECT_TRUE(m_files.LoadDataFiles());
    EXPECT_TRUE(m_dialogs.BackupQuestions.isEmpty());
}

TEST_F(DataFilesTest, UnreadableDetailFileIsOfferedAfterTheFoldersLoaded) {
    WriteBytes(DataPath(), FakeImage("folders"));
    WriteBytes(DetailPath(), "garbage");
    m_dialogs.BackupAnswers = {mrNo};
    EXPECT_FALSE(m_files.LoadDataFiles());
    EXPECT_EQ(m_folders.Payload, "folders");
    EXPECT_EQ(m_dialogs.BackupQuestions,
              QList<QStringList>{
                  Question("Cannot load data file " + DetailPath() + ". It appears to be corrput.",
                           DetailBackup())});
}

TEST_F(DataFilesTest, BackupThatIsMissingOrUnreadableEndsTheProgram) {
    const struct {
        const char* Name;
        std::optional<QByteArray> Backup;
        QString Message;
    } cases[] = {
        {"missing", std::nullopt,
         "Backup file " + DataBackup() + " not found. The program will now close."},
        {"unreadable", QByteArray("junk"),
         "Cannot load backup file " + DataBackup() +
             ". It appears to be corrput. The program will now close."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QFile::remove(DataPath());
        QFile::remove(DataBackup());
        if (c.Backup) WriteBytes(DataBackup(), *c.Backup);
        m_dialogs.Messages.clear();
        m_dialogs.BackupAnswers = {mrYes};
        EXPECT_FALSE(m_files.LoadDataFiles());
        EXPECT_EQ(m_dialogs.Messages, QStringList{c.Message});
        // A copied backup has replaced the data file, whatever happened next.
        EXPECT_EQ(FileExists(DataPath()), c.Backup.has_value());
    }
}

TEST_F(DataFilesTest, BackupThatCannotBeCopiedRaises) {
    // A folder where the data file should be: the copy of the backup cannot create it.
    QDir(m_dir.path()).mkdir("mydata.data");
    WriteBytes(DataBackup(), FakeImage("old folders"));
    m_dialogs.BackupAnswers = {mrYes};
    try {
        m_files.LoadDataFiles();
        ADD_FAILURE() << "no error";
    } catch (const std::exception& error) {
        EXPECT_TRUE(ErrorText(error).startsWith("Cannot create file \"" + DataPath() + "\". "))
            << error.what();
    }
}

TEST_F(DataFilesTest, FirstSaveMakesNoBackupAndTwoSavesKeepTheFirstInTheBackup) {
    m_folders.Payload = "first folders";
    m_details.Payload = "first rows";
    m_files.SetDataChanged();
    m_files.SaveDataFiles();
    EXPECT_FALSE(m_files.DataChanged());
    EXPECT_EQ(Files(), (QStringList{"mydata.data", "mydetails.data"}));

    m_folders.Payload = "second folders";
    m_details.Payload = "second rows";
    m_files.SaveDataFiles();
    m_files.SaveDataFiles();
    EXPECT_EQ(ReadBytes(DataPath()), FakeImage("second folders"));
    EXPECT_EQ(ReadBytes(DetailPath()), FakeImage("second rows"));
    EXPECT_EQ(ReadBytes(DataBackup()), FakeImage("second folders"));

    m_folders.Payload = "third";
    m_files.SaveDataFiles();
    EXPECT_EQ(ReadBytes(DataBackup()), FakeImage("second folders"));
    EXPECT_EQ(Files(),
              (QStringList{"mydata.backup", "mydata.data", "mydetails.backup", "mydetails.data"}));
}

TEST_F(DataFilesTest, PendingEditsArePostedBeforeSaving) {
    m_folders.Editing = true;
    m_folders.PendingEdit = "+renamed";
    m_details.Editing = true;
    m_details.PendingEdit = "+row";
    m_files.SaveDataFiles();
    EXPECT_EQ(ReadBytes(DataPath()), FakeImage("+renamed"));
    EXPECT_EQ(ReadBytes(DetailPath()), FakeImage("+row"));
}

TEST_F(DataFilesTest, RefusedPostWritesNothing) {
    WriteBytes(DataPath(), FakeImage("saved"));
    m_folders.Editing = true;
    m_folders.PostError = "Field 'NAME' must have a value";
    m_files.SetDataChanged();
    EXPECT_THROW(m_files.SaveDataFiles(), std::runtime_error);
    EXPECT_EQ(Files(), QStringList{"mydata.data"});
    EXPECT_TRUE(m_files.DataChanged());
}

// A full disk at any point of either file: both files keep their previous, complete
// content, so do their backups, no temporary file is left and the data still counts as
// changed.
TEST_F(DataFilesTest, FullDiskLeavesThePreviousFilesCompleteAndTheDataChanged) {
    const QByteArray oldFolders(200 * 1024, 'o'), oldDetails(200 * 1024, 'r');
    const QByteArray newFolders(150 * 1024, 'O'), newDetails(150 * 1024, 'R');
    for (TFakeTableFile* failing : {&m_folders, &m_details}) {
        for (std::size_t capacity : {std::size_t{0}, std::size_t{3}, std::size_t{70000}}) {
            const bool foldersFail = failing == &m_folders;
            SCOPED_TRACE(testing::Message() << (foldersFail ? "folders " : "details ") << capacity);
            for (const QString& file : Files()) QFile::remove(Dir() + file);
            m_folders.Payload = oldFolders;
            m_details.Payload = oldDetails;
            m_files.SaveDataFiles();
            m_files.SaveDataFiles();

            m_folders.Payload = newFolders;
            m_details.Payload = newDetails;
            failing->FailAfterBytes = capacity;
            m_files.SetDataChanged();
            EXPECT_THROW(m_files.SaveDataFiles(), EWriteError);
            failing->FailAfterBytes.reset();

            EXPECT_TRUE(m_files.DataChanged());
            EXPECT_EQ(ReadBytes(DataPath()), FakeImage(oldFolders));
            EXPECT_EQ(ReadBytes(DataBackup()), FakeImage(oldFolders));
            EXPECT_EQ(ReadBytes(DetailPath()), FakeImage(oldDetails));
            EXPECT_EQ(ReadBytes(DetailBackup()), FakeImage(oldDetails));
            EXPECT_EQ(Files(), (QStringList{"mydata.backup", "mydata.data", "mydetails.backup",
                                            "mydetails.data"}));
        }
    }
}

TEST_F(DataFilesTest, ReadOnlyDirectoryKeepsTheFilesAndReportsTheDataFile) {
    if (IgnoresPermissions()) GTEST_SKIP() << "read-only directories are writable for this user";
    m_folders.Payload = "saved";
    m_files.SaveDataFiles();
    m_folders.Payload = "newer";
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    try {
        m_files.SaveDataFiles();
        ADD_FAILURE() << "no error";
    } catch (const std::exception& error) {
        // The backup is the first thing that cannot be written.
        EXPECT_TRUE(ErrorText(error).startsWith("Cannot create file \"" + DataBackup() + "\""))
            << error.what();
    }
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(ReadBytes(DataPath()), FakeImage("saved"));
}

}  // namespace
}  // namespace scrivello
