/*
 * Keeps earlier saves in a history folder beside the data file as pairs of files, one for the
 * folders file and one for the detail rows file. Each file is named by a save stamp, an optional
 * number and the original file's name. Pairs lists complete pairs oldest first, NewName picks the
 * next pair's name, and NewestPairHolds tells whether the newest pair already equals the content.
 * StagePair adds both files to a TFileCommit, Prune removes surplus and lone files, and OwnFiles
 * names every pair file, temporary ones included. Each call reads the folder anew through
 * m_fileSystem.
 */
#include "app/SaveHistory.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <map>

#include "app/AppError.h"
#include "app/FileCommit.h"
#include "app/FileLocations.h"
#include "app/FileUtils.h"

namespace scrivello {

namespace {

// Hyphens stand in for colons in the time, and the stamp stops at seconds, so saves made in one
// second are told apart by a number.
const QString kStampFormat = QStringLiteral("yyyy-MM-ddTHH-mm-ss");
const QString kTemporaryTag = QStringLiteral(".scrivello-tmp.");

QString FileName(const QString& path) {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// A pair's name read back: its date and time and its number (1 for none).
struct TPairName {
    QDateTime SavedAt;
    int Number = 0;
};

bool ParsePairName(const QString& name, TPairName& parsed) {
    // The number has 1 to 9 digits with no leading zero, so it fits an int and "-0" or "-01" never
    // match. A missing number reads as 1, and the validity check rejects digit runs that are no
    // real date or time.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d)(?:-([1-9]\d{0,8}))?$)"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch()) return false;
    parsed.SavedAt = QDateTime::fromString(match.captured(1), kStampFormat);
    parsed.Number = match.hasCaptured(2) ? match.captured(2).toInt() : 1;
    return parsed.SavedAt.isValid() && parsed.Number >= 1;
}

// Pairs in the order they were saved.
bool Older(const TPairName& left, const TPairName& right) {
    return left.SavedAt != right.SavedAt ? left.SavedAt < right.SavedAt
                                         : left.Number < right.Number;
}

}  // namespace

TSaveHistory::TSaveHistory(TFileSystem& fileSystem) : m_fileSystem(fileSystem) {}

void TSaveHistory::SetPaths(const QString& dataFile, const QString& detailFile) {
    m_dataFile = dataFile;
    m_detailFile = detailFile;
}

bool TSaveHistory::Enabled() const {
    // Two files of one name could not be told apart in one folder.
    return m_keep > 0 && FileName(m_dataFile) != FileName(m_detailFile);
}

QString TSaveHistory::Directory() const {
    const QString folder = ExtractFileDir(m_dataFile);
    // With no folder in the data file's path, the history folder is relative; a folder ending in
    // '/' gets no second slash.
    if (folder.isEmpty()) return QStringLiteral("history");
    return folder.endsWith(QLatin1Char('/')) ? folder + QStringLiteral("history")
                                             : folder + QStringLiteral("/history");
}

QString TSaveHistory::PathOf(const QString& name, bool folders) const {
    return Directory() + QLatin1Char('/') + name + QLatin1Char(' ') +
           FileName(folders ? m_dataFile : m_detailFile);
}

bool TSaveHistory::IsPairFile(const QString& fileName, QString& name, bool& isFolders) const {
    for (const bool folders : {true, false}) {
        const QString suffix = QLatin1Char(' ') + FileName(folders ? m_dataFile : m_detailFile);
        TPairName parsed;
        if (fileName.endsWith(suffix) &&
            ParsePairName(fileName.left(fileName.size() - suffix.size()), parsed)) {
            name = fileName.left(fileName.size() - suffix.size());
            isFolders = folders;
            return true;
        }
    }
    return false;
}

std::vector<TEarlierPair> TSaveHistory::Pairs() const {
    std::map<QString, int> halves;  // bit 1: the folders file, bit 2: the detail rows file
    for (const QString& fileName : m_fileSystem.EntryNames(Directory())) {
        QString name;
        bool isFolders = false;
        if (IsPairFile(fileName, name, isFolders)) halves[name] |= isFolders ? 1 : 2;
    }
    std::vector<std::pair<TPairName, TEarlierPair>> pairs;
    for (const auto& [name, found] : halves) {
        TPairName parsed;
        // Only names that have both halves (bits 1 and 2, so 3) become pairs.
        if (found != 3 || !ParsePairName(name, parsed)) continue;
        pairs.push_back({parsed, {name, parsed.SavedAt, PathOf(name, true), PathOf(name, false)}});
    }
    // The map orders names as strings, where "stamp-10" comes before "stamp-9". Older sorts by
    // time and then by number, putting the unnumbered name first and 9 before 10.
    std::sort(pairs.begin(), pairs.end(),
              [](const auto& left, const auto& right) { return Older(left.first, right.first); });
    std::vector<TEarlierPair> result;
    result.reserve(pairs.size());
    for (auto& pair : pairs) result.push_back(std::move(pair.second));
    return result;
}

QString TSaveHistory::NewName(const QDateTime& savedAt) const {
    // A pair of the same second takes the number after the last one there, also where an
    // earlier number was removed, so that names keep the order of saving.
    const QString stamp = savedAt.toString(kStampFormat);
    int last = 0;
    for (const QString& fileName : m_fileSystem.EntryNames(Directory())) {
        QString name;
        bool isFolders = false;
        TPairName parsed;
        // A temporary file is counted under the name it will take, so a pair still being written
        // is not given the same name again.
        const qsizetype tag = fileName.indexOf(kTemporaryTag);
        if (IsPairFile(tag < 0 ? fileName : fileName.left(tag), name, isFolders) &&
            ParsePairName(name, parsed) && name.startsWith(stamp)) {
            last = std::max(last, parsed.Number);
        }
    }
    // For example, with "stamp" and "stamp-2" present, last is 2 and the new name is "stamp-3";
    // with no pair from that second, the bare stamp.
    return last == 0 ? stamp : stamp + QLatin1Char('-') + QString::number(last + 1);
}

bool TSaveHistory::NewestPairHolds(const QByteArray& folders, const QByteArray& details) const {
    const std::vector<TEarlierPair> pairs = Pairs();
    // pairs.back() is the newest pair, since Pairs sorts oldest first.
    if (pairs.empty()) return false;
    // Sizes that differ tell without reading.
    if (QFileInfo(pairs.back().FoldersPath).size() != folders.size() ||
        QFileInfo(pairs.back().DetailsPath).size() != details.size()) {
        return false;
    }
    QByteArray kept;
    return ReadWholeFile(m_fileSystem, pairs.back().FoldersPath, kept) == 0 && kept == folders &&
           ReadWholeFile(m_fileSystem, pairs.back().DetailsPath, kept) == 0 && kept == details;
}

void TSaveHistory::StagePair(TFileCommit& commit, const QString& name, const QByteArray& folders,
                             const QByteArray& details, const QString& foldersFile,
                             const QString& detailsFile) {
    const QString directory = Directory();
    if (!m_fileSystem.Status(directory).IsDirectory) {
        // Both helpers return an error number, nonzero on failure, which is raised before anything
        // is staged.
        if (const int error = MakeFolders(directory)) {
            throw EAppError(QStringLiteral("Cannot create folder %1. %2")
                                .arg(directory, SystemErrorText(error)));
        }
        // The new folder's name reaches the disk before files in it are counted on.
        if (const int error = m_fileSystem.SyncDirectory(ExtractFileDir(directory))) {
            throw EWriteError(FileErrorText(QString::fromLatin1(kStreamWriteError),
                                            ExtractFileDir(directory), error)
                                  .toStdString());
        }
    }
    for (const bool isFolders : {true, false}) {
        const QString& file = isFolders ? foldersFile : detailsFile;
        // When a source file is given and StageLink accepts it, that half needs no copy. Otherwise
        // the in-memory image is written, and the writer holds image by reference, so folders and
        // details must outlive its use.
        if (!file.isEmpty() && commit.StageLink(file, PathOf(name, isFolders))) continue;
        const QByteArray& image = isFolders ? folders : details;
        commit.Stage(PathOf(name, isFolders), [&image](TStream& out) {
            out.WriteBuffer(image.constData(), static_cast<std::size_t>(image.size()));
        });
    }
}

void TSaveHistory::Prune() {
    std::map<QString, QStringList> files;
    for (const QString& fileName : m_fileSystem.EntryNames(Directory())) {
        QString name;
        bool isFolders = false;
        if (IsPairFile(fileName, name, isFolders)) {
            files[name].append(Directory() + QLatin1Char('/') + fileName);
        }
    }
    std::vector<TEarlierPair> pairs = Pairs();
    // For example, with m_keep 3 and five complete pairs, surplus is 2 and the two oldest pairs
    // are removed.
    const std::size_t surplus =
        pairs.size() > static_cast<std::size_t>(m_keep) ? pairs.size() - m_keep : 0;
    QStringList doomed;
    for (std::size_t at = 0; at < surplus; ++at) {
        doomed << pairs[at].DetailsPath << pairs[at].FoldersPath;
    }
    for (const auto& [name, paths] : files) {
        // A name with one file only is a lone half, which Pairs never lists; it is removed too.
        if (paths.size() == 1) doomed << paths;
    }
    // Removal results are not checked, and the folder is synced only when something was removed.
    for (const QString& path : doomed) m_fileSystem.Remove(path);
    if (!doomed.isEmpty()) m_fileSystem.SyncDirectory(Directory());
}

QStringList TSaveHistory::OwnFiles() const {
    QStringList files;
    const QString directory = Directory() + QLatin1Char('/');
    for (const QString& fileName : m_fileSystem.EntryNames(Directory())) {
        const qsizetype tag = fileName.indexOf(kTemporaryTag);
        const QString target = tag < 0 ? fileName : fileName.left(tag);
        QString name;
        bool isFolders = false;
        if (!IsPairFile(target, name, isFolders)) continue;
        // A temporary file counts only when IsTemporaryFileOf ties it to its target. A pair file
        // and its temporary file give the same target, hence removeDuplicates.
        if (tag < 0 || IsTemporaryFileOf(fileName, target)) files.append(directory + target);
    }
    files.removeDuplicates();
    return files;
}

}  // namespace scrivello
