#pragma once
// The library's folders with all their rows, as export and the earlier saves show them: the
// folders in the folders grid's order, each with every row (a search hides none) in the
// details grid's order. It reads the stored records of both tables directly, so their
// cursors and what the grids show stay as they are.

#include <optional>
#include <vector>

#include "app/LibraryExport.h"
#include "store/orbMemTable.h"

namespace scrivello {

// One folder with its FOLDER_ID.
struct TStoredFolder {
    int Id = 0;
    TExportFolder Folder;
};

// Every folder of orbCards, or only the one whose FOLDER_ID is onlyFolder, with its rows
// from orbMemos.
// REQUIRES: both tables are open.
std::vector<TStoredFolder> LibraryFolders(TorbMemTable& orbCards, TorbMemTable& orbMemos,
                                          std::optional<int> onlyFolder = std::nullopt);

}  // namespace scrivello
