#pragma once
// The two tables of the library and how they hang together: the folders table
// (FOLDER_ID, NAME, DATE_CREATED) and the detail rows table (ID, FOLDER_ID, TEXT), the
// detail of the folders on FOLDER_ID. The library (TLibrary) owns the tables and the data source;
// these functions only set them up.

#include "db/DataSource.h"
#include "store/orbMemTable.h"

namespace scrivello {

// The storage policy of both tables: a text takes the room of its own characters in a block
// of its own, not the room of the longest text a row may hold. The files do not depend on it.
inline constexpr TorbPerformance kLibraryPerformance = mtpfSmall;

// Gives the folders table its field definitions and storage policy.
// REQUIRES: the table is closed.
void DefineFoldersTable(TorbMemTable& orbCards);

// Gives the detail rows table its field definitions and storage policy and links it to the
// folders table through cardsSource (which must show orbCards) on FOLDER_ID.
// REQUIRES: the table is closed.
void DefineDetailsTable(TorbMemTable& orbMemos, TDataSource& cardsSource);

// Locates the folders table's current FOLDER_ID again, so that the table and its detail
// rows are positioned on that folder; nothing when there is no current folder.
void LocateCurrentFolder(TorbMemTable& orbCards);

}  // namespace scrivello
