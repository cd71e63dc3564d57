#pragma once
// TTableFile: what the application shell needs of one data table to keep it in a file.
// The main window adapts its tables to it; tests use fakes that fail on demand.

#include <QString>

#include "store/Stream.h"

namespace scrivello {

class TTableFile {
  public:
    virtual ~TTableFile() = default;

    // Closes the table (emptying it) and loads it from the stream, which holds a whole file's
    // bytes; raises on any failure.
    virtual void ReadFromStream(TStream& stream) = 0;

    // Closes the table and opens it empty, with the program's own field definitions.
    virtual void StartEmpty() = 0;

    // Writes the whole table image into the stream; raises on any failure.
    virtual void WriteToStream(TStream& stream) = 0;

    // True when the table is in edit or insert mode.
    virtual bool IsEditing() const = 0;

    // True when a field of the current record has a change that is not posted.
    virtual bool IsModified() const = 0;

    // Posts the pending edit or insert; raises when the record is refused.
    virtual void Post() = 0;
};

// Whether the data counts as changed: the folders table has an unposted field change,
// or the data-changed flag is set, or the folders table is in edit or insert mode.
inline bool IsDataChanged(const TTableFile& folders, bool dataChangedFlag) {
    return folders.IsModified() || dataChangedFlag || folders.IsEditing();
}

}  // namespace scrivello
