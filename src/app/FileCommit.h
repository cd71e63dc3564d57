#pragma once
// TFileCommit: replaces several files as one unit. Each new content goes to a temporary
// file beside its target and is flushed to the disk; Commit then writes a commit record
// that names every staged file, renames each over its target and removes the record.
// A commit cut off once its record is in place is completed by CompleteInterruptedCommit
// at the next start; one cut off before leaves only temporary files, which
// RemoveTemporaryFiles clears. A target that is a symbolic link is written through to the
// file it points to. All file access goes through the TFileSystem the caller owns.
//
//   TFileCommit commit(fileSystem, recordPath);
//   commit.StageCopy(dataFile, backupFile);
//   commit.Stage(dataFile, [&](Stream& out) { table.WriteToStream(out); });
//   commit.Commit();  // both files change, or (after a restart) neither

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "app/FileSystem.h"
#include "store/Stream.h"

namespace scrivello {

class TFileCommit {
  public:
    // recordPath: where the commit record lies while the staged files are put in place.
    TFileCommit(TFileSystem& fileSystem, const QString& recordPath);

    // A commit that did not finish removes what it staged, unless it had begun putting
    // files in place: then its record and files stay for CompleteInterruptedCommit.
    ~TFileCommit();
    TFileCommit(const TFileCommit&) = delete;
    TFileCommit& operator=(const TFileCommit&) = delete;

    // Stages new content for the file at path, written by write into the stream.
    // Raises "Cannot create file", "Stream write error" with path and the system's reason.
    void Stage(const QString& path, const std::function<void(TStream&)>& write);

    // Stages a copy of the file source as the new content of path. Raises "Cannot open
    // file", "Stream read error" (source) or the errors of Stage (path).
    void StageCopy(const QString& source, const QString& path);

    // Stages the file source itself, without a copy, as the new content of path: a second
    // name of it (a hard link) beside path. For a file that is only ever replaced, never
    // written in place. Returns false, having staged nothing, when the file system cannot
    // link there; raises "Cannot create file" with path and the system's reason otherwise.
    bool StageLink(const QString& source, const QString& path);

    // Puts every staged file in place, in the order staged, as one unit. Raises the
    // failing step's error with the file and the system's reason.
    void Commit();

  private:
    struct TStaged {
        QString Temporary;
        QString Target;  // after following symbolic links
        QString Shown;   // the path as the caller named it, for messages
    };

    std::unique_ptr<TFile> CreateTemporary(const QString& target, const QString& shown,
                                           QString& temporary);
    void StageFile(const QString& path, std::unique_ptr<TFile>& file);
    void PlaceRecord();
    void SyncDirectories();

    TFileSystem& m_fileSystem;
    QString m_recordPath;
    QString m_recordTemporary;
    std::vector<TStaged> m_staged;
    bool m_recordPlaced = false;
    bool m_placing = false;  // a staged file is in place
    bool m_done = false;
};

// Follows the symbolic links at path to the file they lead to (which need not exist).
// Returns 0, or ELOOP for a chain that does not end.
int ResolveLinks(TFileSystem& fileSystem, const QString& path, QString& resolved);

// True when fileName is a temporary file of a commit staged for the file targetName.
bool IsTemporaryFileOf(const QString& fileName, const QString& targetName);

// Finishes the commit whose record lies at recordPath, if there is one: puts in place
// every staged file that is not yet, then removes the record. targets are the files the
// record may name (after following links); a record naming others, or damaged, raises.
void CompleteInterruptedCommit(TFileSystem& fileSystem, const QString& recordPath,
                               const QStringList& targets);

// Removes the temporary files of commits staged for targets, and nothing else.
void RemoveTemporaryFiles(TFileSystem& fileSystem, const QStringList& targets);

// path itself when nothing exists there, else the first of path.2, path.3, ... that is free.
QString UnusedName(TFileSystem& fileSystem, const QString& path);

// Renames the file target to keepAs (which must be free) and flushes the folder, so that the
// file keeps its bytes under the new name. Raises "Cannot create file" with keepAs and the
// system's reason.
void RenameAside(TFileSystem& fileSystem, const QString& target, const QString& keepAs);

// Puts content in the place of the file target (a path without symbolic links): content goes
// to a flushed temporary file beside it; the file at target is first renamed aside to keepAs
// (unless keepAs is empty); then the temporary file is renamed into place and the folder
// flushed. A crash or a failure at any step leaves the previous file (at target or keepAs) or
// the new one, never a part of one. Raises the failing step's error with the file (shown for
// target) and the system's reason; a temporary file that did not take its place is removed.
void ReplaceFile(TFileSystem& fileSystem, const QString& target, const QString& shown,
                 const QByteArray& content, const QString& keepAs);

}  // namespace scrivello
