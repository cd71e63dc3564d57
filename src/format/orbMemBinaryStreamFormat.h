#pragma once
// The binary table format: a four-byte signature, the format version, the field and index
// definitions, an optional data-type header and the records with their statuses, null flags
// and older versions, all as tagged items (orbItemStream.h). TorbCustomBinaryStreamFormat
// fills in the framework's definition and record steps; TorbBinaryStreamFormat only
// publishes. The reader accepts every version from 100 up (above 251 read as 251).

#include <memory>
#include <optional>
#include <string_view>

#include "format/orbCustomStreamFormat.h"
#include "format/orbItemStream.h"

namespace scrivello {

// The version the writer puts after the signature.
inline constexpr int kBinaryFormatVersion = 251;

// The name written for a field type ("AutoInc", "String", ...).
std::string_view BinaryTypeName(TFieldType type);
// The type of a name (compared byte for byte) when a reader accepts it; nothing otherwise.
std::optional<TFieldType> AcceptedBinaryType(std::string_view name);
// The name written for a field kind ("Data", "Calculated", ...).
std::string_view BinaryKindName(TFieldKind kind);
// The kind of a name; fkData for a name not in the table.
TFieldKind BinaryKindFromName(std::string_view name);

class TorbCustomBinaryStreamFormat : public TorbCustomStreamFormat {
  public:
    TorbCustomBinaryStreamFormat();
    ~TorbCustomBinaryStreamFormat() override;

    std::string Version() const override { return "3.00"; }

    int BufferSize() const { return m_bufferSize; }
    // A value below 16384 is stored as 16384.
    void SetBufferSize(int value) {
        m_bufferSize = value < kMinBufferSize ? kMinBufferSize : value;
    }

    TorbStreamFormatOptions sfUsingIndex{sfSaveUsingIndex};
    TorbStreamFormatOptions sfDataTypeHeader{sfSaveDataTypeHeader, sfLoadDataTypeHeader};

    void BeginSave(TorbStreamTable& table) override;
    void WriteDefinitions(TorbStreamTable& table) override;
    void WriteRecords(TorbStreamTable& table) override;
    void EndSave(TorbStreamTable& table) override;
    // Load position i goes to the table's field i: records are matched by position.
    void MapLoadField(TorbStreamTable& table, const std::string& name, int stage, int& entry,
                      int position, int count) override;
    void BeginLoad(TorbStreamTable& table) override;
    void ReadDefinitions(TorbStreamTable& table) override;
    void ReadRecords(TorbStreamTable& table) override;
    void EndLoad(TorbStreamTable& table) override;

    // The version of the stream being read (valid during a load run).
    int FileVersion() const { return m_fileVersion; }

  private:
    void WriteValue(TorbStreamTable& table, int field, TFieldType type);
    void ReadValue(TorbStreamTable& table, int field, TFieldType type);
    void SkipValue(int position);
    void ReadRecordVersion(TorbStreamTable& table, TorbRecord* record, bool first,
                           const std::vector<TFieldType>& types);
    void ReadFieldDefinitions(TorbStreamTable& table);
    void ReadIndexDefinitions(TorbStreamTable& table);

    int m_bufferSize = kMinBufferSize;
    std::unique_ptr<TorbItemWriter> m_writer;
    std::unique_ptr<TorbItemReader> m_reader;
    int m_fileVersion = kBinaryFormatVersion;
    std::int64_t m_streamSize = 0;
    bool m_indexDefsApplied = false;
    bool m_fieldEntriesRead = false;
    bool m_hasHeader = false;
    std::vector<int> m_headerTypes;
    std::string m_text;  // each text value on loading, its memory reused
};

class TorbBinaryStreamFormat : public TorbCustomBinaryStreamFormat {};

}  // namespace scrivello
