#include "app/DetailRows.h"

namespace scrivello {

void AppendDetailRow(DataSet& orbMemos) {
    orbMemos.Append();
}

int DeleteDetailRows(DataSet& orbMemos, const std::vector<Bookmark>& rows) {
    if (rows.empty()) return 0;
    // A pending new row or edit is settled first, as any move of the cursor does.
    orbMemos.CheckBrowseMode();
    orbMemos.DisableControls();
    int deleted = 0;
    try {
        for (const Bookmark& row : rows) {
            if (!orbMemos.BookmarkValid(row)) continue;
            orbMemos.GotoBookmark(row);
            orbMemos.Delete();
            ++deleted;
        }
    } catch (...) {
        orbMemos.EnableControls();
        throw;
    }
    orbMemos.EnableControls();
    return deleted;
}

}  // namespace scrivello
