#include "app/DetailRows.h"

#include <string_view>
#include <unordered_set>

namespace scrivello {
namespace {

std::string_view BytesOf(const TBookmark& bookmark) {
    return {reinterpret_cast<const char*>(bookmark.Data()), bookmark.Size()};
}

}  // namespace

void AppendDetailRow(TDataSet& orbMemos) {
    orbMemos.Append();
}

int DeleteDetailRows(TDataSet& orbMemos, const std::vector<TBookmark>& rows) {
    if (rows.empty()) return 0;
    // A pending new row or edit is settled first, as any move of the cursor does.
    orbMemos.CheckBrowseMode();
    // The rows go in one pass over the table in its order rather than by a search for each
    // bookmark, so the cost follows the table once plus the rows deleted.
    std::unordered_set<std::string_view> chosen;
    std::string_view lastListed;
    for (const TBookmark& row : rows) {
        if (!orbMemos.BookmarkValid(row)) continue;
        chosen.insert(BytesOf(row));
        lastListed = BytesOf(row);
    }
    orbMemos.DisableControls();
    std::size_t deleted = 0;
    try {
        // The cursor ends where deleting the rows one by one in the listed order leaves it: on
        // the first remaining row after the last one listed, or else on the last remaining row.
        bool lastListedGone = false;
        TBookmark landing;
        if (!chosen.empty()) orbMemos.First();
        while (deleted < chosen.size() && !orbMemos.Eof()) {
            const TBookmark current = orbMemos.GetBookmark();
            const std::string_view bytes = BytesOf(current);
            if (chosen.count(bytes) != 0) {
                lastListedGone = lastListedGone || bytes == lastListed;
                orbMemos.Delete();
                ++deleted;
                continue;
            }
            if (lastListedGone && landing.IsEmpty()) landing = current;
            orbMemos.Next();
        }
        if (!landing.IsEmpty()) orbMemos.GotoBookmark(landing);
    } catch (...) {
        orbMemos.EnableControls();
        throw;
    }
    orbMemos.EnableControls();
    return static_cast<int>(deleted);
}

}  // namespace scrivello
