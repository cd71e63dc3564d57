#include <gtest/gtest.h>

#include "app/LibraryTables.h"
#include "app/MemTableFile.h"
#include "db/Fields.h"

namespace scrivello {
namespace {

class LibraryTablesTest : public ::testing::Test {
  protected:
    LibraryTablesTest() {
        DefineFoldersTable(orbCards);
        DefineDetailsTable(orbMemos, m_cardsSource);
        orbCards.Open();
        orbMemos.Open();
    }

    int AddFolder(const char* name) {
        orbCards.SetAutoIncMinValue(1);
        orbCards.Append();
        orbCards.FieldByName("NAME").SetAsString(name);
        orbCards.FieldByName("DATE_CREATED").SetAsVariant(Variant(45000.5));
        orbCards.Post();
        return orbCards.FieldByName("FOLDER_ID").AsInteger();
    }

    void AddRow(int folderId, const char* text) {
        orbMemos.Append();
        orbMemos.FieldByName("FOLDER_ID").SetAsInteger(folderId);
        orbMemos.FieldByName("TEXT").SetAsString(text);
        orbMemos.Post();
    }

    TorbMemTable orbCards;
    TorbMemTable orbMemos;
    DataSource m_cardsSource{&orbCards};
};

TEST_F(LibraryTablesTest, DetailRowsFollowTheCurrentFolder) {
    const int letters = AddFolder("Letters");
    const int notes = AddFolder("Notes");
    EXPECT_EQ(letters, 1);
    EXPECT_EQ(notes, 2);
    AddRow(letters, "Dear Sir");
    AddRow(notes, "note one");
    AddRow(notes, "note two");

    ASSERT_TRUE(orbCards.Locate("FOLDER_ID", Variant(letters), {}));
    EXPECT_EQ(orbMemos.RecordCount(), 1);
    ASSERT_TRUE(orbCards.Locate("FOLDER_ID", Variant(notes), {}));
    EXPECT_EQ(orbMemos.RecordCount(), 2);
}

TEST_F(LibraryTablesTest, LocateCurrentFolderKeepsTheFolderAndItsRows) {
    AddFolder("Letters");
    const int notes = AddFolder("Notes");
    AddRow(notes, "note");
    LocateCurrentFolder(orbCards);
    EXPECT_EQ(orbCards.FieldByName("FOLDER_ID").AsInteger(), notes);
    EXPECT_EQ(orbMemos.RecordCount(), 1);

    TorbMemTable empty;
    DefineFoldersTable(empty);
    empty.Open();
    EXPECT_NO_THROW(LocateCurrentFolder(empty));
}

}  // namespace
}  // namespace scrivello
