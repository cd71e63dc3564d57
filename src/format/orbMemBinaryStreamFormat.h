#pragma once
// The binary table format: a four-byte signature, the format version, the field and index
// definitions, an optional data-type header and the records with their statuses, null flags
// and older versions, all as tagged items (ItemStream.h). TorbCustomBinaryStreamFormat
// fills in the framework's definition and record steps; TorbBinaryStreamFormat only
// publishes. The reader accepts every version from 100 up (above 251 read as 251).

#include <memory>
#include <optional>
#include <string_view>

#include "format/ItemStream.h"
#include "format/orbCustomStreamFormat.h"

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
// Whether a value of the type travels as 8-bit text: raw bytes, and wide text as its UTF-8
// bytes.
bool TravelsAsAnsiText(TFieldType type);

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

    void BeginSave(TStreamTable& table) override;
    void WriteDefinitions(TStreamTable& table) override;
    void WriteRecords(TStreamTable& table) override;
    void EndSave(TStreamTable& table) override;
    // Load position i goes to the table's field i: records are matched by position.
    void MapLoadField(TStreamTable& table, const std::string& name, int stage, int& entry,
                      int position, int count) override;
    void BeginLoad(TStreamTable& table) override;
    void ReadDefinitions(TStreamTable& table) override;
    void ReadRecords(TStreamTable& table) override;
    void EndLoad(TStreamTable& table) override;

    // The version of the stream being read (valid during a load run).
    int FileVersion() const { return m_fileVersion; }

  private:
    void WriteValue(TStreamTable& table, int field, TFieldType type);
    void ReadValue(TStreamTable& table, int field, TFieldType type);
    // A value put straight into the record, with the bytes the field would store.
    void ReadDirectValue(TStreamTable& table, TRecord* record, const TDirectField& direct);
    // Which load positions take their values straight into the record (m_direct).
    void ChooseDirectFields(TStreamTable& table);
    void SkipValue(int position);
    void ReadRecordVersion(TStreamTable& table, TRecord* record, bool first);
    void ReadFieldDefinitions(TStreamTable& table);
    void ReadIndexDefinitions(TStreamTable& table);

    int m_bufferSize = kMinBufferSize;
    std::unique_ptr<TItemWriter> m_writer;
    std::unique_ptr<TItemReader> m_reader;
    int m_fileVersion = kBinaryFormatVersion;
    std::int64_t m_streamSize = 0;
    bool m_indexDefsApplied = false;
    bool m_fieldEntriesRead = false;
    bool m_hasHeader = false;
    std::vector<int> m_headerTypes;
    std::string m_text;  // each text value on loading, its memory reused
    // Per load position while records are read: the field's type, and where a value goes
    // straight into the record (Type ftUnknown: through the field).
    std::vector<TFieldType> m_loadTypes;
    std::vector<TDirectField> m_direct;
};

class TorbBinaryStreamFormat : public TorbCustomBinaryStreamFormat {};

}  // namespace scrivello
