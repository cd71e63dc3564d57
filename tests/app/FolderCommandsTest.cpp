/*
 * These tests drive the folder commands of m_library through the CommandTest fixture. In that
 * fixture, orbCards holds the folders and orbMemos holds the rows of the current folder. m_dialogs
 * supplies the scripted answers to name prompts and confirmations, and records every prompt,
 * message and progress value shown. CheckFolderName is also tested on its own, with a lambda that
 * stands for the name lookup.
 */
#include <QDateTime>

#include "app/CommandTestSupport.h"
#include "app/FolderCommands.h"
#include "app/SearchBox.h"
#include "db/DateTime.h"

namespace scrivello {
namespace {

// The name is trimmed in place, and trimming covers tabs and line breaks as well as blanks. An
// empty result gives kSNameEmpty without asking the lookup. A name exactly equal to the previous
// name is accepted without asking. A change that differs only in case is still looked up.
TEST(CheckFolderNameTest, TrimsThenRefusesEmptyAndTakenNames) {
    struct TCase {
        const char* Name;
        QString Typed;
        QString Previous;
        QString ExpectedName;
        QString ExpectedMessage;
        bool AsksWhetherTaken;
    };
    const TCase cases[] = {
        {"blanks around", "  Letters  ", "", "Letters", "", true},
        {"tabs and line breaks around", "\t\r\nLetters\n", "", "Letters", "", true},
        {"blanks inside stay", " Dear  Sir ", "", "Dear  Sir", "", true},
        {"only blanks", "   ", "", "", kSNameEmpty, false},
        {"nothing", "", "", "", kSNameEmpty, false},
        {"taken", "Notes", "", "Notes", kSNameTaken, true},
        {"the previous name, taken by itself", " Notes", "Notes", "Notes", "", false},
        {"the previous name in other case", "notes", "Notes", "notes", "", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QString name = c.Typed;
        bool asked = false;
        // The lambda records whether it was called, and it reports only "Notes" as taken.
        const QString message = CheckFolderName(name, c.Previous, [&asked](const QString& n) {
            asked = true;
            return n == "Notes";
        });
        EXPECT_EQ(name, c.ExpectedName);
        EXPECT_EQ(message, c.ExpectedMessage);
        EXPECT_EQ(asked, c.AsksWhetherTaken);
    }
}

using FolderCommandsTest = CommandTest;

// The lookup is case-sensitive and matches whole names only. The current folder must stay on the
// last one added afterwards.
TEST_F(FolderCommandsTest, FolderNameExistsComparesWithCaseAndStaysOnTheCurrentFolder) {
    EXPECT_FALSE(FolderNameExists(orbCards, "Letters"));
    AddFolder("Letters");
    const int notes = AddFolder("Notes");
    EXPECT_TRUE(FolderNameExists(orbCards, "Letters"));
    EXPECT_TRUE(FolderNameExists(orbCards, "Notes"));
    EXPECT_FALSE(FolderNameExists(orbCards, "letters"));
    EXPECT_FALSE(FolderNameExists(orbCards, "Letter"));
    EXPECT_EQ(CurrentFolderId(), notes);
}

TEST_F(FolderCommandsTest, NewFolderStoresTheTrimmedNameAndBecomesTheCurrentFolder) {
    // The time is taken before the command runs so that the stored creation date can be compared
    // by day.
    const double before = QDateTime::currentDateTime().toSecsSinceEpoch();
    m_dialogs.TypedNames = {QString("  Letters  ")};
    const TCommandOutcome outcome = m_library.NewFolder();
    EXPECT_EQ(m_dialogs.NameDialogTexts, QStringList{""});
    EXPECT_EQ(orbCards.RecordCount(), 1);
    EXPECT_EQ(CurrentFolderId(), 1);
    EXPECT_EQ(CurrentFolderName(), "Letters");
    EXPECT_EQ(orbCards.State(), dsBrowse);
    int year, month, day;
    // DATE_CREATED is stored as a float date, and DecodeDate splits it into year, month and day.
    DecodeDate(orbCards.FieldByName("DATE_CREATED").AsFloat(), year, month, day);
    EXPECT_EQ(QDate(year, month, day), QDateTime::fromSecsSinceEpoch(before).date());
    EXPECT_EQ(outcome, (TCommandOutcome{.SearchTextCleared = true, .FocusRows = true}));
    EXPECT_TRUE(m_dialogs.Messages.isEmpty());

    // A second folder starts without rows.
    AddRows({"Dear Sir"});
    m_dialogs.TypedNames = {QString("Notes")};
    m_library.NewFolder();
    EXPECT_EQ(CurrentFolderName(), "Notes");
    EXPECT_EQ(ShownTexts(), QStringList{});
}

TEST_F(FolderCommandsTest, NewFolderRefusesEmptyAndTakenNamesAndCancelChangesNothing) {
    const int letters = AddFolder("Letters");
    AddFolder("Notes");
    GoToFolder(orbCards, letters);
    // The script answers with a blank name, then a taken name, then a cancel. Each refusal shows
    // its message and prompts again.
    m_dialogs.TypedNames = {QString("   "), QString("Notes"), std::nullopt};
    const TCommandOutcome outcome = m_library.NewFolder();
    EXPECT_EQ(m_dialogs.Messages, (QStringList{kSNameEmpty, kSNameTaken}));
    EXPECT_EQ(orbCards.RecordCount(), 2);
    // The duplicate test went back to the folder that was current.
    EXPECT_EQ(CurrentFolderId(), letters);
    // Even a cancelled new folder clears the search text. It does not ask for the rows to be
    // focused.
    EXPECT_EQ(outcome, TCommandOutcome{.SearchTextCleared = true});
}

TEST_F(FolderCommandsTest, RenameIsLeftInEditModeUntilTheNextTestPostsIt) {
    const int letters = AddFolder("Letters");
    const int notes = AddFolder("Notes");
    GoToFolder(orbCards, letters);

    // A name of another folder is refused; the same name in other case is not.
    m_dialogs.TypedNames = {QString("Notes"), QString("LETTERS ")};
    const TCommandOutcome outcome = m_library.RenameFolder();
    EXPECT_EQ(m_dialogs.NameDialogTexts, QStringList{"Letters"});
    EXPECT_EQ(m_dialogs.Messages, QStringList{kSNameTaken});
    EXPECT_EQ(orbCards.State(), dsEdit);
    EXPECT_EQ(CurrentFolderId(), letters);
    EXPECT_EQ(CurrentFolderName(), "LETTERS");
    EXPECT_EQ(outcome, TCommandOutcome{.SearchTextCleared = true});

    // The unchanged name is accepted at once; the pending rename is posted by the next
    // duplicate test, here that of a New Folder.
    m_dialogs.TypedNames = {QString("LETTERS")};
    m_library.RenameFolder();
    EXPECT_EQ(m_dialogs.NameDialogTexts.last(), "LETTERS");
    EXPECT_EQ(m_dialogs.Messages, QStringList{kSNameTaken});
    m_dialogs.TypedNames = {QString("Letters")};
    m_library.NewFolder();
    EXPECT_EQ(orbCards.RecordCount(), 3);
    GoToFolder(orbCards, letters);
    EXPECT_EQ(CurrentFolderName(), "LETTERS");
    GoToFolder(orbCards, notes);
    EXPECT_EQ(CurrentFolderName(), "Notes");
}

TEST_F(FolderCommandsTest, RenameCancelKeepsTheNameAndRenameAndDeleteDoNothingWithoutFolders) {
    // With no folders, rename returns an empty outcome and delete does nothing. Neither one shows
    // a prompt.
    EXPECT_EQ(m_library.RenameFolder(), TCommandOutcome{});
    m_library.DeleteFolder();
    EXPECT_TRUE(m_dialogs.NameDialogTexts.isEmpty());
    EXPECT_TRUE(m_dialogs.Confirmations.isEmpty());

    AddFolder("Letters");
    m_dialogs.TypedNames = {std::nullopt};
    EXPECT_EQ(m_library.RenameFolder(), TCommandOutcome{.SearchTextCleared = true});
    EXPECT_EQ(orbCards.State(), dsBrowse);
    EXPECT_EQ(CurrentFolderName(), "Letters");
}

// This builds count texts named prefix plus an index, such as "sun 0" to "sun 124".
QStringList Texts(int count, const QString& prefix) {
    QStringList texts;
    for (int i = 0; i < count; ++i) texts.append(prefix + QString::number(i));
    return texts;
}

// "Notes" holds 250 rows, and the search for "sun" shows 125 of them. The filter is saved and the
// observer reset, so that only what the delete itself does is counted.
TEST_F(FolderCommandsTest, DeleteFolderDeletesAllItsRowsAlsoThoseTheSearchHides) {
    const int letters = AddFolder("Letters");
    AddRows({"Dear Sir", "Yours"});
    const int notes = AddFolder("Notes");
    QStringList rows = Texts(125, "sun ");
    rows += Texts(125, "rain ");
    AddRows(rows);
    m_library.Search("sun");
    ASSERT_EQ(ShownTexts().size(), 125);
    const std::string search = orbMemos.Filter();
    m_rowsObserver.Reset();

    m_dialogs.ConfirmAnswers = {mrOk};
    m_library.DeleteFolder();
    EXPECT_EQ(m_dialogs.Confirmations,
              QStringList{"WARNING: Are you sure you want to delete ENTIRE FOLDER 'Notes'?"});
    EXPECT_EQ(m_dialogs.ProgressLabels, QStringList{"Deleting records"});
    EXPECT_EQ(m_dialogs.Progress, (QList<int>{0, 40, 80}));
    // The progress dialog is closed again when the delete ends.
    EXPECT_FALSE(m_dialogs.ProgressShown);
    // The grid was not told of each deleted row, only of the rows it shows now.
    EXPECT_EQ(m_rowsObserver.Moves, 0);
    EXPECT_EQ(m_rowsObserver.Changes, 2);
    EXPECT_EQ(orbCards.RecordCount(), 1);
    EXPECT_FALSE(orbCards.Locate("FOLDER_ID", TVariant(notes), {}));
    // Only the rows of the other folder remain, and the search is still in force.
    EXPECT_EQ(StoredRows(), 2);
    EXPECT_TRUE(orbMemos.Filtered());
    EXPECT_EQ(orbMemos.Filter(), search);
    GoToFolder(orbCards, letters);
    EXPECT_EQ(ShownTexts(), QStringList{});
    m_library.Search("");
    EXPECT_EQ(ShownTexts(), (QStringList{"Dear Sir", "Yours"}));
    // A later folder starts empty, whatever key it gets.
    m_dialogs.TypedNames = {QString("Later")};
    m_library.NewFolder();
    EXPECT_EQ(ShownTexts(), QStringList{});
}

TEST_F(FolderCommandsTest, DeleteFolderOfOneRowAndAnsweredNo) {
    AddFolder("Letters");
    AddRows({"Dear Sir"});
    const int notes = AddFolder("Notes");
    AddRows({"note"});

    // Answering Cancel leaves the folder, its row and the current folder untouched, and no
    // progress is shown.
    m_dialogs.ConfirmAnswers = {mrCancel};
    m_library.DeleteFolder();
    EXPECT_EQ(orbCards.RecordCount(), 2);
    EXPECT_EQ(CurrentFolderId(), notes);
    EXPECT_EQ(ShownTexts(), QStringList{"note"});
    EXPECT_TRUE(m_dialogs.ProgressLabels.isEmpty());

    m_dialogs.ConfirmAnswers = {mrOk};
    m_library.DeleteFolder();
    // Deleting a single row reports progress only once, at 0.
    EXPECT_EQ(m_dialogs.Progress, QList<int>{0});
    EXPECT_EQ(orbCards.RecordCount(), 1);
    EXPECT_EQ(StoredRows(), 1);
}

}  // namespace
}  // namespace scrivello
