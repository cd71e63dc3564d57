// Start-up and close of the main window with the real tables and data files; the
// dialogs are answered by a script.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "app/AppTestSupport.h"
#include "db/Fields.h"
#include "ui/frmMain.h"

namespace scrivello {
namespace {

class StartupDataFilesTest : public ::testing::Test {
  protected:
    QString Dir() const { return m_dir.path() + "/"; }
    QString File(const QString& name) const { return Dir() + name; }

    std::unique_ptr<TfrmMain> Start() {
        auto window = std::make_unique<TfrmMain>(m_dialogs, Dir());
        window->FormCreate();
        return window;
    }

    // Starts, adds folders (and a row to the last), answers Yes on close and ends.
    void SaveLibrary(const QStringList& folders) {
        auto window = Start();
        for (const QString& name : folders) {
            window->orbCards.SetAutoIncMinValue(1);
            window->orbCards.Append();
            window->orbCards.FieldByName("NAME").SetAsString(name.toStdString());
            window->orbCards.FieldByName("DATE_CREATED").SetAsVariant(TVariant(45000.0));
            window->orbCards.Post();
        }
        window->orbMemos.Append();
        window->orbMemos.FieldByName("TEXT").SetAsString("a row");
        window->orbMemos.Post();
        m_dialogs.SaveAnswers = {mrYes};
        TCloseAction action = caNone;
        window->FormClose(action);
        ASSERT_EQ(action, caFree);
        ASSERT_TRUE(m_dialogs.Errors.isEmpty()) << m_dialogs.Errors.join("; ").toStdString();
    }

    static QStringList FolderNames(TfrmMain& window) {
        QStringList names;
        for (window.orbCards.First(); !window.orbCards.Eof(); window.orbCards.Next()) {
            names.append(QString::fromStdString(window.orbCards.FieldByName("NAME").AsString()));
        }
        return names;
    }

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

TEST_F(StartupDataFilesTest, FirstStartWritesBothFilesWithoutBackupsAndTheNextStartLoadsThem) {
    auto window = Start();
    EXPECT_TRUE(window->IsFirstRun());
    EXPECT_FALSE(window->IsDataChanged());
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{"mydata.data", "mydetails.data", "quorvel.config"}));
    window.reset();
    auto next = Start();
    EXPECT_FALSE(next->IsFirstRun());
    EXPECT_FALSE(next->MustEnd());
    EXPECT_TRUE(m_dialogs.BackupQuestions.isEmpty());
    EXPECT_TRUE(m_dialogs.Errors.isEmpty());
    EXPECT_EQ(next->orbCards.RecordCount(), 0);
}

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

TEST_F(StartupDataFilesTest, MissingDataFileRestoredFromItsBackupRunsWithTheOlderFolders) {
    SaveLibrary({"Old"});
    SaveLibrary({"New"});  // the backup now holds what the first save wrote
    QFile::remove(File("mydata.data"));
    m_dialogs.BackupAnswers = {mrYes};
    auto window = Start();
    EXPECT_FALSE(window->MustEnd());
    ASSERT_EQ(m_dialogs.BackupQuestions.size(), 1);
    EXPECT_EQ(m_dialogs.BackupQuestions[0][0], "Data file " + File("mydata.data") + " not found");
    EXPECT_EQ(m_dialogs.BackupQuestions[0][1],
              "Would you like to use the backup file " + File("mydata.backup") + "?");
    EXPECT_EQ(FolderNames(*window), QStringList{"Old"});
}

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

TEST_F(StartupDataFilesTest, UnreadableFilesAreRestoredAndTheProgramEndsUntilTheNextStart) {
    SaveLibrary({"Letters"});
    SaveLibrary({"Letters", "Notes"});
    const QByteArray whole = ReadBytes(File("mydetails.data"));
    for (const QByteArray& damaged :
         {QByteArray("not a table at all"), whole.left(whole.size() / 2)}) {
        SCOPED_TRACE(damaged.size());
        WriteBytes(File("mydetails.data"), damaged);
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
                              "restart the program"});
        EXPECT_EQ(ReadBytes(File("mydetails.data")), ReadBytes(File("mydetails.backup")));
    }
    m_dialogs.BackupQuestions.clear();
    auto window = Start();
    EXPECT_FALSE(window->MustEnd());
    EXPECT_TRUE(m_dialogs.BackupQuestions.isEmpty());
}

TEST_F(StartupDataFilesTest, EveryChangeCountsAndRenamedFolderIsPostedBySaving) {
    SaveLibrary({"Letters"});
    auto window = Start();
    // An edit that is cancelled still counts.
    window->orbMemos.Append();
    window->orbMemos.Cancel();
    EXPECT_TRUE(window->IsDataChanged());

    SaveLibrary({});
    window = Start();
    window->orbCards.First();
    window->orbCards.Edit();
    window->orbCards.FieldByName("NAME").SetAsString("Renamed");
    EXPECT_TRUE(window->IsDataChanged());
    m_dialogs.SaveAnswers = {mrYes};
    TCloseAction action = caNone;
    window->FormClose(action);
    EXPECT_EQ(action, caFree);
    EXPECT_EQ(m_dialogs.SaveQuestions, 1 + 2);
    window = Start();
    EXPECT_EQ(FolderNames(*window).first(), "Renamed");

    window->orbCards.First();
    window->orbCards.Delete();
    EXPECT_TRUE(window->IsDataChanged());
}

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
