#pragma once
// Date-time conversions. A date-time number is a double: whole days since 1899-12-30 00:00,
// the fraction the time of day (for negative numbers the fraction still counts forwards from
// that day's midnight). A time stamp splits it into a day number (1 January 0001 being day 1)
// and milliseconds since midnight; a record stores a date-time as the time stamp's
// milliseconds (day number x 86400000 + time). The SQL time stamp is the broken-down form.

#include <cstdint>
#include <string>
#include <string_view>

namespace scrivello {

inline constexpr std::int32_t kMSecsPerDay = 86400000;
inline constexpr std::int32_t kDateDelta = 693594;  // day number of 1899-12-30

struct TTimeStamp {
    std::int32_t Time = 0;  // milliseconds since midnight
    std::int32_t Date = 0;  // day number, 1 January 0001 = 1
};

struct TSQLTimeStamp {
    std::int16_t Year = 0;
    std::uint16_t Month = 0;
    std::uint16_t Day = 0;
    std::uint16_t Hour = 0;
    std::uint16_t Minute = 0;
    std::uint16_t Second = 0;
    std::uint32_t Fractions = 0;  // milliseconds
};

TTimeStamp DateTimeToTimeStamp(double dateTime);
double TimeStampToDateTime(TTimeStamp stamp);
double TimeStampToMSecs(TTimeStamp stamp);  // Date x 86400000 + Time
TTimeStamp MSecsToTimeStamp(double msecs);

bool IsLeapYear(int year);
// False for a date or time outside the calendar (month 13, 30 February, hour 24, ...).
bool TryEncodeDate(int year, int month, int day, double& dateTime);
bool TryEncodeTime(int hour, int minute, int second, int msec, double& dateTime);
// EConvertError "Invalid argument to date encode" / "Invalid argument to time encode".
double EncodeDate(int year, int month, int day);
double EncodeTime(int hour, int minute, int second, int msec);
void DecodeDate(double dateTime, int& year, int& month, int& day);
void DecodeTime(double dateTime, int& hour, int& minute, int& second, int& msec);

TSQLTimeStamp DateTimeToSQLTimeStamp(double dateTime);
double SQLTimeStampToDateTime(const TSQLTimeStamp& stamp);  // EConvertError when invalid

// The fixed text form of Variant.h.
std::string DateTimeToText(double dateTime);
bool TryTextToDateTime(std::string_view text, double& dateTime);
double TextToDateTime(std::string_view text);  // EConvertError "'%s' is not a valid date and time"

}  // namespace scrivello
