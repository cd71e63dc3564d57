#pragma once
// The earlier saves as the user sees them: each kept pair (TSaveHistory) with its date and
// time, its number of folders and of rows, or why it cannot be restored; and one pair read
// into tables of its own (TEarlierSaveTables), read-only, to show its folders and rows and
// to search them. Pairs are read with the data files' own reader, so a history file is
// judged as a data file would be. The library (TLibrary) hands them out; the caller owns
// what it gets.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

#include "app/LibraryFolders.h"
#include "app/MemTableFile.h"
#include "app/SaveHistory.h"
#include "db/DataSource.h"
#include "format/orbMemBinaryStreamFormat.h"
#include "store/orbMemTable.h"

namespace scrivello {

// One kept save in the list; a damaged one says why and cannot be restored.
struct TEarlierSave {
    QString Name;  // the pair's name (TEarlierPair::Name)
    QDateTime SavedAt;
    int Folders = 0;
    int Rows = 0;
    QString Problem;  // empty for a save that reads whole
    bool Damaged() const { return !Problem.isEmpty(); }
};

// The two tables of one earlier save.
class TEarlierSaveTables {
  public:
    TEarlierSaveTables();
    TEarlierSaveTables(const TEarlierSaveTables&) = delete;
    TEarlierSaveTables& operator=(const TEarlierSaveTables&) = delete;

    // Reads one table from the image of its file in a pair, the folders first; raises what
    // the reader raises.
    void ReadFolders(const QByteArray& image);
    void ReadDetails(const QByteArray& image);

    int FolderCount();
    int RowCount();
    // The folders' names in the folders grid's order.
    QStringList FolderNames();
    // The texts of the rows of the folder at index (of FolderNames) in the details grid's
    // order; with a search text only those the search box would show.
    QStringList Rows(int folder, const QString& searchText);

    // Declared in this order so that the detail table lets go of its source first.
    TorbMemTable Cards;
    TDataSource CardsSource{&Cards};
    TorbMemTable Memos;

  private:
    const std::vector<TStoredFolder>& Folders();

    TorbBinaryStreamFormat m_format;
    TMemTableFile m_cardsFile;
    TMemTableFile m_memosFile;
    std::vector<TStoredFolder> m_folders;
    bool m_foldersRead = false;
};

// Reads the images of pair's two files through the history's file system. False, with
// problem set to what the user is told, when a file cannot be read or fails the format's
// checks (tables then holds what was read of it).
bool ReadEarlierPair(const TSaveHistory& history, const TEarlierPair& pair, QByteArray& folders,
                     QByteArray& details, TEarlierSaveTables& tables, QString& problem);

// Every kept save, newest first, each read to count its folders and rows; damaged ones are
// listed with their problem.
std::vector<TEarlierSave> ListEarlierSaves(const TSaveHistory& history);

}  // namespace scrivello
