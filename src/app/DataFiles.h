#pragma once
// TDataFiles: the two data files of the library (folders and detail rows), their
// backups and the recovery at start-up, and the application-wide data-changed flag.
// It works on two TTableFile adapters and shows its questions through TUserDialogs;
// the main window owns all three. Everything runs on the user-interface thread.

#include <QString>

#include "app/TableFile.h"

namespace scrivello {

class TUserDialogs;

// The backup path of a data file: its extension (from the last dot of the file name)
// replaced by ".backup", or ".backup" appended to a name without a dot.
QString BackupPath(const QString& path);

// Refreshes the backup of an existing file: deletes an old backup, then copies the file.
// Does nothing when no file exists at path. Raises the file utilities' errors.
void MakeBackup(const QString& path);

class TDataFiles {
  public:
    TDataFiles(TTableFile& folders, TTableFile& details, TUserDialogs& dialogs);

    void SetPaths(const QString& dataFile, const QString& detailFile);
    const QString& DataFilePath() const { return m_dataFile; }
    const QString& DetailFilePath() const { return m_detailFile; }

    // The data-changed flag.
    bool DataChanged() const { return m_dataChanged; }
    void SetDataChanged() { m_dataChanged = true; }
    void ClearDataChanged() { m_dataChanged = false; }

    // Whether the data counts as changed (the flag and the folders table's pending edit).
    bool IsDataChanged() const { return scrivello::IsDataChanged(m_folders, m_dataChanged); }

    // Loads both tables, offering the backup of a missing or unreadable file. Returns false
    // when the program must end. Raises when a backup cannot be copied.
    bool LoadDataFiles();

    // Posts pending edits and writes both files, each after refreshing its backup and
    // through a temporary file, so a failed save leaves the previous file complete. Clears
    // the data-changed flag once both files are written; raises the first failure.
    void SaveDataFiles();

    // Loads one table from its file; false when the read failed (the message is not shown).
    bool LoadFoldersFile();
    bool LoadDetailsFile();

  private:
    enum TOfferResult { orRestored, orEnd };
    struct TEntry {
        TTableFile& table;
        const QString& path;
    };

    bool LoadFile(const TEntry& entry);
    TOfferResult OfferBackup(const TEntry& entry, const QString& problem);
    void SaveFile(const TEntry& entry);

    TTableFile& m_folders;
    TTableFile& m_details;
    TUserDialogs& m_dialogs;
    QString m_dataFile;
    QString m_detailFile;
    bool m_dataChanged = false;
};

}  // namespace scrivello
