// Record comparison over a field list (CompareRecordKeys) and the field list itself.

#include "store/orbCompare.h"

#include <algorithm>
#include <string>

#include "db/DataSet.h"
#include "db/DbError.h"
#include "db/Fields.h"
#include "store/orbErrors.h"

namespace scrivello {

namespace {

// Stands in for a variable-length value whose block is missing or too short to read.
constexpr std::uint8_t kZeroValue[64] = {};

// A wide-string value starts with a four-byte byte count, which CompareWideStrings reads, so a
// shorter block cannot hold one. Every other type needs at least one byte.
std::size_t MinimumValueSize(TFieldType type) {
    return type == ftWideString ? 4 : 1;
}

// The address of a value's bytes and how many of them a comparison may read. Limit 0 pairs with
// kZeroValue for a value that could not be read.
struct TValueRef {
    const void* Data;
    std::size_t Limit;
};

TValueRef ValueOf(const TorbCommon& store, const TFieldListEntry& entry, const TRecord* record,
                  const std::uint8_t* slot) {
    // A fixed-size value sits in the record right after its one-byte null marker, so it starts at
    // slot + 1 and is ValueSize bytes long.
    if (!entry.VarLength) {
        return {slot + 1, static_cast<std::size_t>(entry.ValueSize)};
    }
    const TVarBlock* block = store.ResolveVarBlock(record, entry.FieldNo);
    // A missing block, a negative size or a block below the type's minimum becomes kZeroValue with
    // limit 0. Every read then sees zero bytes, and a string comes out empty.
    if (block == nullptr || block->Size < 0 ||
        static_cast<std::size_t>(block->Size) < MinimumValueSize(entry.Type)) {
        return {kZeroValue, 0};
    }
    return {block->Data(), static_cast<std::size_t>(block->Size)};
}

// Passes a compressed value through the table's decompression handler. side 0 is the key,
// 1 the record; each side has scratch memory of its own, reused per thread.
TValueRef Decompress(const TCompareHooks& hooks, const TFieldListEntry& entry, TValueRef value,
                     int side) {
    // The scratch is indexed by side, so the key's result stays alive while the record's is
    // produced. It is thread_local, so two threads comparing at once never share it.
    thread_local std::string input[2];
    thread_local std::string output[2];
    std::string& in = input[side];
    std::string& out = output[side];
    in.assign(static_cast<const char*>(value.Data), value.Limit);
    // The output starts as a copy of the input, so a handler that leaves resultBuffer untouched
    // passes the bytes through unchanged.
    out = in;
    int size = static_cast<int>(in.size());
    (*hooks.OnDecompressField)(*hooks.Table, *entry.Field, in, size, out);
    if (size < 0) size = 0;
    // A negative size becomes 0, and the count never exceeds what out holds. Example: if the
    // handler reports 10 but out has 6 bytes, 6 are used.
    const std::size_t bytes = std::min(static_cast<std::size_t>(size), out.size());
    if (bytes < MinimumValueSize(entry.Type)) return {kZeroValue, 0};
    // This points into the thread-local output of this side and stays valid only until the next
    // Decompress for the same side on this thread.
    return {out.data(), bytes};
}

// cmLexical stops at the first difference, or after a partial match, because later fields no
// longer count once the value was cut. The other modes stop only on the sign they name. Example:
// cmStopOnLess with field results 0, 1, -1 passes the first two fields and returns -1 at the
// third.
bool StopsHere(TorbCompareMode mode, int result, bool fullCompare) {
    switch (mode) {
        case cmLexical:
            return result != 0 || !fullCompare;
        case cmStopOnLess:
            return result < 0;
        case cmStopOnGreater:
            return result > 0;
        case cmStopOnLessOrEqual:
            return result <= 0;
        case cmStopOnGreaterOrEqual:
            return result >= 0;
    }
    // A mode value outside the enum never stops, so every field is compared.
    return false;
}

}  // namespace

void TorbFieldList::Add(TField* field, TorbifoOptions options) {
    if (Count() >= ORB_MAX_FIELDS) {
        throw EMemTableError("Too many fields in a field list.");
    }
    // Only the field and its options are set here. Offset stays -1 until PlaceEntry fills it, and
    // CompareRecordKeys skips entries with a negative offset.
    TFieldListEntry entry;
    entry.Field = field;
    entry.Options = options;
    m_entries.push_back(entry);
}

void TorbFieldList::Clear() {
    m_entries.clear();
}

// Fields are matched by pointer, and the first matching entry wins.
int TorbFieldList::IndexOf(const TField* field) const {
    for (int i = 0; i < Count(); ++i) {
        if (m_entries[static_cast<std::size_t>(i)].Field == field) return i;
    }
    return -1;
}

// Only these four bits can be set here. mtcoPartialKey, mtcoIgnoreNullKey and mtcoIgnoreLocale
// always stay clear.
TorbMemTableCompareOptions CompareOptionsFromIndexOptions(TIndexOptions options) {
    TorbMemTableCompareOptions result = 0;
    if (options.Contains(ixUnique)) result |= mtcoUnique;
    if (options.Contains(ixDescending)) result |= mtcoDescending;
    if (options.Contains(ixCaseInsensitive)) result |= mtcoCaseInsensitive;
    if (options.Contains(ixNonMaintained)) result |= mtcoNonMaintained;
    return result;
}

int CompareRecordKeys(const TorbCommon& store, const TorbFieldList& list, int maxFields,
                      const TRecord* keyRecord, const TRecord* record, bool ignoreNull,
                      bool partial, TorbCompareMode mode) {
    if (keyRecord == nullptr || record == nullptr) return 0;
    int count = list.Count();
    // Example: with 3 fields in the list, maxFields 2 compares 2 fields. maxFields 0 or 5 compares
    // all 3.
    if (maxFields > 0 && maxFields < count) count = maxFields;

    const std::uint32_t localeId = store.LocaleID();
    const TCompareHooks& hooks = list.Hooks();
    // A handler counts as assigned only when its pointer is non-null and the std::function it
    // points to is non-empty. The check is made once per call.
    const bool decompress = hooks.OnDecompressField != nullptr && *hooks.OnDecompressField;
    const TorbOnCompareFields* compareFields =
        hooks.OnCompareFields != nullptr && *hooks.OnCompareFields ? hooks.OnCompareFields
                                                                   : nullptr;
    bool fullCompare = true;
    bool compared = false;
    int result = 0;
    for (int i = 0; i < count; ++i) {
        const TFieldListEntry& entry = list[i];
        // An entry that was never placed in the record layout is skipped and does not set
        // compared.
        if (entry.Offset < 0) continue;
        TorbifoOptions options = entry.Options;
        // Outside cmLexical the descending bit is dropped. StopsHere then tests the sign of the
        // natural order, and nulls sort as ascending.
        if (mode != cmLexical) options &= static_cast<TorbifoOptions>(~mtifoDescending);
        if (partial) options |= mtifoPartial;

        const std::uint8_t* keySlot = keyRecord->DataBlock + entry.Offset;
        const std::uint8_t* recordSlot = record->DataBlock + entry.Offset;
        const bool keyNull = keySlot[0] == 0;
        // Only the key's null marker decides the skip. A null record value with a non-null key is
        // still ordered below.
        if (keyNull && (ignoreNull || (options & mtifoIgnoreNull) != 0)) continue;
        const bool recordNull = recordSlot[0] == 0;
        const bool descending = (options & mtifoDescending) != 0;

        if (!keyNull && !recordNull) {
            TValueRef keyValue = ValueOf(store, entry, keyRecord, keySlot);
            TValueRef recordValue = ValueOf(store, entry, record, recordSlot);
            // Decompression applies only to compressed entries, and only when a handler is
            // assigned. Side 0 and side 1 keep the two results in separate scratch.
            if (entry.Compressed && decompress) {
                keyValue = Decompress(hooks, entry, keyValue, 0);
                recordValue = Decompress(hooks, entry, recordValue, 1);
            }
            if (compareFields != nullptr) {
                // The result is reset first, so a handler that never sets it reports the values as
                // equal. The handler gets bare pointers without limits.
                result = 0;
                (*compareFields)(hooks.Table, entry.Field, keyValue.Data, recordValue.Data,
                                 entry.Type, options, fullCompare, result);
            } else {
                result = CompareStoredValues(keyValue.Data, keyValue.Limit, recordValue.Data,
                                             recordValue.Limit, entry.Type, localeId, options,
                                             fullCompare);
            }
        } else if (!keyNull) {
            result = descending ? -1 : 1;
        } else if (!recordNull) {
            result = descending ? 1 : -1;
        } else {
            result = 0;
        }
        compared = true;
        if (StopsHere(mode, result, fullCompare)) return result;
    }
    // With no field compared (an empty list, or every field skipped), the records count as equal.
    // Otherwise the last field's result is returned.
    return compared ? result : 0;
}

namespace {

std::string_view Trim(std::string_view text) {
    // Only space, tab, CR and LF are trimmed.
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Letters are matched without regard to case, and unknown letters are ignored. Example: "cd" gives
// mtifoCaseInsensitive | mtifoDescending = 0x03.
TorbifoOptions OptionsFromLetters(std::string_view letters) {
    TorbifoOptions options = 0;
    for (char c : letters) {
        switch (c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c) {
            case 'C':
                options |= mtifoCaseInsensitive;
                break;
            case 'D':
                options |= mtifoDescending;
                break;
            case 'N':
                options |= mtifoIgnoreNull;
                break;
            case 'P':
                options |= mtifoPartial;
                break;
            case 'L':
                options |= mtifoIgnoreLocale;
                break;
            default:
                break;
        }
    }
    return options;
}

bool IsComparableFieldKind(TFieldKind kind) {
    return kind == fkData || kind == fkCalculated || kind == fkLookup || kind == fkInternalCalc;
}

// Fills an entry's place in the record from the store's layout.
void PlaceEntry(const TorbCommon& store, TFieldListEntry& entry) {
    // A field with FieldNo >= 1 is stored, and the store supplies its offset and block flags. Any
    // other field lives in the calculated area at CalcStart() plus the field's own offset, and is
    // never variable-length or compressed.
    const TField& field = *entry.Field;
    entry.Type = field.DataType();
    entry.FieldNo = field.FieldNo();
    entry.ValueSize = FieldStorageSize(entry.Type, field.Size());
    if (entry.FieldNo >= 1) {
        entry.Offset = store.FieldOffset(entry.FieldNo);
        entry.VarLength = store.IsVarField(entry.FieldNo);
        entry.Compressed = store.IsCompressedField(entry.FieldNo);
    } else {
        entry.Offset = store.CalcStart() + field.Offset();
        entry.VarLength = false;
        entry.Compressed = false;
    }
}

}  // namespace

bool IsComparableFieldType(TFieldType type) {
    switch (type) {
        case ftString:
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftBoolean:
        case ftFloat:
        case ftCurrency:
        case ftBCD:
        case ftDate:
        case ftTime:
        case ftDateTime:
        case ftAutoInc:
        case ftFixedChar:
        case ftWideString:
        case ftLargeint:
        case ftADT:
        case ftArray:
        case ftGuid:
        case ftTimeStamp:
        case ftFMTBcd:
            return true;
        default:
            return false;
    }
}

void BuildFieldList(const TFieldListSource& source, TorbFieldList& list,
                    std::string_view fieldNames) {
    list.Clear();
    // The hooks are set before any field is parsed. If a later name throws, the list still holds
    // the hooks and the fields added so far.
    list.SetHooks(source.Hooks);
    std::size_t start = 0;
    while (start < fieldNames.size()) {
        // Items are split at ';', and empty or blank items are skipped. Example: "NAME:C; ;DATE:D"
        // yields NAME and DATE.
        std::size_t end = fieldNames.find(';', start);
        if (end == std::string_view::npos) end = fieldNames.size();
        std::string_view item = Trim(fieldNames.substr(start, end - start));
        // For the last item, end equals the size, so start moves one past it and the loop ends.
        start = end + 1;
        if (item.empty()) continue;
        TorbifoOptions options = 0;
        // The text after the first colon holds the option letters, and the name before it is
        // trimmed again.
        if (const std::size_t colon = item.find(':'); colon != std::string_view::npos) {
            options = OptionsFromLetters(item.substr(colon + 1));
            item = Trim(item.substr(0, colon));
        }
        TField& field = source.Fields->FieldByName(item);
        // The field must pass both the kind check and the type check.
        if (!IsComparableFieldKind(field.FieldKind()) || !IsComparableFieldType(field.DataType())) {
            throw EDatabaseError(FormatMessage("Can't index on field %s", {field.DisplayName()}));
        }
        if (field.Calculated()) *source.RecalcOnIndex = true;
        list.Add(&field, options);
        // The entry just added is the last one, so its layout is filled in at once.
        PlaceEntry(*source.Store, list[list.Count() - 1]);
    }
}

void SetFieldListOption(const TFieldListSource& source, TorbFieldList& list, TorbifoOption option,
                        std::string_view fieldNames) {
    TorbFieldList named;
    // Parsing the names in a temporary list applies the same validation. It may throw before list
    // is touched, and it sets RecalcOnIndex for calculated names. Named fields that are not in
    // list are ignored.
    BuildFieldList(source, named, fieldNames);
    for (TFieldListEntry& entry : list) {
        if (named.IndexOf(entry.Field) >= 0) {
            // Example: list NAME;DATE with option mtifoDescending and names "DATE" sets the bit on
            // DATE and clears it on NAME.
            entry.Options |= option;
        } else {
            entry.Options &= static_cast<TorbifoOptions>(~option);
        }
    }
}

}  // namespace scrivello
