// Undo and Redo over the library: every step the user can take comes back exactly (keys,
// texts, folder keys, dates), one step per command however many rows it touched, and the
// history's bound, its life across a save and its grouping of a folder's pending new name.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <functional>

#include "app/CommandTestSupport.h"
#include "app/FolderCommands.h"
#include "app/ImportPlan.h"
#include "app/LibraryImport.h"
#include "app/models/DetailsModel.h"

namespace scrivello {
namespace {

// Every stored record of a table, every field as text ("<null>" for null), ordered by key.
QStringList TableImage(TorbMemTable& table) {
    QStringList records;
    // Each record becomes its fields joined by '|'. The callback returns true so that every record
    // is visited.
    table.ForEachRecord(THiddenRecords::Visit, [&](const TBookmark&) {
        QStringList fields;
        for (const TField* field : table.FieldList()) {
            fields.append(field->IsNull() ? QStringLiteral("<null>")
                                          : QString::fromStdString(field->AsString()));
        }
        records.append(fields.join(QLatin1Char('|')));
        return true;
    });
    // Orders records by their first field read as a number, which must be the key: keys 2 and 10
    // compare as 2 < 10 here, where text order would put '10' first.
    std::sort(records.begin(), records.end(), [](const QString& left, const QString& right) {
        return left.section(QLatin1Char('|'), 0, 0).toInt() <
               right.section(QLatin1Char('|'), 0, 0).toInt();
    });
    return records;
}

class UndoTest : public CommandTest {
  protected:
    // Notes gets two rows and Letters three, and Letters, added last, is the folder the tests
    // start in. The history is cleared afterwards so that setup rows are no undo steps and each
    // test starts from zero steps.
    UndoTest() {
        m_notes = AddFolder("Notes");
        AddRows({"x-ray", "yellow"});
        m_letters = AddFolder("Letters");
        AddRows({"alpha", "beta", "gamma"});
        History().Clear();
        // Deletions made through the details model then land in the library's own history, the one
        // the tests inspect.
        m_detailsModel.SetUndoHistory(&History());
    }

    TUndoHistory& History() { return m_library.UndoHistory(); }
    QStringList Library() { return TableImage(orbCards) + TableImage(orbMemos); }
    void Locate(const char* text) {
        ASSERT_TRUE(orbMemos.Locate("TEXT", TVariant(std::string(text)), {}));
    }

    int m_notes = 0;
    int m_letters = 0;
    TDetailsModel m_detailsModel{m_library.dsMemos};
};

class UndoStepTest;

struct TStepCase {
    const char* Title;
    std::function<void(UndoStepTest&)> Act;
    const char* StepName;
};

class UndoStepTest : public UndoTest, public ::testing::WithParamInterface<TStepCase> {
  public:
    // Appends and posts straight on the table rather than through a library command, yet the
    // expected step name is still 'New Row'.
    void TypeRow(const char* text) {
        orbMemos.Append();
        orbMemos.FieldByName("TEXT").SetAsString(text);
        orbMemos.Post();
    }
    void ChangeRow(const char* from, const char* to) {
        Locate(from);
        orbMemos.Edit();
        orbMemos.FieldByName("TEXT").SetAsString(to);
        orbMemos.Post();
    }
    // Rows are shown positions counted from 1: in Letters, {2} is beta and {1, 2, 3} is every row.
    void DeleteShownRows(std::vector<int> rows) { m_detailsModel.DeleteRows(rows); }
    // The text is put on the test clipboard first. byKey picks PasteKey instead of Paste.
    void PasteText(const char* text, bool byKey) {
        m_clipboard.SetText(QString::fromUtf8(text));
        if (byKey)
            m_library.PasteKey();
        else
            m_library.Paste();
    }
    void NewFolder(const char* name) {
        m_dialogs.TypedNames.push_back(QString::fromUtf8(name));
        m_library.NewFolder();
    }
    // The dialog supplies the new name, and RenameFolder leaves it in edit mode; the pending-name
    // test below relies on that.
    void RenameFolder(const char* name) {
        m_dialogs.TypedNames.push_back(QString::fromUtf8(name));
        m_library.RenameFolder();
        orbCards.CheckBrowseMode();  // the next move of the folders posts the new name
    }
    void DeleteFolder() {
        m_dialogs.ConfirmAnswers.push_back(mrOk);
        m_library.DeleteFolder();
    }
    void Search(const char* text) { m_library.Search(QString::fromUtf8(text)); }
    // Imports a JSON file of two folders, one of them named as a folder of the library.
    void ImportFile(TImportTarget target) {
        // The file holds four rows. By the expected step names, importing into same-name folders
        // adds three of them, while importing into new folders adds all four.
        const QByteArray json = R"({"format": "scrivello-library", "version": 1, "folders": [
            {"name": "Letters", "created": "2026-12-13T08:15:02", "rows": ["alpha", "delta"]},
            {"name": "Recipes", "created": "2026-12-13T08:15:02", "rows": ["soup", ""]}]})";
        const TImportFile file = ReadImportBytes("library.json", json, TExportFormat::Json);
        m_library.Import(PlanImport(file, m_library.ImportContents(), {target, true}));
    }
    void DropText(const char* text) { m_library.PasteText(QString::fromUtf8(text)); }
    // Goes through the library's NewRow command, unlike TypeRow, and must still give the same 'New
    // Row' step.
    void NewRowCommand(const char* text) {
        m_library.NewRow();
        orbMemos.FieldByName("TEXT").SetAsString(text);
        orbMemos.Post();
    }
};

TEST_P(UndoStepTest, UndoBringsTheLibraryBackAndRedoMakesTheStepAgain) {
    const QStringList before = Library();
    GetParam().Act(*this);
    const QStringList after = Library();
    // A step that left the library unchanged would make the undo checks below prove nothing.
    ASSERT_NE(after, before);
    ASSERT_EQ(History().UndoCount(), 1);
    EXPECT_EQ(History().UndoName(), QString::fromUtf8(GetParam().StepName));

    // Cleared first so that the next checks show the undo itself marks the data as changed.
    m_library.DataFiles().ClearDataChanged();
    ASSERT_TRUE(m_library.Undo().Applied);
    EXPECT_EQ(Library(), before);
    EXPECT_TRUE(m_library.IsDataChanged());
    EXPECT_FALSE(History().CanUndo());
    EXPECT_EQ(History().RedoName(), QString::fromUtf8(GetParam().StepName));

    // Redo must rebuild exactly the image taken after the step, and a second undo must again give
    // the first image, so a redone step can be undone like the original.
    ASSERT_TRUE(m_library.Redo().Applied);
    EXPECT_EQ(Library(), after);
    ASSERT_TRUE(m_library.Undo().Applied);
    EXPECT_EQ(Library(), before);
}

// Each case's Title names its test. 'one\r\ntwo\r\nthree' pastes three rows, while 'p\nq\n', which
// ends in a newline, pastes only two.
INSTANTIATE_TEST_SUITE_P(
    EverySlip, UndoStepTest,
    ::testing::Values(
        TStepCase{"TypedRow", [](UndoStepTest& t) { t.TypeRow("delta"); }, "New Row"},
        TStepCase{"NewRowCommand", [](UndoStepTest& t) { t.NewRowCommand("delta"); }, "New Row"},
        TStepCase{"ChangedRow", [](UndoStepTest& t) { t.ChangeRow("beta", "Beta!"); },
                  "Change Row"},
        TStepCase{"DeleteOneRow", [](UndoStepTest& t) { t.DeleteShownRows({2}); }, "Delete 1 row"},
        TStepCase{"DeleteEveryRow",
                  [](UndoStepTest& t) {
                      // Positions 1 to 3 cover all of Letters' rows and still make a single step.
                      t.DeleteShownRows({1, 2, 3});
                  },
                  "Delete 3 rows"},
        TStepCase{"PasteLines", [](UndoStepTest& t) { t.PasteText("one\r\ntwo\r\nthree", false); },
                  "Paste 3 rows"},
        TStepCase{"PasteOneLine", [](UndoStepTest& t) { t.PasteText("één", false); },
                  "Paste 1 row"},
        TStepCase{"PasteKeyLines", [](UndoStepTest& t) { t.PasteText("p\nq\n", true); },
                  "Paste 2 rows"},
        TStepCase{"ImportIntoSameNames",
                  [](UndoStepTest& t) { t.ImportFile(TImportTarget::SameNameFolders); },
                  "Import 3 rows"},
        TStepCase{"ImportIntoNewFolders",
                  [](UndoStepTest& t) { t.ImportFile(TImportTarget::NewFolders); },
                  "Import 4 rows"},
        TStepCase{"DroppedText", [](UndoStepTest& t) { t.DropText("one\ntwo"); }, "Paste 2 rows"},
        TStepCase{"NewFolder", [](UndoStepTest& t) { t.NewFolder("Drafts"); }, "New Folder"},
        TStepCase{"RenameFolder", [](UndoStepTest& t) { t.RenameFolder("Post"); }, "Rename Folder"},
        TStepCase{"DeleteFolder", [](UndoStepTest& t) { t.DeleteFolder(); }, "Delete Folder"},
        TStepCase{"DeleteFolderWhileSearching",
                  [](UndoStepTest& t) {
                      // The search adds no step of its own; the history still holds one step, the
                      // deletion.
                      t.Search("alp");
                      t.DeleteFolder();
                  },
                  "Delete Folder"}),
    [](const ::testing::TestParamInfo<TStepCase>& info) { return info.param.Title; });

TEST_F(UndoTest, UndoShowsTheFolderAndSelectsTheRowsThatCameBack) {
    GoToFolder(orbCards, m_notes);
    m_detailsModel.DeleteRows({1, 2});
    GoToFolder(orbCards, m_letters);

    const TUndoOutcome outcome = m_library.Undo();
    EXPECT_EQ(CurrentFolderId(), m_notes);
    EXPECT_EQ(outcome.FolderId, m_notes);
    // The outcome gives the restored rows as bookmarks, which map back to their old positions 1
    // and 2 in Notes.
    EXPECT_EQ(m_detailsModel.RowsOfBookmarks(outcome.Rows), (std::vector<int>{1, 2}));
    EXPECT_EQ(ShownTexts(), (QStringList{"x-ray", "yellow"}));
}

TEST_F(UndoTest, UndoEndsASearchSoThatTheRowsThatComeBackShow) {
    m_detailsModel.DeleteRows({1});  // "alpha"
    m_library.Search("beta");
    // Under the search only beta is shown, yet alpha's return must be visible, so the undo ends
    // the search and all three rows show.
    const TUndoOutcome outcome = m_library.Undo();
    EXPECT_TRUE(outcome.SearchTextCleared);
    EXPECT_FALSE(m_library.Searching());
    EXPECT_EQ(ShownTexts().size(), 3);
}

TEST_F(UndoTest, AFolderBroughtBackKeepsItsKeyAndANewFolderTakesAFreshOne) {
    m_dialogs.ConfirmAnswers.push_back(mrOk);
    m_library.DeleteFolder();
    m_library.Undo();
    EXPECT_EQ(CurrentFolderId(), m_letters);
    EXPECT_EQ(CurrentFolderName(), "Letters");

    m_dialogs.TypedNames.push_back(QStringLiteral("Drafts"));
    m_library.NewFolder();
    // The new folder gets a key above the restored one rather than reusing it, and it starts with
    // no rows.
    EXPECT_GT(CurrentFolderId(), m_letters);
    AddRows({"new"});
    EXPECT_EQ(ShownTexts(), QStringList{"new"});
}

TEST_F(UndoTest, ANewStepClearsWhatCouldBeRedone) {
    AddRows({"delta"});
    m_library.Undo();
    ASSERT_TRUE(History().CanRedo());
    AddRows({"epsilon"});
    EXPECT_FALSE(History().CanRedo());
    EXPECT_FALSE(m_library.Redo().Applied);
}

TEST_F(UndoTest, APendingNewNamePostedByAnotherCommandStaysItsOwnStep) {
    m_dialogs.TypedNames.push_back(QStringLiteral("Post"));
    m_library.RenameFolder();  // the new name waits in edit mode
    m_dialogs.ConfirmAnswers.push_back(mrOk);
    // Posting the pending name before the deletion must record it as its own 'Rename Folder' step,
    // below 'Delete Folder'.
    m_library.DeleteFolder();  // posts it first

    EXPECT_EQ(History().UndoName(), "Delete Folder");
    m_library.Undo();
    // Undoing the deletion gives the folder back with the posted name. The rename is taken back
    // only by the next undo.
    EXPECT_EQ(CurrentFolderName(), "Post");
    EXPECT_EQ(History().UndoName(), "Rename Folder");
    m_library.Undo();
    EXPECT_EQ(CurrentFolderName(), "Letters");
}

TEST_F(UndoTest, APendingEditIsTheStepThatUndoTakesBack) {
    m_library.NewRow();
    orbMemos.FieldByName("TEXT").SetAsString("typed");
    // The new row is still being inserted, not yet posted. The undo discards it and puts it on the
    // redo side as 'New Row'.
    ASSERT_EQ(orbMemos.State(), dsInsert);
    const TUndoOutcome outcome = m_library.Undo();
    EXPECT_TRUE(outcome.Applied);
    EXPECT_EQ(ShownTexts(), (QStringList{"alpha", "beta", "gamma"}));
    EXPECT_EQ(History().RedoName(), "New Row");
}

TEST_F(UndoTest, TheHistoryKeepsOnlyTheNewestStepsUpToItsBound) {
    // Five steps with room for three: the two oldest, adding '1' and '2', fall off, so undoing
    // everything still leaves those rows.
    History().SetLimit(3);
    for (const char* text : {"1", "2", "3", "4", "5"}) AddRows({text});
    EXPECT_EQ(History().UndoCount(), 3);
    while (History().CanUndo()) m_library.Undo();
    EXPECT_EQ(ShownTexts(), (QStringList{"alpha", "beta", "gamma", "1", "2"}));
}

TEST(UndoConfigurationTest, TheBoundComesFromTheConfigurationAndABadValueKeepsTheDefault) {
    struct TCase {
        const char* Text;
        int Steps;
    };
    // Only 25 and 10000 are taken; an empty setting, 0, -4, a word and 10001 all give 100.
    for (const TCase& c :
         {TCase{"", 100}, TCase{"steps=25", 25}, TCase{"steps=0", 100}, TCase{"steps=-4", 100},
          TCase{"steps=lots", 100}, TCase{"steps=10000", 10000}, TCase{"steps=10001", 100}}) {
        QTemporaryDir dir;
        WriteBytes(dir.filePath("quorvel.config"), QByteArray("[undo]\n") + c.Text + "\n");
        const TConfiguration read =
            ReadConfiguration(dir.filePath("quorvel.config"), dir.path() + "/");
        EXPECT_EQ(read.UndoSteps, c.Steps) << c.Text;
    }
}

// Saving keeps the history, and an undo after the save marks the data as changed again. A library
// started afresh on the saved files has no history.
TEST(UndoLibraryTest, ASaveKeepsTheHistoryAndAnUndoAfterItCountsAsAChange) {
    QTemporaryDir dir;
    TScriptedDialogs dialogs;
    TLibrary library(dialogs);
    ASSERT_EQ(library.Start(dir.path() + "/"), TStartResult::Loaded);
    dialogs.TypedNames.push_back(QStringLiteral("Letters"));
    library.NewFolder();
    library.Save();
    ASSERT_FALSE(library.IsDataChanged());
    ASSERT_EQ(library.UndoHistory().UndoName(), "New Folder");

    library.Undo();
    EXPECT_TRUE(library.IsDataChanged());
    EXPECT_FALSE(library.HasFolders());
    library.Save();

    TScriptedDialogs nextDialogs;
    TLibrary next(nextDialogs);
    ASSERT_EQ(next.Start(dir.path() + "/"), TStartResult::Loaded);
    EXPECT_FALSE(next.HasFolders());
    EXPECT_FALSE(next.UndoHistory().CanUndo());
}

TEST(UndoLibraryTest, RestoringAnEarlierSaveStartsTheHistoryAfresh) {
    QTemporaryDir dir;
    TScriptedDialogs dialogs;
    TLibrary library(dialogs);
    ASSERT_EQ(library.Start(dir.path() + "/"), TStartResult::Loaded);
    // Saving the empty library first leaves an earlier save to restore once the save with the
    // folder follows.
    library.Save();
    dialogs.TypedNames.push_back(QStringLiteral("Letters"));
    library.NewFolder();
    library.Save();
    ASSERT_FALSE(library.EarlierSaves().empty());
    ASSERT_TRUE(library.UndoHistory().CanUndo());

    // The result has no folders, so front() here is the save made before the folder existed.
    // Afterwards the history is empty and Undo applies nothing.
    library.RestoreEarlierSave(library.EarlierSaves().front().Name);
    EXPECT_FALSE(library.HasFolders());
    EXPECT_FALSE(library.UndoHistory().CanUndo());
    EXPECT_FALSE(library.Undo().Applied);
}

}  // namespace
}  // namespace scrivello
