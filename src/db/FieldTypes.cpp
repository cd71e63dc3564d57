/*
 * Maps field type ordinals to their names and tells which types are blobs. Both functions rely
 * only on the ordinal order declared in FieldTypes.h.
 */
#include "db/FieldTypes.h"

#include <array>

namespace scrivello {

std::string_view FieldTypeName(TFieldType type) {
    static constexpr std::array<std::string_view, kFieldTypeCount> kNames = {
        "ftUnknown",    "ftString",     "ftSmallint", "ftInteger",     "ftWord",      "ftBoolean",
        "ftFloat",      "ftCurrency",   "ftBCD",      "ftDate",        "ftTime",      "ftDateTime",
        "ftBytes",      "ftVarBytes",   "ftAutoInc",  "ftBlob",        "ftMemo",      "ftGraphic",
        "ftFmtMemo",    "ftParadoxOle", "ftDBaseOle", "ftTypedBinary", "ftCursor",    "ftFixedChar",
        "ftWideString", "ftLargeint",   "ftADT",      "ftArray",       "ftReference", "ftDataSet",
        "ftOraBlob",    "ftOraClob",    "ftVariant",  "ftInterface",   "ftIDispatch", "ftGuid",
        "ftTimeStamp",  "ftFMTBcd"};
    // A value at or past kFieldTypeCount gives an empty view instead of indexing past the array.
    return type < kFieldTypeCount ? kNames[type] : std::string_view{};
}

bool IsBlobType(TFieldType type) {
    return (type >= ftBlob && type <= ftTypedBinary) || type == ftOraBlob || type == ftOraClob;
}

}  // namespace scrivello
