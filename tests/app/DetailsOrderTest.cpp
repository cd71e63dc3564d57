/*
 * Tests the order used for detail rows, through three entry points.
 * viewDetailsDataControllerCompare writes -1, 0 or 1 into an out-parameter. DetailRowLess is the
 * sort predicate. DetailPrefixKey gives a 64-bit key whose order must match CompareDetailTexts.
 * The cases fix the expected rules: null comes first, letters ignore case, other bytes compare by
 * value, a prefix comes first, and numbers compare as their text.
 */
#include <gtest/gtest.h>

#include "app/DetailsOrder.h"

namespace scrivello {
namespace {

// The expected values are not always antisymmetric: two nulls give -1 both ways, so a null never
// counts as equal to another null.
TEST(DetailsOrderTest, ComparisonFollowsTheRowOrderRules) {
    const TVariant null = TVariant::Null();
    const struct {
        const char* Name;
        TVariant V1;
        TVariant V2;
        // Holds only -1, 0 or 1, so the exact sign is checked, not just whether it is negative or
        // positive.
        int Compare;
    } cases[] = {
        {"null before text", null, TVariant("a"), -1},
        {"text after null", TVariant("a"), null, 1},
        {"two nulls give -1", null, null, -1},
        {"letters a-z ignore case", TVariant("alpha"), TVariant("ALPHA"), 0},
        {"a before B", TVariant("a"), TVariant("B"), -1},
        {"B after a", TVariant("B"), TVariant("a"), 1},
        {"prefix is smaller", TVariant("Alpha"), TVariant("alpha2"), -1},
        {"longer after prefix", TVariant("alpha2"), TVariant("Alpha"), 1},
        {"alpha2 before beta", TVariant("alpha2"), TVariant("beta"), -1},
        {"accented after Z", TVariant("\xC3\xA9t\xC3\xA9"), TVariant("Zulu"), 1},
        {"accented after z", TVariant("\xC3\xA0"), TVariant("z"), 1},
        {"accents are not folded", TVariant("\xC3\xA0"), TVariant("\xC3\x80"), 1},
        {"underscore after letters", TVariant("_x"), TVariant("zz"), 1},
        {"digits before letters", TVariant("9"), TVariant("a"), -1},
        {"empty text before any text", TVariant(""), TVariant("a"), -1},
        {"equal texts", TVariant("same"), TVariant("same"), 0},
        {"numbers compare as text", TVariant(10), TVariant(9), -1},
        {"case ignored past eight letters", TVariant("patient reports pain"),
         TVariant("PATIENT Reports PAIN"), 0},
        {"first difference past sixteen letters", TVariant("patient reports history x"),
         TVariant("patient reports history Y"), -1},
        {"long prefix is smaller", TVariant("patient reports history"),
         TVariant("patient reports history."), -1},
        {"letters after an equal run of eight", TVariant("follow-up in two weeks"),
         TVariant("follow-up in TWO days"), 1},
    };
    for (const auto& c : cases) {
        // 99 is none of the expected results, so a call that leaves the out-parameter unset fails
        // every case.
        int compare = 99;
        viewDetailsDataControllerCompare(c.V1, c.V2, compare);
        EXPECT_EQ(compare, c.Compare) << c.Name;
    }
}

TEST(DetailsOrderTest, SortOrderPutsTheExampleRowsInTheirPlaces) {
    struct TRow {
        bool IsNull;
        std::string Text;
    };
    // The two null rows carry empty text, so the output marks them as "<null>" to tell them apart
    // from the empty string.
    std::vector<TRow> rows = {{false, "beta"}, {false, "Alpha"}, {true, ""},  {false, "alpha2"},
                              {false, "B"},    {true, ""},       {false, "a"}};
    std::sort(rows.begin(), rows.end(), [](const TRow& left, const TRow& right) {
        return DetailRowLess(left.IsNull, left.Text, right.IsNull, right.Text);
    });
    std::vector<std::string> order;
    for (const TRow& row : rows) order.push_back(row.IsNull ? "<null>" : row.Text);
    // Expected order: nulls first, "a" before "Alpha" because letters ignore case and a prefix
    // comes first, then "alpha2", and "B" before "beta".
    EXPECT_EQ(order,
              (std::vector<std::string>{"<null>", "<null>", "a", "Alpha", "alpha2", "B", "beta"}));
}

TEST(DetailsOrderTest, PrefixKeysAgreeWithTheComparison) {
    // The list includes a duplicate "a", an embedded NUL byte, a UTF-8 lead byte and texts that
    // share long prefixes.
    const std::vector<std::string> texts = {"",
                                            "a",
                                            "A",
                                            "ab",
                                            "abcdefgh",
                                            "ABCDEFGHI",
                                            "abcdefgh\x01",
                                            "abcdefgi",
                                            "zzzzzzzzz",
                                            "\xC3\xA9",
                                            "_",
                                            "Z",
                                            std::string("a\0b", 3),
                                            "a",
                                            "alpha2",
                                            "Alpha"};
    for (const std::string& left : texts) {
        for (const std::string& right : texts) {
            const std::uint64_t l = DetailPrefixKey(left);
            const std::uint64_t r = DetailPrefixKey(right);
            // Equal keys settle nothing and are skipped; only where the keys differ must their
            // order match the full comparison.
            if (l == r) continue;
            EXPECT_EQ(l < r, CompareDetailTexts(left, right) < 0) << left << " / " << right;
        }
    }
}

}  // namespace
}  // namespace scrivello
