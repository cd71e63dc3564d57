/*
 * Implements the shell's file helpers over POSIX calls. Paths are encoded with QFile::encodeName,
 * and existence is tested with stat. The copy streams through a 64 KiB buffer between two
 * descriptors, and TFileDescriptor closes them on every exit, exceptions included. CopyFileOrFail
 * and DeleteFileOrFail first check their preconditions with FileExists and DirectoryExistsLoose,
 * then raise EAppError with fixed texts or with the reason that SystemErrorText gives.
 */
#include "app/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <cerrno>
#include <cstring>

#include "app/AppError.h"

namespace scrivello {

namespace {

constexpr QChar kSeparator = QLatin1Char('/');
constexpr std::size_t kCopyBufferSize = 64 * 1024;

// Closes a descriptor when the copy leaves, also by an error.
class TFileDescriptor {
  public:
    explicit TFileDescriptor(int fd) : m_fd(fd) {}
    ~TFileDescriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;
    int Get() const { return m_fd; }
    // Closes now; false when the system reports an error of a delayed write.
    bool Close() {
        // m_fd is cleared before the close so that the destructor never closes the same number a
        // second time.
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

  private:
    int m_fd;
};

bool WriteAll(int fd, const char* data, std::size_t size) {
    // write may take fewer bytes than asked, so the loop advances by what was written until
    // nothing is left; an interrupted call is retried, any other failure returns false.
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

QString SystemErrorText(int errorNumber) {
    // The file operations meet this error only at a file that another program holds locked.
    if (errorNumber == EWOULDBLOCK) {
        return QStringLiteral(
            "The process cannot access the file because it is being used by another process");
    }
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

QString FileErrorText(const QString& message, const QString& path, int errorNumber) {
    return QStringLiteral("%1 \"%2\". %3").arg(message, path, SystemErrorText(errorNumber));
}

QString ExtractFileDir(const QString& path) {
    qsizetype cut = path.lastIndexOf(kSeparator);
    if (cut < 0) return QString();
    // A separator preceded by another one is kept: "/usr/x" gives "/usr", "/x" gives "/" (cut is
    // 0) and "a//b" gives "a//"; a path without any separator gives the empty text.
    if (cut > 0 && path.at(cut - 1) != kSeparator) return path.left(cut);
    return path.left(cut + 1);
}

QString ProgramDirectoryOf(const QString& programFile) {
    return ExtractFileDir(programFile) + kSeparator;
}

QString ProgramDirectory() {
    return ProgramDirectoryOf(QCoreApplication::applicationFilePath());
}

bool FileExists(const QString& path) {
    struct stat info {};
    // stat follows symbolic links, so a link to a file counts as a file; an empty path is refused
    // before any call.
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &info) == 0 &&
           !S_ISDIR(info.st_mode);
}

bool DirectoryExistsLoose(const QString& path) {
    QString name = path;
    while (name.endsWith(QLatin1Char(' '))) name.chop(1);
    // The root keeps its separator: it names the root directory, not the empty text.
    if (name.size() > 1 && name.endsWith(kSeparator)) name.chop(1);
    struct stat info {};
    return !name.isEmpty() && ::stat(QFile::encodeName(name).constData(), &info) == 0;
}

void CopyFileOrFail(const QString& source, const QString& destination) {
    if (!FileExists(source)) {
        throw EAppError(QStringLiteral("Error copying file %1. Could not find file.").arg(source));
    }
    QString directory = ExtractFileDir(destination);
    // A destination such as "out.txt" has no directory part, so the current directory is checked
    // instead.
    if (directory.isEmpty()) directory = QDir::currentPath();
    if (!DirectoryExistsLoose(directory)) {
        throw EAppError(
            QStringLiteral("Error copying file %1. Could not find destination directory %2.")
                .arg(source, directory));
    }

    TFileDescriptor in(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
    if (in.Get() < 0) {
        throw EAppError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(source, SystemErrorText(errno)));
    }
    TFileDescriptor out(::open(QFile::encodeName(destination).constData(),
                               O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (out.Get() < 0) {
        throw EAppError(QStringLiteral("Cannot create file \"%1\". %2")
                            .arg(destination, SystemErrorText(errno)));
    }
    std::string buffer(kCopyBufferSize, '\0');
    for (;;) {
        const ssize_t got = ::read(in.Get(), buffer.data(), buffer.size());
        if (got < 0) {
            // A read interrupted by a signal is retried; got 0 marks the end of the source.
            if (errno == EINTR) continue;
            throw EAppError(QStringLiteral("Stream read error"));
        }
        if (got == 0) break;
        if (!WriteAll(out.Get(), buffer.data(), static_cast<std::size_t>(got))) {
            throw EAppError(QStringLiteral("Stream write error"));
        }
    }
    // The destination is closed explicitly so that an error of a delayed write becomes an
    // exception; the source needs no such check and is closed by its destructor.
    if (!out.Close()) throw EAppError(QStringLiteral("Stream write error"));
}

void DeleteFileOrFail(const QString& path) {
    if (!FileExists(path)) {
        throw EAppError(QStringLiteral("Error deleting file %1. Could not find file.").arg(path));
    }
    if (::unlink(QFile::encodeName(path).constData()) != 0) {
        throw EAppError(QStringLiteral("Error deleting file %1.").arg(path));
    }
}

}  // namespace scrivello
