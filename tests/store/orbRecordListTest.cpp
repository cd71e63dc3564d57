/*
 * Checks TorbRecordList against a std::vector model. A seeded random run of inserts, removals,
 * replacements and reads through Contiguous must keep the list and the model in the same order. A
 * second test removes repeatedly at one index and checks that the remaining items keep their
 * order.
 */
#include "store/orbIndex.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace scrivello {
namespace {

// Builds distinct fake pointers that are only compared, never read; n = 3 gives 48.
TorbRecord* Ref(std::uintptr_t n) { return reinterpret_cast<TorbRecord*>(n * 16); }

void ExpectSame(TorbRecordList& list, const std::vector<TorbRecord*>& model) {
    ASSERT_EQ(list.Count(), static_cast<int>(model.size()));
    for (int i = 0; i < list.Count(); ++i) ASSERT_EQ(list.At(i), model[static_cast<std::size_t>(i)]) << i;
}

TEST(TorbRecordList, MatchesAPlainListUnderMixedEdits) {
    std::mt19937 random(7);
    TorbRecordList list;
    std::vector<TorbRecord*> model;
    std::uintptr_t next = 1;
    for (int step = 0; step < 5000; ++step) {
        const int count = static_cast<int>(model.size());
        const int action = static_cast<int>(random() % 10);
        // An empty list forces an insert, because removal and Set need an existing index; an
        // insert can go anywhere from 0 to count, the end included.
        if (action < 5 || count == 0) {
            const int at = static_cast<int>(random() % static_cast<unsigned>(count + 1));
            list.Insert(at, Ref(next));
            model.insert(model.begin() + at, Ref(next));
            ++next;
        } else if (action < 8) {
            const int at = static_cast<int>(random() % static_cast<unsigned>(count));
            list.RemoveAt(at);
            model.erase(model.begin() + at);
        } else if (action < 9) {
            const int at = static_cast<int>(random() % static_cast<unsigned>(count));
            list.Set(at, Ref(next));
            model[static_cast<std::size_t>(at)] = Ref(next++);
        } else {
            TorbRecord** items = list.Contiguous();
            for (int i = 0; i < count; ++i) ASSERT_EQ(items[i], model[static_cast<std::size_t>(i)]);
        }
    }
    ExpectSame(list, model);
    list.Reserve(static_cast<int>(model.size()) + 1000);
    ExpectSame(list, model);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(TorbRecordList, RemovingAtOnePlaceRepeatedlyKeepsOrder) {
    TorbRecordList list;
    for (std::uintptr_t i = 1; i <= 100; ++i) list.Append(Ref(i));
    // Removing at 10 fifty times drops Ref(11) to Ref(60), so index 9 keeps Ref(10) and index 10
    // becomes Ref(61).
    for (int i = 0; i < 50; ++i) list.RemoveAt(10);
    ASSERT_EQ(list.Count(), 50);
    EXPECT_EQ(list.At(9), Ref(10));
    EXPECT_EQ(list.At(10), Ref(61));
    EXPECT_EQ(list.At(49), Ref(100));
}

}  // namespace
}  // namespace scrivello
