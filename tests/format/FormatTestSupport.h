#pragma once
// Helpers of the format tests: a stream that fails after a number of bytes (a full disk),
// hex rendering of byte strings, and building byte strings from hex text.

#include <cstdint>
#include <string>
#include <string_view>

#include "format/MemoryStream.h"

namespace scrivello::test {

// A memory stream that accepts only the first `limit` bytes written to it.
class TFullDiskStream : public TMemoryStream {
  public:
    explicit TFullDiskStream(std::size_t limit) : m_left(limit) {}
    std::size_t Write(const void* buffer, std::size_t count) override {
        const std::size_t n = count < m_left ? count : m_left;
        m_left -= n;
        return n == 0 ? 0 : TMemoryStream::Write(buffer, n);
    }

  private:
    std::size_t m_left;
};

// "54 50 46 30" style text of bytes.
inline std::string Hex(std::string_view bytes) {
    static const char* kDigits = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        if (i != 0) out += ' ';
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

// Bytes from hex text; blanks are ignored.
inline std::string Bytes(std::string_view hex) {
    std::string out;
    int high = -1;
    for (const char c : hex) {
        int v = -1;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        if (v < 0) continue;
        if (high < 0) {
            high = v;
        } else {
            out += static_cast<char>(high * 16 + v);
            high = -1;
        }
    }
    return out;
}

}  // namespace scrivello::test
