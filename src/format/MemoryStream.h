#pragma once
// A Stream over a growable block of memory that the stream owns.
// Used for the work stream of a compressed save or load and throughout the tests.

#include <string_view>
#include <vector>

#include "store/Stream.h"

namespace scrivello {

class TMemoryStream : public TStream {
  public:
    TMemoryStream() = default;
    // A stream holding a copy of bytes, positioned at 0.
    explicit TMemoryStream(std::string_view bytes) : m_data(bytes.begin(), bytes.end()) {}

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    void SetSize(std::int64_t size) override;

    // The whole content, whatever the position.
    const std::vector<std::uint8_t>& Data() const { return m_data; }
    std::string_view View() const {
        return {reinterpret_cast<const char*>(m_data.data()), m_data.size()};
    }
    void Clear() {
        m_data.clear();
        m_position = 0;
    }

  private:
    std::vector<std::uint8_t> m_data;
    std::int64_t m_position = 0;
};

}  // namespace scrivello
