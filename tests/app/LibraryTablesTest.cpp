/*
 * Tests the folder table and the detail table as the application defines them: the detail table is
 * tied to the folders through m_cardsSource, so it shows only the current folder's rows. The
 * fixture rebuilds both tables through OpenTables, optionally under another storage policy.
 * SaveBoth and LoadBoth move both through memory streams in the binary format. The tests check
 * that saved bytes do not depend on the policy, and that filters, partial and case-insensitive
 * locates, edits, deletes and a cancelled append behave the same after a load.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/LibraryTables.h"
#include "app/MemTableFile.h"
#include "db/Fields.h"
#include "format/MemoryStream.h"
#include "format/orbMemBinaryStreamFormat.h"
#include "store/StoreTestSupport.h"

namespace scrivello {
namespace {

using testing::AppendFolder;
using testing::AppendRow;

class LibraryTablesTest : public ::testing::Test {
  protected:
    LibraryTablesTest() { OpenTables(); }

    // Defines both tables as the application does; a policy other than the application's
    // replaces its storage policy.
    void OpenTables(std::optional<TorbPerformance> policy = std::nullopt) {
        // The detail table is closed before the folders and opened after them, because its
        // definition refers to the folder table through m_cardsSource.
        orbMemos.Close();
        orbCards.Close();
        DefineFoldersTable(orbCards);
        DefineDetailsTable(orbMemos, m_cardsSource);
        // The policy is set after the definitions and before Open, so it replaces the one
        // DefineFoldersTable and DefineDetailsTable chose.
        if (policy) {
            orbCards.SetPerformance(*policy);
            orbMemos.SetPerformance(*policy);
        }
        orbCards.Open();
        orbMemos.Open();
    }

    void FillLibrary() {
        const int letters = AppendFolder(orbCards, "Letters");
        const int notes = AppendFolder(orbCards, "Notes ÄÖÜ");
        AppendRow(orbMemos, letters, "Dear Sir");
        AppendRow(orbMemos, letters, "");
        AppendRow(orbMemos, notes, "patient reports mild pain");
        AppendRow(orbMemos, notes, "café naïve Ärztin señor 38,5 °C");
        AppendRow(orbMemos, notes, std::string(2999, 'x').c_str());
        AppendRow(orbMemos, letters, "Yours faithfully, patient");
    }

    // Both files as saved now, folders then details.
    std::pair<std::string, std::string> SaveBoth() {
        // Both tables are saved through the same orbIO_Control, so the byte strings can be
        // compared across policies.
        TMemoryStream cards;
        TMemoryStream memos;
        orbCards.RunSave(cards, &orbIO_Control);
        orbMemos.RunSave(memos, &orbIO_Control);
        return {std::string(cards.View()), std::string(memos.View())};
    }

    void LoadBoth(const std::pair<std::string, std::string>& files) {
        // Each table is closed before it reads, so the load replaces its contents rather than
        // adding to them.
        TMemoryStream cards(files.first);
        TMemoryStream memos(files.second);
        orbCards.Close();
        orbCards.ReadFromStream(cards, &orbIO_Control);
        orbMemos.Close();
        orbMemos.ReadFromStream(memos, &orbIO_Control);
    }

    // The texts of the rows the detail table shows, in order.
    std::vector<std::string> VisibleTexts() {
        std::vector<std::string> texts;
        // Stepping from First to Eof visits only the rows the current folder and any filter let
        // through.
        for (orbMemos.First(); !orbMemos.Eof(); orbMemos.Next())
            texts.push_back(orbMemos.FieldByName("TEXT").AsString());
        return texts;
    }

    TorbMemTable orbCards;
    TorbMemTable orbMemos;
    TDataSource m_cardsSource{&orbCards};
    TorbBinaryStreamFormat orbIO_Control;
};

TEST_F(LibraryTablesTest, DetailRowsFollowTheCurrentFolder) {
    const int letters = AppendFolder(orbCards, "Letters");
    const int notes = AppendFolder(orbCards, "Notes");
    // Folder ids start at 1 and rise by one with each folder appended.
    EXPECT_EQ(letters, 1);
    EXPECT_EQ(notes, 2);
    AppendRow(orbMemos, letters, "Dear Sir");
    AppendRow(orbMemos, notes, "note one");
    AppendRow(orbMemos, notes, "note two");

    // Moving the folder cursor changes the detail rows: 1 for Letters, then 2 for Notes.
    ASSERT_TRUE(orbCards.Locate("FOLDER_ID", TVariant(letters), {}));
    EXPECT_EQ(orbMemos.RecordCount(), 1);
    ASSERT_TRUE(orbCards.Locate("FOLDER_ID", TVariant(notes), {}));
    EXPECT_EQ(orbMemos.RecordCount(), 2);
}

TEST_F(LibraryTablesTest, LocateCurrentFolderKeepsTheFolderAndItsRows) {
    AppendFolder(orbCards, "Letters");
    const int notes = AppendFolder(orbCards, "Notes");
    AppendRow(orbMemos, notes, "note");
    LocateCurrentFolder(orbCards);
    EXPECT_EQ(orbCards.FieldByName("FOLDER_ID").AsInteger(), notes);
    EXPECT_EQ(orbMemos.RecordCount(), 1);

    TorbMemTable empty;
    DefineFoldersTable(empty);
    empty.Open();
    // On a table with no folders, LocateCurrentFolder must simply do nothing.
    EXPECT_NO_THROW(LocateCurrentFolder(empty));
}

TEST_F(LibraryTablesTest, FilesDoNotDependOnTheStoragePolicy) {
    // The same library is built under mtpfFast and then under the application's policy; the saved
    // bytes must be identical.
    OpenTables(mtpfFast);
    FillLibrary();
    const auto fastFiles = SaveBoth();

    OpenTables();
    FillLibrary();
    const auto libraryFiles = SaveBoth();
    EXPECT_EQ(libraryFiles, fastFiles);

    // A load and a save under the application's policy give the same bytes again.
    OpenTables();
    LoadBoth(libraryFiles);
    // A load under the application's policy keeps kLibraryPerformance, and saving again reproduces
    // the loaded bytes.
    EXPECT_EQ(orbMemos.Performance(), kLibraryPerformance);
    EXPECT_EQ(SaveBoth(), libraryFiles);
}

TEST_F(LibraryTablesTest, LoadedLibraryFiltersAndLocatesUnderItsPolicy) {
    FillLibrary();
    const auto files = SaveBoth();
    OpenTables();
    LoadBoth(files);

    // The partial key "Notes" finds "Notes ÄÖÜ", and its rows come in the order they were
    // appended.
    ASSERT_TRUE(orbCards.Locate("NAME", TVariant("Notes"), {loPartialKey}));
    EXPECT_EQ(orbCards.FieldByName("NAME").AsString(), "Notes ÄÖÜ");
    EXPECT_EQ(VisibleTexts(), (std::vector<std::string>{"patient reports mild pain",
                                                        "café naïve Ärztin señor 38,5 °C",
                                                        std::string(2999, 'x')}));

    // The filter works together with the folder link: only Notes' matching row shows, and after
    // moving to Letters the filter still applies there.
    orbMemos.SetFilter("UPPER( TEXT ) LIKE UPPER( '*PATIENT*' )");
    orbMemos.SetFiltered(true);
    EXPECT_EQ(VisibleTexts(), std::vector<std::string>{"patient reports mild pain"});
    ASSERT_TRUE(orbCards.Locate("NAME", TVariant("Letters"), {}));
    EXPECT_EQ(VisibleTexts(), std::vector<std::string>{"Yours faithfully, patient"});
    orbMemos.SetFiltered(false);

    ASSERT_TRUE(orbMemos.Locate("TEXT", TVariant("dear sir"), {loCaseInsensitive}));
    EXPECT_EQ(orbMemos.FieldByName("TEXT").AsString(), "Dear Sir");
    // Locate on the detail table searches only the current folder's rows, so a text from Notes is
    // not found while Letters is current.
    EXPECT_FALSE(orbMemos.Locate("TEXT", TVariant("patient reports mild pain"), {}));
}

TEST_F(LibraryTablesTest, EditedAndDeletedRowsKeepTheirTextsAfterALoad) {
    FillLibrary();
    const auto files = SaveBoth();
    OpenTables();
    LoadBoth(files);
    ASSERT_TRUE(orbCards.Locate("NAME", TVariant("Letters"), {}));
    orbMemos.First();
    orbMemos.Edit();
    orbMemos.FieldByName("TEXT").SetAsString("Dear Madam");
    orbMemos.Post();
    orbMemos.Next();
    orbMemos.Delete();
    EXPECT_EQ(VisibleTexts(),
              (std::vector<std::string>{"Dear Madam", "Yours faithfully, patient"}));
    // An append cancelled before Post leaves no row, so the visible texts stay as they were.
    orbMemos.Append();
    orbMemos.FieldByName("TEXT").SetAsString("P.S.");
    orbMemos.Cancel();
    EXPECT_EQ(VisibleTexts(),
              (std::vector<std::string>{"Dear Madam", "Yours faithfully, patient"}));
}

}  // namespace
}  // namespace scrivello
