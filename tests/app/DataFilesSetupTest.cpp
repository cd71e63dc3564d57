// Saving and starting respect what the user set up around the data files: a read-only
// file, a symbolic link, a name ending in ".backup", a first start that finds only one of
// the two files, and temporary or record files that are not the library's own.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFileInfo>

#include "app/AppError.h"
#include "app/DataFilesFixture.h"
#include "app/FileCommit.h"
#include "app/FileUtils.h"

namespace scrivello {
namespace {

// Returns the permission bits of path, including setuid, setgid and sticky. stat follows a
// symbolic link, so for a link this is the mode of its target. A file that cannot be stat'ed gives
// 0.
unsigned Mode(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class DataFilesSetupTest : public TDataFilesFixture {
  protected:
    // After two saves with different payloads, the data files hold "folders" and "rows" and the
    // backups hold "old folders" and "old rows". Each save first copies the file it replaces into
    // its backup.
    void SaveTwice() {
        m_folders.Payload = "old folders";
        m_details.Payload = "old rows";
        m_files.SaveDataFiles();
        m_folders.Payload = "folders";
        m_details.Payload = "rows";
        m_files.SaveDataFiles();
    }
    // Maps each file name in the directory, hidden ones included, to its bytes; subdirectories are
    // left out. Comparing two snapshots shows whether anything at all was written, renamed or left
    // behind.
    QMap<QString, QByteArray> Snapshot() const {
        QMap<QString, QByteArray> files;
        for (const QString& name : Files()) files.insert(name, ReadBytes(Dir() + name));
        return files;
    }
};

TEST_F(DataFilesSetupTest, ReadOnlyDataFileIsNotReplaced) {
    // Each file in turn is made read-only, so a refusal of either of the two is covered.
    for (const bool foldersReadOnly : {true, false}) {
        SCOPED_TRACE(foldersReadOnly ? "folders" : "details");
        SaveTwice();
        const QString readOnly = foldersReadOnly ? DataPath() : DetailPath();
        // 0444 is read-only for everyone.
        ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0444), 0);
        const auto before = Snapshot();
        m_folders.Payload = "new folders";
        m_details.Payload = "new rows";
        m_files.SetDataChanged();
        try {
            // SetDataChanged is called first so that the test can check afterwards that the failed
            // save did not clear the flag.
            m_files.SaveDataFiles();
            ADD_FAILURE() << "no error";
        } catch (const EFCreateError& error) {
            // The error names the read-only file with the EACCES text.
            EXPECT_EQ(ErrorText(error),
                      "Cannot create file \"" + readOnly + "\". " + SystemErrorText(EACCES));
        }
        // Neither file changed, so the two still match; the data still counts as changed.
        EXPECT_EQ(Snapshot(), before);
        // The failed save neither replaced the file nor changed its mode. The next line gives
        // write permission back for the following loop and for removing the directory.
        EXPECT_EQ(Mode(readOnly), 0444u);
        EXPECT_TRUE(m_files.DataChanged());
        ::chmod(QFile::encodeName(readOnly).constData(), 0644);
    }
}

TEST_F(DataFilesSetupTest, SymbolicLinkIsWrittenThroughToItsFileWithItsPermissions) {
    QDir(m_dir.path()).mkdir("store");
    const QString target = Dir() + "store/folders.data";
    WriteBytes(target, FakeImage("linked folders"));
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0600), 0);
    // The link is relative to the directory it lies in, so the save has to resolve it from there
    // rather than from the working directory.
    ASSERT_TRUE(QFile::link("store/folders.data", DataPath()));  // a relative link
    m_folders.Payload = "folders";
    m_files.SaveDataFiles();

    // The save writes into the target and leaves the link in place as a link.
    EXPECT_TRUE(QFileInfo(DataPath()).isSymLink());
    EXPECT_EQ(ReadBytes(target), FakeImage("folders"));
    // The target keeps its 0600 mode after being written.
    EXPECT_EQ(Mode(target), 0600u);
    // The backup is made beside the link, under the link's name, and not in the target's
    // directory.
    EXPECT_EQ(ReadBytes(DataBackup()), FakeImage("linked folders"));  // beside the link
    // Nothing else is left in the target's directory, so no temporary file stays beside the
    // target.
    EXPECT_EQ(QDir(Dir() + "store").entryList(QDir::Files), QStringList{"folders.data"});

    // A link whose file does not exist yet: the file is created at the link's end.
    QFile::remove(DetailPath());
    // This link is absolute and dangles: its target does not exist yet.
    ASSERT_TRUE(QFile::link(Dir() + "store/rows.data", DetailPath()));
    m_details.Payload = "rows";
    m_files.SaveDataFiles();
    EXPECT_TRUE(QFileInfo(DetailPath()).isSymLink());
    EXPECT_EQ(ReadBytes(Dir() + "store/rows.data"), FakeImage("rows"));
    // A reload reads through the link and gets back what was saved.
    EXPECT_TRUE(m_files.LoadDataFiles());
    EXPECT_EQ(m_details.Payload, "rows");
}

TEST_F(DataFilesSetupTest, BackupNeverTakesThePlaceOfADataFile) {
    const struct {
        const char* Data;
        const char* Detail;
        const char* DataBackup;
        const char* DetailBackup;
    } cases[] = {
        {"mydata.data", "mydetails.data", "mydata.backup", "mydetails.backup"},
        {"folders.backup", "rows.data", "folders.backup.backup", "rows.backup"},
        {"x.data", "x.backup", "x.data.backup", "x.backup.backup"},
        {"x.data", "x.rows", "x.backup", "x.backup"},  // a shared backup, as configured
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Data);
        m_files.SetPaths(Dir() + c.Data, Dir() + c.Detail);
        EXPECT_EQ(m_files.BackupOf(Dir() + c.Data), Dir() + c.DataBackup);
        EXPECT_EQ(m_files.BackupOf(Dir() + c.Detail), Dir() + c.DetailBackup);
    }

    m_files.SetPaths(Dir() + "x.data", Dir() + "x.backup");
    // SaveTwice here writes the details to x.backup and keeps the old rows in x.backup.backup.
    SaveTwice();
    EXPECT_EQ(ReadBytes(Dir() + "x.data"), FakeImage("folders"));
    EXPECT_EQ(ReadBytes(Dir() + "x.backup"), FakeImage("rows"));
    EXPECT_EQ(ReadBytes(Dir() + "x.data.backup"), FakeImage("old folders"));
    EXPECT_EQ(ReadBytes(Dir() + "x.backup.backup"), FakeImage("old rows"));
    // The recovery offers the same backup.
    QFile::remove(Dir() + "x.backup");
    m_dialogs.BackupAnswers = {mrYes};
    EXPECT_TRUE(m_files.LoadDataFiles());
    ASSERT_EQ(m_dialogs.BackupQuestions.size(), 1);
    // The second line of the question names x.backup.backup, and answering Yes loads the old rows
    // from it.
    EXPECT_EQ(m_dialogs.BackupQuestions[0][1],
              "Would you like to use the backup file " + Dir() + "x.backup.backup?");
    EXPECT_EQ(m_details.Payload, "old rows");
}

TEST_F(DataFilesSetupTest, FirstStartLoadsWhatExistsAndCreatesOnlyWhatIsMissing) {
    const struct {
        const char* Name;
        bool Folders;
        bool Details;
    } cases[] = {{"neither", false, false},
                 {"folders only", true, false},
                 {"details only", false, true},
                 {"both", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const QString& file : Files()) QFile::remove(Dir() + file);
        if (c.Folders) WriteBytes(DataPath(), FakeImage("my folders"));
        if (c.Details) WriteBytes(DetailPath(), FakeImage("my rows"));
        m_folders.Payload.clear();
        m_details.Payload.clear();
        m_dialogs.Messages.clear();

        // Unlike LoadDataFiles, a missing file here is no trouble: it is created, not asked about.
        EXPECT_TRUE(m_files.LoadOrCreateDataFiles());
        EXPECT_EQ(m_folders.Payload, c.Folders ? "my folders" : "");
        EXPECT_EQ(m_details.Payload, c.Details ? "my rows" : "");
        // What existed is as it was; what was missing holds an empty table; no backups.
        EXPECT_EQ(ReadBytes(DataPath()), FakeImage(c.Folders ? "my folders" : ""));
        EXPECT_EQ(ReadBytes(DetailPath()), FakeImage(c.Details ? "my rows" : ""));
        // Only the two data files exist afterwards: a first start makes no backups.
        EXPECT_EQ(Files(), (QStringList{"mydata.data", "mydetails.data"}));
        QStringList messages;
        // A message comes only when exactly one of the two files was found. It names the file
        // created empty and the file loaded. With neither or both found, nothing is said.
        if (c.Folders != c.Details) {
            const QString missing = c.Folders ? DetailPath() : DataPath();
            const QString present = c.Folders ? DataPath() : DetailPath();
            messages << "Data file " + missing + " was not found, so it was created empty. " +
                            present + " was loaded as it was.";
        }
        EXPECT_EQ(m_dialogs.Messages, messages);
    }
}

TEST_F(DataFilesSetupTest, StartRemovesOnlyTheTemporaryFilesOfTheLibrary) {
    SaveTwice();
    QDir(m_dir.path()).mkdir("sub");
    QDir(m_dir.path()).mkdir("mydata.data.scrivello-tmp.Dir123");
    // These must be removed. Each is a library file name followed by ".scrivello-tmp." and exactly
    // six letters or digits, and each is a regular file.
    const QStringList left = {
        "mydata.data.scrivello-tmp.abc123", "mydetails.data.scrivello-tmp.ZZZZZZ",
        "mydata.backup.scrivello-tmp.a1B2c3", "mydata.data.scrivello-commit.scrivello-tmp.000000"};
    // These must stay: five or seven characters, a hyphen, another base name, no marker, or a file
    // inside a subdirectory.
    const QStringList others = {"mydata.data.scrivello-tmp.abc12",
                                "mydata.data.scrivello-tmp.abc1234",
                                "mydata.data.scrivello-tmp.abc-12",
                                "notes.data.scrivello-tmp.abc123",
                                "mydata.data.abc123",
                                "sub/mydata.data.scrivello-tmp.abc123"};
    for (const QString& name : left + others) WriteBytes(Dir() + name, "staged");
    // A symbolic link and a directory whose names do match the pattern must also stay, so only
    // regular files are removed.
    ASSERT_TRUE(QFile::link(Dir() + "mydata.data", Dir() + "mydata.data.scrivello-tmp.link12"));

    EXPECT_TRUE(m_files.LoadDataFiles());
    for (const QString& name : left)
        EXPECT_FALSE(QFile::exists(Dir() + name)) << name.toStdString();
    for (const QString& name : others)
        EXPECT_TRUE(QFile::exists(Dir() + name)) << name.toStdString();
    EXPECT_TRUE(QFileInfo(Dir() + "mydata.data.scrivello-tmp.link12").isSymLink());
    EXPECT_TRUE(QFileInfo(Dir() + "mydata.data.scrivello-tmp.Dir123").isDir());
    // Removing leftovers does not touch the data file itself.
    EXPECT_EQ(ReadBytes(DataPath()), FakeImage("folders"));
}

TEST_F(DataFilesSetupTest, CommitRecordThatIsDamagedOrNamesOtherFilesIsRefused) {
    SaveTwice();
    WriteBytes(Dir() + "victim", "keep me");
    WriteBytes(Dir() + "victim.scrivello-tmp.abc123", "overwrite");
    WriteBytes(Dir() + "mydata.data.scrivello-tmp.abc123", FakeImage("staged"));
    const QByteArray staged = QFile::encodeName(Dir() + "mydata.data.scrivello-tmp.abc123");
    // A record is this header, then lines of "staged target" pairs, then "end".
    const QByteArray header = "Scrivello commit record 1\n";
    // The cases are an unreadable line, a record with no end, a pair whose target is not a library
    // file, and a pair whose staged file is not a temporary file of the target.
    const QByteArray records[] = {
        header + "garbage\nend\n",
        header + staged + " " + QFile::encodeName(DataPath()) + "\n",  // no end
        header + QFile::encodeName(Dir() + "victim.scrivello-tmp.abc123") + " " +
            QFile::encodeName(Dir() + "victim") + "\nend\n",
        header + QFile::encodeName(Dir() + "victim") + " " + QFile::encodeName(DataPath()) +
            "\nend\n",
    };
    const QString record = m_files.CommitRecordPath();
    for (const QByteArray& text : records) {
        SCOPED_TRACE(text.toStdString());
        WriteBytes(record, text);
        const auto before = Snapshot();
        const QString refusal = "The interrupted save recorded in " + record +
                                " cannot be completed: the record is damaged or names files "
                                "that are not the library's. Remove it to go on.";
        // Both loading and saving are tried on each bad record, and both must refuse with the same
        // text and leave every file as it was, the record included.
        for (const auto& step : {std::function<void()>([&] { m_files.LoadDataFiles(); }),
                                 std::function<void()>([&] { m_files.SaveDataFiles(); })}) {
            try {
                step();
                ADD_FAILURE() << "no error";
            } catch (const EAppError& error) {
                EXPECT_EQ(ErrorText(error), refusal);
            }
            EXPECT_EQ(Snapshot(), before);
        }
    }
    // A sound record is completed: the staged file takes its place.
    WriteBytes(record, header + staged + " " + QFile::encodeName(DataPath()) + "\nend\n");
    EXPECT_TRUE(m_files.LoadDataFiles());
    EXPECT_EQ(m_folders.Payload, "staged");
    // A completed record is deleted, and the unrelated victim file is untouched.
    EXPECT_FALSE(QFile::exists(record));
    EXPECT_EQ(ReadBytes(Dir() + "victim"), "keep me");
}

}  // namespace
}  // namespace scrivello
