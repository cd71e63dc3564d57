#include "app/DataFiles.h"

#include <QDir>
#include <cerrno>

#include "app/FileCommit.h"
#include "app/FileUtils.h"
#include "app/UserDialogs.h"

namespace scrivello {

QString BackupPath(const QString& path) {
    const qsizetype nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot >= nameStart ? path.left(dot) : path;
    return stem + QStringLiteral(".backup");
}

TDataFiles::TDataFiles(TTableFile& folders, TTableFile& details, TUserDialogs& dialogs,
                       TFileSystem& fileSystem)
    : m_folders(folders), m_details(details), m_dialogs(dialogs), m_fileSystem(fileSystem) {}

void TDataFiles::SetPaths(const QString& dataFile, const QString& detailFile) {
    m_dataFile = dataFile;
    m_detailFile = detailFile;
}

QString TDataFiles::BackupOf(const QString& dataFile) const {
    const QString backup = QDir::cleanPath(BackupPath(dataFile));
    // A backup never takes the place of a data file, as for a file named "x.backup".
    if (backup == QDir::cleanPath(m_dataFile) || backup == QDir::cleanPath(m_detailFile)) {
        return dataFile + QStringLiteral(".backup");
    }
    return BackupPath(dataFile);
}

QString TDataFiles::CommitRecordPath() const {
    return m_dataFile + QStringLiteral(".scrivello-commit");
}

QStringList TDataFiles::OwnFiles() const {
    QStringList files;
    for (const QString& path :
         {m_dataFile, m_detailFile, BackupOf(m_dataFile), BackupOf(m_detailFile)}) {
        QString target;
        ResolveLinks(m_fileSystem, path, target);
        files.append(target);
    }
    files.append(CommitRecordPath());
    return files;
}

void TDataFiles::CompleteInterruptedSave() {
    CompleteInterruptedCommit(m_fileSystem, CommitRecordPath(), OwnFiles());
}

bool TDataFiles::LoadFile(const TEntry& entry) {
    try {
        entry.Table.ReadFromFile(entry.Path);
        return true;
    } catch (const std::exception&) {
        // Any failure of the read makes the file unreadable; recovery follows.
        return false;
    }
}

bool TDataFiles::LoadFoldersFile() {
    return LoadFile({m_folders, m_dataFile});
}

bool TDataFiles::LoadDetailsFile() {
    return LoadFile({m_details, m_detailFile});
}

TDataFiles::TOfferResult TDataFiles::OfferBackup(const TEntry& entry, const QString& problem) {
    const QString backup = BackupOf(entry.Path);
    const TModalResult answer = m_dialogs.AskUseBackup(
        problem, QStringLiteral("Would you like to use the backup file %1?").arg(backup),
        QStringLiteral("(If you choose \"No\" the program will close.)"));
    // Yes, Enter and the title-bar close all count as yes.
    if (answer == mrNo) return orEnd;
    if (!FileExists(backup)) {
        m_dialogs.ShowMessage(
            QStringLiteral("Backup file %1 not found. The program will now close.").arg(backup));
        return orEnd;
    }
    CopyFileOrFail(backup, entry.Path);
    if (!LoadFile(entry)) {
        m_dialogs.ShowMessage(QStringLiteral("Cannot load backup file %1. It appears to be "
                                             "corrput. The program will now close.")
                                  .arg(backup));
        return orEnd;
    }
    return orRestored;
}

bool TDataFiles::LoadEntry(const TEntry& entry) {
    if (!FileExists(entry.Path)) {
        const QString problem = QStringLiteral("Data file %1 not found").arg(entry.Path);
        return OfferBackup(entry, problem) == orRestored;
    }
    if (LoadFile(entry)) return true;
    const QString problem =
        QStringLiteral("Cannot load data file %1. It appears to be corrput.").arg(entry.Path);
    if (OfferBackup(entry, problem) == orEnd) return false;
    m_dialogs.ShowMessage(
        QStringLiteral("Data file was restored from backup. This will take "
                       "effect after you restart the program"));
    return false;
}

bool TDataFiles::LoadDataFiles() {
    CompleteInterruptedSave();
    RemoveTemporaryFiles(m_fileSystem, OwnFiles());
    return LoadEntry(Folders()) && LoadEntry(Details());
}

bool TDataFiles::LoadOrCreateDataFiles() {
    CompleteInterruptedSave();
    RemoveTemporaryFiles(m_fileSystem, OwnFiles());
    const bool hasFolders = FileExists(m_dataFile);
    const bool hasDetails = FileExists(m_detailFile);
    if (hasFolders && hasDetails) return LoadEntry(Folders()) && LoadEntry(Details());
    if (!hasFolders && !hasDetails) {
        SaveDataFiles();
        return true;
    }
    const TEntry present = hasFolders ? Folders() : Details();
    const TEntry missing = hasFolders ? Details() : Folders();
    if (!LoadEntry(present)) return false;
    SaveFiles({missing});
    m_dialogs.ShowMessage(QStringLiteral("Data file %1 was not found, so it was created empty. "
                                         "%2 was loaded as it was.")
                              .arg(missing.Path, present.Path));
    return true;
}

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
    for (const TEntry& entry : entries) RefuseReadOnly(entry.Path);
    TFileCommit commit(m_fileSystem, CommitRecordPath());
    for (const TEntry& entry : entries) {
        if (FileExists(entry.Path)) commit.StageCopy(entry.Path, BackupOf(entry.Path));
    }
    for (const TEntry& entry : entries) {
        commit.Stage(entry.Path, [&entry](TStream& out) { entry.Table.WriteToStream(out); });
    }
    commit.Commit();
}

void TDataFiles::SaveDataFiles() {
    if (m_folders.IsEditing()) m_folders.Post();
    if (m_details.IsEditing()) m_details.Post();
    SaveFiles({Folders(), Details()});
    m_dataChanged = false;
}

}  // namespace scrivello
