/*
 * Replaces files so that a crash leaves either all old or all new contents. Each new content is
 * written to a randomly named temporary file beside its link-resolved target, then flushed and
 * closed. Commit syncs the folders, places a percent-encoded commit record, renames each temporary
 * file over its target, syncs again and removes the record. Whether a record exists decides what
 * happens after a crash: CompleteInterruptedCommit replays a record after checking every line of
 * it, while RemoveTemporaryFiles deletes leftover temporary files found by their name pattern. The
 * destructor reads m_recordPlaced, m_placing and m_done to decide what it may remove; ReplaceFile
 * does a single file without a record.
 */
#include "app/FileCommit.h"

#include <QRandomGenerator>
#include <QUrl>
#include <cerrno>
#include <map>
#include <set>

#include "app/AppError.h"
#include "app/FileUtils.h"

namespace scrivello {

namespace {

// A temporary file is named after the file it will replace, this tag and six letters or
// digits: mydata.data.scrivello-tmp.x3Kq9Z.
const QString kTemporaryTag = QStringLiteral(".scrivello-tmp.");
// Six characters drawn from 62 give 62^6, about 56.8 billion names, so a clash with an existing
// file is rare, and it is retried.
constexpr int kRandomLength = 6;
// After this many EEXIST clashes in a row, creating or linking a temporary file gives up and
// raises with the last error.
constexpr int kCreateAttempts = 100;
// ResolveLinks stops with ELOOP after this many links, so a cycle such as a -> b -> a ends.
constexpr int kMaxLinkHops = 40;
constexpr std::size_t kCopyBufferSize = 64 * 1024;
// CompleteInterruptedCommit refuses a record whose first line differs from this or whose last line
// is not kRecordEnd; the end line shows that the whole record reached the disk.
const QByteArray kRecordHeader = QByteArrayLiteral("Scrivello commit record 1");
const QByteArray kRecordEnd = QByteArrayLiteral("end");

// Formats the text, the path and the system's reason with FileErrorText and throws the result as
// the given error type.
template <typename TError>
[[noreturn]] void Raise(const QString& message, const QString& path, int error) {
    throw TError(FileErrorText(message, path, error).toStdString());
}

[[noreturn]] void RaiseCreate(const QString& path, int error) {
    Raise<EFCreateError>(QStringLiteral("Cannot create file"), path, error);
}

[[noreturn]] void RaiseWrite(const QString& path, int error) {
    Raise<EWriteError>(QString::fromLatin1(kStreamWriteError), path, error);
}

[[noreturn]] void RaiseDelete(const QString& path, int error) {
    // Deleting a record is not a stream step, so this raises the general application error.
    throw EAppError(QStringLiteral("Error deleting file %1. %2").arg(path, SystemErrorText(error)));
}

// Everything after the last '/'. A path without one comes back whole, because lastIndexOf gives -1
// and mid(0) takes all.
QString FileName(const QString& path) {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The path of name in the directory of path.
QString Beside(const QString& path, const QString& name) {
    // "/data/lib.data" with "x" gives "/data/x"; a bare "lib.data" with "x" gives "x".
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1) + name;
}

// A bare file name lies in the current folder, so "." replaces an empty result, which
// SyncDirectory and EntryNames can then open.
QString DirectoryOf(const QString& path) {
    const QString directory = ExtractFileDir(path);
    return directory.isEmpty() ? QStringLiteral(".") : directory;
}

bool IsAsciiLetterOrDigit(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

// bounded(62) gives an index from 0 to 61, covering exactly the letters and digits of kLetters and
// never its terminating zero.
QString RandomSuffix() {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString suffix;
    for (int i = 0; i < kRandomLength; ++i) {
        suffix += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(62)]);
    }
    return suffix;
}

void SyncDirectoriesOf(TFileSystem& fileSystem, const QStringList& paths) {
    // A set, so that a folder shared by several targets is synced only once.
    std::set<QString> directories;
    for (const QString& path : paths) directories.insert(DirectoryOf(path));
    for (const QString& directory : directories) {
        if (const int error = fileSystem.SyncDirectory(directory)) RaiseWrite(directory, error);
    }
}

// The stream a table writes its image into; it keeps the system's reason of a failure.
class TStagingStream : public TStream {
  public:
    explicit TStagingStream(TFile& file) : m_file(file) {}

    // Failures are returned in the form TStream callers check for: 0 bytes, or -1 for a seek. The
    // errno is kept so that Stage can name the system's reason.
    std::size_t Read(void* buffer, std::size_t count) override {
        std::size_t got = 0;
        return Keep(m_file.Read(buffer, count, got)) ? got : 0;
    }
    std::size_t Write(const void* buffer, std::size_t count) override {
        return Keep(m_file.Write(buffer, count)) ? count : 0;
    }
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
        const int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET
                           : origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                              : SEEK_END;
        std::int64_t position = -1;
        return Keep(m_file.Seek(offset, whence, position)) ? position : -1;
    }
    // Truncates the file; a position past the new end is moved back to it, so the next write
    // starts at the end rather than past it.
    void SetSize(std::int64_t size) override {
        const std::int64_t here = Position();
        if (!Keep(m_file.Truncate(size))) throw EWriteError(kStreamWriteError);
        if (here > size) Seek(size, TSeekOrigin::soBeginning);
    }

    // The first failure's error number, or 0.
    int Error() const { return m_error; }

  private:
    // Only the first failure is kept, since later ones usually follow from it.
    bool Keep(int error) {
        if (error != 0 && m_error == 0) m_error = error;
        return error == 0;
    }

    TFile& m_file;
    int m_error = 0;
};

// Flushes and closes a staged file.
void Finish(TFile& file, const QString& shown) {
    // Sync runs before Close, so the bytes are on the disk before any rename can give them the
    // target's name.
    if (const int error = file.Sync()) RaiseWrite(shown, error);
    if (const int error = file.Close()) RaiseWrite(shown, error);
}

// Creates a new temporary file beside target, named after it, with the permissions of the
// file it will replace; shown names target in messages.
std::unique_ptr<TFile> CreateTemporaryBeside(TFileSystem& fileSystem, const QString& target,
                                             const QString& shown, QString& temporary) {
    // Status does not follow links, but the targets given here are already resolved, so the mode
    // copied is the real file's. A missing target gets kDefaultMode, which CreateNew leaves to the
    // process's mask.
    const TFileStatus status = fileSystem.Status(target);
    if (status.IsDirectory) RaiseCreate(shown, EISDIR);
    const int mode = status.Exists ? static_cast<int>(status.Mode) : TFileSystem::kDefaultMode;
    std::unique_ptr<TFile> file;
    for (int attempt = 1;; ++attempt) {
        const QString name = Beside(target, FileName(target) + kTemporaryTag + RandomSuffix());
        const int error = fileSystem.CreateNew(name, mode, file);
        if (error == 0) {
            temporary = name;
            return file;
        }
        // Only a name clash (EEXIST) is retried, with a fresh suffix; any other error, or the
        // hundredth clash, raises naming shown.
        if (error != EEXIST || attempt == kCreateAttempts) RaiseCreate(shown, error);
    }
}

}  // namespace

int ResolveLinks(TFileSystem& fileSystem, const QString& path, QString& resolved) {
    resolved = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        if (!fileSystem.Status(resolved).IsLink) return 0;
        const QString text = fileSystem.LinkText(resolved);
        if (text.isEmpty()) return EINVAL;
        resolved = text.startsWith(QLatin1Char('/')) ? text : Beside(resolved, text);
    }
    return ELOOP;
}

bool IsTemporaryFileOf(const QString& fileName, const QString& targetName) {
    const QString prefix = targetName + kTemporaryTag;
    // The length must be exact and the prefix must match: lib.data.scrivello-tmp.x3Kq9Z belongs to
    // lib.data, but a five-character suffix or one containing '-' does not.
    if (fileName.size() != prefix.size() + kRandomLength || !fileName.startsWith(prefix)) {
        return false;
    }
    for (qsizetype i = prefix.size(); i < fileName.size(); ++i) {
        if (!IsAsciiLetterOrDigit(fileName.at(i))) return false;
    }
    return true;
}

TFileCommit::TFileCommit(TFileSystem& fileSystem, const QString& recordPath)
    : m_fileSystem(fileSystem), m_recordPath(recordPath) {}

// Removal errors are ignored here because a destructor cannot raise. Anything left behind matches
// the temporary-name pattern that RemoveTemporaryFiles clears.
TFileCommit::~TFileCommit() {
    // Once a file is in place, only completion can make the files match again.
    if (m_done || m_placing) return;
    // Nothing is in place yet: the previous files stand once the record is gone. A record
    // that stays names the staged files, so they must all stay too, for its completion.
    if (!m_recordTemporary.isEmpty()) m_fileSystem.Remove(m_recordTemporary);
    if (m_recordPlaced && m_fileSystem.Remove(m_recordPath) != 0) return;
    for (const TStaged& staged : m_staged) m_fileSystem.Remove(staged.Temporary);
}

std::unique_ptr<TFile> TFileCommit::CreateTemporary(const QString& target, const QString& shown,
                                                    QString& temporary) {
    return CreateTemporaryBeside(m_fileSystem, target, shown, temporary);
}

// The entry is added only after its temporary file exists, so a failure to resolve or create
// leaves nothing for the destructor to remove.
void TFileCommit::StageFile(const QString& path, std::unique_ptr<TFile>& file) {
    TStaged staged;
    staged.Shown = path;
    if (const int error = ResolveLinks(m_fileSystem, path, staged.Target)) {
        RaiseCreate(path, error);
    }
    file = CreateTemporary(staged.Target, path, staged.Temporary);
    m_staged.push_back(staged);
}

// An EWriteError whose stream recorded an errno is raised again with path and that reason; any
// other exception passes through unchanged. The file is finished only after write returns.
void TFileCommit::Stage(const QString& path, const std::function<void(TStream&)>& write) {
    std::unique_ptr<TFile> file;
    StageFile(path, file);
    TStagingStream stream(*file);
    try {
        write(stream);
    } catch (const EWriteError&) {
        if (stream.Error() != 0) RaiseWrite(path, stream.Error());
        throw;
    }
    Finish(*file, path);
}

void TFileCommit::StageCopy(const QString& source, const QString& path) {
    std::unique_ptr<TFile> in;
    // The source is opened before anything is staged, so a missing source leaves m_staged
    // unchanged.
    if (const int error = m_fileSystem.OpenForReading(source, in)) {
        Raise<EFOpenError>(QStringLiteral("Cannot open file"), source, error);
    }
    std::unique_ptr<TFile> out;
    StageFile(path, out);
    std::vector<char> buffer(kCopyBufferSize);
    // Copies in 64 KiB chunks until a read returns 0 bytes, the end of the source.
    for (;;) {
        std::size_t got = 0;
        if (const int error = in->Read(buffer.data(), buffer.size(), got)) {
            Raise<EReadError>(QString::fromLatin1(kStreamReadError), source, error);
        }
        if (got == 0) break;
        if (const int error = out->Write(buffer.data(), got)) RaiseWrite(path, error);
    }
    Finish(*out, path);
}

// Both paths are resolved first, so that the hard link names the real file and sits beside the
// real target.
bool TFileCommit::StageLink(const QString& source, const QString& path) {
    TStaged staged;
    staged.Shown = path;
    if (const int error = ResolveLinks(m_fileSystem, path, staged.Target)) {
        RaiseCreate(path, error);
    }
    QString resolvedSource;
    if (const int error = ResolveLinks(m_fileSystem, source, resolvedSource)) {
        RaiseCreate(path, error);
    }
    for (int attempt = 1;; ++attempt) {
        const QString name =
            Beside(staged.Target, FileName(staged.Target) + kTemporaryTag + RandomSuffix());
        const int error = m_fileSystem.Link(resolvedSource, name);
        if (error == 0) {
            staged.Temporary = name;
            break;
        }
        // These errors mean no link can be made at that place (no permission, no support, another
        // file system, too many links). The caller gets false and can stage the content another
        // way.
        if (error == EPERM || error == EOPNOTSUPP || error == EXDEV || error == EMLINK) {
            return false;
        }
        if (error != EEXIST || attempt == kCreateAttempts) RaiseCreate(path, error);
    }
    m_staged.push_back(staged);
    return true;
}

void TFileCommit::SyncDirectories() {
    QStringList targets;
    for (const TStaged& staged : m_staged) targets.append(staged.Target);
    SyncDirectoriesOf(m_fileSystem, targets);
}

// Percent-encoding leaves no space or newline inside a path, so the record can be split safely on
// ' ' and '\n'. The record is written to its own temporary file and renamed into place, so the
// record path holds either no record or a whole one.
void TFileCommit::PlaceRecord() {
    QByteArray text = kRecordHeader + '\n';
    for (const TStaged& staged : m_staged) {
        text += QUrl::toPercentEncoding(staged.Temporary) + ' ' +
                QUrl::toPercentEncoding(staged.Target) + '\n';
    }
    text += kRecordEnd + '\n';
    std::unique_ptr<TFile> file = CreateTemporary(m_recordPath, m_recordPath, m_recordTemporary);
    if (const int error = file->Write(text.constData(), static_cast<std::size_t>(text.size()))) {
        RaiseWrite(m_recordPath, error);
    }
    Finish(*file, m_recordPath);
    if (const int error = m_fileSystem.Rename(m_recordTemporary, m_recordPath)) {
        RaiseCreate(m_recordPath, error);
    }
    // Cleared so the destructor does not try to remove a name that the rename has already
    // consumed.
    m_recordTemporary.clear();
    m_recordPlaced = true;
    // The folder is synced so that the record's new name survives a crash before any target
    // changes.
    SyncDirectoriesOf(m_fileSystem, {m_recordPath});
}

void TFileCommit::Commit() {
    // The staged files' names reach the disk before a record can name them.
    SyncDirectories();
    PlaceRecord();
    for (const TStaged& staged : m_staged) {
        // A failure here, after at least one rename, leaves the record in place; the destructor
        // then keeps it for the next start.
        if (const int error = m_fileSystem.Rename(staged.Temporary, staged.Target)) {
            RaiseCreate(staged.Shown, error);
        }
        // Set after each successful rename, so from the first placed file on the destructor
        // removes nothing.
        m_placing = true;
    }
    // The renames must be durable before the record that could replay them is removed.
    SyncDirectories();
    if (const int error = m_fileSystem.Remove(m_recordPath)) RaiseDelete(m_recordPath, error);
    m_done = true;
}

void CompleteInterruptedCommit(TFileSystem& fileSystem, const QString& recordPath,
                               const QStringList& targets) {
    if (!fileSystem.Status(recordPath).Exists) return;
    std::unique_ptr<TFile> file;
    if (const int error = fileSystem.OpenForReading(recordPath, file)) {
        Raise<EFOpenError>(QStringLiteral("Cannot open file"), recordPath, error);
    }
    QByteArray text;
    QByteArray buffer(4096, '\0');
    // got starts at 1 only to enter the loop; a read of 0 bytes ends it.
    for (std::size_t got = 1; got != 0;) {
        if (const int error = file->Read(buffer.data(), buffer.size(), got)) {
            Raise<EReadError>(QString::fromLatin1(kStreamReadError), recordPath, error);
        }
        text += buffer.left(static_cast<qsizetype>(got));
    }
    file.reset();

    const auto refuse = [&recordPath] {
        throw EAppError(QStringLiteral("The interrupted save recorded in %1 cannot be completed: "
                                       "the record is damaged or names files that are not the "
                                       "library's. Remove it to go on.")
                            .arg(recordPath));
    };
    // A whole record split on '\n' gives the header, one line per file, "end" and an empty last
    // part from the final newline: two files give five parts.
    QList<QByteArray> lines = text.split('\n');
    if (lines.size() < 3 || lines.first() != kRecordHeader || !lines.last().isEmpty() ||
        lines.at(lines.size() - 2) != kRecordEnd) {
        refuse();
    }
    std::vector<std::pair<QString, QString>> moves;
    // Every line is checked before any rename, so a damaged record moves nothing.
    for (qsizetype i = 1; i < lines.size() - 2; ++i) {
        const QList<QByteArray> parts = lines.at(i).split(' ');
        if (parts.size() != 2) refuse();
        const QString temporary = QUrl::fromPercentEncoding(parts.at(0));
        const QString target = QUrl::fromPercentEncoding(parts.at(1));
        // The target must be one the caller allows, and the temporary file must sit in the
        // target's folder and carry a temporary name of that target. A record can therefore only
        // move a target's own temporary file onto it.
        if (!targets.contains(target) || Beside(target, FileName(temporary)) != temporary ||
            !IsTemporaryFileOf(FileName(temporary), FileName(target))) {
            refuse();
        }
        moves.emplace_back(temporary, target);
    }
    QStringList placed;
    for (const auto& [temporary, target] : moves) {
        // A staged file that is gone was put in place before the save was cut off.
        if (!fileSystem.Status(temporary).Exists) continue;
        if (const int error = fileSystem.Rename(temporary, target)) RaiseCreate(target, error);
        placed.append(target);
    }
    // Only the folders of files renamed here are synced, and this happens before the record goes.
    SyncDirectoriesOf(fileSystem, placed);
    if (const int error = fileSystem.Remove(recordPath)) RaiseDelete(recordPath, error);
}

void RemoveTemporaryFiles(TFileSystem& fileSystem, const QStringList& targets) {
    // Each folder is listed once and cached; only regular files matching a target's temporary-name
    // pattern are removed, never links or folders.
    std::map<QString, QStringList> entries;
    for (const QString& target : targets) {
        const QString directory = DirectoryOf(target);
        if (!entries.contains(directory)) entries[directory] = fileSystem.EntryNames(directory);
        for (const QString& name : entries[directory]) {
            if (!IsTemporaryFileOf(name, FileName(target))) continue;
            const QString path = Beside(target, name);
            const TFileStatus status = fileSystem.Status(path);
            // A file that cannot be removed is harmless: it is tried again at every start.
            if (status.Exists && !status.IsLink && !status.IsDirectory) fileSystem.Remove(path);
        }
    }
}

QString UnusedName(TFileSystem& fileSystem, const QString& path) {
    QString name = path;
    // With lib.data and lib.data.2 both taken, the result is lib.data.3. Status does not follow
    // links, so a dangling link counts as taken.
    for (int number = 2; fileSystem.Status(name).Exists; ++number) {
        name = path + QLatin1Char('.') + QString::number(number);
    }
    return name;
}

void RenameAside(TFileSystem& fileSystem, const QString& target, const QString& keepAs) {
    if (const int error = fileSystem.Rename(target, keepAs)) RaiseCreate(keepAs, error);
    SyncDirectoriesOf(fileSystem, {keepAs});
}

void ReplaceFile(TFileSystem& fileSystem, const QString& target, const QString& shown,
                 const QByteArray& content, const QString& keepAs) {
    QString temporary;
    // placed guards the cleanup: after the final rename the temporary name no longer exists, so a
    // later sync failure must not remove anything by it.
    bool placed = false;
    try {
        std::unique_ptr<TFile> file = CreateTemporaryBeside(fileSystem, target, shown, temporary);
        if (const int error =
                file->Write(content.constData(), static_cast<std::size_t>(content.size()))) {
            RaiseWrite(shown, error);
        }
        Finish(*file, shown);
        // When this succeeds but the next rename fails, the previous content remains at keepAs and
        // nothing is at target.
        if (!keepAs.isEmpty()) RenameAside(fileSystem, target, keepAs);
        if (const int error = fileSystem.Rename(temporary, target)) RaiseCreate(shown, error);
        placed = true;
        SyncDirectoriesOf(fileSystem, {target});
    } catch (...) {
        // A temporary file that never took its place goes; a start would remove it too.
        if (!placed && !temporary.isEmpty()) fileSystem.Remove(temporary);
        throw;
    }
}

}  // namespace scrivello
