/*
 * Loads the earlier saves kept by the history into separate in-memory copies of the folders and
 * detail rows tables so they can be inspected. TEarlierSaveTables defines and opens both tables in
 * its constructor, fills each from a file image through a TTableFile adapter, and caches the
 * folder list built from both tables until the next read. ReadEarlierPair reads the folders file
 * of one pair and then its details file, turning a failed read or a rejected image into a message
 * instead of raising. ListEarlierSaves does this for every pair, in the reverse of the order Pairs
 * gives, to count folders and rows.
 */
#include "app/EarlierSaves.h"

#include <cerrno>
#include <new>

#include "app/AllFoldersSearch.h"
#include "app/FileUtils.h"
#include "app/LibraryTables.h"
#include "app/SearchBox.h"
#include "format/MemoryViewStream.h"

namespace scrivello {

namespace {

const QString kSCannotOpen = QStringLiteral("Cannot open data file %1. %2");
const QString kSDamaged = QStringLiteral("Cannot load data file %1. It appears to be corrput.");

void ReadImage(TTableFile& table, const QByteArray& image) {
    TMemoryViewStream stream(std::string_view(image.constData(), image.size()));
    table.ReadFromStream(stream);
}

}  // namespace

TEarlierSaveTables::TEarlierSaveTables()
    : m_cardsFile(Cards, m_format, [](TorbMemTable& table) { DefineFoldersTable(table); }),
      m_memosFile(Memos, m_format,
                  [this](TorbMemTable& table) { DefineDetailsTable(table, CardsSource); }) {
    DefineFoldersTable(Cards);
    DefineDetailsTable(Memos, CardsSource);
    Cards.Open();
    Memos.Open();
}

void TEarlierSaveTables::ReadFolders(const QByteArray& image) {
    // Any new image makes the cached folder list stale. Clearing it makes Folders() rebuild the
    // list from the current table contents.
    m_folders.clear();
    m_foldersRead = false;
    ReadImage(m_cardsFile, image);
}

void TEarlierSaveTables::ReadDetails(const QByteArray& image) {
    // LibraryFolders reads both tables, so a details read invalidates the cache too.
    m_folders.clear();
    m_foldersRead = false;
    ReadImage(m_memosFile, image);
}

const std::vector<TStoredFolder>& TEarlierSaveTables::Folders() {
    if (!m_foldersRead) {
        m_folders = LibraryFolders(Cards, Memos);
        m_foldersRead = true;
    }
    return m_folders;
}

int TEarlierSaveTables::FolderCount() {
    int count = 0;
    Cards.ForEachRecord(THiddenRecords::Visit,
                        [&count](const TBookmark&) { return ++count, true; });
    return count;
}

int TEarlierSaveTables::RowCount() {
    int count = 0;
    Memos.ForEachRecord(THiddenRecords::Visit,
                        [&count](const TBookmark&) { return ++count, true; });
    return count;
}

QStringList TEarlierSaveTables::FolderNames() {
    QStringList names;
    for (const TStoredFolder& folder : Folders()) names.append(folder.Folder.Name);
    return names;
}

QStringList TEarlierSaveTables::Rows(int folder, const QString& searchText) {
    const std::vector<TStoredFolder>& folders = Folders();
    // An index outside the folder list gives an empty list rather than raising.
    if (folder < 0 || folder >= static_cast<int>(folders.size())) return {};
    const TStoredFolder& chosen = folders[static_cast<std::size_t>(folder)];
    if (searchText.isEmpty()) return chosen.Folder.Rows;
    // The search box's own rule, over this save's rows.
    QStringList rows;
    // The search runs over all folders with the live search box's expression, limited by the TEXT
    // field's size. Only rows whose folder id matches the chosen folder are kept.
    const std::string expression =
        SearchFilterExpression(searchText, Memos.FieldByName("TEXT").Size());
    for (const TFoundRow& found : SearchAllFolders(Cards, Memos, expression)) {
        if (found.FolderId == chosen.Id) rows.append(QString::fromStdString(found.Text));
    }
    return rows;
}

bool ReadEarlierPair(const TSaveHistory& history, const TEarlierPair& pair, QByteArray& folders,
                     QByteArray& details, TEarlierSaveTables& tables, QString& problem) {
    const auto read = [&](const QString& path, QByteArray& image,
                          void (TEarlierSaveTables::*readTable)(const QByteArray&)) {
        // A nonzero error code means the file could not be read at all. The message then carries
        // the system's reason.
        if (const int error = ReadWholeFile(history.FileSystem(), path, image)) {
            problem = kSCannotOpen.arg(path, SystemErrorText(error));
            return false;
        }
        try {
            (tables.*readTable)(image);
            return true;
        } catch (const std::bad_alloc&) {
            problem = kSCannotOpen.arg(path, SystemErrorText(ENOMEM));
        } catch (const std::exception&) {
            problem = kSDamaged.arg(path);
        }
        return false;
    };
    // Because of &&, the details file is not read once the folders file fails, and problem keeps
    // that first failure.
    return read(pair.FoldersPath, folders, &TEarlierSaveTables::ReadFolders) &&
           read(pair.DetailsPath, details, &TEarlierSaveTables::ReadDetails);
}

std::vector<TEarlierSave> ListEarlierSaves(const TSaveHistory& history) {
    std::vector<TEarlierSave> saves;
    const std::vector<TEarlierPair> pairs = history.Pairs();
    for (auto pair = pairs.rbegin(); pair != pairs.rend(); ++pair) {
        // A pair that cannot be read is still listed, with both counts left at 0 and Problem
        // holding the message.
        TEarlierSave save{pair->Name, pair->SavedAt, 0, 0, {}};
        QByteArray folders, details;
        // Fresh tables for each pair mean no rows or cached folders carry over from one save to
        // the next.
        TEarlierSaveTables tables;
        if (ReadEarlierPair(history, *pair, folders, details, tables, save.Problem)) {
            save.Folders = tables.FolderCount();
            save.Rows = tables.RowCount();
        }
        saves.push_back(save);
    }
    return saves;
}

}  // namespace scrivello
