/*
 * Loads and saves the folders table and the details table as files, with a backup of each, a
 * history of earlier pairs and a commit record that lets an interrupted save be finished. Loading
 * first completes any interrupted save, then reads each file whole and parses it. A missing or
 * damaged file leads through OfferBackup and OfferStartEmpty, which may restore the backup, start
 * the table empty or end the load. Saving stages backups and new images into one TFileCommit and
 * commits them together. When both tables are saved and the history is on, StageWithEarlierPair
 * also keeps the pair on disk if the save changes it.
 */
#include "app/DataFiles.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "app/AppError.h"
#include "app/FileCommit.h"
#include "app/FileLocations.h"
#include "app/FileUtils.h"
#include "app/UserDialogs.h"
#include "db/DbError.h"
#include "format/MemoryStream.h"
#include "format/MemoryViewStream.h"

namespace scrivello {

namespace {

const QString kSNotFound = QStringLiteral("Data file %1 not found");
const QString kSDamaged = QStringLiteral("Cannot load data file %1. It appears to be corrput.");
const QString kSCannotOpenData = QStringLiteral("Cannot open data file %1. %2");
const QString kSCannotOpenBackup = QStringLiteral("Cannot open backup file %1. %2");
const QString kSUseBackup = QStringLiteral("Would you like to use the backup file %1?");
const QString kSIfNo = QStringLiteral("(If you choose \"No\" the program will close.)");
const QString kSRestored = QStringLiteral(
    "Data file was restored from backup. This will take effect after you restart the program");
const QString kSKeptAs = QStringLiteral("The damaged file was kept as %1.");
const QString kSBackupNotFound = QStringLiteral("Backup file %1 not found.");
const QString kSStartEmpty = QStringLiteral("Would you like to start with %1 empty?");
const QString kSWillKeep = QStringLiteral("The damaged file will be kept as %1.");
const QString kSBackupDamaged = QStringLiteral(
    "Cannot load backup file %1. It appears to be corrput. The program will now close.");
const QString kSOfferCopy = QStringLiteral(
    "%1\nThe folder %2 cannot be written. Would you like to save a copy of the library in %3 "
    "and use that copy from now on?");
const QString kDamagedSuffix = QStringLiteral(".damaged");

// Passes a table's image on to the file it is staged into and tells whether it differs from
// the image of the file it replaces, without holding the new image in memory. A write past
// the end of what was written, or a size set beyond it, counts as a difference, so a doubt
// keeps a pair.
class TComparingStream : public TStream {
  public:
    // Only references are kept, so out and saved must outlive this stream; they do inside the
    // Stage writer that creates it.
    TComparingStream(TStream& out, const QByteArray& saved) : m_out(out), m_saved(saved) {}

    std::size_t Read(void* buffer, std::size_t count) override { return m_out.Read(buffer, count); }
    // Each write is compared with the saved image at the same position. A write that starts past
    // the extent, or runs past the saved image's end, counts as a difference before memcmp is
    // reached, so memcmp never reads beyond saved. With 10 saved bytes, a 4-byte write at position
    // 8 ends at 12 and counts as a difference.
    std::size_t Write(const void* buffer, std::size_t count) override {
        const std::size_t written = m_out.Write(buffer, count);
        const auto end = m_position + static_cast<std::int64_t>(written);
        if (m_position > m_extent || end > m_saved.size() ||
            std::memcmp(m_saved.constData() + m_position, buffer, written) != 0) {
            m_differs = true;
        }
        m_position = end;
        m_extent = std::max(m_extent, end);
        return written;
    }
    // The position moves only on a successful seek; a negative result is passed back unchanged.
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
        const std::int64_t position = m_out.Seek(offset, origin);
        if (position >= 0) m_position = position;
        return position;
    }
    void SetSize(std::int64_t size) override {
        m_out.SetSize(size);
        // Bytes past what was written would be zeros nobody compared.
        if (size > m_extent) m_differs = true;
        // A smaller size also shrinks the extent, so Differs compares the final length with the
        // saved size.
        m_extent = size;
    }

    // A different final length counts even when every written byte matched: with 10 saved bytes
    // and 8 written, the stream differs.
    bool Differs() const { return m_differs || m_extent != m_saved.size(); }

  private:
    TStream& m_out;
    const QByteArray& m_saved;
    std::int64_t m_position = 0;
    std::int64_t m_extent = 0;
    bool m_differs = false;
};

}  // namespace

// The extension is cut only when the last dot lies in the file name, not in a folder name.
// "/x/mydata.data" gives "/x/mydata.backup", and "/a.b/data" gives "/a.b/data.backup".
QString BackupPath(const QString& path) {
    const qsizetype nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot >= nameStart ? path.left(dot) : path;
    return stem + QStringLiteral(".backup");
}

// The whole table is serialised in memory, then copied into a QByteArray.
QByteArray TableImage(TTableFile& table) {
    TMemoryStream stream;
    table.WriteToStream(stream);
    const std::string_view bytes = stream.View();
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The stream views image's bytes in place, so image must stay alive until the read ends.
void ReadTableImage(TTableFile& table, const QByteArray& image) {
    TMemoryViewStream stream(std::string_view(image.constData(), image.size()));
    table.ReadFromStream(stream);
}

TDataFiles::TDataFiles(TTableFile& folders, TTableFile& details, TUserDialogs& dialogs,
                       TFileSystem& fileSystem)
    : m_folders(folders), m_details(details), m_dialogs(dialogs), m_fileSystem(fileSystem) {}

void TDataFiles::SetPaths(const QString& dataFile, const QString& detailFile) {
    m_dataFile = dataFile;
    m_detailFile = detailFile;
    m_history.SetPaths(dataFile, detailFile);
}

QString TDataFiles::BackupOf(const QString& dataFile) const {
    const QString backup = QDir::cleanPath(BackupPath(dataFile));
    // A backup never takes the place of a data file, as for a file named "x.backup".
    if (backup == QDir::cleanPath(m_dataFile) || backup == QDir::cleanPath(m_detailFile)) {
        // For a data file named "x.backup", BackupPath gives "x.backup" again, so
        // "x.backup.backup" is used instead.
        return dataFile + QStringLiteral(".backup");
    }
    return BackupPath(dataFile);
}

QString TDataFiles::CommitRecordPath() const {
    return m_dataFile + QStringLiteral(".scrivello-commit");
}

// Every path this object writes, with links of the data files and backups resolved. The commit
// record and the history's files are added. Completing an interrupted save and removing temporary
// files both work from this list.
QStringList TDataFiles::OwnFiles() const {
    QStringList files;
    for (const QString& path :
         {m_dataFile, m_detailFile, BackupOf(m_dataFile), BackupOf(m_detailFile)}) {
        QString target;
        ResolveLinks(m_fileSystem, path, target);
        files.append(target);
    }
    files.append(CommitRecordPath());
    files.append(m_history.OwnFiles());
    return files;
}

void TDataFiles::CompleteInterruptedSave() {
    CompleteInterruptedCommit(m_fileSystem, CommitRecordPath(), OwnFiles());
}

// Files are replaced at the resolved target. A failure to resolve raises a create error that names
// the original path.
QString TDataFiles::Target(const QString& path) {
    QString target;
    if (const int error = ResolveLinks(m_fileSystem, path, target)) {
        throw EFCreateError(
            FileErrorText(QStringLiteral("Cannot create file"), path, error).toStdString());
    }
    return target;
}

// A missing file (ENOENT) returns false so the caller can offer the backup; any other read error
// raises EAppError with the path and the system's text.
bool TDataFiles::ReadImage(const QString& path, const QString& cannotOpen, QByteArray& image) {
    const int error = ReadWholeFile(m_fileSystem, path, image);
    if (error == ENOENT) return false;
    if (error != 0) throw EAppError(cannotOpen.arg(path, SystemErrorText(error)));
    return true;
}

bool TDataFiles::LoadImage(TTableFile& table, const QString& path, const QString& cannotOpen,
                           const QByteArray& image) {
    try {
        ReadTableImage(table, image);
        return true;
    } catch (const std::bad_alloc&) {
        // Running out of memory says nothing about the file.
        throw EAppError(cannotOpen.arg(path, SystemErrorText(ENOMEM)));
    } catch (const std::exception&) {
        // The whole file was read, so any other failure is the format's checks refusing it.
        return false;
    }
}

// Any error here, even a read error, gives false; unlike LoadEntry, this asks nothing and offers
// no backup.
bool TDataFiles::LoadFile(const TEntry& entry) {
    try {
        QByteArray image;
        return ReadImage(entry.Path, kSCannotOpenData, image) &&
               LoadImage(entry.Table, entry.Path, kSCannotOpenData, image);
    } catch (const std::exception&) {
        return false;
    }
}

bool TDataFiles::LoadFoldersFile() {
    return LoadFile(Folders());
}

bool TDataFiles::LoadDetailsFile() {
    return LoadFile(Details());
}

// Returns orEnd when the user answers No or when the backup is damaged too; a missing backup goes
// on to OfferStartEmpty. A backup that loads is already in the table, and its image then replaces
// the file on disk. For a damaged file, the file is kept under an unused ".damaged" name, which is
// reported through keptAs.
TDataFiles::TOfferResult TDataFiles::OfferBackup(const TEntry& entry, const QString& problem,
                                                 bool damaged, QString& keptAs) {
    const QString backup = BackupOf(entry.Path);
    // Yes, Enter and the title-bar close all count as yes: the damaged file is kept anyway.
    if (m_dialogs.AskUseBackup(problem, kSUseBackup.arg(backup), kSIfNo) == mrNo) return orEnd;
    QByteArray image;
    if (!ReadImage(backup, kSCannotOpenBackup, image)) {
        return OfferStartEmpty(entry, backup, damaged, keptAs);
    }
    // A backup that is damaged too takes nothing's place.
    if (!LoadImage(entry.Table, backup, kSCannotOpenBackup, image)) {
        m_dialogs.ShowMessage(kSBackupDamaged.arg(backup));
        return orEnd;
    }
    // The resolved target is what is replaced, so the .damaged name is chosen beside that file.
    const QString target = Target(entry.Path);
    if (damaged) keptAs = UnusedName(m_fileSystem, target + kDamagedSuffix);
    ReplaceFile(m_fileSystem, target, entry.Path, image, keptAs);
    return orRestored;
}

TDataFiles::TOfferResult TDataFiles::OfferStartEmpty(const TEntry& entry, const QString& backup,
                                                     bool damaged, QString& keptAs) {
    const QString target = Target(entry.Path);
    // The name to keep is chosen before asking so the question can show it; the damaged file is
    // renamed only after Yes, and any other answer ends the load.
    const QString keepAs = damaged ? UnusedName(m_fileSystem, target + kDamagedSuffix) : QString();
    QStringList question{kSBackupNotFound.arg(backup), kSStartEmpty.arg(entry.Path)};
    if (damaged) question.last() += QLatin1Char(' ') + kSWillKeep.arg(keepAs);
    question.append(kSIfNo);
    if (m_dialogs.AskStartEmpty(question.join(QLatin1Char('\n'))) != mrYes) return orEnd;
    if (damaged) {
        RenameAside(m_fileSystem, target, keepAs);
        keptAs = keepAs;
    }
    // The emptied table is saved at once, alone, so its file exists at the next start.
    entry.Table.StartEmpty();
    SaveFiles({entry});
    return orStartedEmpty;
}

// For a missing file, a restored backup is used at once and the result is true. For a damaged
// file, a restore shows the message and returns false, since the restored file counts only from
// the next start. Starting empty returns true either way.
bool TDataFiles::LoadEntry(const TEntry& entry) {
    QString keptAs;
    QByteArray image;
    if (!ReadImage(entry.Path, kSCannotOpenData, image)) {
        return OfferBackup(entry, kSNotFound.arg(entry.Path), false, keptAs) != orEnd;
    }
    if (LoadImage(entry.Table, entry.Path, kSCannotOpenData, image)) return true;
    switch (OfferBackup(entry, kSDamaged.arg(entry.Path), true, keptAs)) {
        case orStartedEmpty:
            return true;
        case orRestored:
            // The restored file is used from the next start on.
            m_dialogs.ShowMessage(kSRestored + QLatin1Char('\n') + kSKeptAs.arg(keptAs));
            return false;
        case orEnd:
            break;
    }
    return false;
}

// Folders load before details, and a false from either stops at once. Temporary files are removed
// only after both have loaded.
bool TDataFiles::LoadDataFiles() {
    CompleteInterruptedSave();
    if (!LoadEntry(Folders()) || !LoadEntry(Details())) return false;
    RemoveTemporaryFiles(m_fileSystem, OwnFiles());
    return true;
}

// When both files are missing, both are written from the tables as they are. When one is missing,
// the other is loaded first, the missing one is written, and the user is told which was created.
bool TDataFiles::LoadOrCreateDataFiles() {
    CompleteInterruptedSave();
    const bool hasFolders = FileExists(m_dataFile);
    const bool hasDetails = FileExists(m_detailFile);
    if (hasFolders && hasDetails) {
        if (!LoadEntry(Folders()) || !LoadEntry(Details())) return false;
    } else if (!hasFolders && !hasDetails) {
        SaveDataFiles();
    } else {
        const TEntry present = hasFolders ? Folders() : Details();
        const TEntry missing = hasFolders ? Details() : Folders();
        if (!LoadEntry(present)) return false;
        SaveFiles({missing});
        m_dialogs.ShowMessage(QStringLiteral("Data file %1 was not found, so it was created empty. "
                                             "%2 was loaded as it was.")
                                  .arg(missing.Path, present.Path));
    }
    RemoveTemporaryFiles(m_fileSystem, OwnFiles());
    return true;
}

// A read-only file that exists stops the save with an access error before anything is staged. A
// path whose links cannot be resolved is left for the staging to report.
void TDataFiles::RefuseReadOnly(const QString& path) {
    QString target;
    if (ResolveLinks(m_fileSystem, path, target) != 0) return;  // staging reports it
    const TFileStatus status = m_fileSystem.Status(target);
    if (status.Exists && !status.IsDirectory && !status.Writable) {
        throw EFCreateError(
            FileErrorText(QStringLiteral("Cannot create file"), path, EACCES).toStdString());
    }
}

void TDataFiles::SaveFiles(std::initializer_list<TEntry> entries) {
    // A save of this run that failed while putting files in place is finished first, so
    // that the files on disk match again before their backups are taken.
    CompleteInterruptedSave();
    // Every file is checked before the commit starts, so a single read-only file leaves both files
    // untouched.
    for (const TEntry& entry : entries) RefuseReadOnly(entry.Path);
    TFileCommit commit(m_fileSystem, CommitRecordPath());
    // The history pair is taken only when both tables are saved and the history is enabled; a save
    // of one table, as from OfferStartEmpty, only refreshes backups.
    const bool keepPair = entries.size() == 2 && m_history.Enabled();
    if (keepPair) {
        StageWithEarlierPair(commit);
    } else {
        for (const TEntry& entry : entries) {
            // A file's backup is staged before the new image, and only for a file that already
            // exists.
            if (FileExists(entry.Path)) commit.StageCopy(entry.Path, BackupOf(entry.Path));
        }
        for (const TEntry& entry : entries) {
            commit.Stage(entry.Path, [&entry](TStream& out) { entry.Table.WriteToStream(out); });
        }
    }
    commit.Commit();
    // Old pairs are pruned only after Commit returns.
    if (keepPair) m_history.Prune();
}

// changed is read right after the staging loop, so this relies on Stage running its writer before
// it returns. The backups are written from the images read here, not from a second read of the
// files.
void TDataFiles::StageWithEarlierPair(TFileCommit& commit) {
    // The files on disk are read once, for the backups and to tell whether the save changes
    // anything.
    struct TSaved {
        const QString& Path;
        TTableFile& Table;
        QByteArray Image;
        bool Exists = false;
    };
    TSaved saved[] = {{m_dataFile, m_folders, {}, false}, {m_detailFile, m_details, {}, false}};
    for (TSaved& file : saved) {
        // Only a file has a backup and a pair; anything else at its place is for the staging
        // of the new file to refuse.
        if (!FileExists(file.Path)) continue;
        if (const int error = ReadWholeFile(m_fileSystem, file.Path, file.Image)) {
            throw EFOpenError(
                FileErrorText(QStringLiteral("Cannot open file"), file.Path, error).toStdString());
        }
        file.Exists = true;
    }
    for (const TSaved& file : saved) {
        if (!file.Exists) continue;
        commit.Stage(BackupOf(file.Path), [&file](TStream& out) {
            out.WriteBuffer(file.Image.constData(), static_cast<std::size_t>(file.Image.size()));
        });
    }
    bool changed = false;
    for (const TSaved& file : saved) {
        commit.Stage(file.Path, [&file, &changed](TStream& out) {
            TComparingStream comparing(out, file.Image);
            file.Table.WriteToStream(comparing);
            changed = changed || comparing.Differs();
        });
    }
    // The files on disk are kept unless the save changes nothing or the newest pair holds
    // them already.
    if (saved[0].Exists && saved[1].Exists && changed &&
        !m_history.NewestPairHolds(saved[0].Image, saved[1].Image)) {
        // The pair is named by when its files were saved.
        const QDateTime savedAt = QFileInfo(m_dataFile).lastModified();
        m_history.StagePair(
            commit, m_history.NewName(savedAt.isValid() ? savedAt : QDateTime::currentDateTime()),
            saved[0].Image, saved[1].Image, m_dataFile, m_detailFile);
    }
}

// Stores the given images as a history pair in a commit of its own, named by the current time.
// Images equal to the newest pair add nothing.
void TDataFiles::KeepEarlierSave(const QByteArray& folders, const QByteArray& details) {
    if (m_history.NewestPairHolds(folders, details)) return;
    CompleteInterruptedSave();
    TFileCommit commit(m_fileSystem, CommitRecordPath());
    m_history.StagePair(commit, m_history.NewName(QDateTime::currentDateTime()), folders, details);
    commit.Commit();
}

// Pending edits are posted first so the written images include them; the changed flag is cleared
// only after SaveFiles returns.
void TDataFiles::SaveDataFiles() {
    if (m_folders.IsEditing()) m_folders.Post();
    if (m_details.IsEditing()) m_details.Post();
    SaveFiles({Folders(), Details()});
    m_dataChanged = false;
}

// Looks for the first folder holding a data file, after links, that cannot be written. With no
// such folder, no copy folder, or a copy folder equal to it, returns false and the caller keeps
// its failure. Answering No raises EAbort, which shows nothing, because the question already
// showed the failure.
bool TDataFiles::OfferCopyInto(const QString& copyDirectory, const QString& failure) {
    QString readOnly;
    for (const QString& path : {m_dataFile, m_detailFile}) {
        QString target;
        ResolveLinks(m_fileSystem, path, target);
        const QString folder = ExtractFileDir(target);
        if (readOnly.isEmpty() && !folder.isEmpty() && !IsDirectoryWritable(folder)) {
            readOnly = folder;
        }
    }
    const QString copy = QDir::cleanPath(copyDirectory);
    if (readOnly.isEmpty() || copyDirectory.isEmpty() || QDir::cleanPath(readOnly) == copy) {
        return false;
    }
    // The question shows the failure; No leaves it at that.
    if (m_dialogs.AskYesNo(kSOfferCopy.arg(failure, readOnly, copy)) != mrYes) throw EAbort();
    if (const int error = MakeFolders(copy)) {
        throw EAppError(
            QStringLiteral("Cannot create folder %1. %2").arg(copy, SystemErrorText(error)));
    }
    const QString dataFile = m_dataFile;
    const QString detailFile = m_detailFile;
    // The copies take the names mydata.data and mydetails.data inside the copy folder.
    SetPaths(copy + QStringLiteral("/mydata.data"), copy + QStringLiteral("/mydetails.data"));
    try {
        SaveFiles({Folders(), Details()});
    } catch (...) {
        // A failed save puts the old paths back, so this object keeps pointing at the original
        // files.
        SetPaths(dataFile, detailFile);
        throw;
    }
    m_dataChanged = false;
    return true;
}

}  // namespace scrivello
