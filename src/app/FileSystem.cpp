/*
 * Implements the file system interface on POSIX calls. Every method reports a failure as the errno
 * of the failing call and success as 0, and calls that fail with EINTR are retried. TSystemFile
 * owns one descriptor and closes it on destruction unless Close already did. SystemFileSystem
 * hands out one shared instance. ReadWholeFile reads a whole file through any TFileSystem, sizing
 * its buffer from the file's length and growing it if the file grows.
 */
#include "app/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <new>

namespace scrivello {

namespace {

// The least a full buffer grows by, so that a file of unknown size (a pipe, reported as empty)
// takes few resizes.
constexpr qsizetype kReadChunk = 64 * 1024;

// The size of an open file, leaving it positioned at its start. A file that cannot tell
// (a pipe) counts as empty and is read as far as it goes.
int FileSize(TFile& file, std::int64_t& size) {
    size = 0;
    std::int64_t end = 0;
    if (file.Seek(0, SEEK_END, end) != 0) return 0;
    std::int64_t start = 0;
    // A failure to return to the start is reported, since reading would otherwise begin at the
    // end.
    if (const int error = file.Seek(0, SEEK_SET, start)) return error;
    size = end;
    return 0;
}

QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

// A file on a descriptor it owns.
class TSystemFile : public TFile {
  public:
    explicit TSystemFile(int fd) : m_fd(fd) {}
    ~TSystemFile() override {
        if (m_fd >= 0) ::close(m_fd);
    }

    // One read call only: a short read is returned as it is, and got == 0 means the end of the
    // file.
    int Read(void* buffer, std::size_t count, std::size_t& got) override {
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, count);
            if (n >= 0) {
                got = static_cast<std::size_t>(n);
                return 0;
            }
            if (errno != EINTR) return errno;
        }
    }
    int Write(const void* buffer, std::size_t count) override {
        const char* data = static_cast<const char*>(buffer);
        // write may take fewer bytes than asked, so it is called again for the rest until every
        // byte is written.
        while (count > 0) {
            const ssize_t n = ::write(m_fd, data, count);
            if (n < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            data += n;
            count -= static_cast<std::size_t>(n);
        }
        return 0;
    }
    int Seek(std::int64_t offset, int whence, std::int64_t& position) override {
        const off_t result = ::lseek(m_fd, static_cast<off_t>(offset), whence);
        if (result < 0) return errno;
        position = result;
        return 0;
    }
    int Truncate(std::int64_t size) override {
        return ::ftruncate(m_fd, static_cast<off_t>(size)) == 0 ? 0 : errno;
    }
    int Sync() override { return ::fsync(m_fd) == 0 ? 0 : errno; }
    int Close() override {
        // m_fd is set to -1 before close, so the destructor never closes the descriptor a second
        // time, even when close fails.
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

  private:
    int m_fd;
};

class TSystemFileSystem : public TFileSystem {
  public:
    int OpenForReading(const QString& path, std::unique_ptr<TFile>& file) override {
        const int fd = ::open(Native(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return errno;
        file = std::make_unique<TSystemFile>(fd);
        // A file that another program writes under its lock is not read half-written.
        if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
            const int error = errno;
            file.reset();
            return error;
        }
        return 0;
    }
    int CreateNew(const QString& path, int mode, std::unique_ptr<TFile>& file) override {
        // O_EXCL makes an existing name fail with EEXIST, which the commit code retries with
        // another name. 0666 is narrowed by the process's mask.
        const int fd =
            ::open(Native(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) return errno;
        file = std::make_unique<TSystemFile>(fd);
        // The permissions are set exactly, past the process's mask.
        if (mode != kDefaultMode && ::fchmod(fd, static_cast<mode_t>(mode)) != 0) {
            const int error = errno;
            file.reset();
            ::unlink(Native(path).constData());
            return error;
        }
        return 0;
    }
    int Rename(const QString& from, const QString& to) override {
        return ::rename(Native(from).constData(), Native(to).constData()) == 0 ? 0 : errno;
    }
    int Link(const QString& from, const QString& to) override {
        return ::link(Native(from).constData(), Native(to).constData()) == 0 ? 0 : errno;
    }
    int Remove(const QString& path) override {
        return ::unlink(Native(path).constData()) == 0 ? 0 : errno;
    }
    int SyncDirectory(const QString& directory) override {
        const int fd = ::open(Native(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return errno;
        const int error = ::fsync(fd) == 0 ? 0 : errno;
        ::close(fd);
        return error;
    }
    TFileStatus Status(const QString& path) override {
        TFileStatus status;
        struct stat info {};
        const QByteArray name = Native(path);
        // lstat reports a link itself, not the file it points to; an empty path or a failing lstat
        // reads as a file that does not exist.
        if (path.isEmpty() || ::lstat(name.constData(), &info) != 0) return status;
        status.Exists = true;
        status.IsLink = S_ISLNK(info.st_mode);
        status.IsDirectory = S_ISDIR(info.st_mode);
        // 07777 keeps the permission bits and the setuid, setgid and sticky bits, dropping the
        // file type.
        status.Mode = info.st_mode & 07777;
        // Administrators may write anything; a file without any write bit still counts
        // as one its owner chose to keep unchanged.
        status.Writable = (info.st_mode & 0222) != 0 && ::access(name.constData(), W_OK) == 0;
        return status;
    }
    QString LinkText(const QString& path) override {
        QByteArray buffer(4096, '\0');
        const ssize_t n = ::readlink(Native(path).constData(), buffer.data(), buffer.size());
        // Empty on failure and on a text of 4096 bytes or more, which might have been cut short;
        // ResolveLinks treats empty as EINVAL.
        if (n <= 0 || n >= buffer.size()) return QString();
        return QFile::decodeName(buffer.left(n));
    }
    QStringList EntryNames(const QString& directory) override {
        QStringList names;
        DIR* dir = ::opendir(Native(directory).constData());
        // An unreadable folder yields an empty list; the names come in readdir's order.
        if (dir == nullptr) return names;
        while (const dirent* entry = ::readdir(dir)) {
            const QString name = QFile::decodeName(entry->d_name);
            if (name != QLatin1String(".") && name != QLatin1String("..")) names.append(name);
        }
        ::closedir(dir);
        return names;
    }
};

}  // namespace

TFileSystem& SystemFileSystem() {
    // Created on first use and shared by every caller.
    static TSystemFileSystem fileSystem;
    return fileSystem;
}

int ReadWholeFile(TFileSystem& fileSystem, const QString& path, QByteArray& bytes) {
    bytes.clear();
    try {
        std::unique_ptr<TFile> file;
        if (const int error = fileSystem.OpenForReading(path, file)) return error;
        // The array is sized once from the file's size, with a byte to spare so that the read
        // that finds the end needs no more room; a file that grows meanwhile still reads whole.
        std::int64_t size = 0;
        if (const int error = FileSize(*file, size)) return error;
        bytes.resize(static_cast<qsizetype>(size) + 1);
        qsizetype used = 0;
        for (;;) {
            // When the buffer is full it grows by half its size, or by at least 64 KiB: a full
            // buffer of 1 MiB grows by 512 KiB.
            if (used == bytes.size()) bytes.resize(used + std::max(used / 2, kReadChunk));
            std::size_t got = 0;
            if (const int error = file->Read(bytes.data() + used,
                                             static_cast<std::size_t>(bytes.size() - used), got)) {
                bytes.clear();
                return error;
            }
            if (got == 0) break;
            used += static_cast<qsizetype>(got);
        }
        // The spare byte and any unused growth are cut off, so bytes holds exactly what was read.
        bytes.truncate(used);
        if (const int error = file->Close()) {
            bytes.clear();
            return error;
        }
        return 0;
    } catch (const std::bad_alloc&) {
        bytes.clear();
        return ENOMEM;
    }
}

}  // namespace scrivello
