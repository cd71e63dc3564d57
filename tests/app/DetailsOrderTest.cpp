#include <gtest/gtest.h>

#include "app/DetailsOrder.h"

namespace scrivello {
namespace {

TEST(DetailsOrderTest, ComparisonFollowsTheRowOrderRules) {
    const Variant null = Variant::Null();
    const struct {
        const char* name;
        Variant v1;
        Variant v2;
        int compare;
    } cases[] = {
        {"null before text", null, Variant("a"), -1},
        {"text after null", Variant("a"), null, 1},
        {"two nulls give -1", null, null, -1},
        {"letters a-z ignore case", Variant("alpha"), Variant("ALPHA"), 0},
        {"a before B", Variant("a"), Variant("B"), -1},
        {"B after a", Variant("B"), Variant("a"), 1},
        {"prefix is smaller", Variant("Alpha"), Variant("alpha2"), -1},
        {"longer after prefix", Variant("alpha2"), Variant("Alpha"), 1},
        {"alpha2 before beta", Variant("alpha2"), Variant("beta"), -1},
        {"accented after Z", Variant("\xC3\xA9t\xC3\xA9"), Variant("Zulu"), 1},
        {"accented after z", Variant("\xC3\xA0"), Variant("z"), 1},
        {"accents are not folded", Variant("\xC3\xA0"), Variant("\xC3\x80"), 1},
        {"underscore after letters", Variant("_x"), Variant("zz"), 1},
        {"digits before letters", Variant("9"), Variant("a"), -1},
        {"empty text before any text", Variant(""), Variant("a"), -1},
        {"equal texts", Variant("same"), Variant("same"), 0},
        {"numbers compare as text", Variant(10), Variant(9), -1},
    };
    for (const auto& c : cases) {
        int compare = 99;
        viewDetailsDataControllerCompare(c.v1, c.v2, compare);
        EXPECT_EQ(compare, c.compare) << c.name;
    }
}

TEST(DetailsOrderTest, SortOrderPutsTheExampleRowsInTheirPlaces) {
    struct TRow {
        bool isNull;
        std::string text;
    };
    std::vector<TRow> rows = {{false, "beta"}, {false, "Alpha"}, {true, ""},  {false, "alpha2"},
                              {false, "B"},    {true, ""},       {false, "a"}};
    std::sort(rows.begin(), rows.end(), [](const TRow& left, const TRow& right) {
        return DetailRowLess(left.isNull, left.text, right.isNull, right.text);
    });
    std::vector<std::string> order;
    for (const TRow& row : rows) order.push_back(row.isNull ? "<null>" : row.text);
    EXPECT_EQ(order,
              (std::vector<std::string>{"<null>", "<null>", "a", "Alpha", "alpha2", "B", "beta"}));
}

TEST(DetailsOrderTest, PrefixKeysAgreeWithTheComparison) {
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
            if (l == r) continue;
            EXPECT_EQ(l < r, CompareDetailTexts(left, right) < 0) << left << " / " << right;
        }
    }
}

}  // namespace
}  // namespace scrivello
