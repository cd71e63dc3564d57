#pragma once
// TSaveHistory: the earlier saves kept in the folder "history" beside the folders data file.
// A kept save is a pair of files, the folders file and the detail rows file as they were
// written by that save, named by its date and time and the data file's own name:
// "2026-12-13T08-15-02 mydata.data" and "2026-12-13T08-15-02 mydetails.data"; a second pair
// of the same second takes a number ("2026-12-13T08-15-02-2 mydata.data"). Pairs are put in
// place through the save's TFileCommit, so a cut-off save leaves whole pairs or none; the
// oldest pairs beyond the number to keep are removed after the save. The pair a save keeps
// shares its bytes with the data files it was (a hard link) where the file system allows. It
// reaches the files through the TFileSystem the caller owns; the data files (TDataFiles) own it.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

#include "app/FileSystem.h"

namespace scrivello {

class TFileCommit;

// One kept pair: its name (the date, time and number the two files start with), when it
// was saved and the paths of its two files.
struct TEarlierPair {
    QString Name;
    QDateTime SavedAt;
    QString FoldersPath;
    QString DetailsPath;
};

class TSaveHistory {
  public:
    explicit TSaveHistory(TFileSystem& fileSystem);

    void SetPaths(const QString& dataFile, const QString& detailFile);
    // How many pairs a save keeps; 0 keeps none (those there are stay).
    void SetKeep(int keep) { m_keep = keep; }
    int Keep() const { return m_keep; }
    // Whether saves keep pairs: a number to keep and two data files of different names.
    bool Enabled() const;
    // The file system the pairs are reached through.
    TFileSystem& FileSystem() const { return m_fileSystem; }
    // The history folder: "history" in the folder of the folders data file.
    QString Directory() const;

    // The whole pairs there are, oldest first. A file whose partner is missing (left by a
    // removal that was cut off) is no pair.
    std::vector<TEarlierPair> Pairs() const;
    // A name for a pair saved at savedAt that no file of the folder uses yet.
    QString NewName(const QDateTime& savedAt) const;
    // Whether the newest pair holds exactly these two images.
    bool NewestPairHolds(const QByteArray& folders, const QByteArray& details) const;
    // Stages the pair name with the two images into commit, creating the folder first. Where
    // the images are those of data files on disk (foldersFile, detailsFile), each pair file is
    // a second name of its data file, which saves replace but never write in place, and a
    // copy only where the file system cannot link. Raises "Cannot create folder" when the
    // folder cannot be made, else as TFileCommit.
    void StagePair(TFileCommit& commit, const QString& name, const QByteArray& folders,
                   const QByteArray& details, const QString& foldersFile = {},
                   const QString& detailsFile = {});
    // Removes the oldest pairs beyond the number to keep, and files left of pairs. A file that
    // cannot be removed stays for the next time.
    // REQUIRES: Keep() > 0.
    void Prune();
    // The files of the folder a save's commit may name: every pair file and the target of
    // every temporary file staged for one.
    QStringList OwnFiles() const;

  private:
    bool IsPairFile(const QString& fileName, QString& name, bool& isFolders) const;
    QString PathOf(const QString& name, bool folders) const;

    TFileSystem& m_fileSystem;
    QString m_dataFile;
    QString m_detailFile;
    int m_keep = 0;
};

}  // namespace scrivello
