#pragma once
// The field types of the data-access layer, in their stored ordinal order.
// The ordinals are written to table files, so the order never changes.

#include <cstdint>
#include <string_view>

namespace scrivello {

enum TFieldType : std::uint8_t {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
    ftCursor,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftADT,
    ftArray,
    ftReference,
    ftDataSet,
    ftOraBlob,
    ftOraClob,
    ftVariant,
    ftInterface,
    ftIDispatch,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd
};

inline constexpr int kFieldTypeCount = ftFMTBcd + 1;

// The type's name as written in code and files, for example "ftString".
std::string_view FieldTypeName(TFieldType type);

// True for the nine blob types, whose values live in variable-length blocks.
bool IsBlobType(TFieldType type);

enum TFieldKind : std::uint8_t { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };

}  // namespace scrivello
