#pragma once
// The search of every folder: the rows of the detail rows table, whatever folder they
// belong to, that a search expression admits, each with its folder's name, in the order of
// the results grid (the details grid's order, then the folders grid's order of the folder
// names). It reads the stored records of both tables directly, so their cursors, their
// filters and what the grids show stay as they are. The results are copies; the caller
// owns them. FindInAllFolders and ChooseFoundRow are the search box's commands over it.
//
//   std::vector<TFoundRow> rows = SearchAllFolders(orbCards, orbMemos,
//                                                  "UPPER( TEXT ) LIKE UPPER( '*sun*' )");

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/CommandContext.h"
#include "store/orbMemTable.h"

namespace scrivello {

struct TFoundRow {
    TBookmark RowBookmark;  // the row in orbMemos
    std::int32_t Id = 0;
    bool TextIsNull = false;
    std::string Text;  // UTF-8
    std::int32_t FolderId = 0;
    std::string FolderName;  // UTF-8
};

// The rows of every folder that expression (a filter expression over the detail rows'
// fields, as the folder search builds it) admits; rows whose folder does not exist are left
// out. Raises the filter compiler's and evaluator's errors.
// REQUIRES: both tables are open; expression is not empty.
std::vector<TFoundRow> SearchAllFolders(TorbCustomMemTable& orbCards, TorbCustomMemTable& orbMemos,
                                        std::string_view expression);

// Enter in the search box with "All folders" on: the rows of every folder that contain
// searchText by the folder search's rule (SearchFilterExpression).
// REQUIRES: searchText is not empty.
std::vector<TFoundRow> FindInAllFolders(TCommandContext& context, const QString& searchText);

// A found row chosen: its folder becomes the current folder, the folder search for
// searchText is applied as Enter in the search box applies it, and the row becomes the
// detail rows' current record. A folder or row gone since the search is passed over.
void ChooseFoundRow(TCommandContext& context, const TFoundRow& row, const QString& searchText);

}  // namespace scrivello
