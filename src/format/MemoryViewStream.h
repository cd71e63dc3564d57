#pragma once
// A read-only Stream over bytes that another object owns, without a copy of them: a data file
// read whole into memory is loaded through it. Writes take nothing and the size cannot change.

#include <string_view>

#include "store/Stream.h"

namespace scrivello {

// Reading and moving in bytes held in memory, as both memory streams do: a read copies what
// is left from position on, at most count bytes; a seek may go past the end, never before 0.
std::size_t ReadMemory(std::string_view bytes, std::int64_t& position, void* buffer,
                       std::size_t count);
std::int64_t SeekMemory(std::int64_t size, std::int64_t& position, std::int64_t offset,
                        TSeekOrigin origin);

class TMemoryViewStream : public TStream {
  public:
    // A stream over bytes, positioned at 0.
    // REQUIRES: bytes outlive the stream and do not change while it reads them.
    explicit TMemoryViewStream(std::string_view bytes) : m_bytes(bytes) {}

    std::size_t Read(void* buffer, std::size_t count) override;
    // Writes nothing and returns 0, so that WriteBuffer raises its write error.
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    // Raises EWriteError "Stream write error": the bytes are not the stream's to resize.
    void SetSize(std::int64_t size) override;

  private:
    std::string_view m_bytes;
    std::int64_t m_position = 0;
};

}  // namespace scrivello
