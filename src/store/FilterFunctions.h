#pragma once
// The built-in functions of filter expressions (UPPER, LOWER, TRIM, TRIMLEFT, TRIMRIGHT,
// SUBSTRING, YEAR, MONTH, DAY, HOUR, MINUTE, SECOND, GETDATE, DATE, TIME) and the value
// operators the filter program applies beyond the variant's arithmetic (NOT, AND, OR, MOD,
// the case foldings). Stateless functions of values; a null argument gives null.
//
//   CallFilterFunction("SUBSTRING", Variant::Array({"Letters", 2, 3}));  // "ett"

#include <string>
#include <string_view>

#include "db/Variant.h"

namespace scrivello {

// The value of the built-in function `name` (upper-cased) for its argument, an array when it
// has several. Raises EMemTableFilterError "Invalid function name %s" for any other name and
// "Invalid or missing parameter for function %s" when the argument does not suit the function.
TVariant CallFilterFunction(std::string_view name, const TVariant& arg);

// The text with "a" to "z" upper-cased (lower-cased); no other character changes.
std::string AsciiUpper(std::string text);
std::string AsciiLower(std::string text);
// The text upper-cased by the user's locale rules.
std::string LocaleUpper(const std::string& text);

// The value as a string, or null for a null or empty value.
TVariant StringOrNull(const TVariant& value);
// NOT: bitwise on whole numbers, logical on booleans; null for null.
TVariant VarNot(const TVariant& value);
// AND / OR: bitwise over whole numbers (true counting as -1), logical otherwise.
bool VarLogical(const TVariant& left, const TVariant& right, bool isAnd);
// MOD and REM: the remainder of whole numbers; null for null; EVariantError "Division by zero".
TVariant VarMod(const TVariant& left, const TVariant& right);

}  // namespace scrivello
