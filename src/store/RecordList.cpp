// The gap list behind every index's record references, with its tracked keys.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>

#include "store/orbIndex.h"

namespace scrivello {

// Gives kNullKey for a null marker; otherwise the first valueSize bytes after the marker go into a
// zero-filled 32-bit word, so two keys are equal exactly when those bytes are. On a little-endian
// machine the 2-byte value FF FF gives 65535.
std::int64_t TRecordList::KeyOf(const TRecord* record, int offset, int valueSize) {
    const std::uint8_t* slot = record->DataBlock + offset;
    if (slot[0] == 0) return kNullKey;
    std::uint32_t bits = 0;
    std::memcpy(&bits, slot + 1, static_cast<std::size_t>(valueSize));
    return static_cast<std::int64_t>(bits);
}

namespace {

// Below this many dropped entries before a key's places, they are not worth closing up.
constexpr std::size_t kFrontSlack = 16;

// Moves the entries of one array as MoveGapTo moves the references.
template <typename T>
void ShiftAcrossGap(std::vector<T>& items, std::size_t gapStart, std::size_t gapLength,
                    std::size_t position) {
    // Example: with the gap at 5 of length 3, moving it to 2 shifts items 2..4 up to 5..7 and
    // leaves the gap at 2..4; moving it to 7 shifts items 8..9 down to 5..6 and leaves the gap at
    // 7..9.
    auto begin = items.begin();
    if (position < gapStart) {
        // Items [position, gapStart) move up to end at the gap's end.
        std::move_backward(begin + static_cast<std::ptrdiff_t>(position),
                           begin + static_cast<std::ptrdiff_t>(gapStart),
                           begin + static_cast<std::ptrdiff_t>(gapStart + gapLength));
    } else if (position > gapStart) {
        // Items after the gap, up to the new gap start, move down into it.
        std::move(begin + static_cast<std::ptrdiff_t>(gapStart + gapLength),
                  begin + static_cast<std::ptrdiff_t>(position + gapLength),
                  begin + static_cast<std::ptrdiff_t>(gapStart));
    }
}

}  // namespace

std::span<std::int32_t> TRecordList::Live(TKeyPlaces& places) {
    // A key's places are the Items from Front on; the entries before Front are dropped ones, left
    // there to avoid shifting the list.
    return {places.Items.data() + places.Front, places.Items.size() - places.Front};
}

std::span<const std::int32_t> TRecordList::Live(const TKeyPlaces& places) {
    return {places.Items.data() + places.Front, places.Items.size() - places.Front};
}

void TRecordList::MoveGapTo(std::size_t position) {
    // With no gap nothing moves, so only the start is recorded.
    if (m_gapLength == 0) {
        m_gapStart = position;
        return;
    }
    // Key places are shifted before the references move, because ShiftPlaces looks up each moved
    // place's key in m_keyIds at its old place.
    if (m_keysValid) {
        const auto shift = static_cast<std::ptrdiff_t>(m_gapLength);
        // Moving the gap down raises the places of the items it passes by the gap length; moving
        // it up lowers the places of the items after it by the same amount.
        if (position < m_gapStart)
            ShiftPlaces(position, m_gapStart, shift);
        else
            ShiftPlaces(m_gapStart + m_gapLength, position + m_gapLength, -shift);
        ShiftAcrossGap(m_keyIds, m_gapStart, m_gapLength, position);
    }
    ShiftAcrossGap(m_items, m_gapStart, m_gapLength, position);
    m_gapStart = position;
}

void TRecordList::ShiftPlaces(std::size_t from, std::size_t to, std::ptrdiff_t shift) {
    if (from >= to) return;
    // The per-key scratch arrays grow when keys have been added since the last call.
    if (m_shiftSeen.size() < m_keyPlaces.size()) {
        m_shiftSeen.resize(m_keyPlaces.size(), 0);
        m_shiftNext.resize(m_keyPlaces.size(), 0);
    }
    // A fresh stamp marks every key as not yet met in this call without clearing the array; when
    // the stamp wraps to 0 the array is cleared once and counting restarts at 1.
    if (++m_shiftStamp == 0) {
        std::fill(m_shiftSeen.begin(), m_shiftSeen.end(), 0);
        m_shiftStamp = 1;
    }
    // The moved references of one key are consecutive in its places and keep their order
    // against all others, so each key's places stay ascending: one search per key met.
    for (std::size_t place = from; place < to; ++place) {
        const auto id = static_cast<std::size_t>(m_keyIds[place]);
        const std::span<std::int32_t> places = Live(m_keyPlaces[id]);
        if (m_shiftSeen[id] != m_shiftStamp) {
            m_shiftSeen[id] = m_shiftStamp;
            // The first place met for a key is found by binary search; later places of that key
            // come right after it in its list, so m_shiftNext only advances.
            m_shiftNext[id] = static_cast<std::int32_t>(
                std::lower_bound(places.begin(), places.end(), static_cast<std::int32_t>(place)) -
                places.begin());
        }
        places[static_cast<std::size_t>(m_shiftNext[id]++)] += static_cast<std::int32_t>(shift);
    }
}

std::int32_t TRecordList::KeyIdOf(std::int64_t key) {
    const auto [entry, added] =
        m_keyIdOf.try_emplace(key, static_cast<std::int32_t>(m_keyPlaces.size()));
    if (added) m_keyPlaces.emplace_back();
    return entry->second;
}

void TRecordList::ListPlace(std::size_t place, TRecord* record) {
    const std::int32_t id = KeyIdOf(KeyOf(record, m_keyOffset, m_keySize));
    m_keyIds[place] = id;
    TKeyPlaces& places = m_keyPlaces[static_cast<std::size_t>(id)];
    const std::span<std::int32_t> live = Live(places);
    const auto value = static_cast<std::int32_t>(place);
    // Places stay ascending. A place past all others, as TrackKeys produces when it lists in
    // order, is appended without a search.
    if (live.empty() || live.back() < value) {
        places.Items.push_back(value);
        return;
    }
    const auto rank =
        static_cast<std::size_t>(std::lower_bound(live.begin(), live.end(), value) - live.begin());
    auto front = places.Items.begin() + static_cast<std::ptrdiff_t>(places.Front);
    // When dropped entries precede the live ones and the new place falls in the first half, the
    // shorter prefix moves down one into a dropped entry: Front 2 with live 10,20,30,40 and place
    // 15 gives Front 1 and 10,15,20,30,40.
    if (places.Front > 0 && rank < live.size() / 2) {
        // The entries before it move down into a dropped one.
        std::move(front, front + static_cast<std::ptrdiff_t>(rank), front - 1);
        --places.Front;
        places.Items[places.Front + rank] = value;
    } else {
        places.Items.insert(front + static_cast<std::ptrdiff_t>(rank), value);
    }
}

void TRecordList::UnlistPlace(std::size_t place) {
    // The place must be listed under the key that m_keyIds records for it.
    TKeyPlaces& places = m_keyPlaces[static_cast<std::size_t>(m_keyIds[place])];
    const std::span<std::int32_t> live = Live(places);
    const auto value = static_cast<std::int32_t>(place);
    if (live.back() == value) {
        places.Items.pop_back();
    } else {
        const auto rank = static_cast<std::size_t>(
            std::lower_bound(live.begin(), live.end(), value) - live.begin());
        auto front = places.Items.begin() + static_cast<std::ptrdiff_t>(places.Front);
        // In the first half, the prefix shifts up one and Front rises, dropping the first entry
        // instead of shifting the longer tail.
        if (rank < live.size() / 2) {
            std::move_backward(front, front + static_cast<std::ptrdiff_t>(rank),
                               front + static_cast<std::ptrdiff_t>(rank) + 1);
            ++places.Front;
        } else {
            places.Items.erase(front + static_cast<std::ptrdiff_t>(rank));
        }
    }
    // Dropped entries are closed up once they outnumber the live ones.
    const std::size_t dropped = places.Front;
    if (dropped == places.Items.size()) {
        places.Items.clear();
        places.Front = 0;
    } else if (dropped > kFrontSlack && 2 * dropped > places.Items.size()) {
        places.Items.erase(places.Items.begin(),
                           places.Items.begin() + static_cast<std::ptrdiff_t>(dropped));
        places.Front = 0;
    }
}

void TRecordList::Set(int i, TRecord* record) {
    const std::size_t place = Place(i);
    m_items[place] = record;
    if (!m_keysValid) return;
    // The place's old key is unlisted before the new record's key is listed, since both read and
    // write the same m_keyIds entry.
    UnlistPlace(place);
    ListPlace(place, record);
}

void TRecordList::Insert(int i, TRecord* record) {
    const auto position = static_cast<std::size_t>(i);
    if (m_gapLength == 0) {
        // Grow: close nothing, open a gap at the end as large as the list (at least 16).
        const std::size_t count = m_items.size();
        // Example: 20 items and no gap grow the array to 40 with the gap at 20..39; an empty list
        // gets a gap of 16. m_keyIds grows along with it.
        const std::size_t grow = std::max<std::size_t>(16, count);
        m_items.resize(count + grow);
        if (m_keysValid) m_keyIds.resize(count + grow);
        m_gapStart = count;
        m_gapLength = grow;
    }
    // Moving the gap makes its first slot position i, and that slot takes the record.
    MoveGapTo(position);
    m_items[m_gapStart] = record;
    if (m_keysValid) ListPlace(m_gapStart, record);
    ++m_gapStart;
    --m_gapLength;
}

void TRecordList::RemoveAt(int i) {
    // Moving the gap to just after item i leaves item i as the last slot before the gap; stepping
    // the gap start back one takes it into the gap.
    MoveGapTo(static_cast<std::size_t>(i) + 1);
    --m_gapStart;
    ++m_gapLength;
    // The m_keyIds entry at the former place is still in place, so its key's place can still be
    // found and unlisted.
    if (m_keysValid) UnlistPlace(m_gapStart);
}

void TRecordList::Clear() {
    DropKeys();
    m_items.clear();
    m_gapStart = 0;
    m_gapLength = 0;
}

void TRecordList::Reserve(int capacity) {
    const auto wanted = static_cast<std::size_t>(std::max(capacity, 0));
    const std::size_t count = static_cast<std::size_t>(Count());
    // Nothing happens when items plus gap already reach the wanted count. Otherwise the gap moves
    // to the end and takes all the new room: 10 items with a gap of 2 reserved to 30 end with a
    // gap of 20.
    if (count + m_gapLength >= wanted) return;
    MoveGapTo(count);
    m_items.resize(wanted);
    if (m_keysValid) m_keyIds.resize(wanted);
    m_gapLength = wanted - count;
}

TRecord** TRecordList::Contiguous() {
    // Tracking stops first, since writes through the returned array bypass ListPlace and
    // UnlistPlace.
    StopTrackingKeys();
    // With the gap at the end, positions 0..Count()-1 are the first Count() entries of the array.
    MoveGapTo(static_cast<std::size_t>(Count()));
    return m_items.data();
}

void TRecordList::TrackKeys(int offset, int valueSize) {
    DropKeys();
    m_keyOffset = offset;
    m_keySize = valueSize;
    // m_keyIds covers the whole array, gap included, so its places are physical indexes.
    m_keyIds.resize(m_items.size());
    // Each record is a separate block far from the others: fetching a few ahead hides the
    // memory latency of reading one value from each.
    constexpr std::size_t kAhead = 8;
    const std::size_t size = m_items.size();
    for (std::size_t at = 0; at < size; ++at) {
        // Gap entries hold no listed record.
        if (at >= m_gapStart && at < m_gapStart + m_gapLength) continue;
        // The record header is fetched two strides ahead and its key slot one stride ahead, so
        // DataBlock is read from a header that has had time to arrive.
        if (at + 2 * kAhead < size && m_items[at + 2 * kAhead] != nullptr)
            __builtin_prefetch(m_items[at + 2 * kAhead]);
        if (at + kAhead < size && m_items[at + kAhead] != nullptr &&
            (at + kAhead < m_gapStart || at + kAhead >= m_gapStart + m_gapLength))
            __builtin_prefetch(m_items[at + kAhead]->DataBlock + offset);
        // Places are visited in ascending order, so each ListPlace takes the append path.
        ListPlace(at, m_items[at]);
    }
    m_keysValid = true;
}

void TRecordList::StopTrackingKeys() {
    m_keysValid = false;
    DropKeys();
}

void TRecordList::DropKeys() {
    // Swapping with empty vectors releases their memory, which clear would keep.
    std::vector<std::int32_t>().swap(m_keyIds);
    std::vector<TKeyPlaces>().swap(m_keyPlaces);
    m_keyIdOf.clear();
    std::vector<std::uint32_t>().swap(m_shiftSeen);
    std::vector<std::int32_t>().swap(m_shiftNext);
}

// Finds the nearest position at or after (step > 0) or at or before (otherwise) position whose
// record has the key. When there is none, or the key is not listed at all, it returns Count() or
// -1.
int TRecordList::SeekKey(int position, int step, std::int64_t key) const {
    const int count = Count();
    const auto entry = m_keyIdOf.find(key);
    if (entry == m_keyIdOf.end()) return step > 0 ? count : -1;
    const std::span<const std::int32_t> places =
        Live(m_keyPlaces[static_cast<std::size_t>(entry->second)]);
    // A walk goes on to the key's next places: their records, far apart in memory, are
    // fetched ahead so that reading them does not wait for memory.
    constexpr std::ptrdiff_t kAhead = 4;
    auto fetchAhead = [&](std::ptrdiff_t from, std::ptrdiff_t direction) {
        for (std::ptrdiff_t k = 1; k <= kAhead; ++k) {
            const std::ptrdiff_t at = from + k * direction;
            if (at < 0 || at >= static_cast<std::ptrdiff_t>(places.size())) break;
            const auto* record = reinterpret_cast<const char*>(
                m_items[static_cast<std::size_t>(places[static_cast<std::size_t>(at)])]);
            __builtin_prefetch(record);
            __builtin_prefetch(record + 64);
        }
    };
    if (step > 0) {
        // Position Count() maps past every listed place.
        const auto from = static_cast<std::int32_t>(Place(std::max(position, 0)));
        const auto next = std::lower_bound(places.begin(), places.end(), from);
        if (next == places.end()) return count;
        fetchAhead(next - places.begin(), 1);
        return PositionOf(static_cast<std::size_t>(*next));
    }
    if (position < 0) return -1;
    const auto from = static_cast<std::int32_t>(Place(position));
    const auto after = std::upper_bound(places.begin(), places.end(), from);
    // No listed place at or before the start gives -1.
    if (after == places.begin()) return -1;
    // Fetches the key's earlier records, the direction a backward walk continues in.
    fetchAhead(after - 1 - places.begin(), -1);
    return PositionOf(static_cast<std::size_t>(*(after - 1)));
}

}  // namespace scrivello
