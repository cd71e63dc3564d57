// Value comparison of one field type over the stored value bytes (CompareFieldValues).

#include <algorithm>
#include <cstring>
#include <limits>

#include "db/Bcd.h"
#include "db/Collation.h"
#include "db/TextCodec.h"
#include "store/orbCompare.h"
#include "store/orbErrors.h"

namespace scrivello {

namespace {

// Values follow a one-byte null marker and may be unaligned, so they are read through memcpy
// rather than by dereferencing a cast pointer.
template <typename T>
T Load(const void* p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

template <typename T>
int ThreeWay(T key, T record) {
    // Only operator< is needed, and the result is always -1, 0 or 1.
    return key < record ? -1 : (record < key ? 1 : 0);
}

// Orders two doubles; values that are not ordered (NaN) count as equal.
int CompareDoubles(double key, double record) {
    if (key < record) return -1;
    if (key > record) return 1;
    return 0;
}

// The value is compared as a signed 16-bit unit at offset 0, then five unsigned 16-bit units at
// offsets 2 to 10, then an unsigned 32-bit unit at offset 12. The first difference decides.
int CompareTimeStamps(const std::uint8_t* key, const std::uint8_t* record) {
    int diff = Load<std::int16_t>(key) - Load<std::int16_t>(record);
    for (int offset = 2; diff == 0 && offset <= 10; offset += 2) {
        // The 16-bit units are promoted to int, so the difference can be negative. Example: 3 - 5
        // = -2.
        diff = Load<std::uint16_t>(key + offset) - Load<std::uint16_t>(record + offset);
    }
    if (diff == 0) {
        // A difference of two 32-bit unsigned values could overflow int, so these are ordered
        // through ThreeWay instead.
        diff = ThreeWay(Load<std::uint32_t>(key + 12), Load<std::uint32_t>(record + 12));
    }
    return diff < 0 ? -1 : (diff > 0 ? 1 : 0);
}

int ComparePackedDecimals(const std::uint8_t* key, const std::uint8_t* record) {
    const TBcd keyBcd = Load<TBcd>(key);
    const TBcd recordBcd = Load<TBcd>(record);
    std::int64_t keyCurrency = 0;
    std::int64_t recordCurrency = 0;
    // Both packed decimals are converted to 64-bit currency integers. If either conversion fails,
    // the values compare as equal.
    if (!BCDToCurr(keyBcd, keyCurrency) || !BCDToCurr(recordBcd, recordCurrency)) return 0;
    return ThreeWay(keyCurrency, recordCurrency);
}

char FoldAsciiUpper(char c) {
    // Only ASCII letters are folded. Other bytes, including non-ASCII ones, stay as they are.
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// Byte-wise order: difference of the first differing bytes, else of the lengths.
int CompareBytewise(std::string_view key, std::string_view record, bool ignoreCase) {
    const std::size_t common = std::min(key.size(), record.size());
    for (std::size_t i = 0; i < common; ++i) {
        char k = key[i];
        char r = record[i];
        if (ignoreCase) {
            k = FoldAsciiUpper(k);
            r = FoldAsciiUpper(r);
        }
        if (k != r) {
            // Example: "ab" against "aB" without ignoreCase gives 'b' (98) - 'B' (66) = 32.
            return static_cast<unsigned char>(k) - static_cast<unsigned char>(r);
        }
    }
    // Example: "ab" against "abc" gives 2 - 3 = -1.
    return static_cast<int>(key.size()) - static_cast<int>(record.size());
}

const TCollation& CollationOrFail(std::uint32_t localeId, bool ignoreCase) {
    const TCollation* collation = TCollation::Find(localeId, ignoreCase);
    if (collation == nullptr) {
        throw EMemTableInvalidLocale(kInvalidLocaleMessage);
    }
    return *collation;
}

// Applies the partial-key rule: a key matches every value it is a prefix of.
template <typename View>
void CutForPartialKey(const View& key, View& record, TorbifoOptions options, bool& fullCompare) {
    // Without mtifoPartial the comparison is full. With it, equal lengths still give a full
    // compare, and otherwise the record is cut to the shorter length. Example: key "AB" against
    // record "ABCD" compares "AB" with "AB", so the result is 0 with fullCompare false. Key "ABC"
    // against record "AB" leaves the record as it is.
    fullCompare = (options & mtifoPartial) == 0;
    if (!fullCompare) {
        fullCompare = key.size() == record.size();
        if (!fullCompare) {
            record = record.substr(0, std::min(key.size(), record.size()));
        }
    }
}

// The partial-key rule for UTF-8 texts: lengths count characters, and the value is cut
// between characters.
void CutTextForPartialKey(std::string_view key, std::string_view& record, TorbifoOptions options,
                          bool& fullCompare) {
    fullCompare = (options & mtifoPartial) == 0;
    if (fullCompare) return;
    // Lengths count UTF-8 characters, so the cut never splits a multi-byte character.
    const std::size_t keyChars = Utf8CharCount(key);
    const std::size_t recordChars = Utf8CharCount(record);
    fullCompare = keyChars == recordChars;
    if (!fullCompare) record = Utf8CharPrefix(record, std::min(keyChars, recordChars));
}

int CompareStrings8(const char* keyText, std::size_t keyLimit, const char* recordText,
                    std::size_t recordLimit, std::uint32_t localeId, TorbifoOptions options,
                    bool& fullCompare) {
    // The text ends at its first zero byte or at the limit. With the unbounded limit of
    // CompareFieldValues, a zero terminator is required.
    const std::string_view key(keyText, strnlen(keyText, keyLimit));
    std::string_view record(recordText, strnlen(recordText, recordLimit));
    CutTextForPartialKey(key, record, options, fullCompare);
    const bool ignoreCase = (options & mtifoCaseInsensitive) != 0;
    // mtifoIgnoreLocale switches 8-bit text to byte order with ASCII-only case folding.
    if ((options & mtifoIgnoreLocale) != 0) {
        return CompareBytewise(key, record, ignoreCase);
    }
    return CollationOrFail(localeId, ignoreCase).Compare(key, record);
}

// A wide value's code units, copied to aligned scratch memory when the stored units are
// not aligned (values follow a one-byte null marker). The scratch is reused per thread.
std::u16string_view WideUnits(const std::uint8_t* value, std::size_t valueLimit,
                              std::u16string& scratch) {
    // The first four bytes hold a byte count, and half of it gives the code units; a zero or
    // negative count gives none. With a known limit of at least 4, the units are clamped to the
    // room after the count. Example: count 10 with limit 8 gives min(5, 2) = 2 units. A smaller
    // limit applies no clamp.
    std::int32_t byteCount = Load<std::int32_t>(value);
    std::size_t units = byteCount > 0 ? static_cast<std::size_t>(byteCount) / 2 : 0;
    if (valueLimit >= 4) {
        units = std::min(units, (valueLimit - 4) / 2);
    }
    const std::uint8_t* data = value + 4;
    // Aligned units are viewed in place. Otherwise they are copied into scratch, and the view is
    // valid only until the next call with that scratch.
    if (reinterpret_cast<std::uintptr_t>(data) % alignof(char16_t) == 0) {
        return {reinterpret_cast<const char16_t*>(data), units};
    }
    scratch.resize(units);
    std::memcpy(scratch.data(), data, units * sizeof(char16_t));
    return scratch;
}

int CompareWideStrings(const std::uint8_t* keyValue, std::size_t keyLimit,
                       const std::uint8_t* recordValue, std::size_t recordLimit,
                       std::uint32_t localeId, TorbifoOptions options, bool& fullCompare) {
    // Separate scratch lets the key view and the record view coexist.
    thread_local std::u16string keyScratch;
    thread_local std::u16string recordScratch;
    const std::u16string_view key = WideUnits(keyValue, keyLimit, keyScratch);
    std::u16string_view record = WideUnits(recordValue, recordLimit, recordScratch);
    CutForPartialKey(key, record, options, fullCompare);
    const bool ignoreCase = (options & mtifoCaseInsensitive) != 0;
    // For wide text, mtifoIgnoreLocale means the user-default locale's collation, not byte order.
    const std::uint32_t locale = (options & mtifoIgnoreLocale) != 0 ? kLocaleUserDefault : localeId;
    return CollationOrFail(locale, ignoreCase).Compare(key, record);
}

}  // namespace

int CompareStoredValues(const void* keyValue, std::size_t keyLimit, const void* recordValue,
                        std::size_t recordLimit, TFieldType fieldType, std::uint32_t localeId,
                        TorbifoOptions options, bool& fullCompare) {
    const auto* key = static_cast<const std::uint8_t*>(keyValue);
    const auto* record = static_cast<const std::uint8_t*>(recordValue);
    int result = 0;
    // fullCompare starts true. Only the string cases change it.
    fullCompare = true;
    switch (fieldType) {
        case ftSmallint:
            result = ThreeWay(Load<std::int16_t>(key), Load<std::int16_t>(record));
            break;
        case ftWord:
            result = ThreeWay(Load<std::uint16_t>(key), Load<std::uint16_t>(record));
            break;
        case ftInteger:
        case ftAutoInc:
        case ftDate:
        case ftTime:
            result = ThreeWay(Load<std::int32_t>(key), Load<std::int32_t>(record));
            break;
        case ftLargeint:
            result = ThreeWay(Load<std::int64_t>(key), Load<std::int64_t>(record));
            break;
        case ftBoolean:
            // Any nonzero 16-bit value counts as true, and false sorts before true.
            result = ThreeWay(Load<std::uint16_t>(key) != 0, Load<std::uint16_t>(record) != 0);
            break;
        case ftFloat:
        case ftCurrency:
            result = CompareDoubles(Load<double>(key), Load<double>(record));
            break;
        case ftDateTime:
            // Date-times are ordered by the sign of key minus record.
            result = CompareDoubles(Load<double>(key) - Load<double>(record), 0.0);
            break;
        case ftTimeStamp:
            result = CompareTimeStamps(key, record);
            break;
        case ftBCD:
        case ftFMTBcd:
            result = ComparePackedDecimals(key, record);
            break;
        case ftString:
        case ftFixedChar:
        case ftGuid:
            result = CompareStrings8(reinterpret_cast<const char*>(key), keyLimit,
                                     reinterpret_cast<const char*>(record), recordLimit, localeId,
                                     options, fullCompare);
            break;
        case ftWideString:
            result = CompareWideStrings(key, keyLimit, record, recordLimit, localeId, options,
                                        fullCompare);
            break;
        // Types without a case here, ftADT and ftArray among them, compare as equal.
        default:
            result = 0;
            break;
    }
    // The sign is flipped after the type comparison, so a partial match's result is reversed as
    // well.
    return (options & mtifoDescending) != 0 ? -result : result;
}

int CompareFieldValues(const void* keyValue, const void* recordValue, TFieldType fieldType,
                       std::uint32_t localeId, TorbifoOptions options, bool& fullCompare) {
    // Without limits, 8-bit strings are read up to their terminator, and a wide string's length is
    // taken from its stored count without clamping.
    constexpr std::size_t kUnbounded = std::numeric_limits<std::size_t>::max();
    return CompareStoredValues(keyValue, kUnbounded, recordValue, kUnbounded, fieldType, localeId,
                               options, fullCompare);
}

}  // namespace scrivello
