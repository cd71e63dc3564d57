/*
 * Keeps its bytes in an owned vector; reads and seeks run the shared ReadMemory and SeekMemory
 * rules over a view of it, while writes and resizing change the vector itself.
 */
#include "format/MemoryStream.h"

#include <algorithm>
#include <cstring>

#include "format/MemoryViewStream.h"

namespace scrivello {

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
    return ReadMemory(View(), m_position, buffer, count);
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t count) {
    if (count == 0) return 0;
    const auto end = static_cast<std::size_t>(m_position) + count;
    // Growing zero-fills any gap left by seeking past the end: position 10, size 4 and a 2-byte
    // write give size 12.
    if (end > m_data.size()) m_data.resize(end);
    std::memcpy(m_data.data() + m_position, buffer, count);
    m_position = static_cast<std::int64_t>(end);
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    return SeekMemory(static_cast<std::int64_t>(m_data.size()), m_position, offset, origin);
}

void TMemoryStream::SetSize(std::int64_t size) {
    m_data.resize(static_cast<std::size_t>(std::max<std::int64_t>(0, size)));
    m_position = std::min(m_position, static_cast<std::int64_t>(m_data.size()));
}

}  // namespace scrivello
