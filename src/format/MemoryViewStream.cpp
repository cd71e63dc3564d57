#include "format/MemoryViewStream.h"

#include <algorithm>
#include <cstring>

namespace scrivello {

std::size_t TMemoryViewStream::Read(void* buffer, std::size_t count) {
    const auto size = static_cast<std::int64_t>(m_bytes.size());
    if (m_position >= size || count == 0) return 0;
    const auto n = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(count), size - m_position));
    std::memcpy(buffer, m_bytes.data() + m_position, n);
    m_position += static_cast<std::int64_t>(n);
    return n;
}

std::size_t TMemoryViewStream::Write(const void*, std::size_t) {
    return 0;
}

std::int64_t TMemoryViewStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    std::int64_t base = 0;
    if (origin == TSeekOrigin::soCurrent)
        base = m_position;
    else if (origin == TSeekOrigin::soEnd)
        base = static_cast<std::int64_t>(m_bytes.size());
    m_position = std::max<std::int64_t>(0, base + offset);
    return m_position;
}

void TMemoryViewStream::SetSize(std::int64_t) {
    throw EWriteError(kStreamWriteError);
}

}  // namespace scrivello
