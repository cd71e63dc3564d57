/*
 * Converts between date-time numbers, time stamps, broken-down SQL time stamps and the fixed text
 * form. Encoding checks the calendar fields, then takes DayNumber minus kDateDelta for the date
 * and adds the day fraction for the time. Decoding first goes through DateTimeToTimeStamp, which
 * rounds to whole milliseconds, then splits the day number into Gregorian 400-, 100-, 4- and
 * 1-year spans. Text parsing reads digit runs with ReadNumber and times with ReadTime, then uses
 * the same Try encoders, so text and numbers obey the same ranges.
 */
#include "db/DateTime.h"

#include <cmath>
#include <cstdio>

#include "db/DbError.h"
#include "db/Variant.h"

namespace scrivello {
namespace {

// Days in a 400-year Gregorian cycle (97 leap days), a 100-year span (24 leap days) and a 4-year
// span (one leap day); DecodeDate peels these off in that order.
constexpr int kDaysPer400Years = 146097;
constexpr int kDaysPer100Years = 36524;
constexpr int kDaysPer4Years = 1461;

// Month lengths; row 1 is for leap years and is picked by IsLeapYear(year) ? 1 : 0.
constexpr int kMonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                   {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

// Day number (1 January 0001 = 1) of a valid date.
std::int32_t DayNumber(int year, int month, int day) {
    const int leap = IsLeapYear(year) ? 1 : 0;
    int dayOfYear = day;
    for (int m = 0; m < month - 1; ++m) {
        dayOfYear += kMonthDays[leap][m];
    }
    // Adds the days of all earlier years (365 each plus the leap days by the 4/100/400 rule) to
    // the day within the year. Example: 1899-12-30 gives y = 1898, 692770 + 474 - 18 + 4 = 693230,
    // plus 364 = 693594, which is kDateDelta.
    const int y = year - 1;
    return y * 365 + y / 4 - y / 100 + y / 400 + dayOfYear;
}

// Reads at most maxDigits digits from pos and moves pos past them; it fails when fewer than
// minDigits were found, with pos already moved. Because of the cap, "12345" read with at most 4
// digits yields 1234 and leaves pos on the '5'.
bool ReadNumber(std::string_view text, std::size_t& pos, std::size_t minDigits,
                std::size_t maxDigits, int& value) {
    std::size_t digits = 0;
    value = 0;
    while (pos < text.size() && digits < maxDigits && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos] - '0');
        ++pos;
        ++digits;
    }
    return digits >= minDigits;
}

// Accepts "h:mm", "h:mm:ss" or "h:mm:ss.f" with one or two hour digits and exactly two minute and
// second digits; ranges are checked only by TryEncodeTime at the end, so "25:00" parses and then
// fails there.
bool ReadTime(std::string_view text, std::size_t& pos, double& time) {
    int hour = 0;
    int minute = 0;
    int second = 0;
    int msec = 0;
    if (!ReadNumber(text, pos, 1, 2, hour) || pos >= text.size() || text[pos] != ':') {
        return false;
    }
    ++pos;
    if (!ReadNumber(text, pos, 2, 2, minute)) {
        return false;
    }
    if (pos < text.size() && text[pos] == ':') {
        ++pos;
        if (!ReadNumber(text, pos, 2, 2, second)) {
            return false;
        }
        if (pos < text.size() && text[pos] == '.') {
            ++pos;
            const std::size_t start = pos;
            if (!ReadNumber(text, pos, 1, 3, msec)) {
                return false;
            }
            // Scales the 1 to 3 fraction digits to milliseconds: ".5" gives 500, ".05" gives 50,
            // ".123" stays 123.
            for (std::size_t n = pos - start; n < 3; ++n) {
                msec *= 10;
            }
        }
    }
    return TryEncodeTime(hour, minute, second, msec, time);
}

}  // namespace

TTimeStamp DateTimeToTimeStamp(double dateTime) {
    // Rounds to whole milliseconds first, so a value less than half a millisecond before midnight
    // lands on the next day with Time 0.
    const auto msecs = static_cast<std::int64_t>(std::llround(dateTime * kMSecsPerDay));
    TTimeStamp stamp;
    // Division truncates toward zero and Time takes the remainder's magnitude, so the fraction of
    // a negative number still counts forwards: -1.25 gives msecs -108000000, Date kDateDelta - 1
    // and Time 21600000 (06:00).
    stamp.Date = static_cast<std::int32_t>(kDateDelta + msecs / kMSecsPerDay);
    stamp.Time = static_cast<std::int32_t>((msecs < 0 ? -msecs : msecs) % kMSecsPerDay);
    return stamp;
}

double TimeStampToDateTime(TTimeStamp stamp) {
    const double days = static_cast<double>(stamp.Date) - kDateDelta;
    const double fraction = static_cast<double>(stamp.Time) / kMSecsPerDay;
    // Reverses DateTimeToTimeStamp: before the epoch the fraction is subtracted, so Date
    // kDateDelta - 1 with Time 21600000 gives back -1.25.
    return days < 0 ? days - fraction : days + fraction;
}

double TimeStampToMSecs(TTimeStamp stamp) {
    // Date is cast to double before multiplying, because day numbers near kDateDelta times
    // 86400000 (about 6e13) exceed 32 bits.
    return static_cast<double>(stamp.Date) * kMSecsPerDay + stamp.Time;
}

TTimeStamp MSecsToTimeStamp(double msecs) {
    // Rounds to a whole millisecond and splits it into day number and time of day; a negative
    // total gives a negative Time too, since % keeps the sign.
    const auto total = static_cast<std::int64_t>(std::llround(msecs));
    TTimeStamp stamp;
    stamp.Date = static_cast<std::int32_t>(total / kMSecsPerDay);
    stamp.Time = static_cast<std::int32_t>(total % kMSecsPerDay);
    return stamp;
}

bool IsLeapYear(int year) {
    // Gregorian rule: 1900 is not a leap year, 2000 is.
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

bool TryEncodeDate(int year, int month, int day, double& dateTime) {
    // Only years 1 to 9999 pass; the month check also keeps the kMonthDays index below in range.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) {
        return false;
    }
    if (day > kMonthDays[IsLeapYear(year) ? 1 : 0][month - 1]) {
        return false;
    }
    // Shifts the day number so 1899-12-30 encodes as 0 and 1900-01-01 as 2.
    dateTime = static_cast<double>(DayNumber(year, month, day) - kDateDelta);
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, double& dateTime) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        msec < 0 || msec > 999) {
        return false;
    }
    // Milliseconds of the day over 86400000; 12:00:00.000 gives 43200000 / 86400000 = 0.5. The
    // largest sum, 86399999, fits in int.
    dateTime =
        static_cast<double>(((hour * 60 + minute) * 60 + second) * 1000 + msec) / kMSecsPerDay;
    return true;
}

double EncodeDate(int year, int month, int day) {
    double result = 0;
    if (!TryEncodeDate(year, month, day, result)) {
        throw EConvertError("Invalid argument to date encode");
    }
    return result;
}

double EncodeTime(int hour, int minute, int second, int msec) {
    double result = 0;
    if (!TryEncodeTime(hour, minute, second, msec, result)) {
        throw EConvertError("Invalid argument to time encode");
    }
    return result;
}

void DecodeDate(double dateTime, int& year, int& month, int& day) {
    std::int32_t t = DateTimeToTimeStamp(dateTime).Date;
    // Day numbers of 0 or less fall before 1 January 0001 and decode to year, month and day 0.
    if (t <= 0) {
        year = month = day = 0;
        return;
    }
    // Makes t zero-based, so 1 January 0001 is t = 0 and each cycle starts on a multiple of its
    // length.
    --t;
    year = 1 + 400 * (t / kDaysPer400Years);
    t %= kDaysPer400Years;
    int centuries = t / kDaysPer100Years;
    t %= kDaysPer100Years;
    // Only the last day of a 400-year cycle (31 December of a year divisible by 400) gives
    // centuries == 4; that day belongs to the fourth century, not a fifth.
    if (centuries == 4) {
        centuries = 3;
        t += kDaysPer100Years;
    }
    year += centuries * 100;
    year += 4 * (t / kDaysPer4Years);
    t %= kDaysPer4Years;
    int years = t / 365;
    t %= 365;
    // Likewise years == 4 only on 31 December of the leap year that closes a 4-year span. Example:
    // dateTime 2 gives t = 693595, so 4 cycles (1601), 2 centuries (1801), 24 spans (1897), 3
    // years with t = 0: year 1900, month 1, day 1.
    if (years == 4) {
        years = 3;
        t += 365;
    }
    year += years;
    const int leap = IsLeapYear(year) ? 1 : 0;
    month = 1;
    // Takes off whole months while t covers them; t ends as the zero-based day of the month.
    while (t >= kMonthDays[leap][month - 1]) {
        t -= kMonthDays[leap][month - 1];
        ++month;
    }
    day = t + 1;
}

void DecodeTime(double dateTime, int& hour, int& minute, int& second, int& msec) {
    std::int32_t t = DateTimeToTimeStamp(dateTime).Time;
    // 3600000 ms per hour, 60000 per minute.
    hour = t / 3600000;
    t %= 3600000;
    minute = t / 60000;
    t %= 60000;
    second = t / 1000;
    msec = t % 1000;
}

TSQLTimeStamp DateTimeToSQLTimeStamp(double dateTime) {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int msec = 0;
    // Both decodes round the value to the same millisecond, so date and time agree when rounding
    // carries into the next day.
    DecodeDate(dateTime, year, month, day);
    DecodeTime(dateTime, hour, minute, second, msec);
    TSQLTimeStamp stamp;
    stamp.Year = static_cast<std::int16_t>(year);
    stamp.Month = static_cast<std::uint16_t>(month);
    stamp.Day = static_cast<std::uint16_t>(day);
    stamp.Hour = static_cast<std::uint16_t>(hour);
    stamp.Minute = static_cast<std::uint16_t>(minute);
    stamp.Second = static_cast<std::uint16_t>(second);
    stamp.Fractions = static_cast<std::uint32_t>(msec);
    return stamp;
}

double SQLTimeStampToDateTime(const TSQLTimeStamp& stamp) {
    // An all-zero stamp returns 0 instead of raising, although year 0 would fail TryEncodeDate.
    if (stamp.Year == 0 && stamp.Month == 0 && stamp.Day == 0 && stamp.Hour == 0 &&
        stamp.Minute == 0 && stamp.Second == 0 && stamp.Fractions == 0) {
        return 0;
    }
    double date = 0;
    double time = 0;
    if (!TryEncodeDate(stamp.Year, stamp.Month, stamp.Day, date) ||
        !TryEncodeTime(stamp.Hour, stamp.Minute, stamp.Second, static_cast<int>(stamp.Fractions),
                       time)) {
        throw EConvertError("Invalid SQL time stamp");
    }
    // Combines the parts as TimeStampToDateTime does: before the epoch the time is subtracted, so
    // the fraction still counts from that day's midnight.
    return date < 0 ? date - time : date + time;
}

std::string DateTimeToText(double dateTime) {
    const TSQLTimeStamp t = DateTimeToSQLTimeStamp(dateTime);
    const int msec = static_cast<int>(t.Fractions);
    char text[64];
    // Uses the shortest form that loses nothing: the date alone at midnight, seconds when the
    // milliseconds are 0, otherwise three fraction digits. For example 0.5 prints as "1899-12-30
    // 12:00:00".
    if (t.Hour == 0 && t.Minute == 0 && t.Second == 0 && msec == 0) {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.Year, t.Month, t.Day);
    } else if (msec == 0) {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.Year, t.Month, t.Day,
                      t.Hour, t.Minute, t.Second);
    } else {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.Year, t.Month,
                      t.Day, t.Hour, t.Minute, t.Second, msec);
    }
    return text;
}

bool TryTextToDateTime(std::string_view text, double& dateTime) {
    // Only spaces are trimmed; a tab or other whitespace makes the parse fail.
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    std::size_t pos = 0;
    double date = 0;
    double time = 0;
    // The text has a date part when it is at least 10 characters long and its fifth character is
    // '-'; otherwise the whole text must be a time such as "7:05".
    const bool hasDate = text.size() >= 10 && text[4] == '-';
    if (hasDate) {
        int year = 0;
        int month = 0;
        int day = 0;
        // The text[pos++] after the year needs no bounds check, since the size is at least 10 and
        // text[4] was already tested.
        if (!ReadNumber(text, pos, 4, 4, year) || text[pos++] != '-' ||
            !ReadNumber(text, pos, 2, 2, month) || pos >= text.size() || text[pos++] != '-' ||
            !ReadNumber(text, pos, 2, 2, day) || !TryEncodeDate(year, month, day, date)) {
            return false;
        }
        // After the date, a single ' ' or 'T' must lead into a time; "1899-12-30T12:00" gives 0.5.
        if (pos < text.size()) {
            if (text[pos] != ' ' && text[pos] != 'T') {
                return false;
            }
            ++pos;
            if (!ReadTime(text, pos, time)) {
                return false;
            }
        }
    } else if (!ReadTime(text, pos, time)) {
        return false;
    }
    // Rejects leftover characters, such as a fourth fraction digit that ReadTime stopped before.
    if (pos != text.size()) {
        return false;
    }
    dateTime = date < 0 ? date - time : date + time;
    return true;
}

double TextToDateTime(std::string_view text) {
    double result = 0;
    if (!TryTextToDateTime(text, result)) {
        throw EConvertError(FormatMessage("'%s' is not a valid date and time", {text}));
    }
    return result;
}

}  // namespace scrivello
