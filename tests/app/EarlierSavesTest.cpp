// Restore an Earlier Save on the library: the kept saves listed newest first with their
// folders and rows, one shown read-only with the search box's rule, a restore that brings
// back that save's tables and is undone by restoring the pair it kept, and a damaged history
// file that is listed as such and stops nothing.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/AppError.h"
#include "app/AppTestSupport.h"
#include "app/FolderCommands.h"
#include "app/Library.h"

namespace scrivello {
namespace {

// What the library holds, as an export writes it.
struct TContent {
    QStringList Folders;
    QList<QStringList> Rows;
    bool operator==(const TContent&) const = default;
};

void PrintTo(const TContent& content, std::ostream* os) {
    for (qsizetype at = 0; at < content.Folders.size(); ++at) {
        *os << content.Folders[at].toStdString() << ": "
            << content.Rows[at].join(" | ").toStdString() << "; ";
    }
}

class EarlierSavesTest : public ::testing::Test {
  protected:
    EarlierSavesTest() { EXPECT_EQ(m_library.Start(Dir()), TStartResult::Loaded); }

    QString Dir() const { return m_dir.path() + "/"; }

    void AddFolder(const QString& name, const QStringList& rows) {
        AppendNewFolder(m_library.orbCards, name);
        for (const QString& text : rows) AddRow(text);
    }
    void AddRow(const QString& text) {
        m_library.orbMemos.Append();
        m_library.orbMemos.FieldByName("TEXT").SetAsString(text.toStdString());
        m_library.orbMemos.Post();
    }
    void GoTo(const QString& name) {
        m_library.orbCards.Locate("NAME", TVariant(name.toStdString()), {});
    }
    TContent Content() {
        TContent content;
        for (const TExportFolder& folder : m_library.ExportFolders(true)) {
            content.Folders.append(folder.Name);
            content.Rows.append(folder.Rows);
        }
        return content;
    }

    // The daily path: a save, a folder deleted, two saves more.
    void SaveDeleteAndSaveTwice() {
        AddFolder("Letters", {"Dear Sir", "Yours faithfully"});
        AddFolder("Reports", {"Findings", "No change since"});
        m_library.Save();
        m_firstSave = Content();
        GoTo("Reports");
        m_dialogs.ConfirmAnswers = {mrOk};
        m_library.DeleteFolder();
        m_library.Save();
        m_secondSave = Content();
        GoTo("Letters");
        AddRow("P.S.");
        m_library.Save();
    }

    // The name of the first of the daily path's saves.
    QString FirstSave() const { return m_library.EarlierSaves().at(1).Name; }

    QTemporaryDir m_dir;
    TScriptedDialogs m_dialogs;
    TLibrary m_library{m_dialogs};
    TContent m_firstSave;
    TContent m_secondSave;
};

TEST_F(EarlierSavesTest, KeptSavesAreListedNewestFirstWithTheirFoldersAndRows) {
    SaveDeleteAndSaveTwice();
    // The second save, the first, and the empty library the first start saved.
    const std::vector<TEarlierSave> saves = m_library.EarlierSaves();
    ASSERT_EQ(saves.size(), 3u);
    const int counts[][2] = {{1, 2}, {2, 4}, {0, 0}};
    for (std::size_t at = 0; at < saves.size(); ++at) {
        SCOPED_TRACE(at);
        EXPECT_EQ(saves[at].Folders, counts[at][0]);
        EXPECT_EQ(saves[at].Rows, counts[at][1]);
        EXPECT_FALSE(saves[at].Damaged());
        if (at > 0) {
            EXPECT_GE(saves[at - 1].SavedAt, saves[at].SavedAt);
        }
    }
    // Saves that change nothing keep nothing more.
    m_library.Save();
    m_library.Save();
    EXPECT_EQ(m_library.EarlierSaves().size(), 3u);
}

TEST_F(EarlierSavesTest, KeptSaveShowsItsFoldersAndRowsAndTheSearchBoxRule) {
    SaveDeleteAndSaveTwice();
    const std::unique_ptr<TEarlierSaveTables> save = m_library.ReadEarlierSave(FirstSave());
    EXPECT_EQ(save->FolderNames(), (QStringList{"Letters", "Reports"}));
    EXPECT_EQ(save->Rows(1, ""), (QStringList{"Findings", "No change since"}));
    const struct {
        const char* Search;
        QStringList Rows;
    } cases[] = {{"dear", {"Dear Sir"}},
                 {"YOURS", {"Yours faithfully"}},
                 {"s*r", {"Dear Sir"}},
                 {"none", {}}};
    for (const auto& entry : cases) {
        EXPECT_EQ(save->Rows(0, entry.Search), entry.Rows) << entry.Search;
    }
    // Showing it leaves the library as it was.
    EXPECT_EQ(Content().Folders, QStringList{"Letters"});
    EXPECT_FALSE(m_library.IsDataChanged());
}

TEST_F(EarlierSavesTest, RestoreBringsBackThatSaveAndRestoringThePairItKeptUndoesIt) {
    SaveDeleteAndSaveTwice();
    AddRow("typed since the last save");
    const TContent before = Content();
    m_library.RestoreEarlierSave(FirstSave());
    EXPECT_EQ(Content(), m_firstSave);
    EXPECT_TRUE(m_library.IsDataChanged());
    // The first folder is current.
    EXPECT_EQ(m_library.orbCards.FieldByName("NAME").AsString(), "Letters");

    // The library as it was, unsaved row included, is now the newest kept save.
    const std::vector<TEarlierSave> saves = m_library.EarlierSaves();
    ASSERT_EQ(saves.size(), 4u);
    m_library.RestoreEarlierSave(saves.front().Name);
    EXPECT_EQ(Content(), before);

    // A save writes what was restored; the files read back the same.
    m_library.Save();
    TScriptedDialogs dialogs;
    TLibrary next(dialogs);
    ASSERT_EQ(next.Start(Dir()), TStartResult::Loaded);
    const std::vector<TExportFolder> folders = next.ExportFolders(true);
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0].Rows, before.Rows[0]);
}

TEST_F(EarlierSavesTest, RestoreOfAnUnchangedLibraryKeepsItOnceOnly) {
    SaveDeleteAndSaveTwice();
    m_library.RestoreEarlierSave(FirstSave());
    EXPECT_EQ(m_library.EarlierSaves().size(), 4u);
    // The files on disk are the pair the restore kept: the save keeps no second copy.
    m_library.Save();
    EXPECT_EQ(m_library.EarlierSaves().size(), 4u);
    EXPECT_EQ(Content(), m_firstSave);
}

TEST_F(EarlierSavesTest, DamagedHistoryFileIsListedAsDamagedAndStopsNothing) {
    SaveDeleteAndSaveTwice();
    const QString first = FirstSave();
    const QString damaged = Dir() + "history/" + first + " mydetails.data";
    WriteBytes(damaged, "not a data file");
    const std::vector<TEarlierSave> saves = m_library.EarlierSaves();
    ASSERT_EQ(saves.size(), 3u);
    EXPECT_FALSE(saves[0].Damaged());
    EXPECT_FALSE(saves[2].Damaged());
    EXPECT_EQ(saves[1].Problem, "Cannot load data file " + damaged + ". It appears to be corrput.");

    const TContent before = Content();
    EXPECT_THROW(m_library.ReadEarlierSave(first), EAppError);
    EXPECT_THROW(m_library.RestoreEarlierSave(first), EAppError);
    EXPECT_EQ(Content(), before);
    EXPECT_FALSE(m_library.IsDataChanged());
    EXPECT_EQ(m_library.EarlierSaves().size(), 3u);

    AddRow("after the damage");
    m_library.Save();
    EXPECT_EQ(m_library.EarlierSaves().size(), 4u);
    EXPECT_TRUE(m_dialogs.Errors.isEmpty());
}

}  // namespace
}  // namespace scrivello
