/*
 * Writes a table as tagged items and translates field types and kinds to and from their written
 * names. The save steps are overridden to write, through a TItemWriter made in BeginSave and
 * flushed in EndSave, a signature and version, field and index definition lists, an optional type
 * header and one list per record of change status, null flags and values. Load fields map by
 * position.
 */
#include "format/orbMemBinaryStreamFormat.h"

#include <array>

#include "format/CleanupSteps.h"
#include "store/Record.h"

namespace scrivello {

namespace {

// Indexed by TFieldType value, so the order must follow the enum; BinaryTypeName uses a type
// directly as the index.
constexpr std::array<std::string_view, kFieldTypeCount> kTypeNames = {
    "Unknown",     "String",       "SmallInt",   "Integer",    "Word",     "Boolean",    "Float",
    "Currency",    "BCD",          "Date",       "Time",       "DateTime", "Bytes",      "VarBytes",
    "AutoInc",     "Blob",         "Memo",       "Graphic",    "FmtMemo",  "ParadoxOle", "dBaseOle",
    "TypedBinary", "Cursor",       "FixedChar",  "WideString", "LargeInt", "ADT",        "Array",
    "Reference",   "DataSet",      "HugeBlob",   "HugeClob",   "Variant",  "Interface",  "Dispatch",
    "Guid",        "SQLTimeStamp", "FMTBcdField"};

constexpr std::array<std::string_view, 5> kKindNames = {"Data", "Calculated", "Lookup",
                                                        "InternalCalc", "Aggregate"};

}  // namespace

std::string_view BinaryTypeName(TFieldType type) {
    // A value at or past kFieldTypeCount gives an empty name.
    return type < kFieldTypeCount ? kTypeNames[type] : std::string_view{};
}

std::optional<TFieldType> AcceptedBinaryType(std::string_view name) {
    for (int i = 0; i < kFieldTypeCount; ++i) {
        const auto type = static_cast<TFieldType>(i);
        // A known name of an unsupported type is rejected like an unknown one.
        if (kTypeNames[i] == name && IsSupportedFieldType(type)) return type;
    }
    return std::nullopt;
}

std::string_view BinaryKindName(TFieldKind kind) {
    // An out-of-range kind is written as Data, and BinaryKindFromName reads any unknown name as
    // fkData.
    return kind < kKindNames.size() ? kKindNames[kind] : kKindNames[fkData];
}

// These types go through WriteAnsiString with GetText's text, checked before WriteValue looks at
// any other type.
bool TravelsAsAnsiText(TFieldType type) {
    switch (type) {
        case ftWideString:
        case ftBytes:
        case ftVarBytes:
        case ftBlob:
        case ftGraphic:
        case ftParadoxOle:
        case ftDBaseOle:
        case ftTypedBinary:
        case ftOraBlob:
            return true;
        default:
            return false;
    }
}

TFieldKind BinaryKindFromName(std::string_view name) {
    for (std::size_t i = 0; i < kKindNames.size(); ++i)
        if (kKindNames[i] == name) return static_cast<TFieldKind>(i);
    return fkData;
}

TorbCustomBinaryStreamFormat::TorbCustomBinaryStreamFormat() = default;
TorbCustomBinaryStreamFormat::~TorbCustomBinaryStreamFormat() = default;

void TorbCustomBinaryStreamFormat::MapLoadField(TStreamTable&, const std::string&, int, int& entry,
                                                int position, int) {
    // The file's n-th field goes to the table's n-th field; SelectLoadFields drops positions past
    // the field count.
    entry = position;
}

// ---- saving

void TorbCustomBinaryStreamFormat::BeginSave(TStreamTable& table) {
    // The base step runs first because it chooses, truncates or positions the work stream the
    // writer wraps; signature and version then open the output.
    TorbCustomStreamFormat::BeginSave(table);
    m_writer = std::make_unique<TItemWriter>(*WorkStream(), m_bufferSize);
    m_writer->WriteSignature();
    m_writer->WriteInteger(kBinaryFormatVersion);
}

void TorbCustomBinaryStreamFormat::WriteDefinitions(TStreamTable& table) {
    TItemWriter& w = *m_writer;
    w.WriteListBegin();
    if (HasOption(sfSaveDef)) {
        const bool withKind = HasOption(sfSaveFieldKind);
        // Only saved fields are described, in table order, ten items each; without sfSaveFieldKind
        // every kind is written as Data.
        for (const int field : SaveMap()) {
            if (field < 0) continue;
            const TStreamFieldInfo info = table.FieldInfo(field);
            w.WriteString(info.FieldName);
            w.WriteString(BinaryTypeName(info.DataType));
            w.WriteInteger(info.Size);
            w.WriteString(info.DisplayName);
            w.WriteString(info.EditMask);
            w.WriteInteger(info.DisplayWidth);
            w.WriteBoolean(info.Required);
            w.WriteBoolean(info.ReadOnly);
            w.WriteString(withKind ? BinaryKindName(info.Kind) : BinaryKindName(fkData));
            w.WriteString(info.DefaultExpression);
        }
    }
    // Both lists are written even when empty, so the structure is the same whatever the options.
    w.WriteListEnd();
    w.WriteListBegin();
    if (HasOption(sfSaveIndexDef)) {
        for (const TStreamIndexInfo& index : table.IndexDefList()) {
            w.WriteString(index.Name);
            w.WriteString(index.Fields);
            w.WriteString(index.Name.empty() && index.Primary ? std::string("<Primary>")
                                                              : index.Name);
            w.WriteBoolean(index.Descending);
            w.WriteBoolean(index.CaseInsensitive);
            w.WriteBoolean(index.NonMaintained);
            w.WriteBoolean(index.Unique);
        }
    }
    w.WriteListEnd();
}

void TorbCustomBinaryStreamFormat::WriteValue(TStreamTable& table, int field, TFieldType type) {
    TItemWriter& w = *m_writer;
    if (TravelsAsAnsiText(type)) {
        w.WriteAnsiString(table.GetText(field));
        return;
    }
    switch (type) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftAutoInc:
            w.WriteInteger(table.GetInteger(field));
            break;
        case ftBoolean:
            w.WriteBoolean(table.GetBoolean(field));
            break;
        case ftFloat:
        case ftDate:
        case ftTime:
        case ftDateTime:
        case ftLargeint:
            w.WriteFloat(table.GetFloat(field));
            break;
        case ftCurrency:
        case ftBCD:
            // The scaled integer is divided back: 123456 becomes 12.3456.
            w.WriteFloat(static_cast<double>(table.GetCurrency(field)) / 10000.0);
            break;
        default:
            w.WriteString(table.GetText(field));
            break;
    }
}

void TorbCustomBinaryStreamFormat::WriteRecords(TStreamTable& table) {
    TItemWriter& w = *m_writer;
    std::vector<int> fields;
    std::vector<TFieldType> types;
    for (const int field : SaveMap()) {
        if (field < 0) continue;
        fields.push_back(field);
        types.push_back(table.FieldInfo(field).DataType);
    }
    // The header repeats the saved field count and each field's numeric type.
    if (sfDataTypeHeader.Contains(sfSaveDataTypeHeader)) {
        w.WriteListBegin();
        w.WriteInteger(static_cast<std::int32_t>(fields.size()));
        for (const TFieldType type : types) w.WriteInteger(type);
        w.WriteListEnd();
    }
    int saved = 0;
    table.SetSaveResult(0, true);
    w.WriteListBegin();
    const bool usingIndex = sfUsingIndex.Contains(sfSaveUsingIndex);
    const bool withData = HasOption(sfSaveData);
    const bool withDeltas = HasOption(sfSaveDeltas);
    const bool filterDeltas = !HasOption(sfSaveDontFilterDeltas);
    const int limit = table.SaveLimit();
    const std::size_t n = table.SourceCount(usingIndex);
    for (std::size_t p = 0; p < n; ++p) {
        // The limit is checked before the next position, so the result is marked incomplete only
        // when a further position remains, even one that would be skipped.
        if (limit > 0 && saved >= limit) {
            table.SetSaveResult(saved, false);
            break;
        }
        // Reports every 100 positions: position 300 of 1200 gives 25; n is at least 1 inside the
        // loop.
        if (p % 100 == 0) table.Progress(static_cast<int>(p * 100 / n), true);
        TRecord* record = table.SourceRecord(usingIndex, p);
        if (record == nullptr) continue;
        table.CalculateFields(record);
        if (!table.AcceptRecord(record)) continue;
        table.SetOverrideRecord(record);
        if (!table.DoSaveRecord()) continue;
        // Without sfSaveData only changed records are written.
        if (!withData && record->ChangeStatus == csUnmodified) continue;
        // Unless sfSaveDontFilterDeltas is set, a deleted record whose oldest version has inserted
        // status is skipped.
        if (filterDeltas && record->ChangeStatus == csDeleted) {
            const TRecord* oldest = record;
            while (oldest->PriorVersion != nullptr) oldest = oldest->PriorVersion;
            if (oldest->ChangeStatus == csInserted) continue;
        }
        w.WriteListBegin();
        bool current = true;
        // With deltas the current version is followed by each prior version; OnSaveField fires
        // only for the current one.
        for (TRecord* version = record; version != nullptr;
             version = withDeltas ? version->PriorVersion : nullptr) {
            table.SetOverrideRecord(version);
            w.WriteInteger(version->ChangeStatus);
            for (std::size_t k = 0; k < fields.size(); ++k) {
                if (current) table.DoSaveField(fields[k]);
                const bool isNull = table.IsNull(fields[k]);
                w.WriteBoolean(isNull);
                if (!isNull) WriteValue(table, fields[k], types[k]);
            }
            current = false;
        }
        w.WriteListEnd();
        table.SetSaveResult(++saved, true);
    }
    w.WriteListEnd();
}

void TorbCustomBinaryStreamFormat::EndSave(TStreamTable& table) {
    TCleanupSteps steps;
    steps.Run([&] {
        // Buffered items reach the work stream before the base EndSave hands it to OnCompress; the
        // writer is freed even when flushing fails.
        if (m_writer) m_writer->FlushBuffer();
    });
    m_writer.reset();
    steps.Run([&] {
        // Clears the override record so the table no longer refers to a saved version.
        table.SetOverrideRecord(nullptr);
        TorbCustomStreamFormat::EndSave(table);
    });
    steps.RaiseFirst();
}

}  // namespace scrivello
