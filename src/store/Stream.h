#pragma once
// The byte stream that tables are saved to and loaded from, and the stream errors.
// A Stream is owned by whoever created it; tables and formats only borrow it for one
// run. Concrete streams (files, memory) live in the format layer. Not thread-safe.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace scrivello {

// Base of the stream errors; the message is the whole text shown to the user.
class EStreamError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Reading failed: damaged data or a stream that ended early.
class EReadError : public EStreamError {
  public:
    using EStreamError::EStreamError;
};

// Writing failed: the stream took fewer bytes than it was given.
class EWriteError : public EStreamError {
  public:
    using EStreamError::EStreamError;
};

// A file could not be opened ("Cannot open file "%s". %s").
class EFOpenError : public EStreamError {
  public:
    using EStreamError::EStreamError;
};

// A file could not be created ("Cannot create file "%s". %s").
class EFCreateError : public EStreamError {
  public:
    using EStreamError::EStreamError;
};

inline constexpr const char* kStreamReadError = "Stream read error";
inline constexpr const char* kStreamWriteError = "Stream write error";
inline constexpr const char* kInvalidStreamFormat = "Invalid stream format";
inline constexpr const char* kInvalidPropertyValue = "Invalid property value";

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

// A seekable byte stream with a position and a size.
class TStream {
  public:
    virtual ~TStream() = default;

    // Reads up to count bytes at the position; returns how many were read (0 at the end).
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
    // Writes up to count bytes at the position; returns how many were written.
    virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
    // Moves the position; returns the new position. A position beyond the end is allowed.
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;
    // Sets the size; the position is kept but never beyond the new end.
    virtual void SetSize(std::int64_t size) = 0;

    std::int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(std::int64_t position) { Seek(position, TSeekOrigin::soBeginning); }
    std::int64_t Size() {
        const std::int64_t here = Position();
        const std::int64_t end = Seek(0, TSeekOrigin::soEnd);
        Seek(here, TSeekOrigin::soBeginning);
        return end;
    }

    // Reads exactly count bytes or raises EReadError "Stream read error".
    void ReadBuffer(void* buffer, std::size_t count) {
        if (count != 0 && Read(buffer, count) != count) throw EReadError(kStreamReadError);
    }
    // Writes exactly count bytes or raises EWriteError "Stream write error".
    void WriteBuffer(const void* buffer, std::size_t count) {
        if (count != 0 && Write(buffer, count) != count) throw EWriteError(kStreamWriteError);
    }
    // Copies count bytes from source at its position (all of it from 0 when count is 0).
    std::int64_t CopyFrom(TStream& source, std::int64_t count);
};

inline std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    char chunk[65536];
    std::int64_t left = count;
    while (left > 0) {
        const std::size_t n = left < static_cast<std::int64_t>(sizeof chunk)
                                  ? static_cast<std::size_t>(left)
                                  : sizeof chunk;
        source.ReadBuffer(chunk, n);
        WriteBuffer(chunk, n);
        left -= static_cast<std::int64_t>(n);
    }
    return count;
}

}  // namespace scrivello
