#pragma once
// TMemTableFile: a memory table kept in a data file through a stream format, as the data
// files see it (TTableFile). The library (TLibrary) owns the table and the format.

#include <functional>

#include "app/TableFile.h"

namespace scrivello {

class TorbMemTable;
class TStreamFormatBase;

class TMemTableFile : public TTableFile {
  public:
    // define gives the closed table the program's own field definitions.
    TMemTableFile(TorbMemTable& table, TStreamFormatBase& format,
                  std::function<void(TorbMemTable&)> define);

    void ReadFromStream(TStream& stream) override;
    void StartEmpty() override;
    void WriteToStream(TStream& stream) override;
    bool IsEditing() const override;
    bool IsModified() const override;
    void Post() override;

  private:
    TorbMemTable& m_table;
    TStreamFormatBase& m_format;
    std::function<void(TorbMemTable&)> m_define;
};

}  // namespace scrivello
