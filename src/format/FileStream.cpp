/*
 * Opens files as owned POSIX descriptors and moves bytes through them. The constructor opens the
 * file, refuses directories, and takes a non-blocking flock chosen by the mode and share setting.
 * Only after that does fmCreate empty the file. Each failure is turned into EFCreateError or
 * EFOpenError carrying the system's reason. Read and Write loop over partial transfers. Seek maps
 * origins onto lseek, and SetSize truncates or extends the file. Closing the descriptor in the
 * destructor releases the lock.
 */
#include "format/FileStream.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace scrivello {

namespace {

constexpr const char* kSharingViolation =
    "The process cannot access the file because it is being used by another process";

std::string Reason(int error) {
    return std::strerror(error);
}

// The error kind depends only on whether the file was being created, so fmCreate callers see
// EFCreateError even when the cause is a lock or a directory.
[[noreturn]] void Fail(bool creating, const std::string& fileName, const std::string& reason) {
    const std::string text =
        std::string(creating ? "Cannot create file \"" : "Cannot open file \"") + fileName +
        "\". " + reason;
    if (creating) throw EFCreateError(text);
    throw EFOpenError(text);
}

}  // namespace

TFileStream::TFileStream(const std::string& fileName, TFileOpenMode mode, TFileShareMode share)
    : m_fileName(fileName) {
    const bool creating = mode == TFileOpenMode::fmCreate;
    // O_CLOEXEC keeps the descriptor, and with it the lock, out of programs started by exec.
    int flags = O_CLOEXEC;
    bool writes = true;
    switch (mode) {
        case TFileOpenMode::fmCreate:
            flags |= O_RDWR | O_CREAT;
            break;
        case TFileOpenMode::fmOpenRead:
            flags |= O_RDONLY;
            writes = false;
            break;
        case TFileOpenMode::fmOpenWrite:
            flags |= O_WRONLY;
            break;
        case TFileOpenMode::fmOpenReadWrite:
            flags |= O_RDWR;
            break;
    }
    // The 0666 permissions apply only when O_CREAT creates the file, and the process umask narrows
    // them.
    m_fd = ::open(fileName.c_str(), flags, 0666);
    if (m_fd < 0) Fail(creating, fileName, Reason(errno));
    struct stat info {};
    // Opening a directory read-only can succeed, so it is refused here. The descriptor is closed
    // by hand because a constructor that throws never runs the destructor.
    if (::fstat(m_fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(m_fd);
        m_fd = -1;
        Fail(creating, fileName, Reason(EISDIR));
    }
    // A writer excludes everyone who denies writing; a reader that denies writing excludes
    // writers. The lock is taken before an existing file is emptied.
    int lock = 0;
    // Every writing mode takes LOCK_EX. A reader with fmShareDenyWrite takes LOCK_SH, and a reader
    // with fmShareDenyNone takes no lock at all.
    if (writes)
        lock = LOCK_EX;
    else if (share == TFileShareMode::fmShareDenyWrite)
        lock = LOCK_SH;
    if (lock != 0 && ::flock(m_fd, lock | LOCK_NB) != 0) {
        // errno is saved before close, which may overwrite it. A held lock fails at once under
        // LOCK_NB with EWOULDBLOCK, and that case is reported with the sharing-violation text
        // instead of the system's.
        const int error = errno;
        ::close(m_fd);
        m_fd = -1;
        Fail(creating, fileName, error == EWOULDBLOCK ? kSharingViolation : Reason(error));
    }
    // open is called without O_TRUNC, so a file whose lock could not be taken is left intact.
    // Emptying it happens only here.
    if (creating && ::ftruncate(m_fd, 0) != 0) {
        const int error = errno;
        ::close(m_fd);
        m_fd = -1;
        Fail(creating, fileName, Reason(error));
    }
}

TFileStream::~TFileStream() {
    if (m_fd >= 0) ::close(m_fd);
}

// Stops early only at end of file or on an error other than EINTR. A result below count is the
// only sign of either.
std::size_t TFileStream::Read(void* buffer, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(m_fd, static_cast<char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

// Uses the same loop as Read. A result below count means the write stopped partway, and errno is
// not reported.
std::size_t TFileStream::Write(const void* buffer, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(m_fd, static_cast<const char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    const int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET
                       : origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                          : SEEK_END;
    // Returns the new absolute position, or -1 when lseek refuses, for example when the resulting
    // offset would be negative.
    const off_t result = ::lseek(m_fd, static_cast<off_t>(offset), whence);
    return result < 0 ? -1 : static_cast<std::int64_t>(result);
}

void TFileStream::SetSize(std::int64_t size) {
    // ftruncate leaves the file offset alone. So the position is read first and, when the file
    // shrinks below it, moved to the new end.
    const std::int64_t here = Position();
    if (::ftruncate(m_fd, static_cast<off_t>(size)) != 0) throw EWriteError(kStreamWriteError);
    if (here > size) Seek(size, TSeekOrigin::soBeginning);
}

}  // namespace scrivello
