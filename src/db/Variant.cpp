/*
 * Converts TVariant values between kinds and runs comparison and arithmetic on them. A TVariant is
 * tagged by m_type: the integer kinds keep their value in m_int, UInt64 in m_uint, Single, Double
 * and Date in m_double, Currency in m_int as a scaled count, and text as UTF-8 m_text or UTF-16
 * m_wide. Most As* accessors and the operators route through AsInt64, AsDouble, AsCurrency or
 * AsString, and raise EVariantError through ConvertError when a kind cannot convert or a value
 * leaves the target's range. VarCompare and Arith pick a common domain in a fixed order: null,
 * text, date, currency, integer, then double.
 */
#include "db/Variant.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "db/DateTime.h"
#include "db/DbError.h"
#include "db/TextCodec.h"

namespace scrivello {
namespace {

// Currency is stored as ten-thousandths: 12.5 is held as 125000.
constexpr std::int64_t kCurrencyScale = 10000;

// Only spaces and tabs are stripped; a newline or other whitespace stays and makes the text
// parsers below reject the input.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

[[noreturn]] void ConvertError(TVarType from, TVarType to) {
    throw EVariantError(FormatMessage("Could not convert variant of type (%s) into type (%s)",
                                      {VarTypeName(from), VarTypeName(to)}));
}

[[noreturn]] void InvalidOperation() {
    throw EVariantError("Invalid variant operation");
}

// Depends on the integer kinds lying contiguously from varShortInt to varUInt64 in TVarType; a
// kind inserted in that range becomes an integer kind here.
bool IsIntegerKind(TVarType type) {
    return type >= varShortInt && type <= varUInt64;
}

bool IsFloatKind(TVarType type) {
    return type == varSingle || type == varDouble;
}

// Works on the magnitude, pads the fraction to four digits and then drops trailing zeros. Example:
// 10500 gives "1" and fraction 500, digits "0500", trimmed to "05", so "1.05"; -12345 gives
// "-1.2345"; 1200000 gives "120" with no point.
std::string CurrencyToText(std::int64_t scaled) {
    const bool negative = scaled < 0;
    // Negating through uint64 keeps the most negative int64 from overflowing.
    const std::uint64_t magnitude =
        negative ? static_cast<std::uint64_t>(0) - static_cast<std::uint64_t>(scaled)
                 : static_cast<std::uint64_t>(scaled);
    std::string text = std::to_string(magnitude / kCurrencyScale);
    std::uint64_t fraction = magnitude % kCurrencyScale;
    if (fraction != 0) {
        char digits[5] = {'0', '0', '0', '0', '\0'};
        for (int i = 3; i >= 0; --i) {
            digits[i] = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        int length = 4;
        // Cannot run past the start, since a nonzero fraction leaves at least one nonzero digit.
        while (digits[length - 1] == '0') {
            --length;
        }
        text += '.';
        text.append(digits, static_cast<std::size_t>(length));
    }
    if (negative) {
        text.insert(text.begin(), '-');
    }
    return text;
}

// nearbyint rounds ties to even in the default rounding mode, so 2.5 gives 2 and 3.5 gives 4. The
// negated test also rejects NaN; the upper bound is exclusive because 2^63 is out of int64's
// range.
std::int64_t RoundToInt64(double value, TVarType from, TVarType to) {
    const double rounded = std::nearbyint(value);
    if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0)) {
        ConvertError(from, to);
    }
    return static_cast<std::int64_t>(rounded);
}

}  // namespace

std::string_view VarTypeName(TVarType type) {
    // Indexed by the enumeration value, so the names must stay in TVarType's order; anything
    // beyond varArray reads "Unknown".
    static constexpr std::array<std::string_view, varArray + 1> kNames = {
        "Empty",    "Null",     "ShortInt", "Smallint", "Integer",    "Byte",
        "Word",     "LongWord", "Int64",    "UInt64",   "Single",     "Double",
        "Currency", "Date",     "Boolean",  "String",   "WideString", "Array"};
    return type <= varArray ? kNames[type] : std::string_view("Unknown");
}

TVariant::TVariant(bool value) : m_type(varBoolean) {
    m_bool = value;
}
TVariant::TVariant(std::int32_t value) : m_type(varInteger) {
    m_int = value;
}
TVariant::TVariant(std::int64_t value) : m_type(varInt64) {
    m_int = value;
}
TVariant::TVariant(double value) : m_type(varDouble) {
    m_double = value;
}
// A null pointer yields an empty string rather than a null variant.
TVariant::TVariant(const char* text) : m_type(varString), m_text(text != nullptr ? text : "") {}
TVariant::TVariant(std::string text) : m_type(varString), m_text(std::move(text)) {}
TVariant::TVariant(std::string_view text) : m_type(varString), m_text(text) {}
TVariant::TVariant(std::u16string text) : m_type(varWideString), m_wide(std::move(text)) {}
TVariant::TVariant(const char16_t* text)
    : m_type(varWideString), m_wide(text != nullptr ? text : u"") {}

TVariant TVariant::Null() {
    TVariant v;
    v.m_type = varNull;
    return v;
}

// Only integer kinds are accepted, and the value is not checked against the kind's range: varByte
// with 300 stays 300.
TVariant TVariant::FromKind(TVarType type, std::int64_t value) {
    if (!IsIntegerKind(type)) {
        InvalidOperation();
    }
    TVariant v;
    v.m_type = type;
    v.m_int = value;
    return v;
}

TVariant TVariant::FromUInt64(std::uint64_t value) {
    TVariant v;
    v.m_type = varUInt64;
    v.m_uint = value;
    return v;
}

// Single is widened into m_double; AsString narrows it back to float so the text shows float
// precision.
TVariant TVariant::FromSingle(float value) {
    TVariant v;
    v.m_type = varSingle;
    v.m_double = value;
    return v;
}

TVariant TVariant::FromCurrency(std::int64_t scaled) {
    TVariant v;
    v.m_type = varCurrency;
    v.m_int = scaled;
    return v;
}

TVariant TVariant::FromDateTime(double dateTime) {
    TVariant v;
    v.m_type = varDate;
    v.m_double = dateTime;
    return v;
}

TVariant TVariant::Array(std::vector<TVariant> items) {
    TVariant v;
    v.m_type = varArray;
    v.m_items = std::move(items);
    return v;
}

bool TVariant::IsNumeric() const {
    return IsIntegerKind(m_type) || IsFloatKind(m_type) || m_type == varCurrency;
}

bool TVariant::IsOrdinal() const {
    return IsIntegerKind(m_type);
}

// Text is first read as an integer and, if that fails, as a float then rounded: "12" gives 12,
// "12.6" gives 13. Currency 25000 is 2.5 and rounds to 2.
std::int64_t TVariant::AsInt64() const {
    switch (m_type) {
        case varEmpty:
        case varNull:
            return 0;
        case varUInt64:
            // A UInt64 at or above 2^63 has no int64 value and raises.
            if (m_uint > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                ConvertError(m_type, varInt64);
            }
            return static_cast<std::int64_t>(m_uint);
        case varShortInt:
        case varSmallint:
        case varInteger:
        case varByte:
        case varWord:
        case varLongWord:
        case varInt64:
            return m_int;
        case varSingle:
        case varDouble:
        case varDate:
            return RoundToInt64(m_double, m_type, varInt64);
        case varCurrency:
            return RoundToInt64(static_cast<double>(m_int) / kCurrencyScale, m_type, varInt64);
        case varBoolean:
            return m_bool ? 1 : 0;
        case varString:
        case varWideString: {
            const std::string text = AsString();
            try {
                return TextToInt64(text);
            } catch (const EConvertError&) {
                return RoundToInt64(TextToFloat(text), m_type, varInt64);
            }
        }
        case varArray:
            break;
    }
    ConvertError(m_type, varInt64);
}

// Goes through AsInt64, so every rule there applies before the 32-bit range test.
std::int32_t TVariant::AsInteger() const {
    const std::int64_t value = AsInt64();
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        ConvertError(m_type, varInteger);
    }
    return static_cast<std::int32_t>(value);
}

double TVariant::AsDouble() const {
    switch (m_type) {
        case varEmpty:
        case varNull:
            return 0;
        case varUInt64:
            return static_cast<double>(m_uint);
        case varShortInt:
        case varSmallint:
        case varInteger:
        case varByte:
        case varWord:
        case varLongWord:
        case varInt64:
            return static_cast<double>(m_int);
        case varSingle:
        case varDouble:
        case varDate:
            return m_double;
        case varCurrency:
            return static_cast<double>(m_int) / kCurrencyScale;
        case varBoolean:
            return m_bool ? 1 : 0;
        case varString:
        case varWideString:
            return TextToFloat(AsString());
        case varArray:
            break;
    }
    ConvertError(m_type, varDouble);
}

// Integer kinds and Boolean scale exactly with an overflow check; everything else, including
// Empty, Null and text, goes through a double rounded half away from zero. Double 1.23456 gives
// 12345.6, stored as 12346.
std::int64_t TVariant::AsCurrency() const {
    switch (m_type) {
        case varCurrency:
            return m_int;
        case varShortInt:
        case varSmallint:
        case varInteger:
        case varByte:
        case varWord:
        case varLongWord:
        case varInt64:
        case varUInt64:
        case varBoolean: {
            const std::int64_t value = AsInt64();
            std::int64_t scaled = 0;
            if (__builtin_mul_overflow(value, kCurrencyScale, &scaled)) {
                ConvertError(m_type, varCurrency);
            }
            return scaled;
        }
        case varArray:
            // ConvertError does not return, so there is no fall through to default.
            ConvertError(m_type, varCurrency);
        default: {
            const double scaled = std::round(AsDouble() * kCurrencyScale);
            if (!(scaled >= -9223372036854775808.0 && scaled < 9223372036854775808.0)) {
                ConvertError(m_type, varCurrency);
            }
            return static_cast<std::int64_t>(scaled);
        }
    }
}

// Text accepts "true" and "false" in any ASCII case after trimming, else any numeric text, nonzero
// meaning true; "yes" raises EConvertError quoting the untrimmed text.
bool TVariant::AsBoolean() const {
    switch (m_type) {
        case varEmpty:
        case varNull:
            return false;
        case varBoolean:
            return m_bool;
        case varString:
        case varWideString: {
            const std::string text = AsString();
            const std::string_view trimmed = Trim(text);
            if (SameText(trimmed, "true")) {
                return true;
            }
            if (SameText(trimmed, "false")) {
                return false;
            }
            try {
                return TextToFloat(trimmed) != 0;
            } catch (const EConvertError&) {
                throw EConvertError(FormatMessage("'%s' is not a valid boolean value", {text}));
            }
        }
        case varArray:
            ConvertError(m_type, varBoolean);
        default:
            return AsDouble() != 0;
    }
}

// Numbers are taken as the date's serial value as they stand; Boolean is refused even though
// AsDouble would take it.
double TVariant::AsDateTime() const {
    switch (m_type) {
        case varString:
        case varWideString:
            return TextToDateTime(AsString());
        case varBoolean:
        case varArray:
            ConvertError(m_type, varDate);
        default:
            return AsDouble();
    }
}

// Empty and Null give an empty string; Boolean gives "True" or "False".
std::string TVariant::AsString() const {
    switch (m_type) {
        case varEmpty:
        case varNull:
            return {};
        case varUInt64:
            return std::to_string(m_uint);
        case varShortInt:
        case varSmallint:
        case varInteger:
        case varByte:
        case varWord:
        case varLongWord:
        case varInt64:
            return std::to_string(m_int);
        case varSingle:
            return FloatToText(static_cast<float>(m_double));
        case varDouble:
            return FloatToText(m_double);
        case varCurrency:
            return CurrencyToText(m_int);
        case varDate:
            return DateTimeToText(m_double);
        case varBoolean:
            return m_bool ? "True" : "False";
        case varString:
            return m_text;
        case varWideString:
            return Utf16ToUtf8(m_wide);
        case varArray:
            break;
    }
    ConvertError(m_type, varString);
}

// A wide string is returned as held, without a round trip through UTF-8.
std::u16string TVariant::AsWideString() const {
    return m_type == varWideString ? m_wide : Utf8ToUtf16(AsString());
}

const std::vector<TVariant>& TVariant::Items() const {
    if (m_type != varArray) {
        ConvertError(m_type, varArray);
    }
    return m_items;
}

// Kinds must match exactly: Integer 1 and Int64 1 differ, and a NaN Double is not the same as
// itself.
bool TVariant::SameAs(const TVariant& other) const {
    if (m_type != other.m_type) {
        return false;
    }
    switch (m_type) {
        case varEmpty:
        case varNull:
            return true;
        case varSingle:
        case varDouble:
        case varDate:
            return m_double == other.m_double;
        case varBoolean:
            return m_bool == other.m_bool;
        case varString:
            return m_text == other.m_text;
        case varWideString:
            return m_wide == other.m_wide;
        case varArray:
            if (m_items.size() != other.m_items.size()) {
                return false;
            }
            for (std::size_t i = 0; i < m_items.size(); ++i) {
                if (!m_items[i].SameAs(other.m_items[i])) {
                    return false;
                }
            }
            return true;
        default:
            return m_int == other.m_int;
    }
}

namespace {

// Returns -1, 0 or 1; a NaN compares as 0 against anything.
template <typename T>
int Sign(T left, T right) {
    return left < right ? -1 : (right < left ? 1 : 0);
}

// True for every kind but UInt64, and for UInt64 only below 2^63, so AsInt64 cannot throw
// afterwards.
bool FitsInt64(const TVariant& v) {
    return v.Type() != varUInt64 || v.AsDouble() < 9223372036854775808.0;
}

}  // namespace

// Null and Empty sort before every value and equal each other. Two texts compare by bytes; if
// either side is a Date both are read as dates; two Currencies compare exactly; integer kinds and
// Boolean compare as int64; all else as double. Example: "10" against Integer 9 reaches the double
// branch, 10 > 9, result 1.
int VarCompare(const TVariant& left, const TVariant& right) {
    if (left.IsNullOrEmpty() || right.IsNullOrEmpty()) {
        return Sign(left.IsNullOrEmpty() ? 0 : 1, right.IsNullOrEmpty() ? 0 : 1);
    }
    if (left.IsArray() || right.IsArray()) {
        InvalidOperation();
    }
    if (left.IsText() && right.IsText()) {
        // Comparing UTF-8 bytes orders by code point; a wide string is converted to UTF-8 first.
        const int c = left.AsString().compare(right.AsString());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (left.Type() == varDate || right.Type() == varDate) {
        return Sign(left.AsDateTime(), right.AsDateTime());
    }
    if (left.Type() == varCurrency && right.Type() == varCurrency) {
        return Sign(left.AsCurrency(), right.AsCurrency());
    }
    const bool leftOrdinal = left.IsOrdinal() || left.Type() == varBoolean;
    const bool rightOrdinal = right.IsOrdinal() || right.Type() == varBoolean;
    if (leftOrdinal && rightOrdinal && FitsInt64(left) && FitsInt64(right)) {
        return Sign(left.AsInt64(), right.AsInt64());
    }
    return Sign(left.AsDouble(), right.AsDouble());
}

namespace {

enum class TArithOp { kAdd, kSub, kMul };

// Results of two of these kinds stay Integer while they fit in 32 bits.
bool IsSmallIntKind(TVarType type) {
    return type == varShortInt || type == varSmallint || type == varInteger || type == varByte ||
           type == varWord || type == varBoolean;
}

// Integer 2000000000 plus Integer 2000000000 is 4000000000, beyond int32, so it becomes Int64.
TVariant IntegerResult(std::int64_t value, bool small) {
    if (small && value >= std::numeric_limits<std::int32_t>::min() &&
        value <= std::numeric_limits<std::int32_t>::max()) {
        return TVariant(static_cast<std::int32_t>(value));
    }
    return TVariant(value);
}

// Null or Empty on either side gives Null; arrays raise; the remaining cases are tried in the
// order text, date, currency, integer and finally double.
TVariant Arith(const TVariant& left, const TVariant& right, TArithOp op) {
    if (left.IsNullOrEmpty() || right.IsNullOrEmpty()) {
        return TVariant::Null();
    }
    if (left.IsArray() || right.IsArray()) {
        InvalidOperation();
    }
    // Only addition joins texts, and the result is wide only when both sides are wide. "2" minus 3
    // is not text with text, so it falls through to the double branch and gives -1.0.
    if (op == TArithOp::kAdd && left.IsText() && right.IsText()) {
        if (left.Type() == varWideString && right.Type() == varWideString) {
            return TVariant(left.AsWideString() + right.AsWideString());
        }
        return TVariant(left.AsString() + right.AsString());
    }
    const TVarType lt = left.Type();
    const TVarType rt = right.Type();
    if (lt == varDate || rt == varDate) {
        const double l = left.AsDateTime();
        const double r = right.AsDateTime();
        switch (op) {
            case TArithOp::kAdd:
                return TVariant::FromDateTime(l + r);
            case TArithOp::kSub:
                // Date minus Date is a Double count of days; Date plus or minus a number stays a
                // Date; any product is a Double.
                return lt == varDate && rt == varDate ? TVariant(l - r)
                                                      : TVariant::FromDateTime(l - r);
            case TArithOp::kMul:
                return TVariant(l * r);
        }
    }
    const bool lInt = left.IsOrdinal() || lt == varBoolean;
    const bool rInt = right.IsOrdinal() || rt == varBoolean;
    // Taken when one side is Currency and the other is Currency, integer or Boolean; Currency with
    // a Double uses double arithmetic.
    if ((lt == varCurrency || rt == varCurrency) && (lt == varCurrency || lInt) &&
        (rt == varCurrency || rInt)) {
        const std::int64_t l = left.AsCurrency();
        const std::int64_t r = right.AsCurrency();
        std::int64_t result = 0;
        bool overflow = false;
        switch (op) {
            case TArithOp::kAdd:
                overflow = __builtin_add_overflow(l, r, &result);
                break;
            case TArithOp::kSub:
                overflow = __builtin_sub_overflow(l, r, &result);
                break;
            case TArithOp::kMul:
                // Two scaled values multiplied would be scaled twice, so the product is taken in
                // doubles: Currency 2.5 times Integer 4 gives Double 10.
                return TVariant(left.AsDouble() * right.AsDouble());
        }
        // On overflow, control drops to the double arithmetic below instead of raising.
        if (!overflow) {
            return TVariant::FromCurrency(result);
        }
    } else if (lInt && rInt && FitsInt64(left) && FitsInt64(right)) {
        const std::int64_t l = left.AsInt64();
        const std::int64_t r = right.AsInt64();
        std::int64_t result = 0;
        bool overflow = false;
        switch (op) {
            case TArithOp::kAdd:
                overflow = __builtin_add_overflow(l, r, &result);
                break;
            case TArithOp::kSub:
                overflow = __builtin_sub_overflow(l, r, &result);
                break;
            case TArithOp::kMul:
                overflow = __builtin_mul_overflow(l, r, &result);
                break;
        }
        if (!overflow) {
            return IntegerResult(result, IsSmallIntKind(lt) && IsSmallIntKind(rt));
        }
    }
    // Reached for float kinds, text, UInt64 beyond int64, and any overflow above.
    const double l = left.AsDouble();
    const double r = right.AsDouble();
    switch (op) {
        case TArithOp::kAdd:
            return TVariant(l + r);
        case TArithOp::kSub:
            return TVariant(l - r);
        case TArithOp::kMul:
            return TVariant(l * r);
    }
    InvalidOperation();
}

}  // namespace

TVariant VarAdd(const TVariant& left, const TVariant& right) {
    return Arith(left, right, TArithOp::kAdd);
}

TVariant VarSub(const TVariant& left, const TVariant& right) {
    return Arith(left, right, TArithOp::kSub);
}

TVariant VarMul(const TVariant& left, const TVariant& right) {
    return Arith(left, right, TArithOp::kMul);
}

// Division is always done in doubles, so Integer 7 by Integer 2 gives 3.5; a zero divisor,
// including the text "0", raises.
TVariant VarDiv(const TVariant& left, const TVariant& right) {
    if (left.IsNullOrEmpty() || right.IsNullOrEmpty()) {
        return TVariant::Null();
    }
    if (left.IsArray() || right.IsArray()) {
        InvalidOperation();
    }
    const double divisor = right.AsDouble();
    if (divisor == 0) {
        throw EVariantError("Division by zero");
    }
    return TVariant(left.AsDouble() / divisor);
}

TVariant VarNeg(const TVariant& value) {
    switch (value.Type()) {
        case varEmpty:
        case varNull:
            return TVariant::Null();
        case varCurrency:
            // The most negative Currency has no positive counterpart in int64, so it is negated as
            // a double instead.
            if (value.AsCurrency() != std::numeric_limits<std::int64_t>::min()) {
                return TVariant::FromCurrency(-value.AsCurrency());
            }
            return TVariant(-value.AsDouble());
        case varDate:
            return TVariant::FromDateTime(-value.AsDateTime());
        case varSingle:
        case varDouble:
        case varString:
        case varWideString:
            return TVariant(-value.AsDouble());
        // Boolean cannot be negated, unlike in addition, where it counts as an integer.
        case varBoolean:
        case varArray:
            InvalidOperation();
        default:
            // The most negative int64 and UInt64 values at or above 2^63 are negated as doubles.
            if (FitsInt64(value) && value.AsInt64() != std::numeric_limits<std::int64_t>::min()) {
                return IntegerResult(-value.AsInt64(), IsSmallIntKind(value.Type()));
            }
            return TVariant(-value.AsDouble());
    }
}

// Folds only "a" to "z"; texts of different byte lengths never match, and bytes beyond ASCII must
// be equal exactly.
bool SameText(std::string_view left, std::string_view right) {
    if (left.size() != right.size()) {
        return false;
    }
    const auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (fold(left[i]) != fold(right[i])) {
            return false;
        }
    }
    return true;
}

// to_chars without a format writes the shortest text that reads back to the same double, which
// fits in 32 bytes.
std::string FloatToText(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// from_chars takes no leading "+", so it is stripped first; "inf" and "nan" parse but are refused
// by the finiteness test. The message quotes the text as given, untrimmed.
double TextToFloat(std::string_view text) {
    std::string_view trimmed = Trim(text);
    std::string_view digits = trimmed;
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
    }
    double value = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || result.ec != std::errc() || result.ptr != digits.data() + digits.size() ||
        !std::isfinite(value)) {
        throw EConvertError(FormatMessage("'%s' is not a valid floating point value", {text}));
    }
    return value;
}

// An out-of-range value sets an error code and "12.5" stops at the point, so both raise
// EConvertError, which AsInt64 catches to retry as a float.
std::int64_t TextToInt64(std::string_view text) {
    std::string_view digits = Trim(text);
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
    }
    std::int64_t value = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || result.ec != std::errc() || result.ptr != digits.data() + digits.size()) {
        throw EConvertError(FormatMessage("'%s' is not a valid integer value", {text}));
    }
    return value;
}

}  // namespace scrivello
