/*
 * Tests the search box: the filter expression it builds, then a table of search texts, each of
 * which must filter the current folder's rows to exactly those that contain it, whatever quotes,
 * brackets, '*', '?', accents or lengths it holds. A last test checks that a search stays applied
 * as the current folder changes. Rows come from CommandTest's AddFolder and AddRows and are read
 * back with ShownTexts.
 */
#include "app/CommandTestSupport.h"
#include "app/SearchBox.h"

namespace scrivello {
namespace {

TEST(SearchFilterExpressionTest, IsAContainsTestOfTheUpperCasedText) {
    // The text is wrapped in '*' on both sides, and both the TEXT column and the pattern are
    // upper-cased, which gives a case-insensitive contains test.
    EXPECT_EQ(SearchFilterExpression("ab", 3000), "UPPER( TEXT ) LIKE UPPER( '*ab*' )");
}

using SearchBoxTest = CommandTest;

TEST_F(SearchBoxTest, EverySearchTextFindsTheRowsThatContainIt) {
    const QString longText = QString("long ").repeated(61);  // 305 characters
    QString manyStars;
    // Builds 40 groups of a letter followed by '*', the letters running a to z and then a to n, so
    // the text holds both 'a*b*c' and 'x*y'.
    for (int i = 0; i < 40; ++i) manyStars += QString("%1*").arg(QChar('a' + i % 26));
    const QString noStars = QString(manyStars).remove('*');
    const QString fullRow(3000, QChar('q'));
    AddFolder("Letters");
    AddRows({"Sunday",
             "UNSUNG",
             "sun",
             "suit",
             "don't stop",
             "dont",
             "He is 5'2\" tall",
             "52",
             "yes [inaudible] no",
             "inaudible",
             "bed",
             "[crosstalk",
             "abc",
             "a*c",
             "ac",
             "ca",
             "a?c",
             "Café",
             "CAFÉ",
             "x" + longText + "y",
             longText.chopped(1),
             manyStars,
             noStars,
             fullRow,
             ""});
    const int allRows = ShownTexts().size();

    struct TCase {
        QString Search;
        QStringList Expected;
    };
    // 'café' finds 'Café' but not 'CAFÉ', so the accented capital is not folded. longText finds
    // 'x'+longText+'y' but not longText.chopped(1), which at 304 characters lacks the final space.
    // 'a?c' allows exactly one character between a and c, so manyStars, with '*b*' there, is left
    // out.
    const TCase cases[] = {
        {"sun", {"Sunday", "UNSUNG", "sun"}},
        {"don't", {"don't stop"}},
        {"5'2\"", {"He is 5'2\" tall"}},
        {"[inaudible]", {"yes [inaudible] no"}},
        {"[crosstalk", {"[crosstalk"}},
        {"]", {"yes [inaudible] no"}},
        {"a*c", {"abc", "a*c", "ac", "a?c", manyStars, noStars}},
        {"a?c", {"abc", "a*c", "a?c", noStars}},
        {"café", {"Café"}},
        {longText, {"x" + longText + "y"}},
        // More "*" groups than a mask may hold: the stars stand for themselves.
        {manyStars, {manyStars}},
        // Texts far longer than a row can hold find nothing, also when the stars in them
        // stand for themselves.
        {QString(30000, QChar(0x20AC)), {}},
        {QString("a*").repeated(16000), {}},
        {"x" + QString(40000, QChar('*')) + "y", {"x" + longText + "y", manyStars, noStars}},
        {fullRow, {fullRow}},
        {fullRow + "q", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Search.toStdString());
        ASSERT_NO_THROW(m_library.Search(c.Search));
        // Filtered stays true even when no row matches.
        EXPECT_TRUE(orbMemos.Filtered());
        EXPECT_EQ(ShownTexts(), c.Expected);
    }

    // An empty text shows every row again.
    m_library.Search("");
    EXPECT_FALSE(orbMemos.Filtered());
    EXPECT_EQ(ShownTexts().size(), allRows);
}

TEST_F(SearchBoxTest, SearchStaysInForceInOtherFolders) {
    AddFolder("Letters");
    AddRows({"Sunday", "Monday"});
    const int notes = AddFolder("Notes");
    AddRows({"sunny", "rain"});
    m_library.Search("SUN");
    EXPECT_EQ(ShownTexts(), QStringList{"sunny"});
    orbCards.First();
    EXPECT_EQ(ShownTexts(), QStringList{"Sunday"});
    orbCards.Locate("FOLDER_ID", TVariant(notes), {});
    EXPECT_EQ(ShownTexts(), QStringList{"sunny"});
}

}  // namespace
}  // namespace scrivello
