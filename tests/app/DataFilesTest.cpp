/*
 * Tests for TDataFiles loading and saving the folders and detail files. They cover backup names,
 * the backup question and how each answer is handled when a file is missing or damaged, keeping
 * damaged files aside, and read failures that must not count as damage. They also cover saves that
 * keep backups, post pending edits and leave the previous files whole when writing fails.
 * FakeImage builds bytes that a TFakeTableFile reads back as its Payload. Texts such as "garbage",
 * "junk" or an empty file are what the tests use as damaged files. Questions and messages are
 * recorded by TScriptedDialogs and compared as whole lists.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>

#include "app/AppError.h"
#include "app/AppTestSupport.h"
#include "app/DataFiles.h"
#include "app/DataFilesFixture.h"
#include "app/FakeTableFile.h"
#include "app/FaultyFileSystem.h"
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

class DataFilesTest : public TDataFilesFixture {
  protected:
    QMap<QString, QByteArray> Snapshot() const {
        QMap<QString, QByteArray> files;
        for (const QString& name : Files()) files.insert(name, ReadBytes(Dir() + name));
        return files;
    }
};

TEST_F(DataFilesTest, BothFilesLoadWithoutAQuestion) {
    WriteBytes(DataPath(), FakeImage("folders"));
    WriteBytes(DetailPath(), FakeImage("rows"));
    // Two readable files load with no dialog at all.
    EXPECT_TRUE(m_files.LoadDataFiles());
    EXPECT_EQ(m_folders.Payload, "folders");
    EXPECT_EQ(m_details.Payload, "rows");
    EXPECT_TRUE(m_dialogs.BackupQuestions.isEmpty());
    EXPECT_TRUE(m_dialogs.Messages.isEmpty());
}

TEST_F(DataFilesTest, MissingFileRestoredFromItsBackupLetsTheProgramRun) {
    WriteBytes(DataBackup(), FakeImage("old folders"));
    WriteBytes(DetailPath(), FakeImage("rows"));
    // The same directory is used twice, so the data file is removed again at the top of each loop.
    for (TModalResult answer : {mrYes, mrCancel}) {  // the title-bar close counts as yes
        SCOPED_TRACE(answer);
        QFile::remove(DataPath());
        m_dialogs.BackupQuestions.clear();
        m_dialogs.BackupAnswers = {answer};
        // Yes or a closed box both copy the backup into the data file's place and let the start go
        // on with no further message.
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

// No makes LoadDataFiles return false at once: the damaged detail file is never read and no file
// is created, so only the two files written here remain.
TEST_F(DataFilesTest, NoToTheQuestionEndsAtOnceWithoutWritingOrLookingFurther) {
    WriteBytes(DataBackup(), FakeImage("old folders"));
    WriteBytes(DetailPath(), "garbage");
    m_dialogs.BackupAnswers = {mrNo};
    EXPECT_FALSE(m_files.LoadDataFiles());
    EXPECT_EQ(m_dialogs.BackupQuestions.size(), 1);
    EXPECT_EQ(m_details.Reads, 0);
    EXPECT_EQ(Files(), (QStringList{"mydata.backup", "mydetails.data"}));
}

TEST_F(DataFilesTest, DamagedFileRestoredFromItsBackupIsKeptAsideAndTheProgramEnds) {
    const QByteArray damagedFiles[] = {QByteArray("garbage"), QByteArray("FA"), QByteArray()};
    // Each damaged file gets a new name: .damaged first, then .damaged.2, then .damaged.3. An
    // earlier kept file is therefore never overwritten.
    const QString keptAs[] = {DataPath() + ".damaged", DataPath() + ".damaged.2",
                              DataPath() + ".damaged.3"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(damagedFiles[i].toStdString());
        WriteBytes(DataPath(), damagedFiles[i]);
        WriteBytes(DataBackup(), FakeImage("old folders"));
        WriteBytes(DetailPath(), FakeImage("rows"));
        m_dialogs.BackupQuestions.clear();
        m_dialogs.Messages.clear();
        m_dialogs.BackupAnswers = {mrYes};
        m_details.Reads = 0;
        // After a damaged file is restored, the start still ends: false is returned, the message
        // asks for a restart and the detail file is not read.
        EXPECT_FALSE(m_files.LoadDataFiles());
        EXPECT_EQ(m_dialogs.BackupQuestions,
                  QList<QStringList>{Question(
                      "Cannot load data file " + DataPath() + ". It appears to be corrput.",
                      DataBackup())});
        EXPECT_EQ(m_dialogs.Messages,
                  QStringList{"Data file was restored from backup. This will take effect after "
                              "you restart the program\nThe damaged file was kept as " +
                              keptAs[i] + "."});
        EXPECT_EQ(ReadBytes(DataPath()), FakeImage("old folders"));
        // Each damaged file keeps its bytes beside the restored one, none over another.
        for (int kept = 0; kept <= i; ++kept)
            EXPECT_EQ(ReadBytes(keptAs[kept]), damagedFiles[kept]);
        // The backup is copied into place, not moved, so it stays as it was.
        EXPECT_EQ(ReadBytes(DataBackup()), FakeImage("old folders"));
        EXPECT_EQ(m_details.Reads, 0);
    }
    // The next start loads the restored file without a question.
    m_dialogs.BackupQuestions.clear();
    // With the restored file in place, the next load asks nothing.
    EXPECT_TRUE(m_files.LoadDataFiles());
    EXPECT_TRUE(m_dialogs.BackupQuestions.isEmpty());
    EXPECT_EQ(m_folders.Payload, "old folders");
}

TEST_F(DataFilesTest, UnreadableDetailFileIsOfferedAfterTheFoldersLoaded) {
    WriteBytes(DataPath(), FakeImage("folders"));
    WriteBytes(DetailPath(), "garbage");
    m_dialogs.BackupAnswers = {mrNo};
    // The folders load first. Only then is the damaged detail file offered its own backup, and No
    // ends the start.
    EXPECT_FALSE(m_files.LoadDataFiles());
    EXPECT_EQ(m_folders.Payload, "folders");
    EXPECT_EQ(m_dialogs.BackupQuestions,
              QList<QStringList>{
                  Question("Cannot load data file " + DetailPath() + ". It appears to be corrput.",
                           DetailBackup())});
}

TEST_F(DataFilesTest, BackupThatIsDamagedTooEndsTheProgramAndChangesNothing) {
    for (const bool dataDamaged : {false, true}) {
        SCOPED_TRACE(dataDamaged ? "damaged data file" : "missing data file");
        // Each case starts from an empty directory.
        for (const QString& file : Files()) QFile::remove(Dir() + file);
        if (dataDamaged) WriteBytes(DataPath(), "garbage");
        WriteBytes(DataBackup(), "junk");
        WriteBytes(DetailPath(), FakeImage("rows"));
        const auto before = Snapshot();
        m_dialogs.Messages.clear();
        m_dialogs.BackupAnswers = {mrYes};
        // After Yes, the unreadable backup ends the start with a message, and nothing is written.
        // Even a damaged data file is not kept aside, because the directory is unchanged.
        EXPECT_FALSE(m_files.LoadDataFiles());
        EXPECT_EQ(m_dialogs.Messages,
                  QStringList{"Cannot load backup file " + DataBackup() +
                              ". It appears to be corrput. The program will now close."});
        EXPECT_EQ(Snapshot(), before);
    }
}

// Without a backup the user may start with that file empty; closing stays the default. A
// damaged file is kept aside first; the other file loads as it is.
TEST_F(DataFilesTest, MissingBackupOffersToStartWithTheFileEmpty) {
    const struct {
        const char* Name;
        bool Damaged;
        bool Details;  // the detail file is the one in trouble, else the data file
        // With this empty, StartEmptyAnswers is left empty. A box closed with no answer then
        // counts as No, unlike the backup question, where a closed box counts as Yes.
        std::optional<TModalResult> Answer;  // none: the box closed without an answer
    } cases[] = {
        {"missing, closed", false, false, std::nullopt},
        {"missing, No", false, false, mrNo},
        {"missing, Yes", false, false, mrYes},
        {"damaged, No", true, false, mrNo},
        {"damaged, Yes", true, false, mrYes},
        {"damaged details, Yes", true, true, mrYes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const QString& file : Files()) QFile::remove(Dir() + file);
        const QString path = c.Details ? DetailPath() : DataPath();
        const QString backup = c.Details ? DetailBackup() : DataBackup();
        WriteBytes(DataPath(), FakeImage("folders"));
        WriteBytes(DetailPath(), FakeImage("rows"));
        QFile::remove(path);
        if (c.Damaged) WriteBytes(path, "garbage");
        const auto before = Snapshot();
        m_dialogs.StartEmptyQuestions.clear();
        // BackupAnswers is set only in case a backup question comes up. There is no backup here,
        // so the start-empty question is asked instead.
        m_dialogs.BackupAnswers = {mrYes};
        m_dialogs.StartEmptyAnswers.clear();
        if (c.Answer) m_dialogs.StartEmptyAnswers = {*c.Answer};
        TFakeTableFile& table = c.Details ? m_details : m_folders;
        table.StartsEmpty = 0;

        const bool started = m_files.LoadDataFiles();
        QString question = "Backup file " + backup + " not found.\nWould you like to start with " +
                           path + " empty?";
        // The sentence about keeping the damaged file is added only when a damaged file exists.
        if (c.Damaged) question += " The damaged file will be kept as " + path + ".damaged.";
        question += "\n(If you choose \"No\" the program will close.)";
        EXPECT_EQ(m_dialogs.StartEmptyQuestions, QStringList{question});
        // Any answer but Yes ends the start with the directory exactly as before.
        if (c.Answer != mrYes) {
            EXPECT_FALSE(started);
            EXPECT_EQ(Snapshot(), before);
            continue;
        }
        EXPECT_TRUE(started);
        // Yes empties that table once, writes it as an empty image in the file's place and moves
        // any damaged bytes to path.damaged. The other table loads as it is.
        EXPECT_EQ(table.StartsEmpty, 1);
        EXPECT_EQ(ReadBytes(path), FakeImage(""));
        EXPECT_EQ(ReadBytes(path + ".damaged"), c.Damaged ? "garbage" : "<missing>");
        EXPECT_EQ(m_folders.Payload, c.Details ? "folders" : "");
        EXPECT_EQ(m_details.Payload, c.Details ? "" : "rows");
        // Starting empty writes no backup.
        EXPECT_FALSE(QFile::exists(backup));
    }
}

// A file that cannot be read is no damaged file: the start says which file and why, and
// ends having asked nothing and changed nothing.
TEST_F(DataFilesTest, FileThatCannotBeReadIsNotDamagedAndStaysUntouched) {
    const struct {
        const char* Name;
        bool Details;
        int Step;  // the failing step of reading the file: 1 open, 2 read
        int Error;
    } cases[] = {
        {"data file not permitted", false, 1, EACCES}, {"data file I/O error", false, 2, EIO},
        {"detail file I/O error", true, 2, EIO},       {"network folder gone", false, 1, ENOTCONN},
        {"detail file too large", true, 2, ENOMEM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const QString& file : Files()) QFile::remove(Dir() + file);
        WriteBytes(DataPath(), FakeImage("folders"));
        WriteBytes(DetailPath(), FakeImage("rows"));
        WriteBytes(DataBackup(), FakeImage("old folders"));
        WriteBytes(DetailBackup(), FakeImage("old rows"));
        const auto before = Snapshot();
        // TFaultyFileSystem fails the given numbered file-system step with the given errno. This
        // TDataFiles is built on it rather than on the fixture's.
        TFaultyFileSystem fileSystem;
        // Reading the folders file takes steps 1 to 4: open, read, read at the end, close.
        fileSystem.FailAt(c.Step + (c.Details ? 4 : 0), c.Error);
        TScriptedDialogs dialogs;
        TDataFiles files(m_folders, m_details, dialogs, fileSystem);
        files.SetPaths(DataPath(), DetailPath());
        const QString path = c.Details ? DetailPath() : DataPath();
        try {
            files.LoadDataFiles();
            ADD_FAILURE() << "no error";
        } catch (const EAppError& error) {
            // A failed read gives the same "Cannot open data file" text as a failed open, naming
            // the file and the system error.
            EXPECT_EQ(ErrorText(error),
                      "Cannot open data file " + path + ". " + SystemErrorText(c.Error));
        }
        EXPECT_TRUE(dialogs.BackupQuestions.isEmpty());
        EXPECT_TRUE(dialogs.Messages.isEmpty());
        // Backups stay unused and nothing is written, because a read failure is not damage.
        EXPECT_EQ(Snapshot(), before);
    }
}

TEST_F(DataFilesTest, FileHeldByAnotherProgramOrAFolderInItsPlaceIsNotDamaged) {
    WriteBytes(DataPath(), FakeImage("folders"));
    WriteBytes(DataBackup(), FakeImage("old folders"));
    // A directory with the detail file's name makes opening it fail with EISDIR. Snapshot lists
    // files only, so the directory does not show up in it.
    QDir(m_dir.path()).mkdir("mydetails.data");
    const auto before = Snapshot();
    const struct {
        const char* Name;
        QString Message;
    } cases[] = {
        {"folder", "Cannot open data file " + DetailPath() + ". " + SystemErrorText(EISDIR)},
        {"held", "Cannot open data file " + DataPath() +
                     ". The process cannot access the file because it is being used by another "
                     "process"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Another program writes the data file under its lock.
        const int writer = ::open(QFile::encodeName(DataPath()).constData(), O_RDWR);
        if (std::string(c.Name) == "held") {
            // An exclusive flock held on another descriptor makes the data file fail with the
            // message about another process. Closing the descriptor after the try releases the
            // lock for the next case.
            ASSERT_EQ(::flock(writer, LOCK_EX), 0);
        }
        try {
            m_files.LoadDataFiles();
            ADD_FAILURE() << "no error";
        } catch (const EAppError& error) {
            EXPECT_EQ(ErrorText(error), c.Message);
        }
        ::close(writer);
        EXPECT_TRUE(m_dialogs.BackupQuestions.isEmpty());
        EXPECT_EQ(Snapshot(), before);
    }
}

TEST_F(DataFilesTest, MemoryRunningOutWhileLoadingIsNotDamage) {
    WriteBytes(DataPath(), FakeImage("folders"));
    WriteBytes(DetailPath(), FakeImage("rows"));
    // The fake table fails for lack of memory. That is reported with the ENOMEM text, and no
    // backup is offered.
    m_folders.OutOfMemory = true;
    try {
        m_files.LoadDataFiles();
        ADD_FAILURE() << "no error";
    } catch (const EAppError& error) {
        EXPECT_EQ(ErrorText(error),
                  "Cannot open data file " + DataPath() + ". " + SystemErrorText(ENOMEM));
    }
    EXPECT_TRUE(m_dialogs.BackupQuestions.isEmpty());
}

TEST_F(DataFilesTest, FirstSaveMakesNoBackupAndTwoSavesKeepTheFirstInTheBackup) {
    m_folders.Payload = "first folders";
    m_details.Payload = "first rows";
    m_files.SetDataChanged();
    m_files.SaveDataFiles();
    // A save clears DataChanged.
    EXPECT_FALSE(m_files.DataChanged());
    // The first save has nothing to back up, so only the two data files exist.
    EXPECT_EQ(Files(), (QStringList{"mydata.data", "mydetails.data"}));

    m_folders.Payload = "second folders";
    m_details.Payload = "second rows";
    m_files.SaveDataFiles();
    m_files.SaveDataFiles();
    EXPECT_EQ(ReadBytes(DataPath()), FakeImage("second folders"));
    EXPECT_EQ(ReadBytes(DetailPath()), FakeImage("second rows"));
    // A save without SetDataChanged still writes. Each save first copies the current file into the
    // backup, so after two saves of "second folders" the backup holds "second folders" too.
    EXPECT_EQ(ReadBytes(DataBackup()), FakeImage("second folders"));

    m_folders.Payload = "third";
    m_files.SaveDataFiles();
    // Before the third save the file held "second folders", and that is what the backup now holds.
    EXPECT_EQ(ReadBytes(DataBackup()), FakeImage("second folders"));
    EXPECT_EQ(Files(),
              (QStringList{"mydata.backup", "mydata.data", "mydetails.backup", "mydetails.data"}));
}

TEST_F(DataFilesTest, PendingEditsArePostedBeforeSaving) {
    // Editing with a PendingEdit means the table has an unposted change. The save posts it first,
    // so the written image includes it.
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
    // The post is refused, so SaveDataFiles throws before writing. No backup or new file is
    // created and the data still counts as changed.
    EXPECT_THROW(m_files.SaveDataFiles(), std::runtime_error);
    EXPECT_EQ(Files(), QStringList{"mydata.data"});
    EXPECT_TRUE(m_files.DataChanged());
}

// A full disk at any point of either file: both files keep their previous, complete
// content, so do their backups, no temporary file is left and the data still counts as
// changed.
TEST_F(DataFilesTest, FullDiskLeavesThePreviousFilesCompleteAndTheDataChanged) {
    // 200 KiB of old data and 150 KiB of new data, so a capacity of 70000 bytes runs out partway
    // through the new image.
    const QByteArray oldFolders(200 * 1024, 'o'), oldDetails(200 * 1024, 'r');
    const QByteArray newFolders(150 * 1024, 'O'), newDetails(150 * 1024, 'R');
    for (TFakeTableFile* failing : {&m_folders, &m_details}) {
        // The failing file runs out of space at once, after 3 bytes or after 70000 bytes.
        for (std::size_t capacity : {std::size_t{0}, std::size_t{3}, std::size_t{70000}}) {
            const bool foldersFail = failing == &m_folders;
            SCOPED_TRACE(testing::Message() << (foldersFail ? "folders " : "details ") << capacity);
            for (const QString& file : Files()) QFile::remove(Dir() + file);
            m_folders.Payload = oldFolders;
            m_details.Payload = oldDetails;
            m_files.SaveDataFiles();
            // Two saves of the same payloads leave both files and both backups holding the old
            // data.
            m_files.SaveDataFiles();

            m_folders.Payload = newFolders;
            m_details.Payload = newDetails;
            failing->FailAfterBytes = capacity;
            m_files.SetDataChanged();
            EXPECT_THROW(m_files.SaveDataFiles(), EWriteError);
            // The limit is cleared so that the next loop's setup saves can write.
            failing->FailAfterBytes.reset();

            EXPECT_TRUE(m_files.DataChanged());
            EXPECT_EQ(ReadBytes(DataPath()), FakeImage(oldFolders));
            EXPECT_EQ(ReadBytes(DataBackup()), FakeImage(oldFolders));
            EXPECT_EQ(ReadBytes(DetailPath()), FakeImage(oldDetails));
            EXPECT_EQ(ReadBytes(DetailBackup()), FakeImage(oldDetails));
            // Exactly the four files remain, so no temporary file is left behind.
            EXPECT_EQ(Files(), (QStringList{"mydata.backup", "mydata.data", "mydetails.backup",
                                            "mydetails.data"}));
        }
    }
}

TEST_F(DataFilesTest, ReadOnlyDirectoryKeepsTheFilesAndReportsTheDataFile) {
    // The test is skipped when this user can write a directory even without write permission.
    if (IgnoresPermissions()) GTEST_SKIP() << "read-only directories are writable for this user";
    m_folders.Payload = "saved";
    m_files.SaveDataFiles();
    m_folders.Payload = "newer";
    // Read and execute only: files in the directory can still be read but nothing can be created.
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    try {
        m_files.SaveDataFiles();
        ADD_FAILURE() << "no error";
    } catch (const std::exception& error) {
        // The backup is the first thing that cannot be written.
        EXPECT_TRUE(ErrorText(error).startsWith("Cannot create file \"" + DataBackup() + "\""))
            << error.what();
    }
    // Write permission is given back before checking, so QTemporaryDir can remove the directory.
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The data file still holds the earlier save.
    EXPECT_EQ(ReadBytes(DataPath()), FakeImage("saved"));
}

}  // namespace
}  // namespace scrivello
