/*
 * Checks TRecordList, a list of record pointers, against a plain std::vector driven by the same
 * random edits. It also checks key tracking: after TrackKeys, SeekKey must give the same position
 * a linear scan with KeyOf gives, through inserts, removals, replacements and reserves. Seeded
 * std::mt19937 generators make every run repeat the same edit sequence. TKeyedRecord builds real
 * records whose data block holds one nullable key, so tracked keys can be read from them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "store/orbIndex.h"

namespace scrivello {
namespace {

// Makes distinct pointer values from a counter, 16 apart. These tests only store and compare them,
// never dereference them.
TRecord* Ref(std::uintptr_t n) {
    return reinterpret_cast<TRecord*>(n * 16);
}

// ASSERT_* inside a void helper returns only from this helper, so a mismatch marks the test failed
// but the caller keeps running.
void ExpectSame(TRecordList& list, const std::vector<TRecord*>& model) {
    ASSERT_EQ(list.Count(), static_cast<int>(model.size()));
    for (int i = 0; i < list.Count(); ++i)
        ASSERT_EQ(list.At(i), model[static_cast<std::size_t>(i)]) << i;
}

TEST(RecordListTest, MatchesAPlainListUnderMixedEdits) {
    std::mt19937 random(7);
    TRecordList list;
    std::vector<TRecord*> model;
    std::uintptr_t next = 1;
    for (int step = 0; step < 5000; ++step) {
        const int count = static_cast<int>(model.size());
        const int action = static_cast<int>(random() % 10);
        // Actions 0-4 insert (50%), 5-7 remove (30%), 8 replace (10%), 9 check the flat view
        // (10%). An empty list always inserts, because the other branches take random() % count,
        // which would divide by zero.
        if (action < 5 || count == 0) {
            // Ranges over [0, count], so position count appends at the end.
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
            // The post-increment uses the same counter value as Set on the line above, then
            // advances it so the next reference stays unique.
            model[static_cast<std::size_t>(at)] = Ref(next++);
        } else {
            // The pointer from Contiguous must show the same order as the list's own indexing.
            TRecord** items = list.Contiguous();
            for (int i = 0; i < count; ++i) ASSERT_EQ(items[i], model[static_cast<std::size_t>(i)]);
        }
    }
    ExpectSame(list, model);
    // Reserving room beyond the count must not change the contents or their order.
    list.Reserve(static_cast<int>(model.size()) + 1000);
    ExpectSame(list, model);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(RecordListTest, RemovingAtOnePlaceRepeatedlyKeepsOrder) {
    TRecordList list;
    for (std::uintptr_t i = 1; i <= 100; ++i) list.Append(Ref(i));
    // Fifty removals at index 10 drop Ref(11) through Ref(60). Ref(10) stays at 9, Ref(61) moves
    // up to 10, and Ref(100) ends at 49.
    for (int i = 0; i < 50; ++i) list.RemoveAt(10);
    ASSERT_EQ(list.Count(), 50);
    EXPECT_EQ(list.At(9), Ref(10));
    EXPECT_EQ(list.At(10), Ref(61));
    EXPECT_EQ(list.At(49), Ref(100));
}

// A record with a data block of one nullable 32-bit key at offset 0.
struct TKeyedRecord {
    // Header comes first, so make() can hand out &Header as the record while the owning
    // TKeyedRecord stays in the records vector.
    TRecord Header{};
    // One marker byte followed by the four bytes of the int key.
    std::uint8_t Data[5] = {};

    explicit TKeyedRecord(int key) {
        Header.DataBlock = Data;
        // A negative key leaves every byte zero, with no present marker.
        if (key < 0) return;  // null
        Data[0] = kMarkerPresent;
        std::memcpy(Data + 1, &key, sizeof key);
    }
};

// Tracked keys stay in step with the references under every kind of change: each seek from
// each position, both ways, finds what a plain scan of the records finds.
TEST(RecordListTest, TrackedKeysFindWhatAScanOfTheRecordsFinds) {
    std::mt19937 random(11);
    std::vector<std::unique_ptr<TKeyedRecord>> records;
    auto make = [&] {
        // Keys run from -1 to 3, so about one record in five is null.
        records.push_back(std::make_unique<TKeyedRecord>(static_cast<int>(random() % 5) - 1));
        return &records.back()->Header;
    };
    TRecordList list;
    for (int i = 0; i < 40; ++i) list.Append(make());
    list.TrackKeys(0, 4);
    for (int step = 0; step < 3000; ++step) {
        const int count = list.Count();
        const int action = static_cast<int>(random() % 10);
        // Drawn in [0, count] for inserts. Removals and replacements clamp it to count - 1.
        const int at = static_cast<int>(random() % static_cast<unsigned>(count + 1));
        if (action < 4 || count == 0) {
            list.Insert(at, make());
        } else if (action < 8) {
            list.RemoveAt(std::min(at, count - 1));
        } else if (action < 9) {
            list.Set(std::min(at, count - 1), make());
        } else {
            list.Reserve(count + static_cast<int>(random() % 50));
        }
        // Tracking must survive every edit kind, Reserve included.
        ASSERT_TRUE(list.TracksKeys(0, 4));
        const std::int64_t key = static_cast<std::int64_t>(random() % 5) - 1;
        auto matches = [&](int i) { return TRecordList::KeyOf(list.At(i), 0, 4) == key; };
        // Starting positions run from -1 to Count(), both one step past the ends. A forward seek
        // that finds nothing must return Count() and a backward one -1, matching the scans below.
        for (int from = -1; from <= list.Count(); ++from) {
            int forward = std::max(from, 0);
            while (forward < list.Count() && !matches(forward)) ++forward;
            if (from >= 0) {
                ASSERT_EQ(list.SeekKey(from, 1, key), forward) << step;
            }
            int backward = std::min(from, list.Count() - 1);
            while (backward >= 0 && !matches(backward)) --backward;
            if (from < list.Count()) {
                ASSERT_EQ(list.SeekKey(from, -1, key), backward) << step;
            }
        }
    }
    // Asking for the flat array turns key tracking off, as the next expectation shows.
    list.Contiguous();
    EXPECT_FALSE(list.TracksKeys(0, 4));
}

// Walking the records of one key again and again (a folder shown many times) lists each key's
// positions; appends and removals at the end keep those lists right, and so does any change
// elsewhere, which drops them.
TEST(RecordListTest, SeeksStayRightWhileTheKeysPositionsAreListed) {
    std::vector<std::unique_ptr<TKeyedRecord>> records;
    auto make = [&](int key) {
        records.push_back(std::make_unique<TKeyedRecord>(key));
        return &records.back()->Header;
    };
    TRecordList list;
    // Keys cycle 0 to 6, so each key has about 143 positions spread evenly.
    for (int i = 0; i < 1000; ++i) list.Append(make(i % 7));
    list.TrackKeys(0, 4);
    // Each step seeks from one past the last hit, as a caller stepping through one key's rows
    // would.
    auto walk = [&](std::int64_t key) {
        std::vector<int> positions;
        for (int at = list.SeekKey(0, 1, key); at < list.Count(); at = list.SeekKey(at + 1, 1, key))
            positions.push_back(at);
        return positions;
    };
    auto scan = [&](std::int64_t key) {
        std::vector<int> positions;
        for (int at = 0; at < list.Count(); ++at)
            if (TRecordList::KeyOf(list.At(at), 0, 4) == key) positions.push_back(at);
        return positions;
    };
    for (int pass = 0; pass < 40; ++pass) ASSERT_EQ(walk(pass % 7), scan(pass % 7));
    // These land at positions 1000 and 1001. Key 9 is new, so its only position is 1001.
    list.Append(make(3));
    list.Append(make(9));
    EXPECT_EQ(walk(3), scan(3));
    EXPECT_EQ(walk(9), (std::vector<int>{1001}));
    EXPECT_EQ(list.SeekKey(1001, -1, 3), 1000);
    // Removes the key-9 record at the end, leaving key 9 with no positions.
    list.RemoveAt(list.Count() - 1);
    EXPECT_TRUE(walk(9).empty());
    // Edits away from the end: an insert, a removal and a replacement in the middle.
    list.Insert(10, make(3));
    list.RemoveAt(500);
    list.Set(20, make(9));
    // pass % 10 also covers keys 7 and 8, which have no records, and key 9, now only at position
    // 20.
    for (int pass = 0; pass < 40; ++pass) ASSERT_EQ(walk(pass % 10), scan(pass % 10));
    EXPECT_EQ(list.SeekKey(list.Count() - 1, -1, 9), 20);
}

// The records of one key removed in different orders (a folder deleted from its first row, from
// its last, from its middle outwards), with rows inserted among them as they go: each seek
// still finds what a scan of the records finds.
TEST(RecordListTest, SeeksStayRightWhileOneKeysRecordsAreRemovedInAnyOrder) {
    enum TOrder { FirstToLast, LastToFirst, MiddleOut };
    for (const TOrder order : {FirstToLast, LastToFirst, MiddleOut}) {
        std::vector<std::unique_ptr<TKeyedRecord>> records;
        auto make = [&](int key) {
            records.push_back(std::make_unique<TKeyedRecord>(key));
            return &records.back()->Header;
        };
        TRecordList list;
        // Gives 200 records of key 1 among 600.
        for (int i = 0; i < 600; ++i) list.Append(make(i % 3));
        list.TrackKeys(0, 4);
        auto walk = [&](std::int64_t key) {
            std::vector<int> forward;
            for (int at = list.SeekKey(0, 1, key); at < list.Count();
                 at = list.SeekKey(at + 1, 1, key))
                forward.push_back(at);
            std::vector<int> backward;
            // Seeks backward from the last position. The forward and backward walks must list the
            // same positions.
            for (int at = list.SeekKey(list.Count() - 1, -1, key); at >= 0;
                 at = list.SeekKey(at - 1, -1, key))
                backward.insert(backward.begin(), at);
            EXPECT_EQ(forward, backward);
            return forward;
        };
        auto scan = [&](std::int64_t key) {
            std::vector<int> positions;
            for (int at = 0; at < list.Count(); ++at)
                if (TRecordList::KeyOf(list.At(at), 0, 4) == key) positions.push_back(at);
            return positions;
        };
        for (int step = 0; step < 200; ++step) {
            const std::vector<int> ones = scan(1);
            // Chosen before removal from the current key-1 positions. The list never runs empty:
            // by step 199 it has lost 199 records and gained 23, one every ninth step from step 0.
            const std::size_t pick = order == FirstToLast   ? 0
                                     : order == LastToFirst ? ones.size() - 1
                                                            : ones.size() / 2;
            list.RemoveAt(ones[pick]);
            // Insert positions come from the removed record's position, so new rows land before it
            // and shift later indices.
            if (step % 9 == 0) list.Insert(ones[pick] / 2, make(1));
            if (step % 13 == 0) list.Insert(ones[pick] / 3, make(2));
            for (int key = 0; key < 3; ++key) ASSERT_EQ(walk(key), scan(key)) << order << step;
        }
    }
}

}  // namespace
}  // namespace scrivello
