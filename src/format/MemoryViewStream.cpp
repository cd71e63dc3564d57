/*
 * Holds the read and seek rules both memory streams share, and a stream using them over bytes it
 * does not own, taking no writes and no resizing.
 */
#include "format/MemoryViewStream.h"

#include <algorithm>
#include <cstring>

namespace scrivello {

std::size_t ReadMemory(std::string_view bytes, std::int64_t& position, void* buffer,
                       std::size_t count) {
    const auto size = static_cast<std::int64_t>(bytes.size());
    if (position >= size || count == 0) return 0;
    // Copies the lesser of count and what remains: position 7 in 10 bytes with count 5 copies 3
    // and leaves position 10.
    const auto n = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(count), size - position));
    std::memcpy(buffer, bytes.data() + position, n);
    position += static_cast<std::int64_t>(n);
    return n;
}

std::int64_t SeekMemory(std::int64_t size, std::int64_t& position, std::int64_t offset,
                        TSeekOrigin origin) {
    std::int64_t base = 0;
    if (origin == TSeekOrigin::soCurrent)
        base = position;
    else if (origin == TSeekOrigin::soEnd)
        base = size;
    // Any other origin counts from 0. A result below 0 becomes 0, while one past size stays, so
    // the next read returns 0.
    position = std::max<std::int64_t>(0, base + offset);
    return position;
}

std::size_t TMemoryViewStream::Read(void* buffer, std::size_t count) {
    return ReadMemory(m_bytes, m_position, buffer, count);
}

std::size_t TMemoryViewStream::Write(const void*, std::size_t) {
    return 0;
}

std::int64_t TMemoryViewStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    return SeekMemory(static_cast<std::int64_t>(m_bytes.size()), m_position, offset, origin);
}

void TMemoryViewStream::SetSize(std::int64_t) {
    throw EWriteError(kStreamWriteError);
}

}  // namespace scrivello
