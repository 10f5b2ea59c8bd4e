// The tools' clock: the moment of --now or the system's UTC time.
#include "tools/companion/current_time.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

#include "model/conversions.h"
#include "tools/companion/tool_errors.h"

namespace tarvel::tools {

// 2024 and 2000 are leap years, 2023 and 1900 are not.
bool leapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

namespace {

// The month indexes the table directly, so it must be 1 to 12.
int monthLength(int year, int month) {
    return month == 2 ? (leapYear(year) ? 29 : 28) : kMonthLengths[static_cast<std::size_t>(month)];
}

}  // namespace

// Changes the date in place: 2027-12-31 becomes day 32, then day 1 of month 13, then 2028-01-01.
void nextDay(int& year, int& month, int& day) {
    if (++day <= monthLength(year, month)) return;
    day = 1;
    if (++month > 12) {
        month = 1;
        ++year;
    }
}

void previousDay(int& year, int& month, int& day) {
    if (--day >= 1) return;
    if (--month < 1) {
        month = 12;
        --year;
    }
    // The month and year must be settled first, as the length is that of the month stepped into:
    // from 2024-03-01 this gives 29 February.
    day = monthLength(year, month);
}

std::string isoUtcText(int year, int month, int day, float utcHours) {
    // Rounding to whole minutes before splitting keeps the minutes below 60: 13.995 hours is 839.7
    // minutes, so 840, written 14:00.
    long minutes = std::lround(static_cast<double>(utcHours) * 60.0);
    // 23.995 hours rounds to 1440 minutes and becomes 00:00 of the next day. The date was passed
    // by value, so the caller's stays as it was.
    for (; minutes >= 1440; minutes -= 1440) nextDay(year, month, day);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02dZ", year, month, day,
                  static_cast<int>(minutes / 60), static_cast<int>(minutes % 60));
    return buffer;
}

UtcMoment currentUtc(const ParsedArgs& args) {
    UtcMoment m;
    if (const std::optional<std::string> given = args.value("--now")) {
        const char* text = given->c_str();
        int hh = 0, mm = 0, used = 0;
        // %n stores how many characters were read and does not count among the five results. Text
        // left after the minutes, even a Z, is refused. The month is checked before it indexes the
        // table.
        if (std::sscanf(text, "%4d-%2d-%2dT%2d:%2d%n", &m.year, &m.month, &m.day, &hh, &mm,
                        &used) != 5 ||
            text[used] != '\0' || m.month < 1 || m.month > 12 || m.day < 1 ||
            m.day > kMonthLengths[static_cast<std::size_t>(m.month)] || hh > 23 || mm > 59 ||
            hh < 0 || mm < 0)
            throw UsageError{"--now: '" + *given + "' is not a UTC time YYYY-MM-DDTHH:MM"};
        m.hours = static_cast<float>(hh) + static_cast<float>(mm) / 60.0f;
        return m;
    }
    return clockUtc();
}

UtcMoment clockUtc() {
    UtcMoment m;
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    m.year = utc.tm_year + 1900;
    m.month = utc.tm_mon + 1;
    m.day = utc.tm_mday;
    // Seconds are dropped, so the hours stay below 24.
    m.hours = static_cast<float>(utc.tm_hour) + static_cast<float>(utc.tm_min) / 60.0f;
    return m;
}

}  // namespace tarvel::tools
