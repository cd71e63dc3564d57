#pragma once
// TDataFiles: the two data files of the library (folders and detail rows), their
// backups, the earlier saves kept in the history folder (TSaveHistory), the recovery at
// start-up, and the application-wide data-changed flag. Both files, both backups and the
// pair kept of the save before are saved as one unit (TFileCommit), so the data files on
// disk always come from one save, the backups from one earlier save, and every kept pair is
// whole. A start reads each file whole before judging it: a file that cannot be read is
// trouble that ends the start with the file untouched; only a file read completely that fails
// the format's checks is damaged and offered its backup. A damaged file is never
// overwritten: it is renamed aside before its backup takes its place. It works on two
// TTableFile adapters, shows its questions through TUserDialogs and reaches the files
// through a TFileSystem; the caller owns all of them. Runs on the user-interface thread.

#include <QString>
#include <QStringList>
#include <initializer_list>

#include "app/FileSystem.h"
#include "app/SaveHistory.h"
#include "app/TableFile.h"

namespace scrivello {

class TFileCommit;
class TUserDialogs;

// The backup path of a data file: its extension (from the last dot of the file name)
// replaced by ".backup", or ".backup" appended to a name without a dot.
QString BackupPath(const QString& path);

// The image a table writes into its data file; raises what the table's writing raises.
QByteArray TableImage(TTableFile& table);

// Loads a table from the image of a whole data file; raises what the reader raises.
void ReadTableImage(TTableFile& table, const QByteArray& image);

class TDataFiles {
  public:
    TDataFiles(TTableFile& folders, TTableFile& details, TUserDialogs& dialogs,
               TFileSystem& fileSystem = SystemFileSystem());

    void SetPaths(const QString& dataFile, const QString& detailFile);
    const QString& DataFilePath() const { return m_dataFile; }
    const QString& DetailFilePath() const { return m_detailFile; }

    // Where a data file's backup is kept: its BackupPath, or the path with ".backup"
    // appended when that would be one of the two data files themselves.
    QString BackupOf(const QString& dataFile) const;

    // The commit record that lies beside the data file while a save puts files in place.
    QString CommitRecordPath() const;

    // The data-changed flag.
    bool DataChanged() const { return m_dataChanged; }
    void SetDataChanged() { m_dataChanged = true; }
    void ClearDataChanged() { m_dataChanged = false; }

    // Whether the data counts as changed (the flag and the folders table's pending edit).
    bool IsDataChanged() const { return scrivello::IsDataChanged(m_folders, m_dataChanged); }

    // Completes a save that was cut off, loads both tables, offering the backup of a
    // missing or damaged file, then removes the temporary files of earlier saves. Returns
    // false when the program must end. Raises, having changed no data file, when a file
    // cannot be read ("Cannot open data file %s. %s" with the system's reason), and raises
    // when a restore or the completion of a save fails.
    bool LoadDataFiles();

    // The first start: loads what exists and creates what is missing, never overwriting a
    // data file. With one of the two files missing, its table starts empty, its file is
    // written, and a message names it. Returns false when the program must end; raises as
    // LoadDataFiles.
    bool LoadOrCreateDataFiles();

    // Posts pending edits, then refreshes both backups from the files on disk and writes
    // both files, all as one unit. Clears the data-changed flag; raises the first failure
    // with the file and the system's reason, leaving the previous files and backups.
    // While the history keeps earlier saves, the same unit keeps the files on disk as a pair
    // named by their time of saving, unless the save changes nothing or the newest pair
    // holds them already; then the oldest pairs beyond the number to keep go.
    void SaveDataFiles();

    // The earlier saves kept beside the data files; the library sets how many.
    TSaveHistory& History() { return m_history; }
    const TSaveHistory& History() const { return m_history; }

    // Keeps the two images as a pair of the history named by the time now, as one unit, unless
    // the newest pair holds them already; also where saves keep none. Raises as a save.
    void KeepEarlierSave(const QByteArray& folders, const QByteArray& details);

    // After a save failed with the message failure: when the folder of a data file cannot be
    // written, shows failure and asks whether to save a copy of the library in copyDirectory
    // (created if need be) and use it from then on. On Yes both files are saved there under
    // their usual names and become the data files, the flag is cleared, and it returns true;
    // on No it raises EAbort (a silent stop: the failure was shown). False when it offered
    // nothing. Raises what the save of the copy raises, keeping the previous paths.
    bool OfferCopyInto(const QString& copyDirectory, const QString& failure);

    // Loads one table from its file; false when the file could not be read or failed the
    // format's checks (the message is not shown).
    bool LoadFoldersFile();
    bool LoadDetailsFile();

  private:
    enum TOfferResult { orRestored, orStartedEmpty, orEnd };
    struct TEntry {
        TTableFile& Table;
        const QString& Path;
    };

    TEntry Folders() { return {m_folders, m_dataFile}; }
    TEntry Details() { return {m_details, m_detailFile}; }
    bool ReadImage(const QString& path, const QString& cannotOpen, QByteArray& image);
    bool LoadImage(TTableFile& table, const QString& path, const QString& cannotOpen,
                   const QByteArray& image);
    bool LoadFile(const TEntry& entry);
    bool LoadEntry(const TEntry& entry);
    TOfferResult OfferBackup(const TEntry& entry, const QString& problem, bool damaged,
                             QString& keptAs);
    TOfferResult OfferStartEmpty(const TEntry& entry, const QString& backup, bool damaged,
                                 QString& keptAs);
    QString Target(const QString& path);
    QStringList OwnFiles() const;
    void CompleteInterruptedSave();
    void RefuseReadOnly(const QString& path);
    void SaveFiles(std::initializer_list<TEntry> entries);
    void StageWithEarlierPair(TFileCommit& commit);

    TTableFile& m_folders;
    TTableFile& m_details;
    TUserDialogs& m_dialogs;
    TFileSystem& m_fileSystem;
    QString m_dataFile;
    QString m_detailFile;
    bool m_dataChanged = false;
    TSaveHistory m_history{m_fileSystem};
};

}  // namespace scrivello
