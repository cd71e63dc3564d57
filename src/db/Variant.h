#pragma once
// Variant: a self-describing value as the data-access layer passes it around (field values,
// locate keys, filter evaluation). Kinds: empty, null, the integer kinds, 64-bit integers,
// single and double floats, currency (a 64-bit integer scaled by 10000), boolean, date-time
// (the date-time number: days since 1899-12-30, the fraction the time of day), UTF-8 string,
// wide (UTF-16) string and one-dimensional arrays of variants.
//
// Text is read as a date-time in one fixed form: "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS[.zzz]]"
// or "HH:MM[:SS[.zzz]]" (a 'T' may stand for the blank); date-times are written as
// "YYYY-MM-DD" at midnight and "YYYY-MM-DD HH:MM:SS" (".zzz" added when milliseconds are set).
// Numbers are written in their shortest exact form with '.' as decimal separator.
//
// Example:
//   Variant v = Variant::FromCurrency(125000);   // 12.5
//   v.AsString();                                 // "12.5"
//   (v + Variant(1)).AsDouble();                  // 13.5

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace scrivello {

// A variant could not be converted or combined; the message names both kinds.
class EVariantError : public std::runtime_error {
  public:
    explicit EVariantError(const std::string& message) : std::runtime_error(message) {}
};

// Text could not be read as the number, boolean or date-time asked for.
class EConvertError : public std::runtime_error {
  public:
    explicit EConvertError(const std::string& message) : std::runtime_error(message) {}
};

enum TVarType : std::uint8_t {
    varEmpty,
    varNull,
    varShortInt,
    varSmallint,
    varInteger,
    varByte,
    varWord,
    varLongWord,
    varInt64,
    varUInt64,
    varSingle,
    varDouble,
    varCurrency,
    varDate,
    varBoolean,
    varString,
    varWideString,
    varArray
};

// The kind's name as shown in conversion messages, for example "Double".
std::string_view VarTypeName(TVarType type);

class TVariant {
  public:
    TVariant() = default;  // empty
    TVariant(bool value);
    TVariant(std::int32_t value);
    TVariant(std::int64_t value);
    TVariant(double value);
    TVariant(const char* text);
    TVariant(std::string text);
    TVariant(std::string_view text);
    TVariant(std::u16string text);
    TVariant(const char16_t* text);  // a wide string (not the pointer's truth value)

    static TVariant Null();
    static TVariant FromKind(TVarType type, std::int64_t value);  // one of the integer kinds
    static TVariant FromUInt64(std::uint64_t value);
    static TVariant FromSingle(float value);
    static TVariant FromCurrency(std::int64_t scaled);  // value x 10000
    static TVariant FromDateTime(double dateTime);
    static TVariant Array(std::vector<TVariant> items);

    TVarType Type() const { return m_type; }
    bool IsEmpty() const { return m_type == varEmpty; }
    bool IsNull() const { return m_type == varNull; }
    bool IsNullOrEmpty() const { return m_type <= varNull; }
    bool IsArray() const { return m_type == varArray; }
    bool IsNumeric() const;  // an integer kind, a float kind or currency
    bool IsOrdinal() const;  // an integer kind
    bool IsText() const { return m_type == varString || m_type == varWideString; }

    // Conversions. Null and empty convert to 0, "", false; an impossible conversion raises
    // EVariantError (kinds) or EConvertError (text that is not a number/boolean/date-time).
    std::int32_t AsInteger() const;  // REQUIRES: the value fits in 32 bits (else EVariantError)
    std::int64_t AsInt64() const;
    double AsDouble() const;
    std::int64_t AsCurrency() const;  // scaled by 10000, rounded half away from zero
    bool AsBoolean() const;
    double AsDateTime() const;
    std::string AsString() const;  // UTF-8
    std::u16string AsWideString() const;

    // Array access. REQUIRES: IsArray().
    const std::vector<TVariant>& Items() const;
    std::size_t ArrayLength() const { return IsArray() ? m_items.size() : 0; }
    const TVariant& operator[](std::size_t index) const { return Items().at(index); }

    // Exact equality of kind and value (arrays item by item); no conversion.
    bool SameAs(const TVariant& other) const;

  private:
    TVarType m_type = varEmpty;
    union {
        std::int64_t m_int = 0;
        std::uint64_t m_uint;
        double m_double;
        bool m_bool;
    };
    std::string m_text;
    std::u16string m_wide;
    std::vector<TVariant> m_items;
};

// Three-way comparison of two values that are not null: numbers numerically (currency and
// date-time as numbers), strings byte by byte and case-sensitively, booleans false < true; text
// against a number is read as a number. A null or empty value sorts before every other and
// equals another null. Arrays are not comparable (EVariantError). Returns -1, 0 or 1.
int VarCompare(const TVariant& left, const TVariant& right);

// Arithmetic as the filter evaluator needs it. A null or empty operand gives null. Two
// integers give an integer (64-bit when 32 bits overflow); with a float the result is a
// double; currency stays currency under + and -; date-time +/- number stays a date-time and
// date-time - date-time is a double; string + string concatenates, string with a number is
// read as a number. Division always gives a double; division by zero raises EVariantError.
TVariant VarAdd(const TVariant& left, const TVariant& right);
TVariant VarSub(const TVariant& left, const TVariant& right);
TVariant VarMul(const TVariant& left, const TVariant& right);
TVariant VarDiv(const TVariant& left, const TVariant& right);
TVariant VarNeg(const TVariant& value);

inline TVariant operator+(const TVariant& l, const TVariant& r) {
    return VarAdd(l, r);
}
inline TVariant operator-(const TVariant& l, const TVariant& r) {
    return VarSub(l, r);
}
inline TVariant operator*(const TVariant& l, const TVariant& r) {
    return VarMul(l, r);
}
inline TVariant operator/(const TVariant& l, const TVariant& r) {
    return VarDiv(l, r);
}
inline TVariant operator-(const TVariant& v) {
    return VarNeg(v);
}

// Text helpers shared by fields and variants.
// Equality of two names ignoring ASCII case (field, index and data set names).
bool SameText(std::string_view left, std::string_view right);
// The shortest text that reads back as exactly `value` ("1.5", "100", "1e+300").
std::string FloatToText(double value);
// Reads a decimal number (leading/trailing blanks allowed); EConvertError when it is not one.
double TextToFloat(std::string_view text);
// Reads a whole number that fits in 64 bits; EConvertError when it is not one.
std::int64_t TextToInt64(std::string_view text);

}  // namespace scrivello
