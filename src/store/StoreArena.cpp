/*
 * A bump allocator: Allocate rounds each request up to 8 bytes and takes it from the current
 * chunk, opening a new chunk when the rest is too small. Shrink can give back the tail of the most
 * recent piece only. Owns scans the chunks, and Clear releases them all together.
 */
#include "store/StoreArena.h"

#include <algorithm>

namespace scrivello {

namespace {

constexpr std::size_t kAlign = 8;

std::size_t Aligned(std::size_t bytes) {
    // Rounds up to the next multiple of kAlign, which must be a power of two: 13 gives (13+7)&~7 =
    // 16, and 8 stays 8.
    return (bytes + kAlign - 1) & ~(kAlign - 1);
}

}  // namespace

void* TStoreArena::Allocate(std::size_t bytes) {
    // A zero-byte request still takes 8 bytes, so each call returns a distinct address.
    const std::size_t room = Aligned(bytes == 0 ? 1 : bytes);
    // Opening a new chunk abandons whatever is left of the old one; it is never reused.
    if (m_next == nullptr || static_cast<std::size_t>(m_end - m_next) < room) {
        // A value larger than a chunk gets a chunk of its own size.
        const std::size_t size = std::max(kChunkSize, room);
        // Not value-initialised: the room is written by its user, never read first.
        m_chunks.emplace_back(new std::uint8_t[size]);
        m_chunkSizes.push_back(size);
        m_held += size;
        m_next = m_chunks.back().get();
        m_end = m_next + size;
    }
    // Remembered so that Shrink can recognise the latest allocation.
    m_last = m_next;
    m_next += room;
    return m_last;
}

void TStoreArena::Shrink(void* room, std::size_t bytes) {
    auto* start = static_cast<std::uint8_t*>(room);
    // Any room other than the latest allocation is ignored, because only the piece at the end can
    // move m_next back.
    if (start != m_last || start == nullptr) return;
    m_next = start + Aligned(bytes == 0 ? 1 : bytes);
}

bool TStoreArena::Owns(const void* address) const {
    const auto* at = static_cast<const std::uint8_t*>(address);
    for (std::size_t i = 0; i < m_chunks.size(); ++i) {
        const std::uint8_t* begin = m_chunks[i].get();
        if (at >= begin && at < begin + m_chunkSizes[i]) return true;
    }
    return false;
}

void TStoreArena::Clear() {
    m_chunks.clear();
    m_chunkSizes.clear();
    m_next = m_end = m_last = nullptr;
    m_held = 0;
}

}  // namespace scrivello
