#pragma once
// What a table needs from a stream format to save itself to, or load itself from, a file or
// a stream. The table knows formats only through this interface; the concrete formats (the
// format layer) implement it. The caller owns the format and the streams.

#include <memory>
#include <string>

#include "store/Stream.h"

namespace scrivello {

class TorbCustomMemTable;

class TStreamFormatBase {
  public:
    virtual ~TStreamFormatBase() = default;

    // The file a save writes to: created (an existing one emptied) or, when the format
    // appends, opened for reading and writing, others may read but not write, at its end.
    virtual std::unique_ptr<TStream> OpenSaveFile(const std::string& fileName) = 0;
    // The file a load reads: opened for reading, others may read but not write.
    virtual std::unique_ptr<TStream> OpenLoadFile(const std::string& fileName) = 0;
    // One save run of the table into the stream (outer stream set, begin, save, end).
    virtual void RunSave(TorbCustomMemTable& table, TStream& stream) = 0;
    // One load run of the table from the stream.
    virtual void RunLoad(TorbCustomMemTable& table, TStream& stream) = 0;
};

}  // namespace scrivello
