// Civil dates and issue times of the bulletins, all in UTC.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarvel::solar {

struct Date {
    int year = 0;
    int month = 0;  // 1 to 12
    int day = 0;    // 1 to the month's length
    friend auto operator<=>(const Date&, const Date&) = default;
};

struct IssueTime {
    Date date;
    int hour = 0;
    int minute = 0;
    friend auto operator<=>(const IssueTime&, const IssueTime&) = default;
};

// True for a real day of the Gregorian calendar between the years 1900 and 2999.
bool isRealDate(const Date& date);
// Days from `from` to `to` (negative when `to` is earlier).
int daysBetween(const Date& from, const Date& to);
Date addDays(const Date& date, int days);

// "Jan" ... "Dec" (any case) to 1 ... 12; also the full English names.
std::optional<int> monthOfName(std::string_view name);

std::string isoDate(const Date& date);       // 2025-01-06
std::string isoTime(const IssueTime& time);  // 2025-01-06T02:42Z
// YYYY-MM-DD, as given on a command line.
std::optional<Date> dateOfIso(std::string_view text);
// YYYY-MM-DDTHH:MM, optionally with seconds (and their fraction) and a final
// "Z"; a blank may stand for the "T". Seconds are dropped.
std::optional<IssueTime> timeOfIso(std::string_view text);
// Minutes from `from` to `to` (negative when `to` is earlier).
long minutesBetween(const IssueTime& from, const IssueTime& to);

}  // namespace tarvel::solar
