#pragma once
// A Stream over a file, on a POSIX descriptor that the stream owns.
// Sharing follows the desktop rules the data files rely on: a handle that may write takes an
// exclusive advisory lock, and a reader that lets others read but not write takes a shared
// one, so a writer and such a reader exclude each other. Locks are released on close.

#include <string>

#include "store/Stream.h"

namespace scrivello {

enum class TFileOpenMode {
    fmCreate,         // create, or empty an existing file; read and write
    fmOpenRead,       // an existing file, read only
    fmOpenWrite,      // an existing file, write only
    fmOpenReadWrite,  // an existing file, read and write
};

enum class TFileShareMode {
    fmShareDenyNone,   // others may read and write
    fmShareDenyWrite,  // others may read but not write
};

class TFileStream : public TStream {
  public:
    // Opens or creates the file. Fails with EFCreateError ("Cannot create file "%s". %s") for
    // fmCreate, else with EFOpenError ("Cannot open file "%s". %s"); the second part is the
    // system's reason.
    TFileStream(const std::string& fileName, TFileOpenMode mode,
                TFileShareMode share = TFileShareMode::fmShareDenyWrite);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    void SetSize(std::int64_t size) override;

    const std::string& FileName() const { return m_fileName; }

  private:
    std::string m_fileName;
    int m_fd = -1;
};

}  // namespace scrivello
