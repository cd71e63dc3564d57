// A string field's size counts characters: NAME holds 50 and TEXT 3,000 whatever their length
// in UTF-8, a longer value keeps its first characters whole, and the files keep every
// character. Run under the library's storage policy and under every other one.
#include <gtest/gtest.h>

#include <string>

#include "app/LibraryTables.h"
#include "db/Fields.h"
#include "db/TextCodec.h"
#include "format/MemoryStream.h"
#include "format/orbMemBinaryStreamFormat.h"

namespace scrivello {
namespace {

struct TTextCase {
    const char* Name;
    const char* Character;  // one character of 1 to 4 bytes in UTF-8
    bool FolderName;        // NAME (50) of the folders, else TEXT (3000) of the rows
    int Extra;              // characters beyond the field's size: 0 (at the limit) or 1
};

const TTextCase kTextCases[] = {
    {"AsciiNameAtLimit", "a", true, 0},      {"AsciiNameOnePast", "a", true, 1},
    {"TwoByteNameAtLimit", "é", true, 0},    {"TwoByteNameOnePast", "é", true, 1},
    {"ThreeByteNameAtLimit", "€", true, 0},  {"ThreeByteNameOnePast", "€", true, 1},
    {"FourByteNameAtLimit", "😀", true, 0},   {"FourByteNameOnePast", "😀", true, 1},
    {"AsciiTextAtLimit", "a", false, 0},     {"AsciiTextOnePast", "a", false, 1},
    {"TwoByteTextAtLimit", "ł", false, 0},   {"TwoByteTextOnePast", "ł", false, 1},
    {"ThreeByteTextAtLimit", "—", false, 0}, {"ThreeByteTextOnePast", "—", false, 1},
    {"FourByteTextAtLimit", "𝄞", false, 0},  {"FourByteTextOnePast", "𝄞", false, 1},
};

std::string Repeat(const char* character, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += character;
    return text;
}

class LibraryTextsTest : public ::testing::TestWithParam<TorbPerformance> {
  protected:
    // The library's two tables (sizes 50 and 3000); the other pair has the same fields with
    // room for more characters, to write files that hold longer values.
    void DefineTables(TorbMemTable& cards, TorbMemTable& memos, TDataSource& source, bool roomier) {
        DefineFoldersTable(cards);
        DefineDetailsTable(memos, source);
        if (roomier) {
            cards.GetFieldDefs().Find("NAME")->SetSize(60);
            memos.GetFieldDefs().Find("TEXT")->SetSize(3100);
        }
        cards.SetPerformance(GetParam());
        memos.SetPerformance(GetParam());
        cards.Open();
        memos.Open();
    }

    static void Write(TorbMemTable& cards, TorbMemTable& memos, const TTextCase& c,
                      const std::string& text) {
        cards.SetAutoIncMinValue(1);
        cards.Append();
        cards.FieldByName("NAME").SetAsString(c.FolderName ? text : "Letters");
        cards.FieldByName("DATE_CREATED").SetAsDateTime(45000.5);
        cards.Post();
        memos.Append();
        memos.FieldByName("TEXT").SetAsString(c.FolderName ? "row" : text);
        memos.Post();
    }

    static std::string Read(TorbMemTable& cards, TorbMemTable& memos, const TTextCase& c) {
        cards.First();
        memos.First();
        return (c.FolderName ? cards.FieldByName("NAME") : memos.FieldByName("TEXT")).AsString();
    }

    std::string Save(TorbMemTable& table) {
        TMemoryStream stream;
        table.RunSave(stream, &m_format);
        return std::string(stream.View());
    }

    void Load(TorbMemTable& table, const std::string& file) {
        TMemoryStream stream(file);
        table.Close();
        table.ReadFromStream(stream, &m_format);
    }

    TorbBinaryStreamFormat m_format;
};

TEST_P(LibraryTextsTest, ValuesKeepTheirFirstCharactersWhole) {
    for (const TTextCase& c : kTextCases) {
        SCOPED_TRACE(c.Name);
        const int size = c.FolderName ? 50 : 3000;
        const std::string written = Repeat(c.Character, size + c.Extra);
        const std::string kept = Repeat(c.Character, size);

        // Set through the field.
        TorbMemTable orbCards, orbMemos;
        TDataSource cardsSource(&orbCards);
        DefineTables(orbCards, orbMemos, cardsSource, false);
        Write(orbCards, orbMemos, c, written);
        EXPECT_EQ(Read(orbCards, orbMemos, c), kept);
        EXPECT_EQ(Utf8CharCount(Read(orbCards, orbMemos, c)), static_cast<std::size_t>(size));

        // Loaded from a file whose value has that many characters, into the library's fields.
        TorbMemTable roomyCards, roomyMemos;
        TDataSource roomySource(&roomyCards);
        DefineTables(roomyCards, roomyMemos, roomySource, true);
        Write(roomyCards, roomyMemos, c, written);
        ASSERT_EQ(Read(roomyCards, roomyMemos, c), written);
        const std::string cardsFile = Save(roomyCards);
        const std::string memosFile = Save(roomyMemos);
        m_format.sfDef = {sfSaveDef};  // the library's own field sizes stay
        Load(orbCards, cardsFile);
        Load(orbMemos, memosFile);
        m_format.sfDef = {sfSaveDef, sfLoadDef};
        EXPECT_EQ(Read(orbCards, orbMemos, c), kept);
    }
}

TEST_P(LibraryTextsTest, FullLengthTextsSurviveALoadAndASaveUnchanged) {
    for (const TTextCase& c : kTextCases) {
        if (c.Extra != 0) continue;
        SCOPED_TRACE(c.Name);
        const std::string full = Repeat(c.Character, c.FolderName ? 50 : 3000);
        TorbMemTable orbCards, orbMemos;
        TDataSource cardsSource(&orbCards);
        DefineTables(orbCards, orbMemos, cardsSource, false);
        Write(orbCards, orbMemos, c, full);
        const std::string cardsFile = Save(orbCards);
        const std::string memosFile = Save(orbMemos);

        TorbMemTable loadedCards, loadedMemos;
        TDataSource loadedSource(&loadedCards);
        DefineTables(loadedCards, loadedMemos, loadedSource, false);
        Load(loadedCards, cardsFile);
        Load(loadedMemos, memosFile);
        EXPECT_EQ(Read(loadedCards, loadedMemos, c), full);
        EXPECT_EQ(Save(loadedCards), cardsFile);
        EXPECT_EQ(Save(loadedMemos), memosFile);
    }
}

// The library's own policy is one of the three.
INSTANTIATE_TEST_SUITE_P(EveryPolicy, LibraryTextsTest,
                         ::testing::Values(mtpfFast, mtpfBalanced, mtpfSmall),
                         [](const auto& info) {
                             return std::string(info.param == mtpfFast       ? "Fast"
                                                : info.param == mtpfBalanced ? "Balanced"
                                                                             : "Small");
                         });

}  // namespace
}  // namespace scrivello
