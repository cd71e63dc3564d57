// Rows whose folder does not exist are gathered into the folder "Recovered rows" after a
// load, where every view shows them again, and a save keeps them there.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/AppTestSupport.h"
#include "app/Library.h"
#include "app/RecoveredRows.h"
#include "db/Fields.h"
#include "store/StoreTestSupport.h"

namespace scrivello {
namespace {

using testing::AppendFolder;
using testing::AppendRow;

// Each test gets a library whose dialogs are scripted, so any message it shows is collected in
// m_dialogs.Messages.
class RecoveredRowsTest : public ::testing::Test {
  protected:
    // The folder names in row order.
    QStringList FolderNames() {
        QStringList names;
        // The walk leaves the folder cursor past the last row, so a caller that needs a current
        // folder must set one again.
        for (m_library.orbCards.First(); !m_library.orbCards.Eof(); m_library.orbCards.Next()) {
            names.append(QString::fromStdString(m_library.orbCards.FieldByName("NAME").AsString()));
        }
        return names;
    }
    // The texts of the rows the detail table shows for the folder named name.
    QStringList RowsOf(const QString& name) {
        TorbMemTable& cards = m_library.orbCards;
        // Locating the folder makes it current, and the detail table then shows only its rows. If
        // the name is missing, the expectation fails and the rows of whatever folder is current
        // are returned.
        EXPECT_TRUE(cards.Locate("NAME", TVariant(name.toStdString()), {}));
        QStringList texts;
        for (m_library.orbMemos.First(); !m_library.orbMemos.Eof(); m_library.orbMemos.Next()) {
            texts.append(QString::fromStdString(m_library.orbMemos.FieldByName("TEXT").AsString()));
        }
        return texts;
    }
    QString CurrentFolder() {
        return QString::fromStdString(m_library.orbCards.FieldByName("NAME").AsString());
    }

    TScriptedDialogs m_dialogs;
    TLibrary m_library{m_dialogs};
};

TEST_F(RecoveredRowsTest, LibraryWithoutLostRowsStaysAsItIs) {
    const int letters = AppendFolder(m_library.orbCards, "Letters");
    AppendRow(m_library.orbMemos, letters, "Dear Sir");
    // The changed flag is cleared after the setup's appends, so the test sees only what the
    // recovery changes.
    m_library.DataFiles().ClearDataChanged();
    m_library.RecoverRowsWithoutFolder();
    EXPECT_EQ(FolderNames(), QStringList{"Letters"});
    EXPECT_TRUE(m_dialogs.Messages.isEmpty());
    EXPECT_FALSE(m_library.IsDataChanged());
}

TEST_F(RecoveredRowsTest, RowsOfFoldersThatAreGoneShowInANewRecoveredFolder) {
    const int letters = AppendFolder(m_library.orbCards, "Letters");
    const int notes = AppendFolder(m_library.orbCards, "Notes");
    AppendRow(m_library.orbMemos, letters, "Dear Sir");
    // Folder ids 7 and 9 belong to no appended folder, so these two rows are the lost ones.
    AppendRow(m_library.orbMemos, 7, "from a folder made after the backup");
    AppendRow(m_library.orbMemos, 9, "from another one");
    AppendRow(m_library.orbMemos, notes, "a note");
    m_library.orbCards.First();
    m_library.DataFiles().ClearDataChanged();

    m_library.RecoverRowsWithoutFolder();
    EXPECT_EQ(m_dialogs.Messages,
              QStringList{"2 rows whose folder no longer exists were recovered into the folder "
                          "\"Recovered rows\"."});
    EXPECT_TRUE(m_library.IsDataChanged());
    // The current folder stays, with its own rows.
    EXPECT_EQ(CurrentFolder(), "Letters");
    // The detail table still shows only Letters' single row, so the current folder was put back
    // after the gathering.
    EXPECT_EQ(m_library.orbMemos.RecordCount(), 1);
    EXPECT_EQ(FolderNames(), (QStringList{"Letters", "Notes", "Recovered rows"}));
    EXPECT_EQ(RowsOf("Recovered rows"),
              (QStringList{"from a folder made after the backup", "from another one"}));
    EXPECT_EQ(RowsOf("Notes"), QStringList{"a note"});
}

TEST_F(RecoveredRowsTest, ExistingRecoveredFolderTakesTheRowsAndASaveKeepsThem) {
    const int recovered = AppendFolder(m_library.orbCards, "Recovered rows");
    AppendRow(m_library.orbMemos, recovered, "recovered before");
    AppendRow(m_library.orbMemos, 42, "lost");
    // The existing folder with this name takes the lost row, so no second folder is made, and the
    // message uses the singular.
    m_library.RecoverRowsWithoutFolder();
    EXPECT_EQ(m_dialogs.Messages,
              QStringList{"1 row whose folder no longer exists was recovered into the folder "
                          "\"Recovered rows\"."});
    EXPECT_EQ(FolderNames(), QStringList{"Recovered rows"});
    EXPECT_EQ(RowsOf("Recovered rows"), (QStringList{"recovered before", "lost"}));

    QTemporaryDir dir;
    m_library.DataFiles().SetPaths(dir.filePath("mydata.data"), dir.filePath("mydetails.data"));
    // After a save and a new load no row is lost any more, so the files keep the recovered row's
    // link to its folder.
    m_library.DataFiles().SaveDataFiles();
    TScriptedDialogs dialogs;
    TLibrary next(dialogs);
    next.DataFiles().SetPaths(dir.filePath("mydata.data"), dir.filePath("mydetails.data"));
    ASSERT_TRUE(next.DataFiles().LoadDataFiles());
    next.RecoverRowsWithoutFolder();
    EXPECT_TRUE(dialogs.Messages.isEmpty());
    EXPECT_EQ(next.orbMemos.RecordCount(), 2);
}

TEST_F(RecoveredRowsTest, RowsOfAnEmptyFolderTableGetAFolderThatBecomesCurrent) {
    AppendRow(m_library.orbMemos, 1, "first");
    AppendRow(m_library.orbMemos, 2, "second");
    // With no folder at all, GatherRowsWithoutFolder returns the number of rows gathered and
    // leaves the new folder current, so both rows are then shown.
    EXPECT_EQ(GatherRowsWithoutFolder(m_library.orbCards, m_library.orbMemos), 2);
    EXPECT_EQ(CurrentFolder(), "Recovered rows");
    EXPECT_EQ(m_library.orbMemos.RecordCount(), 2);
}

}  // namespace
}  // namespace scrivello
