#include "app/DataFiles.h"

#include "app/FileUtils.h"
#include "app/SafeFileWriter.h"
#include "app/UserDialogs.h"

namespace scrivello {

QString BackupPath(const QString& path) {
    const qsizetype nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot >= nameStart ? path.left(dot) : path;
    return stem + QStringLiteral(".backup");
}

void MakeBackup(const QString& path) {
    if (!FileExists(path)) return;
    const QString backup = BackupPath(path);
    if (FileExists(backup)) DeleteFileOrFail(backup);
    CopyFileOrFail(path, backup);
}

TDataFiles::TDataFiles(TTableFile& folders, TTableFile& details, TUserDialogs& dialogs)
    : m_folders(folders), m_details(details), m_dialogs(dialogs) {}

void TDataFiles::SetPaths(const QString& dataFile, const QString& detailFile) {
    m_dataFile = dataFile;
    m_detailFile = detailFile;
}

bool TDataFiles::LoadFile(const TEntry& entry) {
    try {
        entry.table.ReadFromFile(entry.path);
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
    const QString backup = BackupPath(entry.path);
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
    CopyFileOrFail(backup, entry.path);
    if (!LoadFile(entry)) {
        m_dialogs.ShowMessage(QStringLiteral("Cannot load backup file %1. It appears to be "
                                             "corrput. The program will now close.")
                                  .arg(backup));
        return orEnd;
    }
    return orRestored;
}

bool TDataFiles::LoadDataFiles() {
    for (const TEntry& entry : {TEntry{m_folders, m_dataFile}, TEntry{m_details, m_detailFile}}) {
        if (!FileExists(entry.path)) {
            const QString problem = QStringLiteral("Data file %1 not found").arg(entry.path);
            if (OfferBackup(entry, problem) == orEnd) return false;
            continue;
        }
        if (LoadFile(entry)) continue;
        const QString problem =
            QStringLiteral("Cannot load data file %1. It appears to be corrput.").arg(entry.path);
        if (OfferBackup(entry, problem) == orEnd) return false;
        m_dialogs.ShowMessage(
            QStringLiteral("Data file was restored from backup. This will take "
                           "effect after you restart the program"));
        return false;
    }
    return true;
}

void TDataFiles::SaveFile(const TEntry& entry) {
    if (entry.table.IsEditing()) entry.table.Post();
    MakeBackup(entry.path);
    TSafeFileWriter writer(entry.path);
    entry.table.WriteToStream(writer.Out());
    writer.Commit();
}

void TDataFiles::SaveDataFiles() {
    SaveFile({m_folders, m_dataFile});
    SaveFile({m_details, m_detailFile});
    // Only now: a detail file that failed keeps the changes counted as unsaved.
    m_dataChanged = false;
}

}  // namespace scrivello
