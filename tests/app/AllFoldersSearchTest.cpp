/*
 * Tests SearchAllFolders, which applies a filter expression to the detail rows of every folder and
 * returns them as TFoundRow, and the library's FindInAllFolders and ChooseFoundRow commands built
 * on it. The fixture links a details table to a folders table through m_cardsSource and fills
 * three folders, plus one row with no text and one whose folder id matches no folder. The
 * expectations put found rows in text order ignoring case, with equal texts ordered by folder as
 * the folders table lists them. Other tests check that a search leaves cursors, filter and state
 * as they were, and that each result leads back to its row.
 */
#include <gtest/gtest.h>

#include "app/AllFoldersSearch.h"
#include "app/CommandTestSupport.h"
#include "app/FolderCommands.h"
#include "app/LibraryTables.h"
#include "app/SearchBox.h"
#include "db/Fields.h"
#include "store/StoreTestSupport.h"

namespace scrivello {
namespace {

using testing::AppendFolder;
using testing::AppendRow;

// The expression the folder search builds from a search text.
std::string SearchExpression(const std::string& text) {
    // LIKE with '*' around the text finds it anywhere; the cases show '?' standing for one
    // character. UPPER on both sides makes "SUIT" find "suit".
    return "UPPER( TEXT ) LIKE UPPER( '*" + text + "*' )";
}

class AllFoldersSearchTest : public ::testing::Test {
  protected:
    // m_cardsSource is declared after orbCards, so it already points at an initialised table when
    // the body runs.
    AllFoldersSearchTest() {
        DefineFoldersTable(orbCards);
        DefineDetailsTable(orbMemos, m_cardsSource);
        orbCards.Open();
        orbMemos.Open();
        const int letters = AppendFolder(orbCards, "Letters");
        const int clinic = AppendFolder(orbCards, "Clinic");
        const int court = AppendFolder(orbCards, "Court");
        AppendRow(orbMemos, letters, "Sunday");
        AppendRow(orbMemos, letters, "suit");
        AppendRow(orbMemos, clinic, "sun");
        AppendRow(orbMemos, court, "UNSUNG");
        AppendRow(orbMemos, clinic, "Sunday");
        AppendRow(orbMemos, court, "sunday");
        // A row without text.
        orbMemos.Append();
        orbMemos.FieldByName("FOLDER_ID").SetAsInteger(letters);
        orbMemos.Post();
        // A row whose folder is gone is shown nowhere.
        AppendRow(orbMemos, 99, "sunny");
    }

    // Each found row as "text/folder".
    std::vector<std::string> Search(const std::string& text) {
        std::vector<std::string> found;
        for (const TFoundRow& row : SearchAllFolders(orbCards, orbMemos, SearchExpression(text))) {
            // "<null>" would make a row with a null TEXT visible in the expectations; no case
            // lists one.
            found.push_back((row.TextIsNull ? "<null>" : row.Text) + "/" + row.FolderName);
        }
        return found;
    }

    TorbMemTable orbCards;
    TorbMemTable orbMemos;
    TDataSource m_cardsSource{&orbCards};
};

// "sun" also finds "UNSUNG", since the text may sit anywhere. The row of folder 99 ("sunny") shows
// up in no list.
TEST_F(AllFoldersSearchTest, FindsTheRowsOfEveryFolderInTheGridsOrderThenByFolder) {
    using TRows = std::vector<std::string>;
    const struct {
        const char* Text;
        TRows Found;
    } cases[] = {
        {"sun", {"sun/Clinic", "Sunday/Clinic", "sunday/Court", "Sunday/Letters", "UNSUNG/Court"}},
        {"SUIT", {"suit/Letters"}},
        {"u?t", {"suit/Letters"}},
        {"n*y", {"Sunday/Clinic", "sunday/Court", "Sunday/Letters"}},
        {"xyz", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(Search(c.Text), c.Found);
    }
}

TEST_F(AllFoldersSearchTest, FoldersOfOneNameFollowTheFoldersTablesOrderAsTheGridDoes) {
    // The second "Twin" takes the slot of the deleted folder, ahead of the first in the store
    // but after it in the folders table, where the grid reads them.
    const int first = AppendFolder(orbCards, "Twin");
    ASSERT_TRUE(orbCards.Locate("NAME", TVariant("Clinic"), {}));
    orbCards.Delete();
    const int second = AppendFolder(orbCards, "Twin");
    // Rows are appended second folder first, so the expected order cannot come from the order the
    // rows were added.
    AppendRow(orbMemos, second, "twin row");
    AppendRow(orbMemos, first, "twin row");
    std::vector<int> folders;
    for (const TFoundRow& row : SearchAllFolders(orbCards, orbMemos, SearchExpression("twin"))) {
        folders.push_back(row.FolderId);
    }
    EXPECT_EQ(folders, (std::vector<int>{first, second}));
}

TEST_F(AllFoldersSearchTest, LeavesTheTablesAsTheUserSeesThem) {
    // A current folder, a filter on its rows and a cursor on the last row make up the state the
    // search must put back; each is recorded before it runs.
    ASSERT_TRUE(orbCards.Locate("FOLDER_ID", TVariant(1), {}));
    orbMemos.SetFilter(SearchExpression("s"));
    orbMemos.SetFiltered(true);
    orbMemos.Last();
    const TBookmark folder = orbCards.GetBookmark();
    const TBookmark row = orbMemos.GetBookmark();
    const int count = orbMemos.RecordCount();

    // Five rows, as in the first test, so the user's filter "s" does not narrow the search.
    EXPECT_EQ(Search("sun").size(), 5u);

    EXPECT_EQ(orbCards.GetBookmark(), folder);
    EXPECT_EQ(orbMemos.GetBookmark(), row);
    EXPECT_EQ(orbMemos.RecordCount(), count);
    EXPECT_EQ(orbMemos.Filter(), SearchExpression("s"));
    EXPECT_TRUE(orbMemos.Filtered());
    EXPECT_EQ(orbCards.State(), dsBrowse);
    EXPECT_EQ(orbMemos.State(), dsBrowse);
}

TEST_F(AllFoldersSearchTest, EachFoundRowLeadsToItsRowOnceItsFolderIsCurrent) {
    ASSERT_TRUE(orbCards.Locate("FOLDER_ID", TVariant(1), {}));
    for (const TFoundRow& found : SearchAllFolders(orbCards, orbMemos, SearchExpression("sun"))) {
        SCOPED_TRACE(found.Text + "/" + found.FolderName);
        // Each RowBookmark is checked only after its own folder is made current in the folders
        // table.
        ASSERT_TRUE(orbCards.Locate("FOLDER_ID", TVariant(found.FolderId), {}));
        orbMemos.GotoBookmark(found.RowBookmark);
        EXPECT_EQ(orbMemos.FieldByName("ID").AsInteger(), found.Id);
        EXPECT_EQ(orbMemos.FieldByName("TEXT").AsString(), found.Text);
        EXPECT_EQ(orbMemos.FieldByName("FOLDER_ID").AsInteger(), found.FolderId);
    }
}

// Runs the same kind of search through the library commands of CommandTest; "[sun]" checks that
// brackets match as plain characters.
class FindAnywhereCommandTest : public CommandTest {
  protected:
    FindAnywhereCommandTest() {
        AddFolder("Letters");
        AddRows({"Sunday", "suit", "[sun]"});
        AddFolder("Clinic");
        AddRows({"sun", "Sunday"});
    }
};

// "[sun]" finds only itself, so brackets do not form a set of characters. "s?n" finds "[sun]"
// through its inner "sun". A text holding both quote marks finds nothing.
TEST_F(FindAnywhereCommandTest, SearchTextMatchesAsTheFolderSearchMatchesIt) {
    const struct {
        const char* Text;
        std::vector<std::string> Found;
    } cases[] = {
        {"sun", {"sun/Clinic", "Sunday/Clinic", "Sunday/Letters", "[sun]/Letters"}},
        {"[sun]", {"[sun]/Letters"}},
        {"s?n", {"sun/Clinic", "Sunday/Clinic", "Sunday/Letters", "[sun]/Letters"}},
        {"s*t", {"suit/Letters"}},
        {"5'2\"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        std::vector<std::string> found;
        for (const TFoundRow& row : m_library.FindInAllFolders(QString::fromUtf8(c.Text))) {
            found.push_back(row.Text + "/" + row.FolderName);
        }
        EXPECT_EQ(found, c.Found);
    }
}

TEST_F(FindAnywhereCommandTest, ChosenRowBringsItsFolderWithTheFolderSearchAndTheRowCurrent) {
    for (const TFoundRow& row : m_library.FindInAllFolders("sun")) {
        SCOPED_TRACE(row.Text + "/" + row.FolderName);
        m_library.ChooseFoundRow(row, "sun");
        EXPECT_EQ(CurrentFolderName().toStdString(), row.FolderName);
        EXPECT_TRUE(orbMemos.Filtered());
        // The details table is left filtered with the same expression the folder search box builds
        // for that text.
        EXPECT_EQ(orbMemos.Filter(), SearchFilterExpression("sun", 3000));
        EXPECT_EQ(orbMemos.FieldByName("ID").AsInteger(), row.Id);
        // Each folder holds two rows with "sun".
        EXPECT_EQ(ShownTexts().size(), 2);
    }
}

TEST_F(FindAnywhereCommandTest, RowOfAFolderDeletedSinceTheSearchLeavesTheCurrentFolder) {
    const std::vector<TFoundRow> found = m_library.FindInAllFolders("suit");
    ASSERT_EQ(found.size(), 1u);
    // The folder Letters and its rows go; Clinic stays current.
    GoToFolder(orbCards, found[0].FolderId);
    while (!orbMemos.IsEmpty()) orbMemos.Delete();
    orbCards.Delete();
    const int clinic = CurrentFolderId();
    // The found row's folder no longer exists: choosing it must not switch folders, and the
    // current folder shows no rows.
    m_library.ChooseFoundRow(found[0], "suit");
    EXPECT_EQ(CurrentFolderId(), clinic);
    EXPECT_TRUE(ShownTexts().isEmpty());
}

}  // namespace
}  // namespace scrivello
