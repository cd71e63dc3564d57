// The gap list behind every index's record references, with its tracked keys.

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "store/orbIndex.h"

namespace scrivello {

std::int64_t TRecordList::KeyOf(const TRecord* record, int offset, int valueSize) {
    const std::uint8_t* slot = record->DataBlock + offset;
    if (slot[0] == 0) return kNullKey;
    std::uint32_t bits = 0;
    std::memcpy(&bits, slot + 1, static_cast<std::size_t>(valueSize));
    return static_cast<std::int64_t>(bits);
}

namespace {

// Moves the entries of one array as MoveGapTo moves the references.
template <typename T>
void ShiftAcrossGap(std::vector<T>& items, std::size_t gapStart, std::size_t gapLength,
                    std::size_t position) {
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

void TRecordList::MoveGapTo(std::size_t position) {
    if (m_gapLength == 0) {
        m_gapStart = position;
        return;
    }
    ShiftAcrossGap(m_items, m_gapStart, m_gapLength, position);
    if (m_keysValid) ShiftAcrossGap(m_keys, m_gapStart, m_gapLength, position);
    m_gapStart = position;
}

void TRecordList::Insert(int i, TRecord* record) {
    const bool append = i == Count();
    const auto position = static_cast<std::size_t>(i);
    if (m_gapLength == 0) {
        // Grow: close nothing, open a gap at the end as large as the list (at least 16).
        const std::size_t count = m_items.size();
        const std::size_t grow = std::max<std::size_t>(16, count);
        m_items.resize(count + grow);
        if (m_keysValid) m_keys.resize(count + grow);
        m_gapStart = count;
        m_gapLength = grow;
    }
    MoveGapTo(position);
    m_items[m_gapStart] = record;
    if (m_keysValid) m_keys[m_gapStart] = KeyOf(record, m_keyOffset, m_keySize);
    ++m_gapStart;
    --m_gapLength;
    if (!m_keyPositionsValid) return;
    if (append)
        m_keyPositions[m_keys[m_gapStart - 1]].push_back(i);
    else
        DropKeyPositions();
}

void TRecordList::RemoveAt(int i) {
    const auto position = static_cast<std::size_t>(i);
    if (m_keyPositionsValid) {
        if (i == Count() - 1) {
            // The last position of the list is the last of its key.
            std::vector<int>& positions = m_keyPositions[KeyAt(position)];
            positions.pop_back();
        } else {
            DropKeyPositions();
        }
    }
    MoveGapTo(position + 1);
    --m_gapStart;
    ++m_gapLength;
}

void TRecordList::Clear() {
    DropKeyPositions();
    m_items.clear();
    m_keys.clear();
    m_gapStart = 0;
    m_gapLength = 0;
}

void TRecordList::Reserve(int capacity) {
    const auto wanted = static_cast<std::size_t>(std::max(capacity, 0));
    const std::size_t count = static_cast<std::size_t>(Count());
    if (count + m_gapLength >= wanted) return;
    MoveGapTo(count);
    m_items.resize(wanted);
    if (m_keysValid) m_keys.resize(wanted);
    m_gapLength = wanted - count;
}

TRecord** TRecordList::Contiguous() {
    MoveGapTo(static_cast<std::size_t>(Count()));
    StopTrackingKeys();
    return m_items.data();
}

void TRecordList::TrackKeys(int offset, int valueSize) {
    DropKeyPositions();
    m_scannedKeys = 0;
    m_keyOffset = offset;
    m_keySize = valueSize;
    m_keys.resize(m_items.size());
    // Each record is a separate block far from the others: fetching a few ahead hides the
    // memory latency of reading one value from each.
    constexpr std::size_t kAhead = 8;
    const std::size_t size = m_items.size();
    for (std::size_t at = 0; at < size; ++at) {
        if (at >= m_gapStart && at < m_gapStart + m_gapLength) continue;
        if (at + 2 * kAhead < size && m_items[at + 2 * kAhead] != nullptr)
            __builtin_prefetch(m_items[at + 2 * kAhead]);
        if (at + kAhead < size && m_items[at + kAhead] != nullptr &&
            (at + kAhead < m_gapStart || at + kAhead >= m_gapStart + m_gapLength))
            __builtin_prefetch(m_items[at + kAhead]->DataBlock + offset);
        m_keys[at] = KeyOf(m_items[at], offset, valueSize);
    }
    m_keysValid = true;
}

void TRecordList::StopTrackingKeys() {
    DropKeyPositions();
    m_keysValid = false;
    m_keys.clear();
    m_keys.shrink_to_fit();
}

namespace {

// First index in [from, to) whose key is key, or to. Tests blocks of eight without a
// branch per key, so that long runs of other keys pass quickly.
std::size_t FindKeyForward(const std::int64_t* keys, std::size_t from, std::size_t to,
                           std::int64_t key) {
    constexpr std::size_t kBlock = 8;
    while (from + kBlock <= to) {
        bool any = false;
        for (std::size_t k = 0; k < kBlock; ++k) any |= keys[from + k] == key;
        if (any) break;
        from += kBlock;
    }
    while (from < to && keys[from] != key) ++from;
    return from;
}

// Last index in [from, to) whose key is key, or from - 1 (as a signed value).
std::ptrdiff_t FindKeyBackward(const std::int64_t* keys, std::size_t from, std::size_t to,
                               std::int64_t key) {
    constexpr std::size_t kBlock = 8;
    while (to >= from + kBlock) {
        bool any = false;
        for (std::size_t k = 1; k <= kBlock; ++k) any |= keys[to - k] == key;
        if (any) break;
        to -= kBlock;
    }
    while (to > from && keys[to - 1] != key) --to;
    return static_cast<std::ptrdiff_t>(to) - 1;
}

}  // namespace

namespace {

// Scans of the whole list that cost as much as listing every key's positions.
constexpr std::int64_t kScansPerListing = 16;

}  // namespace

void TRecordList::BuildKeyPositions() {
    m_keyPositions.clear();
    const int count = Count();
    for (int i = 0; i < count; ++i) m_keyPositions[KeyAt(static_cast<std::size_t>(i))].push_back(i);
    m_keyPositionsValid = true;
    m_scannedKeys = 0;
}

int TRecordList::SeekKey(int position, int step, std::int64_t key) {
    if (!m_keyPositionsValid) {
        const int found = ScanKey(position, step, key);
        // Listing the positions reads every key once and files it, which costs about as much
        // as scanning the list kScansPerListing times: worth it once scans have cost as much.
        m_scannedKeys += std::abs(found - position) + 1;
        if (m_scannedKeys >= kScansPerListing * static_cast<std::int64_t>(Count()))
            BuildKeyPositions();
        return found;
    }
    const auto entry = m_keyPositions.find(key);
    if (entry == m_keyPositions.end()) return step > 0 ? Count() : -1;
    const std::vector<int>& positions = entry->second;
    // A walk goes on to the key's next positions: their records, far apart in memory, are
    // fetched ahead so that reading them does not wait for memory.
    constexpr std::ptrdiff_t kAhead = 4;
    auto fetchAhead = [&](std::ptrdiff_t from, std::ptrdiff_t direction) {
        for (std::ptrdiff_t k = 1; k <= kAhead; ++k) {
            const std::ptrdiff_t at = from + k * direction;
            if (at < 0 || at >= static_cast<std::ptrdiff_t>(positions.size())) break;
            const auto* record =
                reinterpret_cast<const char*>(At(positions[static_cast<std::size_t>(at)]));
            __builtin_prefetch(record);
            __builtin_prefetch(record + 64);
        }
    };
    if (step > 0) {
        const auto next = std::lower_bound(positions.begin(), positions.end(), position);
        if (next == positions.end()) return Count();
        fetchAhead(next - positions.begin(), 1);
        return *next;
    }
    const auto after = std::upper_bound(positions.begin(), positions.end(), position);
    if (after == positions.begin()) return -1;
    fetchAhead(after - 1 - positions.begin(), -1);
    return *(after - 1);
}

int TRecordList::ScanKey(int position, int step, std::int64_t key) const {
    const std::int64_t* keys = m_keys.data();
    const std::size_t count = static_cast<std::size_t>(Count());
    // Positions before the gap sit at the same index; the others m_gapLength further on.
    if (step > 0) {
        auto at = static_cast<std::size_t>(position);
        if (at < m_gapStart) {
            const std::size_t found = FindKeyForward(keys, at, std::min(m_gapStart, count), key);
            if (found < m_gapStart) return static_cast<int>(found);
            at = m_gapStart;
        }
        if (at >= count) return static_cast<int>(count);
        const std::size_t found = FindKeyForward(keys, at + m_gapLength, count + m_gapLength, key);
        return static_cast<int>(found - m_gapLength);
    }
    if (position < 0) return -1;
    auto end = static_cast<std::size_t>(position) + 1;  // positions [0, end) remain
    if (end > m_gapStart) {
        const std::ptrdiff_t found =
            FindKeyBackward(keys, m_gapStart + m_gapLength, end + m_gapLength, key);
        if (found >= static_cast<std::ptrdiff_t>(m_gapStart + m_gapLength))
            return static_cast<int>(static_cast<std::size_t>(found) - m_gapLength);
        end = m_gapStart;
    }
    return static_cast<int>(FindKeyBackward(keys, 0, end, key));
}

}  // namespace scrivello
