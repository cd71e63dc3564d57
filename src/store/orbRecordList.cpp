// The gap list behind every index's record references.

#include "store/orbIndex.h"

#include <algorithm>
#include <atomic>

namespace scrivello {

std::uint64_t TorbRecordList::NextStamp() {
    static std::atomic<std::uint64_t> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

void TorbRecordList::MoveGapTo(std::size_t position) {
    if (m_gapLength == 0) {
        m_gapStart = position;
        return;
    }
    auto begin = m_items.begin();
    if (position < m_gapStart) {
        // Items [position, gapStart) move up to end at the gap's end.
        std::move_backward(begin + static_cast<std::ptrdiff_t>(position),
                           begin + static_cast<std::ptrdiff_t>(m_gapStart),
                           begin + static_cast<std::ptrdiff_t>(m_gapStart + m_gapLength));
    } else if (position > m_gapStart) {
        // Items after the gap, up to the new gap start, move down into it.
        std::move(begin + static_cast<std::ptrdiff_t>(m_gapStart + m_gapLength),
                  begin + static_cast<std::ptrdiff_t>(position + m_gapLength),
                  begin + static_cast<std::ptrdiff_t>(m_gapStart));
    }
    m_gapStart = position;
}

void TorbRecordList::Insert(int i, TorbRecord* record) {
    const auto position = static_cast<std::size_t>(i);
    if (m_gapLength == 0) {
        // Grow: close nothing, open a gap at the end as large as the list (at least 16).
        const std::size_t count = m_items.size();
        const std::size_t grow = std::max<std::size_t>(16, count);
        m_items.resize(count + grow);
        m_gapStart = count;
        m_gapLength = grow;
    }
    MoveGapTo(position);
    m_items[m_gapStart] = record;
    ++m_gapStart;
    --m_gapLength;
    m_stamp = NextStamp();
}

void TorbRecordList::RemoveAt(int i) {
    const auto position = static_cast<std::size_t>(i);
    MoveGapTo(position + 1);
    --m_gapStart;
    ++m_gapLength;
    m_stamp = NextStamp();
}

void TorbRecordList::Clear() {
    m_items.clear();
    m_gapStart = 0;
    m_gapLength = 0;
    m_stamp = NextStamp();
}

void TorbRecordList::Reserve(int capacity) {
    const auto wanted = static_cast<std::size_t>(std::max(capacity, 0));
    const std::size_t count = static_cast<std::size_t>(Count());
    if (count + m_gapLength >= wanted) return;
    MoveGapTo(count);
    m_items.resize(wanted);
    m_gapLength = wanted - count;
}

TorbRecord** TorbRecordList::Contiguous() {
    MoveGapTo(static_cast<std::size_t>(Count()));
    m_stamp = NextStamp();
    return m_items.data();
}

}  // namespace scrivello
