#pragma once
// TFileSystem: the file operations that saving and recovering the data files go through,
// as a small interface, so that tests can make any one of them fail (a full disk, a
// refused rename, a failed flush) or stop the process there. SystemFileSystem() is the
// real one over POSIX calls. Operations return 0 or the system's error number; callers
// turn it into their messages. A TFile belongs to whoever opened it and closes with it.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace scrivello {

// An open file: a position, reads and writes at it, a flush to the disk.
class TFile {
  public:
    virtual ~TFile() = default;

    // Reads up to count bytes; got is 0 at the end of the file.
    virtual int Read(void* buffer, std::size_t count, std::size_t& got) = 0;

    // Writes all count bytes at the position, or fails (some may have been written).
    virtual int Write(const void* buffer, std::size_t count) = 0;

    // Moves the position (whence as for lseek); position receives the new one.
    virtual int Seek(std::int64_t offset, int whence, std::int64_t& position) = 0;

    // Sets the size of the file.
    virtual int Truncate(std::int64_t size) = 0;

    // Flushes the content to the disk.
    virtual int Sync() = 0;

    // Closes the file; an error of a delayed write is reported here.
    virtual int Close() = 0;
};

// What a path names, without following a symbolic link there.
struct TFileStatus {
    bool Exists = false;
    bool IsLink = false;
    bool IsDirectory = false;
    unsigned Mode = 0;      // permission bits
    bool Writable = false;  // the process may write it and a write permission bit is set
};

class TFileSystem {
  public:
    virtual ~TFileSystem() = default;

    // Opens an existing file for reading.
    virtual int OpenForReading(const QString& path, std::unique_ptr<TFile>& file) = 0;

    // Creates a file that must not exist yet, with the permission bits mode, or with the
    // default ones of a new file when mode is kDefaultMode.
    virtual int CreateNew(const QString& path, int mode, std::unique_ptr<TFile>& file) = 0;

    // Renames from over to in one step; an existing file at to is replaced.
    virtual int Rename(const QString& from, const QString& to) = 0;

    // Gives the existing file at from a second name, to (a hard link), which must be free:
    // both names then show the same bytes. A file system that cannot do so answers EPERM,
    // EOPNOTSUPP, EXDEV or EMLINK.
    virtual int Link(const QString& from, const QString& to) = 0;

    // Removes a file.
    virtual int Remove(const QString& path) = 0;

    // Flushes a directory's entries (created, renamed and removed names) to the disk.
    virtual int SyncDirectory(const QString& directory) = 0;

    // What the path names; a symbolic link is not followed.
    virtual TFileStatus Status(const QString& path) = 0;

    // The text of the symbolic link at path; empty when it is none.
    virtual QString LinkText(const QString& path) = 0;

    // The names of the entries of a directory (no "." and ".."); empty when unreadable.
    virtual QStringList EntryNames(const QString& directory) = 0;

    static constexpr int kDefaultMode = -1;
};

// The file system of the running process. A file opened for reading is shared with other
// readers only: while another program holds it for writing, the open fails with EWOULDBLOCK.
TFileSystem& SystemFileSystem();

// Reads the whole file at path into bytes, as far as it goes when the reading ends. Returns 0,
// or the system's error number of the open, a read or the close (ENOMEM when the memory runs
// out), and then bytes are empty.
int ReadWholeFile(TFileSystem& fileSystem, const QString& path, QByteArray& bytes);

}  // namespace scrivello
