// The detail table passes over the rows of other folders by the tracked link keys. These tests
// drive two identical folder/row table pairs through the same random changes, one of them
// with the keys out of play (calculation on index keeps every record tested), and require
// the same visible rows, record numbers, counts and positions after every step.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "store/StoreTestSupport.h"

namespace scrivello {
namespace {

using testing::AppendFolder;
using testing::DefineCards;
using testing::DefineMemos;
using testing::OpenLinked;

constexpr int kFolders = 8;

struct TLinkedTables {
    TorbMemTable Cards;
    TorbMemTable Memos;
    TDataSource CardsSource{&Cards};

    explicit TLinkedTables(bool testEveryRecord, int attachCount = 1) {
        DefineCards(Cards);
        DefineMemos(Memos);
        Memos.SetRecalcOnIndex(testEveryRecord);
        Memos.SetAttachMaxCount(attachCount);
        OpenLinked(Cards, Memos, CardsSource);
        for (int f = 1; f <= kFolders; ++f) AppendFolder(Cards, "Folder " + std::to_string(f));
    }

    void AppendUnlinked(int folderId, const std::string& text) {
        Memos.SetMasterLinkInUse(false);
        Memos.Append();
        Memos.FieldByName("FOLDER_ID").SetAsInteger(folderId);
        Memos.FieldByName("TEXT").SetAsString(text);
        Memos.Post();
        Memos.SetMasterLinkInUse(true);
    }

    // What the detail grid and status bar see: position, count and the current row's key.
    std::string State() {
        std::string state =
            std::to_string(Memos.RecNo()) + "/" + std::to_string(Memos.RecordCount());
        state += Memos.Bof() ? " bof" : "";
        state += Memos.Eof() ? " eof" : "";
        if (!Memos.IsEmpty()) state += " id " + Memos.FieldByName("ID").AsString();
        return state;
    }

    // Every visible row as "record number:id", read forwards and then backwards.
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (Memos.First(); !Memos.Eof(); Memos.Next())
            rows.push_back(std::to_string(Memos.RecNo()) + ":" +
                           Memos.FieldByName("ID").AsString());
        for (Memos.Last(); !Memos.Bof(); Memos.Prior())
            rows.push_back(std::to_string(Memos.RecNo()) + ":" +
                           Memos.FieldByName("ID").AsString());
        return rows;
    }
};

// One random step, applied the same way to a library.
void ApplyStep(TLinkedTables& library, int kind, int folder, int amount, const std::string& text) {
    TorbMemTable& memos = library.Memos;
    switch (kind) {
        case 0:
            library.Cards.Locate("FOLDER_ID", TVariant(folder), {});
            break;
        case 1:
            memos.Append();
            memos.FieldByName("TEXT").SetAsString(text);
            memos.Post();
            break;
        case 2:
            memos.Insert();
            memos.FieldByName("TEXT").SetAsString(text);
            memos.Post();
            break;
        case 3:
            if (!memos.IsEmpty()) memos.Delete();
            break;
        case 4:  // moves the current row to another folder
            if (memos.IsEmpty()) break;
            memos.Edit();
            memos.FieldByName("FOLDER_ID").SetAsInteger(folder);
            memos.Post();
            break;
        case 5:
            memos.MoveBy(amount);
            break;
        case 6:
            amount % 2 ? memos.Last() : memos.First();
            break;
        case 7:
            library.AppendUnlinked(folder, text);
            break;
        case 8:
            memos.SetFilter("TEXT LIKE '*a*'");
            memos.SetFiltered(amount % 2 == 0);
            break;
        case 9:  // deletes a run of rows at the cursor, as Delete Folder does
            for (int i = 0; i < amount && !memos.IsEmpty(); ++i) memos.Delete();
            break;
        case 10:
            if (memos.IsEmpty()) break;
            memos.Edit();
            memos.FieldByName("TEXT").SetAsString(text);
            memos.Post();
            break;
        default:
            if (memos.IsEmpty()) break;
            memos.SetRecNo(memos.RecNo() + amount);
            break;
    }
}

TEST(LinkKeyScanTest, PassingOverOtherFoldersShowsWhatTestingEveryRowShows) {
    TLinkedTables fast(false);
    TLinkedTables reference(true);
    std::mt19937 random(7);
    const char* words[] = {"pasta", "bread", "olive", "lemon", "fig", "thyme"};
    // Folders of very different sizes, so that scans run over long stretches of other rows.
    for (int i = 0; i < 900; ++i) {
        const int folder = i % 10 < 6 ? 1 : 2 + static_cast<int>(random() % (kFolders - 1));
        const std::string text = words[random() % 6];
        fast.AppendUnlinked(folder, text);
        reference.AppendUnlinked(folder, text);
    }
    for (int step = 0; step < 2500; ++step) {
        const int kind = static_cast<int>(random() % 12);
        const int folder = 1 + static_cast<int>(random() % kFolders);
        const int amount = static_cast<int>(random() % 40) - 20;
        const std::string text = words[random() % 6] + std::to_string(step);
        ApplyStep(fast, kind, folder, kind == 9 ? amount + 20 : amount, text);
        ApplyStep(reference, kind, folder, kind == 9 ? amount + 20 : amount, text);
        ASSERT_EQ(fast.State(), reference.State()) << "step " << step << " kind " << kind;
        if (step % 25 == 0) {
            ASSERT_EQ(fast.Rows(), reference.Rows()) << "step " << step;
        }
    }
}

// Changes made while a search is on in folder 1, the cursor on one of its rows: each is made
// to both libraries, and what follows is read both ways in both. Appends, inserts and deletes
// keep the tracked keys in play, so the folder's rows are then found by the kept places of
// its key; edits make the keys stale until they are taken again.
TEST(LinkKeyScanTest, ChangesDuringASearchShowWhatTestingEveryRowShows) {
    using TChange = void (*)(TLinkedTables&);
    const std::vector<std::pair<const char*, TChange>> cases = {
        {"append to the folder", [](TLinkedTables& l) { ApplyStep(l, 1, 1, 0, "pasta new"); }},
        {"append elsewhere", [](TLinkedTables& l) { l.AppendUnlinked(2, "pasta away"); }},
        {"insert at the cursor", [](TLinkedTables& l) { ApplyStep(l, 2, 1, 0, "pasta in"); }},
        {"delete the current row", [](TLinkedTables& l) { ApplyStep(l, 3, 1, 0, ""); }},
        {"delete a run of rows", [](TLinkedTables& l) { ApplyStep(l, 9, 1, 7, ""); }},
        {"move the row to another folder", [](TLinkedTables& l) { ApplyStep(l, 4, 3, 0, ""); }},
        {"edit the row's text out of the search",
         [](TLinkedTables& l) { ApplyStep(l, 10, 1, 0, "bread"); }},
        {"change the folder's key in place",
         [](TLinkedTables& l) {
             l.Cards.Edit();
             l.Cards.FieldByName("FOLDER_ID").SetAsInteger(2);
             l.Cards.Post();
         }},
        {"delete the whole folder", [](TLinkedTables& l) { ApplyStep(l, 9, 1, 1000, ""); }},
    };
    for (const auto& [name, change] : cases) {
        TLinkedTables fast(false);
        TLinkedTables reference(true);
        const char* words[] = {"pasta", "bread", "olive"};
        for (int i = 0; i < 600; ++i) {
            const int folder = 1 + i * 7 % kFolders;
            fast.AppendUnlinked(folder, words[i % 3]);
            reference.AppendUnlinked(folder, words[i % 3]);
        }
        for (TLinkedTables* library : {&fast, &reference}) {
            library->Cards.Locate("FOLDER_ID", TVariant(1), {});
            library->Memos.SetFilter("TEXT LIKE 'pasta*'");
            library->Memos.SetFiltered(true);
            library->Rows();  // takes the keys
            library->Memos.First();
            library->Memos.MoveBy(3);
        }
        change(fast);
        change(reference);
        ASSERT_EQ(fast.State(), reference.State()) << name;
        ASSERT_EQ(fast.Rows(), reference.Rows()) << name;
        for (int step = 0; step < 3; ++step) {
            fast.AppendUnlinked(1, "pasta more");
            reference.AppendUnlinked(1, "pasta more");
            ApplyStep(fast, 3, 1, 0, "");
            ApplyStep(reference, 3, 1, 0, "");
            ASSERT_EQ(fast.State(), reference.State()) << name << " then " << step;
            ASSERT_EQ(fast.Rows(), reference.Rows()) << name << " then " << step;
        }
    }
}

TEST(LinkKeyScanTest, EditingAStoredKeyElsewhereIsSeenAtOnce) {
    TLinkedTables library(false, 2);
    for (int i = 0; i < 400; ++i) library.AppendUnlinked(i < 399 ? 2 : 1, "row");
    library.Cards.Locate("FOLDER_ID", TVariant(1), {});
    ASSERT_EQ(library.Memos.RecordCount(), 1);  // takes the copy
    // Another table on the same store moves a row into folder 1 behind the detail's back.
    TorbMemTable other;
    other.SetAttachedTo(&library.Memos);
    other.Open();
    other.First();
    other.Edit();
    other.FieldByName("FOLDER_ID").SetAsInteger(1);
    other.Post();
    EXPECT_EQ(library.Memos.RecordCount(), 2);
    library.Memos.First();
    EXPECT_EQ(library.Memos.RecNo(), 1);
    other.Close();
}

}  // namespace
}  // namespace scrivello
