/*
 * Implements the built-in functions of filter expressions and the value operators the filter
 * program applies. CallFilterFunction dispatches on the upper-cased name: it returns null for a
 * null argument and otherwise converts the argument, which is an array when the function takes
 * several values. SUBSTRING, DATE and TIME route their conversion failures into a single "invalid
 * parameter" filter error. The logical and modulo helpers handle null and whole-number operands
 * themselves before falling back to boolean logic. Every function is stateless, so calls may come
 * in any order.
 */
#include "store/FilterFunctions.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "db/DateTime.h"
#include "db/DbError.h"
#include "db/Mask.h"
#include "db/TextCodec.h"
#include "store/orbErrors.h"

namespace scrivello {

namespace {

constexpr std::string_view kSInvalidParameter = "Invalid or missing parameter for function %s";
constexpr std::string_view kSInvalidFunction = "Invalid function name %s";

// Formats the pattern with one text argument and raises it as a filter error, so callers never
// return from here.
[[noreturn]] void FilterError(std::string_view pattern, std::string_view text) {
    throw EMemTableFilterError(FormatMessage(pattern, {text}));
}

// Any byte up to and including the space counts as blank, so control characters are trimmed too.
// Bytes of 0x80 and above are compared unsigned and are kept, which leaves UTF-8 sequences intact.
bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

// Each side is trimmed only when its flag is set. If the text is all blanks, begin and end meet
// and the result is empty.
std::string TrimText(const std::string& text, bool left, bool right) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    if (left)
        while (begin < end && IsBlank(text[begin])) ++begin;
    if (right)
        while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// Skips leading and trailing spaces before converting. A text of nothing but spaces (or an empty
// one) has no first non-space and raises the same error an empty integer would.
std::int64_t ParseWhole(std::string_view text) {
    const std::size_t begin = text.find_first_not_of(' ');
    const std::size_t end = text.find_last_not_of(' ');
    if (begin == std::string_view::npos) throw EConvertError("'' is not a valid integer value");
    return TextToInt64(text.substr(begin, end - begin + 1));
}

// SUBSTRING(text, start[, length]) counts in characters from 1. The start may also be written
// "start,length", so ("Letters", "2,3") gives "ett", the same as ("Letters", 2, 3).
TVariant Substring(const TVariant& args) {
    if (args.IsNullOrEmpty()) return TVariant::Null();
    if (!args.IsArray() || args.ArrayLength() < 2) throw EConvertError("missing start");
    const std::string text = args[0].AsString();
    const std::string startText = args[1].AsString();
    const std::size_t comma = startText.find(',');
    const std::int64_t start = comma == std::string::npos
                                   ? args[1].AsInt64()
                                   : ParseWhole(std::string_view(startText).substr(0, comma));
    // A missing or zero length means: take the length from after the comma if there is one,
    // otherwise use the whole character count, which reads to the end of the text.
    std::int64_t length = args.ArrayLength() > 2 ? args[2].AsInt64() : 0;
    if (length == 0) {
        length = comma != std::string::npos
                     ? ParseWhole(std::string_view(startText).substr(comma + 1))
                     : static_cast<std::int64_t>(Utf8CharCount(text));
    }
    // A negative or zero length gives an empty string rather than null.
    if (length <= 0) return TVariant(std::string());
    // A start below 1 is treated as 1. For start 2 this gives first = 1, and from becomes the byte
    // size of the first character, so multi-byte characters are skipped whole.
    const std::int64_t first = std::max<std::int64_t>(start, 1) - 1;
    const std::size_t from = Utf8CharPrefix(text, static_cast<std::size_t>(first)).size();
    return TVariant(std::string(
        Utf8CharPrefix(std::string_view(text).substr(from), static_cast<std::size_t>(length))));
}

// The current local time as a day number plus the fraction of the day. The milliseconds come from
// the epoch count modulo 1000, because time_t only holds whole seconds.
double Now() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto msec =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
           EncodeTime(local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(msec));
}

// Reads text as a date (isDate) or a time in the order the format's letters give:
// y, m, d for dates; h, n (or m), s, z for times. Raises EConvertError when it does not fit.
double ReadWithFormat(const std::string& text, const std::string& format, bool isDate) {
    // Keeps only the letters ymdhnsz, in order, and collapses repeats, so "dd.mm.yyyy" gives
    // "dmy". For times, m is read as minutes (n).
    std::string order;
    for (char c : AsciiLower(format)) {
        if (c == 'm' && !isDate) c = 'n';
        if (std::string_view("ymdhnsz").find(c) == std::string_view::npos) continue;
        if (order.empty() || order.back() != c) order.push_back(c);
    }
    // Each run of digits becomes one number and every other character separates runs. A run stops
    // after 9 digits so the value fits in an int, which means a longer run counts as two numbers.
    std::vector<int> numbers;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] < '0' || text[i] > '9') {
            ++i;
            continue;
        }
        int value = 0;
        std::size_t digits = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 9) {
            value = value * 10 + (text[i] - '0');
            ++i;
            ++digits;
        }
        numbers.push_back(value);
    }
    // The count of numbers must equal the count of format letters. For example, "1.2.2024" against
    // "dmy" fits, but "1.2" against it does not.
    if (order.empty() || numbers.size() != order.size())
        throw EConvertError("'" + text + "' does not fit its format");
    // Defaults fill the parts the format does not name: month and day are 1, the rest are 0.
    int part[7] = {0, 1, 1, 0, 0, 0, 0};  // y m d h n s z
    bool seen[7] = {};
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::size_t slot = std::string_view("ymdhnsz").find(order[i]);
        part[slot] = numbers[i];
        seen[slot] = true;
    }
    double result = 0;
    if (isDate) {
        if (!seen[0] || !seen[1] || !seen[2])
            throw EConvertError("'" + text + "' does not fit its format");
        int year = part[0];
        // Two-digit years pivot at 50: 49 becomes 2049 and 50 becomes 1950.
        if (year < 100) year += year < 50 ? 2000 : 1900;
        if (!TryEncodeDate(year, part[1], part[2], result))
            throw EConvertError("Invalid argument to date encode");
    } else if (!TryEncodeTime(part[3], part[4], part[5], part[6], result)) {
        throw EConvertError("Invalid argument to time encode");
    }
    return result;
}

}  // namespace

std::string AsciiUpper(std::string text) {
    FoldAsciiUpper(text);
    return text;
}

// Only "A" to "Z" change, so UTF-8 bytes and other letters pass through unchanged.
std::string AsciiLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    return text;
}

// The text is decoded from UTF-8, upper-cased with ICU's default locale, and encoded back into
// result.
std::string LocaleUpper(const std::string& text) {
    std::string result;
    icu::UnicodeString::fromUTF8(text).toUpper().toUTF8String(result);
    return result;
}

TVariant StringOrNull(const TVariant& value) {
    return value.IsNullOrEmpty() ? TVariant::Null() : TVariant(value.AsString());
}

// Booleans are negated logically, while whole numbers are complemented bitwise, so 0 becomes -1.
// Any other value is converted to a boolean and negated.
TVariant VarNot(const TVariant& value) {
    if (value.IsNullOrEmpty()) return TVariant::Null();
    if (value.Type() == varBoolean) return TVariant(!value.AsBoolean());
    if (value.IsOrdinal()) return TVariant(static_cast<std::int64_t>(~value.AsInt64()));
    return TVariant(!value.AsBoolean());
}

// Works bitwise only when both sides are whole or boolean and at least one is a number. For
// example, 2 AND 1 gives 0 (false), and 2 AND true gives 2 & -1 = 2 (true).
bool VarLogical(const TVariant& left, const TVariant& right, bool isAnd) {
    const bool leftWhole = left.IsOrdinal() || left.Type() == varBoolean;
    const bool rightWhole = right.IsOrdinal() || right.Type() == varBoolean;
    if (leftWhole && rightWhole && (left.IsOrdinal() || right.IsOrdinal())) {
        auto whole = [](const TVariant& v) {
            return v.Type() == varBoolean ? (v.AsBoolean() ? -1 : 0) : v.AsInt64();
        };
        const std::int64_t result =
            isAnd ? (whole(left) & whole(right)) : (whole(left) | whole(right));
        return result != 0;
    }
    return isAnd ? (left.AsBoolean() && right.AsBoolean())
                 : (left.AsBoolean() || right.AsBoolean());
}

// Both sides are converted to whole numbers. A divisor of -1 always leaves remainder 0 and is
// answered directly, which keeps the smallest int64 divided by -1 from overflowing.
TVariant VarMod(const TVariant& left, const TVariant& right) {
    if (left.IsNullOrEmpty() || right.IsNullOrEmpty()) return TVariant::Null();
    const std::int64_t divisor = right.AsInt64();
    if (divisor == 0) throw EVariantError("Division by zero");
    const std::int64_t dividend = left.AsInt64();
    if (divisor == -1) return TVariant(std::int64_t{0});
    return TVariant(dividend % divisor);
}

TVariant CallFilterFunction(std::string_view name, const TVariant& arg) {
    auto asDateTime = [&]() { return arg.AsDateTime(); };
    if (name == "UPPER")
        return arg.IsNullOrEmpty() ? TVariant::Null() : TVariant(AsciiUpper(arg.AsString()));
    if (name == "LOWER")
        return arg.IsNullOrEmpty() ? TVariant::Null() : TVariant(AsciiLower(arg.AsString()));
    if (name == "TRIM" || name == "TRIMLEFT" || name == "TRIMRIGHT") {
        if (arg.IsNullOrEmpty()) return TVariant::Null();
        return TVariant(TrimText(arg.AsString(), name != "TRIMRIGHT", name != "TRIMLEFT"));
    }
    // GETDATE ignores its argument and reads the clock on every call.
    if (name == "GETDATE") return TVariant::FromDateTime(Now());
    if (name == "YEAR" || name == "MONTH" || name == "DAY") {
        if (arg.IsNullOrEmpty()) return TVariant::Null();
        int year = 0, month = 0, day = 0;
        DecodeDate(asDateTime(), year, month, day);
        return TVariant(static_cast<std::int32_t>(name == "YEAR"    ? year
                                                  : name == "MONTH" ? month
                                                                    : day));
    }
    if (name == "HOUR" || name == "MINUTE" || name == "SECOND") {
        if (arg.IsNullOrEmpty()) return TVariant::Null();
        int hour = 0, minute = 0, second = 0, msec = 0;
        DecodeTime(asDateTime(), hour, minute, second, msec);
        return TVariant(static_cast<std::int32_t>(name == "HOUR"     ? hour
                                                  : name == "MINUTE" ? minute
                                                                     : second));
    }
    // Conversion and variant errors from these three functions are caught and raised again as the
    // function's invalid-parameter error.
    if (name == "SUBSTRING" || name == "DATE" || name == "TIME") {
        try {
            if (name == "SUBSTRING") return Substring(arg);
            const bool isDate = name == "DATE";
            // With a text and a format, the text is read by the format. Otherwise DATE keeps the
            // whole days of the value and TIME keeps only the fraction of the day.
            if (arg.IsArray() && arg.ArrayLength() >= 2)
                return TVariant::FromDateTime(
                    ReadWithFormat(arg[0].AsString(), arg[1].AsString(), isDate));
            const double value = arg.AsDateTime();
            if (isDate) return TVariant(static_cast<std::int64_t>(std::trunc(value)));
            return TVariant(value - std::trunc(value));
        } catch (const EVariantError&) {
        } catch (const EConvertError&) {
        }
        FilterError(kSInvalidParameter, name);
    }
    // Reached only by names that none of the branches above matched.
    FilterError(kSInvalidFunction, name);
}

}  // namespace scrivello
