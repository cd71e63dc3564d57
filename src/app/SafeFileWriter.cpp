/*
 * Writes a replacement file through a temporary file that mkstemp creates beside the target. The
 * constructor creates it with the target's permissions, and Out hands out its descriptor stream.
 * Commit syncs and closes it, renames it over the target, then syncs the directory. The destructor
 * removes it unless Commit succeeded.
 */
#include "app/SafeFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

#include "app/FileUtils.h"

namespace scrivello {

// A Stream over a descriptor it owns, for the temporary file.
class TSafeFileWriter::TDescriptorStream : public Stream {
  public:
    explicit TDescriptorStream(int fd) : m_fd(fd) {}
    ~TDescriptorStream() override { Close(); }

    std::size_t Read(void* buffer, std::size_t count) override {
        const ssize_t got = ::read(m_fd, buffer, count);
        // A read error returns 0 bytes, the same as end of file.
        return got < 0 ? 0 : static_cast<std::size_t>(got);
    }
    // Loops over partial writes and retries after EINTR; any other error or a zero write stops it,
    // and the count returned is only what reached the file.
    std::size_t Write(const void* buffer, std::size_t count) override {
        std::size_t done = 0;
        while (done < count) {
            const ssize_t written =
                ::write(m_fd, static_cast<const char*>(buffer) + done, count - done);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) break;
            done += static_cast<std::size_t>(written);
        }
        return done;
    }
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override {
        const int whence = origin == SeekOrigin::soBeginning ? SEEK_SET
                           : origin == SeekOrigin::soCurrent ? SEEK_CUR
                                                             : SEEK_END;
        return ::lseek(m_fd, offset, whence);
    }
    void SetSize(std::int64_t size) override {
        if (::ftruncate(m_fd, size) != 0) throw EWriteError(kStreamWriteError);
        // ftruncate leaves the offset alone, so a position past the new end is pulled back to it.
        if (Position() > size) Seek(size, SeekOrigin::soBeginning);
    }

    // Syncs and closes; false when the system reports that the content did not reach
    // the disk.
    bool SyncAndClose() {
        const bool synced = ::fsync(m_fd) == 0;
        // Close runs even after a failed fsync, so the descriptor is not left open; a failing
        // close also counts as content not written.
        return Close() && synced;
    }
    bool Close() {
        if (m_fd < 0) return true;
        const int fd = m_fd;
        // m_fd is cleared before closing, so a later Close, such as the destructor's, does
        // nothing.
        m_fd = -1;
        return ::close(fd) == 0;
    }

  private:
    int m_fd;
};

namespace {

[[noreturn]] void RaiseCreateError(const QString& path, int errorNumber) {
    throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2")
                            .arg(path, SystemErrorText(errorNumber))
                            .toStdString());
}

// The permissions a replaced file keeps, or those of a newly created file.
mode_t TargetMode(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0) return info.st_mode & 07777;
    // umask can only be read by setting it, so it is set to 0 and restored at once. With mask 022,
    // a new file gets 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void SyncDirectory(const QString& path) {
    QString directory = ExtractFileDir(path);
    if (directory.isEmpty()) directory = QStringLiteral(".");
    const int fd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

TSafeFileWriter::TSafeFileWriter(const QString& path) : m_path(path) {
    QByteArray name = QFile::encodeName(path) + ".XXXXXX";
    // mkstemp replaces the XXXXXX with unique characters and creates the file for its owner only;
    // fchmod then gives it the target's mode.
    const int fd = ::mkstemp(name.data());
    if (fd < 0) RaiseCreateError(path, errno);
    m_temporaryPath = QFile::decodeName(name);
    m_stream = std::make_unique<TDescriptorStream>(fd);
    if (::fchmod(fd, TargetMode(path)) != 0) {
        // errno is saved first, since the reset and the unlink may change it.
        const int error = errno;
        m_stream.reset();
        ::unlink(name.constData());
        RaiseCreateError(path, error);
    }
}

TSafeFileWriter::~TSafeFileWriter() {
    if (m_committed) return;
    m_stream.reset();
    ::unlink(QFile::encodeName(m_temporaryPath).constData());
}

Stream& TSafeFileWriter::Out() {
    return *m_stream;
}

void TSafeFileWriter::Commit() {
    if (!m_stream->SyncAndClose()) throw EWriteError(kStreamWriteError);
    if (::rename(QFile::encodeName(m_temporaryPath).constData(),
                 QFile::encodeName(m_path).constData()) != 0) {
        RaiseCreateError(m_path, errno);
    }
    m_committed = true;
    // A failing directory sync raises nothing, since the new file is already in place.
    SyncDirectory(m_path);
}

}  // namespace scrivello
