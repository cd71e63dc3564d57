#pragma once
// The row commands of the details grid, below any widget: New Row's append and the deletion
// of a set of rows. They work on the detail rows table (orbMemos of TLibrary), whose
// new-record event ties every new row to the current folder.

#include <vector>

#include "db/DataSet.h"

namespace scrivello {

// New Row: appends a record to the detail rows table; it stays in insert mode for its text.
void AppendDetailRow(TDataSet& orbMemos);

// Delete Row(s): deletes the records of the bookmarks, without a question. The observers
// see one change at the end. Bookmarks of records that are gone already are passed over.
// Returns how many records were deleted.
int DeleteDetailRows(TDataSet& orbMemos, const std::vector<TBookmark>& rows);

}  // namespace scrivello
