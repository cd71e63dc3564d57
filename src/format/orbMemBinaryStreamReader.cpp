// The load half of the binary table format: signature and version, field and index
// definitions, the data-type header and the records of every version from 100 up.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "db/DbError.h"
#include "db/TextCodec.h"
#include "format/CleanupSteps.h"
#include "format/orbMemBinaryStreamFormat.h"
#include "store/orbErrors.h"

namespace scrivello {

namespace {

// Where each version of the format adds something.
constexpr int kVersionIndexDefs = 200;
// Each constant is the first file version that carries that item. A version-100 file has none of
// them, and a version-230 file has record lists but no null flags, kind names or default
// expressions.
constexpr int kVersionRecordLists = 230;
constexpr int kVersionNullFlags = 249;
constexpr int kVersionKindName = 250;
constexpr int kVersionDefaultExpression = 251;

// Largest size a field kept inside the record may declare.
constexpr int kMaxInlineFieldSize = 8192;

// Only the types kept inside the record are bounded. A String declared with size 9000 is rejected,
// while an Integer of any non-negative size passes. A negative size fails for every type.
bool SizeIsValid(TFieldType type, int size) {
    if (size < 0) return false;
    switch (type) {
        case ftString:
        case ftFixedChar:
        case ftBytes:
        case ftVarBytes:
        case ftWideString:
        case ftArray:
            return size <= kMaxInlineFieldSize;
        default:
            return true;
    }
}

// Date-time numbers beyond the years 1 to 9999 (with room to spare) cannot be stored.
constexpr double kMaxDateTimeMagnitude = 3.0e6;
// 2^63: the first double outside the 64-bit integers.
constexpr double kInt64Limit = 9223372036854775808.0;

}  // namespace

void TorbCustomBinaryStreamFormat::BeginLoad(TStreamTable& table) {
    TorbCustomStreamFormat::BeginLoad(table);
    // The size is kept for the progress percentages and for the reservation made in ReadRecords.
    m_streamSize = WorkStream()->Size();
    m_indexDefsApplied = false;
    m_reader = std::make_unique<TItemReader>(*WorkStream(), m_bufferSize);
    m_reader->ReadSignature();
    // A version-100 stream has no version item, so its field list starts right after the
    // signature. A stored version of 300 is read as 251, so a newer file is parsed with the newest
    // known layout.
    if (m_reader->NextTag() == TorbItemTag::ListStart) {
        m_fileVersion = 100;
    } else {
        m_fileVersion = m_reader->ReadInteger();
        if (m_fileVersion > kBinaryFormatVersion) m_fileVersion = kBinaryFormatVersion;
    }
}

// m_fieldEntriesRead is reset on each run, so the table is reopened only when this stream held at
// least one field entry read in full. An empty field list neither closes nor reopens the table.
void TorbCustomBinaryStreamFormat::ReadDefinitions(TStreamTable& table) {
    m_fieldEntriesRead = false;
    try {
        ReadFieldDefinitions(table);
        if (m_fileVersion >= kVersionIndexDefs) ReadIndexDefinitions(table);
    } catch (...) {
        // The table is reopened with the definitions read so far; the failure is the one
        // reported, not a second one from reopening a table left without fields.
        if (m_fieldEntriesRead) {
            try {
                table.Open();
            } catch (...) {
            }
        }
        throw;
    }
    // The table is opened whenever an entry was read, even with sfLoadDef off.
    if (m_fieldEntriesRead) table.Open();
}

// Each entry has eight items, plus a kind name from version 250 and a default expression from 251.
// All of them are read whether or not sfLoadDef is set, which keeps the reader aligned on the next
// entry. The table is closed only when the first entry begins.
void TorbCustomBinaryStreamFormat::ReadFieldDefinitions(TStreamTable& table) {
    TItemReader& r = *m_reader;
    const bool apply = HasOption(sfLoadDef);
    bool closed = false;
    r.ReadListBegin();
    while (!r.EndOfList()) {
        if (apply && !closed) {
            table.CloseForDefinitions();
            closed = true;
        }
        TStreamFieldInfo info;
        info.FieldName = r.ReadString();
        const std::string typeName = r.ReadString();
        info.Size = r.ReadInteger();
        info.DisplayName = r.ReadString();
        info.EditMask = r.ReadString();
        info.DisplayWidth = r.ReadInteger();
        info.Required = r.ReadBoolean();
        info.ReadOnly = r.ReadBoolean();
        const std::string kindName =
            m_fileVersion >= kVersionKindName ? r.ReadString() : std::string("Data");
        if (m_fileVersion >= kVersionDefaultExpression) info.DefaultExpression = r.ReadString();
        // This is set before the type check. An unknown type name in a later entry therefore still
        // leaves the table to be reopened with the entries added before it.
        m_fieldEntriesRead = true;
        const std::optional<TFieldType> type = AcceptedBinaryType(typeName);
        if (!type) throw EMemTableError(FormatMessage("Unknown field type (%s)", {typeName}));
        info.DataType = *type;
        info.Kind = BinaryKindFromName(kindName);
        if (apply) {
            if (!SizeIsValid(info.DataType, info.Size)) DatabaseError("Invalid field size");
            table.AddField(info);
        }
    }
    r.ReadListEnd();
}

// Index definitions are applied only when both sfLoadDef and sfLoadIndexDef are set. Existing
// definitions are cleared only on the first entry, so an empty list keeps them. m_indexDefsApplied
// tells EndLoad to rebuild the indexes.
void TorbCustomBinaryStreamFormat::ReadIndexDefinitions(TStreamTable& table) {
    TItemReader& r = *m_reader;
    const bool apply = HasOption(sfLoadDef) && HasOption(sfLoadIndexDef);
    bool cleared = false;
    r.ReadListBegin();
    while (!r.EndOfList()) {
        if (apply && !cleared) {
            table.ClearIndexDefs();
            cleared = true;
        }
        TStreamIndexInfo info;
        info.Name = r.ReadString();
        info.Fields = r.ReadString();
        info.DisplayName = r.ReadString();
        info.Descending = r.ReadBoolean();
        info.CaseInsensitive = r.ReadBoolean();
        info.NonMaintained = r.ReadBoolean();
        info.Unique = r.ReadBoolean();
        if (apply) {
            table.AddIndexDef(info);
            m_indexDefsApplied = true;
        }
    }
    r.ReadListEnd();
}

void TorbCustomBinaryStreamFormat::ReadValue(TStreamTable& table, int field, TFieldType type) {
    TItemReader& r = *m_reader;
    // This is checked before the switch, so a type that travels as 8-bit text never reaches the
    // default string branch.
    if (TravelsAsAnsiText(type)) {
        table.SetText(field, r.ReadAnsiString());
        return;
    }
    switch (type) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
            table.SetInteger(field, r.ReadInteger());
            break;
        case ftAutoInc: {
            const std::int32_t value = r.ReadInteger();
            table.SetInteger(field, value);
            // Each loaded value is reported after ReadRecords has called ResetAutoInc.
            table.NoteAutoIncValue(value);
            break;
        }
        case ftBoolean:
            table.SetBoolean(field, r.ReadBoolean());
            break;
        case ftFloat:
            table.SetFloat(field, r.ReadFloat());
            break;
        case ftCurrency:
        case ftBCD: {
            // Currency travels as a double and is stored as a whole number of ten-thousandths:
            // 12.34567 gives nearbyint(123456.7) = 123457. The negated test also rejects NaN,
            // since every comparison with NaN is false.
            const double scaled = std::nearbyint(r.ReadFloat() * 10000.0);
            if (!(std::fabs(scaled) < kInt64Limit)) RaiseInvalidPropertyValue();
            table.SetCurrency(field, static_cast<std::int64_t>(scaled));
            break;
        }
        case ftDate:
        case ftTime:
        case ftDateTime: {
            const double value = r.ReadFloat();
            // A stored 0.0 is read as null, so a date-time of exactly zero comes back null after a
            // load.
            if (value == 0.0) {
                table.SetNull(field);
                break;
            }
            // Both NaN and infinities fail this test.
            if (!(std::fabs(value) < kMaxDateTimeMagnitude)) RaiseInvalidPropertyValue();
            table.SetFloat(field, value);
            break;
        }
        case ftLargeint: {
            const double value = r.ReadFloat();
            // The value is checked against the same 2^63 bound used for currency, but unscaled.
            if (!(std::fabs(value) < kInt64Limit)) RaiseInvalidPropertyValue();
            table.SetFloat(field, value);
            break;
        }
        default:
            r.ReadString(m_text);
            table.SetText(field, m_text);
            break;
    }
}

// Reading by the header's type consumes exactly that kind of item. Positions beyond the header's
// count fall back to SkipItem, and header types without a case are read as an 8-bit string item.
void TorbCustomBinaryStreamFormat::SkipValue(int position) {
    TItemReader& r = *m_reader;
    if (position >= static_cast<int>(m_headerTypes.size())) {
        r.SkipItem();
        return;
    }
    switch (m_headerTypes[static_cast<std::size_t>(position)]) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftAutoInc:
            r.ReadInteger();
            break;
        case ftBoolean:
            r.ReadBoolean();
            break;
        case ftFloat:
        case ftCurrency:
        case ftBCD:
        case ftDate:
        case ftTime:
        case ftDateTime:
        case ftLargeint:
            r.ReadFloat();
            break;
        default:
            r.ReadAnsiString();
            break;
    }
}

// The field's slot is written directly. Byte 0 gets the presence marker, and every direct type
// except ftString then takes a 32-bit integer in the next four bytes.
void TorbCustomBinaryStreamFormat::ReadDirectValue(TStreamTable& table, TRecord* record,
                                                   const TDirectField& direct) {
    TItemReader& r = *m_reader;
    std::uint8_t* slot = record->DataBlock + direct.Offset;
    if (direct.Type != ftString) {
        const std::int32_t value = r.ReadInteger();
        slot[0] = kMarkerPresent;
        std::memcpy(slot + 1, &value, sizeof value);
        if (direct.Type == ftAutoInc) table.NoteAutoIncValue(value);
        return;
    }
    // As the string field stores a text: up to its first zero, cut to the field's characters.
    const std::string_view text = r.ReadStringView(m_text);
    // With no zero in the text, find gives npos and min keeps the whole text. For example,
    // "ab\0cd" keeps "ab" before the cut to direct.Size characters.
    const std::string_view cut =
        Utf8CharPrefix(text.substr(0, std::min(text.size(), text.find('\0'))),
                       static_cast<std::size_t>(direct.Size));
    slot[0] = kMarkerPresent;
    if (!direct.VarLength) {
        // The record is new, so the rest of the room is zero already.
        std::memcpy(slot + 1, cut.data(), cut.size());
        return;
    }
    // A compressed block holds the text plus one zero byte, so "abc" takes 4 bytes. Otherwise the
    // block takes the field's full StorageSize, and the tail after the text is zeroed.
    const std::size_t count =
        direct.Compressed ? cut.size() + 1 : static_cast<std::size_t>(direct.StorageSize);
    TVarBlock* block = table.NewLoadBlock(static_cast<std::int32_t>(count));
    TRecordLayout::SetSlotBlock(slot, block);
    std::memcpy(block->Data(), cut.data(), cut.size());
    std::memset(block->Data() + cut.size(), 0, count - cut.size());
}

// This builds the per-position tables that ReadRecordVersion uses. A negative map entry marks a
// position that is not loaded and keeps ftUnknown. A field takes the direct path only when it
// appears once in the map and the table's direct description has the field's own type.
void TorbCustomBinaryStreamFormat::ChooseDirectFields(TStreamTable& table) {
    const std::vector<int>& map = LoadMap();
    m_loadTypes.assign(map.size(), ftUnknown);
    m_direct.assign(map.size(), TDirectField{});
    for (std::size_t i = 0; i < map.size(); ++i) {
        if (map[i] < 0) continue;
        m_loadTypes[i] = table.FieldInfo(map[i]).DataType;
        // A field loaded at two positions is written twice: only the field's own path
        // handles that.
        if (std::count(map.begin(), map.end(), map[i]) != 1) continue;
        TDirectField direct;
        if (table.DirectField(map[i], direct) && direct.Type == m_loadTypes[i])
            m_direct[i] = direct;
    }
}

void TorbCustomBinaryStreamFormat::ReadRecordVersion(TStreamTable& table, TRecord* record,
                                                     bool first) {
    TItemReader& r = *m_reader;
    // The table's SetX and SetNull calls in ReadValue now land in this record, which may be an
    // older version.
    table.SetOverrideRecord(record);
    if (m_fileVersion >= kVersionRecordLists) {
        // The status exists from version 230 on. It is checked against the range csUnmodified to
        // csDeleted before being narrowed to a byte.
        const std::int32_t status = r.ReadInteger();
        if (status < csUnmodified || status > csDeleted) RaiseInvalidPropertyValue();
        record->ChangeStatus = static_cast<std::uint8_t>(status);
    }
    const bool nullFlags = m_fileVersion >= kVersionNullFlags;
    const std::vector<int>& map = LoadMap();
    for (std::size_t i = 0; i < map.size(); ++i) {
        const int field = map[i];
        if (field >= 0) {
            // Before version 249 there are no null flags, so every value counts as present.
            const bool isNull = nullFlags && r.ReadBoolean();
            const TDirectField& direct = m_direct[i];
            if (direct.Type != ftUnknown) {
                // A new record's field is null already.
                if (!isNull) ReadDirectValue(table, record, direct);
            } else if (isNull) {
                table.SetNull(field);
            } else {
                ReadValue(table, field, m_loadTypes[i]);
            }
            // The field event fires only for the current version, with the load position rather
            // than the field number.
            if (first) table.DoLoadField(static_cast<int>(i));
        } else {
            // A position that is not loaded is skipped: by the header's type when the file
            // carries one for it, else as whatever item is there.
            const bool isNull = nullFlags && r.ReadBoolean();
            if (!isNull) SkipValue(static_cast<int>(i));
        }
    }
}

// `record` holds only a record not yet handed to the table, so the catch frees just that one. It
// is cleared before StoreLoadedRecord or FreeLoadedRecord so that it is never freed twice.
void TorbCustomBinaryStreamFormat::ReadRecords(TStreamTable& table) {
    TItemReader& r = *m_reader;
    table.BeginRecordLoad();
    TRecord* record = nullptr;
    try {
        table.ResetAutoInc();
        table.ReserveForLoad(m_streamSize);
        ChooseDirectFields(table);

        m_headerTypes.clear();
        // Whether a header is read depends on the format's option, not on anything in the stream.
        m_hasHeader = sfDataTypeHeader.Contains(sfLoadDataTypeHeader);
        if (m_hasHeader) {
            r.ReadListBegin();
            const std::int32_t count = r.ReadInteger();
            // Each entry takes at least two bytes, so the loop ends at the data's end.
            for (std::int32_t k = 0; k < count; ++k) m_headerTypes.push_back(r.ReadInteger());
            r.ReadListEnd();
        }

        int loaded = 0;
        bool complete = true;
        table.SetLoadResult(0, true);
        const int limit = table.LoadLimit();
        const bool recordLists = m_fileVersion >= kVersionRecordLists;
        std::int64_t counted = 0;
        r.ReadListBegin();
        while (!r.EndOfList()) {
            // Progress is reported every 100 records. A position of 5000 in a 20000-byte stream
            // reports 25.
            if (++counted % 100 == 0 && m_streamSize > 0)
                table.Progress(static_cast<int>(r.Position() * 100 / m_streamSize), false);
            // The limit is checked before the next record is read. With limit 2 and three records,
            // the third pass stops with SetLoadResult(2, false). With exactly two records, the
            // list end comes first and the load counts as complete.
            if (limit > 0 && loaded >= limit) {
                complete = false;
                table.SetLoadResult(loaded, false);
                break;
            }
            const std::int64_t before = r.BytesLeft();
            record = table.NewRecord();
            // From version 230 each record is a list: the current version first, then older ones,
            // each linked from the one before it through PriorVersion.
            if (recordLists) r.ReadListBegin();
            ReadRecordVersion(table, record, true);
            if (recordLists) {
                TRecord* newer = record;
                while (!r.EndOfList()) {
                    TRecord* older = table.NewRecord();
                    newer->PriorVersion = older;
                    ReadRecordVersion(table, older, false);
                    newer = older;
                }
                r.ReadListEnd();
            }
            // A record that takes no bytes would repeat for ever.
            if (r.BytesLeft() == before) RaiseInvalidPropertyValue();
            // Reading older versions moved the override, so it is pointed back at the current
            // version before DoLoadRecord decides whether the record is kept.
            table.SetOverrideRecord(record);
            if (table.DoLoadRecord()) {
                TRecord* stored = record;
                record = nullptr;
                table.StoreLoadedRecord(stored);
                table.SetLoadResult(++loaded, true);
            } else {
                TRecord* rejected = record;
                record = nullptr;
                table.FreeLoadedRecord(rejected);
            }
        }
        // After a break the list is only partly read, so its end marker is not consumed.
        if (complete) r.ReadListEnd();
    } catch (...) {
        if (record != nullptr) table.FreeLoadedRecord(record);
        table.SetOverrideRecord(nullptr);
        table.EndRecordLoad();
        throw;
    }
    table.SetOverrideRecord(nullptr);
    table.EndRecordLoad();
}

// The reader is released first. The index rebuild runs only when this load applied index
// definitions, and the flag is cleared before the base EndLoad. Both steps go through steps, and
// RaiseFirst comes last.
void TorbCustomBinaryStreamFormat::EndLoad(TStreamTable& table) {
    TCleanupSteps steps;
    m_reader.reset();
    m_text = std::string();
    steps.Run([&] {
        if (m_indexDefsApplied) table.RebuildIndexesFromDefs();
    });
    m_indexDefsApplied = false;
    steps.Run([&] {
        table.SetOverrideRecord(nullptr);
        TorbCustomStreamFormat::EndLoad(table);
    });
    steps.RaiseFirst();
}

}  // namespace scrivello
