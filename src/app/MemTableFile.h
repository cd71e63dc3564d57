#pragma once
// TMemTableFile: a memory table kept in a data file through a stream format, as the data
// files see it (TTableFile). The main window owns the table and the format.

#include "app/TableFile.h"

namespace scrivello {

class TorbMemTable;
class TStreamFormatBase;

class TMemTableFile : public TTableFile {
  public:
    TMemTableFile(TorbMemTable& table, TStreamFormatBase& format);

    void ReadFromFile(const QString& path) override;
    void WriteToStream(TStream& stream) override;
    bool IsEditing() const override;
    bool IsModified() const override;
    void Post() override;

  private:
    TorbMemTable& m_table;
    TStreamFormatBase& m_format;
};

}  // namespace scrivello
