#pragma once
// TorbBlobStream: a byte stream over one blob field of a table's current record. Reading
// starts from the record's own block or the stored record's block; writing collects the new
// content, which becomes the record's own block when the stream is released (or Commit runs).
// The stream borrows the table and field; it must not outlive the table's editing state.
//
//   TorbBlobStream blob(table.FieldByName("DATA"), bmWrite);   // table in edit or insert
//   blob.WriteBuffer(bytes.data(), bytes.size());
//   // released: the record holds the bytes, the field is marked modified

#include <exception>
#include <functional>
#include <string>

#include "store/Stream.h"

namespace scrivello {

class TField;
class TorbCustomMemTable;
struct TRecord;

enum TBlobStreamMode : std::uint8_t { bmRead, bmWrite, bmReadWrite };

// Receives errors raised while a modified blob stream is released (they are not raised).
using TApplicationErrorHandler = std::function<void(const std::exception& error)>;
void SetApplicationErrorHandler(TApplicationErrorHandler handler);

class TorbBlobStream : public TStream {
  public:
    // REQUIRES: field belongs to an open TorbCustomMemTable. Write modes need the edit or
    // insert state ("Dataset is not in edit mode.") and a writable field ("Field %s is read only").
    TorbBlobStream(TField& field, TBlobStreamMode mode);
    ~TorbBlobStream() override;

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    void SetSize(std::int64_t size) override;

    bool Modified() const { return m_modified; }
    // Stores the content into the record now when modified (the release does it otherwise).
    void Commit();
    const std::string& Content() const { return m_data; }

  private:
    TorbCustomMemTable& m_table;
    TField& m_field;
    TBlobStreamMode m_mode;
    TRecord* m_record = nullptr;
    std::string m_data;
    std::int64_t m_position = 0;
    bool m_modified = false;
};

}  // namespace scrivello
