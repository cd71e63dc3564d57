// Start-up and close of the main window with the real tables and data files; the
// dialogs are answered by a script. A start shows the library or ends, and no start or
// restore destroys a file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "WaitFor.h"
#include "app/AnotherUser.h"
#include "app/AppTestSupport.h"
#include "app/FileLocations.h"
#include "app/FileUtils.h"
#include "db/Fields.h"
#include "ui/UiDialogs.h"
#include "ui/frmMain.h"

namespace scrivello {
namespace {

// Each test gets a fresh temporary directory as the program folder and one TScriptedDialogs shared
// by every window it starts. Answers queued before a start or close are used up by it, and the
// recorded questions, messages and errors pile up across starts until a test clears them, which is
// why several tests clear lists before the start they check.
class StartupDataFilesTest : public ::testing::Test {
  protected:
    // Dir ends in a slash, so File and the expected message texts are built by plain
    // concatenation, such as Dir() + "mydata.data".
    QString Dir() const { return m_dir.path() + "/"; }
    QString File(const QString& name) const { return Dir() + name; }

    // FormCreate is where the data files are loaded or created and the scripted questions are
    // asked, so callers read MustEnd and the record sets only after Start returns. Resetting the
    // returned pointer destroys the window before the next start reads the files.
    std::unique_ptr<TfrmMain> Start() {
        auto window = std::make_unique<TfrmMain>(m_dialogs, Dir());
        window->FormCreate();
        return window;
    }

    // Starts, adds folders (and a row to the last), answers Yes on close and ends.
    void SaveLibrary(const QStringList& folders) {
        auto window = Start();
        for (const QString& name : folders) {
            // The auto-increment minimum is set before each Append. In an empty library, folders
            // "Letters" and "Notes" get ids 1 and 2, and a later test expects FOLDER_ID 2 for the
            // row added after "Notes".
            window->orbCards.SetAutoIncMinValue(1);
            window->orbCards.Append();
            window->orbCards.FieldByName("NAME").SetAsString(name.toStdString());
            window->orbCards.FieldByName("DATE_CREATED").SetAsVariant(TVariant(45000.0));
            window->orbCards.Post();
        }
        // The row is appended after the loop, so it belongs to the folder that is current then,
        // which is the last one posted when folders are given.
        window->orbMemos.Append();
        window->orbMemos.FieldByName("TEXT").SetAsString("a row");
        window->orbMemos.Post();
        // The close asks whether to save, and Yes makes it write the files. As later tests show, a
        // second save leaves the first save's content in the .backup files.
        m_dialogs.SaveAnswers = {mrYes};
        TCloseAction action = caNone;
        window->FormClose(action);
        // caFree means the close went through; any error shown during the save would be in Errors,
        // and the assertion prints them joined.
        ASSERT_EQ(action, caFree);
        ASSERT_TRUE(m_dialogs.Errors.isEmpty()) << m_dialogs.Errors.join("; ").toStdString();
    }

    // The walk leaves the cursor past the last folder, so callers that need a particular folder
    // move to it with First or Last afterwards.
    static QStringList FolderNames(TfrmMain& window) {
        QStringList names;
        for (window.orbCards.First(); !window.orbCards.Eof(); window.orbCards.Next()) {
            names.append(QString::fromStdString(window.orbCards.FieldByName("NAME").AsString()));
        }
        return names;
    }

    // QDir::Files with Hidden takes every plain file, hidden ones included, but no directory.
    // Comparing two snapshots shows whether any file was created, removed or changed in between.
    QMap<QString, QByteArray> Snapshot() const {
        QMap<QString, QByteArray> files;
        for (const QString& name : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden)) {
            files.insert(name, ReadBytes(File(name)));
        }
        return files;
    }

    QTemporaryDir m_dir;
    TScriptedDialogs m_dialogs;
};

// A start in an empty folder must create exactly the three files, and no backup, since there was
// nothing to back up. entryList sorts by name for the comparison.
TEST_F(StartupDataFilesTest, FirstStartWritesBothFilesWithoutBackupsAndTheNextStartLoadsThem) {
    auto window = Start();
    EXPECT_TRUE(window->IsFirstRun());
    EXPECT_FALSE(window->IsDataChanged());
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{"mydata.data", "mydetails.data", "quorvel.config"}));
    // The first window is destroyed before the second start, so the second sees only what the
    // first wrote.
    window.reset();
    auto next = Start();
    EXPECT_FALSE(next->IsFirstRun());
    EXPECT_FALSE(next->MustEnd());
    EXPECT_TRUE(m_dialogs.BackupQuestions.isEmpty());
    EXPECT_TRUE(m_dialogs.Errors.isEmpty());
    EXPECT_EQ(next->orbCards.RecordCount(), 0);
}

// Rows shown follow the current folder. Last selects "Notes" (id 2), which holds the one row, and
// First selects "Letters", which holds none.
TEST_F(StartupDataFilesTest, SavedLibraryComesBackWithItsRowsOnTheCurrentFolder) {
    SaveLibrary({"Letters", "Notes"});
    auto window = Start();
    EXPECT_EQ(FolderNames(*window), (QStringList{"Letters", "Notes"}));
    window->orbCards.Last();
    EXPECT_EQ(window->orbMemos.RecordCount(), 1);
    EXPECT_EQ(window->orbMemos.FieldByName("FOLDER_ID").AsInteger(), 2);
    window->orbCards.First();
    EXPECT_EQ(window->orbMemos.RecordCount(), 0);
    EXPECT_FALSE(window->IsDataChanged());
}

// Only the configuration is missing: the start counts as a first run yet loads the existing
// library and writes a new configuration.
TEST_F(StartupDataFilesTest, FirstStartWithBothDataFilesLoadsThemAndWritesAFreshConfiguration) {
    SaveLibrary({"Letters"});
    QFile::remove(File("quorvel.config"));
    auto window = Start();
    EXPECT_TRUE(window->IsFirstRun());
    EXPECT_EQ(FolderNames(*window), QStringList{"Letters"});
    EXPECT_TRUE(QFile::exists(File("quorvel.config")));
}

TEST_F(StartupDataFilesTest, FirstStartWithOneDataFileLoadsItAndCreatesTheOther) {
    SaveLibrary({"Letters"});
    const QByteArray survivor = ReadBytes(File("mydata.data"));
    // Removing the backup too means no backup question can come up for the missing detail file;
    // the start must create it empty and say so in one message.
    QFile::remove(File("quorvel.config"));
    QFile::remove(File("mydetails.data"));
    QFile::remove(File("mydata.backup"));
    auto window = Start();
    EXPECT_FALSE(window->MustEnd());
    EXPECT_EQ(FolderNames(*window), QStringList{"Letters"});
    EXPECT_EQ(window->orbMemos.RecordCount(), 0);
    EXPECT_EQ(m_dialogs.Messages, QStringList{"Data file " + File("mydetails.data") +
                                              " was not found, so it was created empty. " +
                                              File("mydata.data") + " was loaded as it was."});
    EXPECT_TRUE(m_dialogs.Errors.isEmpty());
    // The file that existed is untouched; the next start loads both without a question.
    EXPECT_EQ(ReadBytes(File("mydata.data")), survivor);
    EXPECT_FALSE(QFile::exists(File("mydata.backup")));
    window.reset();
    auto next = Start();
    EXPECT_FALSE(next->MustEnd());
    EXPECT_TRUE(m_dialogs.BackupQuestions.isEmpty());
    EXPECT_EQ(FolderNames(*next), QStringList{"Letters"});
}

// Two saves: the first writes folder "Old" and a row in it, the second adds "New" with a row. The
// backup of the folders file then holds only "Old", while the detail file still holds both rows.
TEST_F(StartupDataFilesTest, MissingDataFileRestoredFromItsBackupRunsWithTheOlderFolders) {
    SaveLibrary({"Old"});
    SaveLibrary({"New"});  // the backup now holds what the first save wrote
    QFile::remove(File("mydata.data"));
    m_dialogs.BackupAnswers = {mrYes};
    auto window = Start();
    EXPECT_FALSE(window->MustEnd());
    ASSERT_EQ(m_dialogs.BackupQuestions.size(), 1);
    // The first entry of the recorded question names the missing file, the second asks about the
    // backup beside it.
    EXPECT_EQ(m_dialogs.BackupQuestions[0][0], "Data file " + File("mydata.data") + " not found");
    EXPECT_EQ(m_dialogs.BackupQuestions[0][1],
              "Would you like to use the backup file " + File("mydata.backup") + "?");
    // The row of the folder made after the backup shows in "Recovered rows".
    EXPECT_EQ(FolderNames(*window), (QStringList{"Old", "Recovered rows"}));
}

// Answering No must end the start before it writes anything, the configuration included, so the
// snapshot taken before is matched exactly.
TEST_F(StartupDataFilesTest, NoInTheRecoveryQuestionEndsWithoutWritingAnything) {
    SaveLibrary({"Letters"});
    SaveLibrary({"Letters"});
    QFile::remove(File("mydata.data"));
    const auto before = Snapshot();
    m_dialogs.BackupAnswers = {mrNo};
    auto window = Start();
    EXPECT_TRUE(window->MustEnd());
    window.reset();
    EXPECT_EQ(Snapshot(), before);
}

// Two kinds of damage are tried in turn: bytes that are no table at all, and a real detail file
// cut to half its size. Each is answered Yes, restored from the backup and kept aside, and the
// start ends.
TEST_F(StartupDataFilesTest, DamagedFilesAreRestoredKeptAsideAndTheProgramEndsUntilTheNextStart) {
    SaveLibrary({"Letters"});
    SaveLibrary({"Letters", "Notes"});
    const QByteArray whole = ReadBytes(File("mydetails.data"));
    const QByteArray damagedFiles[] = {QByteArray("not a table at all"),
                                       whole.left(whole.size() / 2)};
    // The first damaged copy takes the plain name, so the second, made while the first still
    // exists, gets ".2" appended.
    const QString keptAs[] = {File("mydetails.data.damaged"), File("mydetails.data.damaged.2")};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        WriteBytes(File("mydetails.data"), damagedFiles[i]);
        // The recorded lists are cleared each round so the sizes and texts checked belong to this
        // round's start only.
        m_dialogs.BackupQuestions.clear();
        m_dialogs.Messages.clear();
        m_dialogs.BackupAnswers = {mrYes};
        auto window = Start();
        EXPECT_TRUE(window->MustEnd());
        ASSERT_EQ(m_dialogs.BackupQuestions.size(), 1);
        EXPECT_EQ(
            m_dialogs.BackupQuestions[0][0],
            "Cannot load data file " + File("mydetails.data") + ". It appears to be corrput.");
        EXPECT_EQ(m_dialogs.Messages,
                  QStringList{"Data file was restored from backup. This will take effect after you "
                              "restart the program\nThe damaged file was kept as " +
                              keptAs[i] + "."});
        EXPECT_EQ(ReadBytes(File("mydetails.data")), ReadBytes(File("mydetails.backup")));
        EXPECT_EQ(ReadBytes(keptAs[i]), damagedFiles[i]);
        EXPECT_TRUE(m_dialogs.Errors.isEmpty());
    }
    // After the restores, the restored file loads on the next start without any question.
    m_dialogs.BackupQuestions.clear();
    auto window = Start();
    EXPECT_FALSE(window->MustEnd());
    EXPECT_TRUE(m_dialogs.BackupQuestions.isEmpty());
}

// A start that cannot load shows one error box naming the file and the reason, and ends
// without a question and without changing any file, the configuration included.
TEST_F(StartupDataFilesTest, StartThatCannotLoadEndsAndChangesNoFile) {
    RUN_AS_ORDINARY_ACCOUNT();
    // Each case breaks one thing with Spoil and puts it back with Mend, so every case starts from
    // the intact library. Error is a format whose %1 is filled with Dir().
    const struct {
        const char* Name;
        std::function<void()> Spoil;
        std::function<void()> Mend;
        QString Error;  // the start of the error's text, after the folder
    } cases[] = {
        {"damaged commit record",
         [this] { WriteBytes(File("mydata.data.scrivello-commit"), "half a record"); },
         [this] { QFile::remove(File("mydata.data.scrivello-commit")); },
         "The interrupted save recorded in %1mydata.data.scrivello-commit cannot be completed"},
        {"data file its user cannot read",
         [this] { QFile::setPermissions(File("mydata.data"), {}); },
         [this] {
             // Owner read and write are given back, so the next start can open the file again.
             QFile::setPermissions(File("mydata.data"), QFile::ReadOwner | QFile::WriteOwner);
         },
         "Cannot open data file %1mydata.data. " + SystemErrorText(EACCES)},
        {"folder in place of the detail file",
         [this] {
             // The real file is moved aside and a directory takes its name, so opening it fails
             // with EISDIR; Mend moves the file back after removing the directory.
             QFile::rename(File("mydetails.data"), File("aside"));
             QDir(m_dir.path()).mkdir("mydetails.data");
         },
         [this] {
             QDir(m_dir.path()).rmdir("mydetails.data");
             QFile::rename(File("aside"), File("mydetails.data"));
         },
         "Cannot open data file %1mydetails.data. " + SystemErrorText(EISDIR)},
        {"restore into a folder that cannot be written",
         [this] {
             // The data file is replaced by garbage, so the start asks to restore, and Yes is
             // queued. The folder is then made read-only, so creating the restored file fails with
             // EACCES and the start ends on that error.
             QFile::rename(File("mydata.data"), File("aside"));
             WriteBytes(File("mydata.data"), "damaged");
             QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::ExeOwner);
         },
         [this] {
             // Write permission goes back first, since the remove and rename that follow both need
             // a writable folder.
             QFile::setPermissions(m_dir.path(),
                                   QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
             QFile::remove(File("mydata.data"));
             QFile::rename(File("aside"), File("mydata.data"));
         },
         "Cannot create file \"%1mydata.data\". " + SystemErrorText(EACCES)},
    };
    // Two saves, so that backups exist for the restore case.
    SaveLibrary({"Letters"});
    SaveLibrary({"Notes"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Spoil();
        // The snapshot is taken after Spoil, so only changes made by the start itself are
        // compared.
        const auto before = Snapshot();
        m_dialogs.Errors.clear();
        m_dialogs.BackupQuestions.clear();
        // Yes is queued so that any backup question would be accepted; even so, each case must end
        // with one error and unchanged files.
        m_dialogs.BackupAnswers = {mrYes};
        auto window = Start();
        EXPECT_TRUE(window->MustEnd());
        ASSERT_EQ(m_dialogs.Errors.size(), 1);
        EXPECT_TRUE(m_dialogs.Errors[0].startsWith(c.Error.arg(Dir())))
            << m_dialogs.Errors[0].toStdString();
        // The window is destroyed before the second snapshot, so anything written at its
        // destruction would also show up.
        window.reset();
        EXPECT_EQ(Snapshot(), before);
        c.Mend();
    }
    // Mended, the library opens as it was.
    auto window = Start();
    EXPECT_FALSE(window->MustEnd());
    EXPECT_EQ(FolderNames(*window), (QStringList{"Letters", "Notes"}));
}

// The backup of the folders file lacks "New", but the detail file still has the row that was in
// "New". That row is put into a new folder "Recovered rows", and one message gives the count.
TEST_F(StartupDataFilesTest, FoldersFileRestoredFromAnOlderBackupShowsEveryRow) {
    SaveLibrary({"Old"});
    SaveLibrary({"New"});  // the backup holds the folders without "New", the rows file its row
    QFile::remove(File("mydata.data"));
    m_dialogs.BackupAnswers = {mrYes};
    auto window = Start();
    ASSERT_FALSE(window->MustEnd());
    EXPECT_EQ(FolderNames(*window), (QStringList{"Old", "Recovered rows"}));
    EXPECT_EQ(m_dialogs.Messages,
              QStringList{"1 row whose folder no longer exists was recovered into the folder "
                          "\"Recovered rows\"."});
    window->orbCards.Last();
    EXPECT_EQ(window->orbMemos.RecordCount(), 1);
    // The library counts as changed: closing asks, and the saved rows stay where they show.
    EXPECT_TRUE(window->IsDataChanged());
    m_dialogs.SaveAnswers = {mrYes};
    TCloseAction action = caNone;
    window->FormClose(action);
    m_dialogs.Messages.clear();
    window = Start();
    EXPECT_TRUE(m_dialogs.Messages.isEmpty());
    EXPECT_EQ(FolderNames(*window), (QStringList{"Old", "Recovered rows"}));
}

// Both backups are removed, so the damaged detail file cannot be restored. Answering Yes to
// starting empty keeps the damaged file aside, keeps the folders and starts with no rows.
TEST_F(StartupDataFilesTest, DamagedFileWithoutABackupCanStartEmptyAndKeepsTheDamagedFile) {
    SaveLibrary({"Letters"});
    QFile::remove(File("mydetails.backup"));
    QFile::remove(File("mydata.backup"));
    WriteBytes(File("mydetails.data"), "damaged rows");
    m_dialogs.BackupAnswers = {mrYes};
    m_dialogs.StartEmptyAnswers = {mrYes};
    auto window = Start();
    ASSERT_FALSE(window->MustEnd());
    ASSERT_EQ(m_dialogs.StartEmptyQuestions.size(), 1);
    EXPECT_TRUE(m_dialogs.StartEmptyQuestions[0].contains(File("mydetails.data.damaged")));
    EXPECT_EQ(FolderNames(*window), QStringList{"Letters"});
    EXPECT_EQ(window->orbMemos.RecordCount(), 0);
    EXPECT_EQ(ReadBytes(File("mydetails.data.damaged")), "damaged rows");
    // The empty file was written: the next start opens without a question.
    window.reset();
    m_dialogs.BackupQuestions.clear();
    window = Start();
    EXPECT_FALSE(window->MustEnd());
    EXPECT_TRUE(m_dialogs.BackupQuestions.isEmpty());
}

// The real dialogs are used here. The zero-delay timer fires inside the box's own event loop;
// WAIT_FOR waits until the box is the active modal widget. Return and Escape must both give mrNo,
// and only a click on Yes, the 0 entry, gives mrYes.
TEST_F(StartupDataFilesTest, StartEmptyQuestionClosesTheProgramOnEnterAndEscape) {
    TUiDialogs dialogs;
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Escape), 0}) {
        SCOPED_TRACE(key);
        QString text;
        QTimer::singleShot(0, [&] {
            WAIT_FOR(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            text = box->text();
            if (key == 0) {
                box->button(QMessageBox::Yes)->click();
            } else {
                QTest::keyClick(box, Qt::Key(key));
            }
        });
        const TModalResult answer =
            dialogs.AskStartEmpty("Backup file /p/mydata.backup not found.");
        EXPECT_EQ(text, "Backup file /p/mydata.backup not found.");
        EXPECT_EQ(answer, key == 0 ? mrYes : mrNo);
    }
}

// A library beside the program in a folder that has become read-only is still the library;
// a save offers a copy in the user's data folder, which later starts use.
TEST_F(StartupDataFilesTest, LibraryInAReadOnlyProgramFolderOpensAndCanGoOnAsACopy) {
    RUN_AS_ORDINARY_ACCOUNT();
    QTemporaryDir dataHome;
    // XDG_DATA_HOME is pointed at a temporary directory, so the user's data folder used for the
    // copy lies inside the test's own folders.
    qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    QCoreApplication::setApplicationName("Scrivello");
    SaveLibrary({"Letters"});
    // The folder becomes read-only only after the save, so the library in it is complete; the
    // snapshot is taken after that.
    ASSERT_TRUE(QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    const auto before = Snapshot();

    // Before any copy is made, FilesDirectory still resolves to the program folder; after the copy
    // is accepted, it resolves to the copy.
    ASSERT_EQ(FilesDirectory(Dir()), Dir());
    auto window = Start();
    ASSERT_FALSE(window->MustEnd());
    EXPECT_EQ(FolderNames(*window), QStringList{"Letters"});
    window->orbCards.First();
    window->orbCards.Edit();
    window->orbCards.FieldByName("NAME").SetAsString("Renamed");
    window->orbCards.Post();

    // The close shows that the configuration cannot be written, then the save's failure with
    // its file and reason and the offer of a copy. No: the window stays open.
    m_dialogs.Errors.clear();
    // Two closes use these answers: each close answers Yes to saving. The copy offer gets No the
    // first time, which leaves the window open with caNone, and Yes the second time.
    m_dialogs.SaveAnswers = {mrYes, mrYes};
    m_dialogs.YesNoAnswers = {mrNo, mrYes};
    TCloseAction action = caFree;
    window->FormClose(action);
    EXPECT_EQ(action, caNone);
    EXPECT_EQ(m_dialogs.Errors, QStringList{"Unable to write to " + File("quorvel.config")});
    // The offer must begin with the backup's creation error and a line break, then name the
    // cleaned path of the copy folder.
    const QString copy = LibraryCopyDirectory(Dir());
    ASSERT_EQ(m_dialogs.Questions.size(), 1);
    EXPECT_TRUE(m_dialogs.Questions[0].startsWith(
        FileErrorText("Cannot create file", File("mydata.backup"), EACCES) + "\n"));
    EXPECT_TRUE(m_dialogs.Questions[0].contains(QDir::cleanPath(copy)));

    // Yes: the copy is saved and used from then on; the program folder stays as it was.
    window->FormClose(action);
    EXPECT_EQ(action, caFree);
    window.reset();
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(FilesDirectory(Dir()), copy);
    // A window opened on the copy folder directly reads its data file from there and shows the
    // folder renamed before the close.
    TfrmMain next(m_dialogs, copy);
    next.FormCreate();
    EXPECT_FALSE(next.MustEnd());
    EXPECT_EQ(next.DataFilePath(), copy + "mydata.data");
    EXPECT_EQ(FolderNames(next), QStringList{"Renamed"});
    // Write permission goes back so the temporary directory can be removed.
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(StartupDataFilesTest, EveryChangeCountsAndRenamedFolderIsPostedBySaving) {
    SaveLibrary({"Letters"});
    auto window = Start();
    // An edit that is cancelled still counts.
    window->orbMemos.Append();
    window->orbMemos.Cancel();
    EXPECT_TRUE(window->IsDataChanged());

    // An empty folder list only appends and saves a row. The earlier window still exists until the
    // next assignment replaces it.
    SaveLibrary({});
    window = Start();
    window->orbCards.First();
    window->orbCards.Edit();
    // The new name is not posted. Saving on close posts the pending edit, so the next start shows
    // "Renamed" first.
    window->orbCards.FieldByName("NAME").SetAsString("Renamed");
    EXPECT_TRUE(window->IsDataChanged());
    m_dialogs.SaveAnswers = {mrYes};
    TCloseAction action = caNone;
    window->FormClose(action);
    EXPECT_EQ(action, caFree);
    // SaveQuestions counts every save question since the fixture was made: one for this close plus
    // one for each of the two SaveLibrary calls.
    EXPECT_EQ(m_dialogs.SaveQuestions, 1 + 2);
    window = Start();
    EXPECT_EQ(FolderNames(*window).first(), "Renamed");

    window->orbCards.First();
    window->orbCards.Delete();
    EXPECT_TRUE(window->IsDataChanged());
}

// A directory stands where the detail file must be written, so the save on close fails. One error
// naming the file is shown, the action becomes caNone and the library stays changed.
TEST_F(StartupDataFilesTest, FailedSaveOnCloseIsShownAndKeepsTheWindowOpen) {
    SaveLibrary({"Letters"});
    auto window = Start();
    window->orbCards.First();
    window->orbCards.Edit();
    window->orbCards.FieldByName("NAME").SetAsString("Changed");
    window->orbCards.Post();
    // A folder where the detail file should be: the detail file cannot be replaced.
    QFile::remove(File("mydetails.data"));
    QDir(m_dir.path()).mkdir("mydetails.data");
    m_dialogs.SaveAnswers = {mrYes};
    TCloseAction action = caFree;
    window->FormClose(action);
    EXPECT_EQ(action, caNone);
    ASSERT_EQ(m_dialogs.Errors.size(), 1);
    EXPECT_TRUE(m_dialogs.Errors[0].startsWith("Cannot create file \"" + File("mydetails.data")))
        << m_dialogs.Errors[0].toStdString();
    EXPECT_TRUE(window->IsDataChanged());
}

}  // namespace
}  // namespace scrivello
