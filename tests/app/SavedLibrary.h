#pragma once
// A library of two fake tables saved again and again in one directory, each save with
// its own contents, and the check that tests of interrupted saves rely on: a fresh start
// finds both data files of one save, both backups of the save before, and no other file.

#include <gtest/gtest.h>

#include <QDir>

#include "app/AppTestSupport.h"
#include "app/DataFiles.h"
#include "app/FakeTableFile.h"
#include "app/SaveHistory.h"

namespace scrivello {

class TSavedLibrary {
  public:
    explicit TSavedLibrary(const QString& directory) : m_directory(directory + "/") {}

    QString DataPath() const { return m_directory + "mydata.data"; }
    QString DetailPath() const { return m_directory + "mydetails.data"; }
    QString DataBackup() const { return m_directory + "mydata.backup"; }
    QString DetailBackup() const { return m_directory + "mydetails.backup"; }

    // Save number save's contents: a few writes' worth of bytes, different for every save
    // and for the two tables.
    static QByteArray FoldersPayload(int save) { return QByteArray(150 * 1024, char('A' + save)); }
    static QByteArray DetailsPayload(int save) { return QByteArray(100 * 1024, char('a' + save)); }

    // Puts on disk what saves 1 to save leave there: the data files of the last, the
    // backups of the one before.
    void WriteSavesUpTo(int save) const {
        WriteBytes(DataPath(), FakeImage(FoldersPayload(save)));
        WriteBytes(DetailPath(), FakeImage(DetailsPayload(save)));
        WriteBytes(DataBackup(), FakeImage(FoldersPayload(save - 1)));
        WriteBytes(DetailBackup(), FakeImage(DetailsPayload(save - 1)));
    }

    // Saves save number save through fileSystem; raises what the save raises.
    void Save(int save, TFileSystem& fileSystem = SystemFileSystem()) {
        TDataFiles files(m_folders, m_details, m_dialogs, fileSystem);
        files.SetPaths(DataPath(), DetailPath());
        files.History().SetKeep(HistoryKeep);
        m_folders.Payload = FoldersPayload(save);
        m_details.Payload = DetailsPayload(save);
        files.SaveDataFiles();
    }

    // Starts as the program does through fileSystem, answering Yes to every backup question;
    // returns what the start returns and raises what it raises.
    bool StartRestoring(TFileSystem& fileSystem = SystemFileSystem()) {
        TFakeTableFile folders;
        TFakeTableFile details;
        TScriptedDialogs dialogs;
        dialogs.BackupAnswers = {mrYes, mrYes};
        TDataFiles files(folders, details, dialogs, fileSystem);
        files.SetPaths(DataPath(), DetailPath());
        return files.LoadDataFiles();
    }

    // Starts as the program does and checks what it finds: both data files of one save,
    // both backups of one earlier save (none after a single save), and no other file.
    // Sets save and backups to the numbers of the saves found (backups 0 for none).
    testing::AssertionResult StartFindsOneSave(int& save, int& backups) {
        TFakeTableFile folders;
        TFakeTableFile details;
        TScriptedDialogs dialogs;
        TDataFiles files(folders, details, dialogs);
        files.SetPaths(DataPath(), DetailPath());
        try {
            if (!files.LoadDataFiles()) return testing::AssertionFailure() << "start ended";
        } catch (const std::exception& error) {
            return testing::AssertionFailure() << "start failed: " << error.what();
        }
        save = SaveOf(folders.Payload, FoldersPayload);
        QStringList expected{"mydata.data", "mydetails.data"};
        if (save < 1 || SaveOf(details.Payload, DetailsPayload) != save) {
            return testing::AssertionFailure() << "data files of saves " << save << " and "
                                               << SaveOf(details.Payload, DetailsPayload);
        }
        backups = 0;
        if (QFile::exists(DataBackup()) || QFile::exists(DetailBackup())) {
            backups = SaveOf(FileBytes(DataBackup()), FoldersPayload);
            const int detailBackup = SaveOf(FileBytes(DetailBackup()), DetailsPayload);
            if (backups < 1 || backups >= save || detailBackup != backups) {
                return testing::AssertionFailure()
                       << "data files of save " << save << ", backups of saves " << backups
                       << " and " << detailBackup;
            }
            expected << "mydata.backup"
                     << "mydetails.backup";
        }
        expected.sort();
        const QStringList found =
            QDir(m_directory).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        if (found != expected) {
            return testing::AssertionFailure() << "files: " << found.join(", ").toStdString();
        }
        return testing::AssertionSuccess();
    }

    // How many earlier saves Save keeps in the history folder (0: none).
    int HistoryKeep = 0;

    QString HistoryPath(const QString& name) const { return m_directory + "history/" + name; }

    // The saves the history folder keeps as whole pairs, oldest first: each pair's save
    // number, or -1 for a pair whose files are of no save or of two different ones.
    QList<int> KeptSaves() const {
        TSaveHistory history(SystemFileSystem());
        history.SetPaths(DataPath(), DetailPath());
        QList<int> saves;
        for (const TEarlierPair& pair : history.Pairs()) {
            const int save = SaveOf(FileBytes(pair.FoldersPath), FoldersPayload);
            saves.append(save == SaveOf(FileBytes(pair.DetailsPath), DetailsPayload) ? save : -1);
        }
        return saves;
    }

    // The names of the files in the history folder.
    QStringList HistoryFiles() const {
        return QDir(m_directory + "history").entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

  private:
    // The payload of a fake table file, or the bytes themselves when it is none.
    static QByteArray FileBytes(const QString& path) {
        const QByteArray bytes = ReadBytes(path);
        return bytes.startsWith(kFakeSignature) ? bytes.mid(kFakeSignature.size()) : bytes;
    }
    // The number of the save whose payload this is, or -1.
    static int SaveOf(const QByteArray& payload, QByteArray (*payloadOf)(int)) {
        for (int save = 1; save < 10; ++save) {
            if (payload == payloadOf(save)) return save;
        }
        return -1;
    }

    QString m_directory;
    TFakeTableFile m_folders;
    TFakeTableFile m_details;
    TScriptedDialogs m_dialogs;
};

}  // namespace scrivello
