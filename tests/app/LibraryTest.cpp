// The library's start and close as the window runs them: what a start comes to, and when a
// close may go ahead.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/AppTestSupport.h"
#include "app/FolderCommands.h"
#include "app/Library.h"
#include "app/UserDialogs.h"

namespace scrivello {
namespace {

class LibraryTest : public ::testing::Test {
  protected:
    QString Dir() const { return m_dir.path() + "/"; }
    QStringList Files() const { return QDir(m_dir.path()).entryList(QDir::Files); }

    // A library saved in the folder with one folder, as a first start and a save leave it.
    void SaveOneFolder() {
        TScriptedDialogs dialogs;
        TLibrary library(dialogs);
        ASSERT_EQ(library.Start(Dir()), TStartResult::Loaded);
        library.WriteConfiguration();
        AppendNewFolder(library.orbCards, "Letters");
        library.Save();
    }

    QTemporaryDir m_dir;
    TScriptedDialogs m_dialogs;
    TLibrary m_library{m_dialogs};
};

TEST_F(LibraryTest, FirstStartCreatesTheDataFilesAndTheNextStartLoadsThem) {
    EXPECT_EQ(m_library.Start(Dir()), TStartResult::Loaded);
    EXPECT_TRUE(m_library.FirstRun());
    EXPECT_EQ(m_library.Configuration().DataFile, Dir() + "mydata.data");
    // The configuration is the window's to write once it is placed.
    EXPECT_EQ(Files(), (QStringList{"mydata.data", "mydetails.data"}));

    SaveOneFolder();
    TScriptedDialogs dialogs;
    TLibrary next(dialogs);
    EXPECT_EQ(next.Start(Dir()), TStartResult::Loaded);
    EXPECT_FALSE(next.FirstRun());
    EXPECT_EQ(next.orbCards.RecordCount(), 1);
    EXPECT_EQ(next.orbCards.FieldByName("NAME").AsString(), "Letters");
    EXPECT_FALSE(next.IsDataChanged());
    EXPECT_TRUE(dialogs.Errors.isEmpty());
}

TEST_F(LibraryTest, StartOverADamagedFileWithoutBackupEndsWhenTheUserSaysSo) {
    SaveOneFolder();
    for (const QString& file : Files()) {
        if (file.endsWith(".backup")) QFile::remove(Dir() + file);
    }
    const QByteArray damaged("not a data file");
    WriteBytes(Dir() + "mydata.data", damaged);
    // The question to start with the file empty; no answer is No.
    EXPECT_EQ(m_library.Start(Dir()), TStartResult::MustEnd);
    EXPECT_EQ(m_dialogs.StartEmptyQuestions.size(), 1);
    EXPECT_EQ(ReadBytes(Dir() + "mydata.data"), damaged);
}

TEST_F(LibraryTest, CloseAsksOnlyAfterChangesAndGoesAheadUnlessCancelled) {
    struct TCase {
        const char* Name;
        bool Changed;
        TModalResult Answer;
        bool MayClose;
        bool Saved;
    };
    const TCase cases[] = {
        {"nothing changed", false, mrCancel, true, false},
        {"changes, not saved", true, mrNo, true, false},
        {"changes, saved", true, mrYes, true, true},
        {"changes, cancelled", true, mrCancel, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir dir;
        TScriptedDialogs dialogs;
        TLibrary library(dialogs);
        ASSERT_EQ(library.Start(dir.path() + "/"), TStartResult::Loaded);
        if (c.Changed) AppendNewFolder(library.orbCards, "Letters");
        dialogs.SaveAnswers = {c.Answer};
        EXPECT_EQ(library.Close(), c.MayClose);
        EXPECT_EQ(dialogs.SaveQuestions, c.Changed ? 1 : 0);
        EXPECT_EQ(library.IsDataChanged(), c.Changed && !c.Saved);
        TScriptedDialogs nextDialogs;
        TLibrary next(nextDialogs);
        ASSERT_EQ(next.Start(dir.path() + "/"), TStartResult::Loaded);
        EXPECT_EQ(next.orbCards.RecordCount(), c.Saved ? 1 : 0);
    }
}

}  // namespace
}  // namespace scrivello
