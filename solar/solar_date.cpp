/*
 * Turns dates into running day numbers and back, and both dates and times into ISO text and back.
 * Differences and shifts go through dayNumber and, for a new date, dateOfNumber, so month ends and
 * leap years need no special cases there. That arithmetic checks nothing; the two ISO readers
 * refuse unreal dates through isRealDate, and dates made elsewhere need the same test first.
 */
#include "solar/solar_date.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace tarvel::solar {

namespace {

bool leapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must already be 1 to 12, since it indexes the table unchecked.
int monthLength(int year, int month) {
    static constexpr std::array<int, 12> lengths{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leapYear(year) ? 29 : lengths[static_cast<std::size_t>(month - 1)];
}

// Days since 1970-01-01 (H. Hinnant's civil-date algorithm).
long dayNumber(const Date& d) {
    // Counts years from March, so that a leap day comes last in its year; January and February
    // belong to the year before.
    const int y = d.month <= 2 ? d.year - 1 : d.year;
    // Integer division rounds towards zero, so negative years are shifted by 399 to round down.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int mp = (d.month + 9) % 12;
    // Days since 1 March: 1 April has mp 1, and (153 + 2) / 5 + 1 - 1 = 31.
    const int doy = (153 * mp + 2) / 5 + d.day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146097 days. For 1970-01-01, era 4 and doe 135080 give 584388 + 135080 -
    // 719468 = 0.
    return static_cast<long>(era) * 146097 + doe - 719468;
}

Date dateOfNumber(long z) {
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    // Takes out the leap days before dividing by 365. The era's last day, doe 146096, gives
    // (146096 - 100 + 4 - 1) / 365 = 399; without the final term it would be 400.
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const long day = doy - (153 * mp + 2) / 5 + 1;
    const long month = mp < 10 ? mp + 3 : mp - 9;
    const long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    return {static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)};
}

}  // namespace

bool isRealDate(const Date& date) {
    // The month is tested before monthLength uses it as an index.
    return date.year >= 1900 && date.year <= 2999 && date.month >= 1 && date.month <= 12 &&
           date.day >= 1 && date.day <= monthLength(date.year, date.month);
}

int daysBetween(const Date& from, const Date& to) {
    return static_cast<int>(dayNumber(to) - dayNumber(from));
}

Date addDays(const Date& date, int days) {
    return dateOfNumber(dayNumber(date) + days);
}

std::optional<int> monthOfName(std::string_view name) {
    static constexpr std::array<std::string_view, 12> names{
        "january", "february", "march",     "april",   "may",      "june",
        "july",    "august",   "september", "october", "november", "december"};
    if (name.size() < 3) return std::nullopt;
    std::string lower;
    for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Only the full name or exactly three letters match, so "sept" is refused.
        if (lower == names[i] || lower == names[i].substr(0, 3)) return static_cast<int>(i + 1);
    }
    return std::nullopt;
}

std::string isoDate(const Date& date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

std::string isoTime(const IssueTime& time) {
    char text[32];
    std::snprintf(text, sizeof text, "%sT%02d:%02dZ", isoDate(time.date).c_str(), time.hour,
                  time.minute);
    return text;
}

std::optional<Date> dateOfIso(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    Date date;
    auto number = [&](std::size_t at, std::size_t size, int& out) {
        const char* first = text.data() + at;
        auto [end, error] = std::from_chars(first, first + size, out);
        // All the characters must be used, so "1x" fails. A minus sign gets through here, and
        // isRealDate then refuses the negative number.
        return error == std::errc() && end == first + size;
    };
    if (!number(0, 4, date.year) || !number(5, 2, date.month) || !number(8, 2, date.day)) {
        return std::nullopt;
    }
    if (!isRealDate(date)) return std::nullopt;
    return date;
}

std::optional<IssueTime> timeOfIso(std::string_view text) {
    if (text.size() < 16 || (text[10] != 'T' && text[10] != ' ') || text[13] != ':') {
        return std::nullopt;
    }
    auto date = dateOfIso(text.substr(0, 10));
    if (!date) return std::nullopt;
    auto two = [&](std::size_t at) -> int {
        const char a = text[at], b = text[at + 1];
        if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
        return (a - '0') * 10 + (b - '0');
    };
    // Pairs that are not digits come back as -1 and fail the range test below. The length test
    // above covers the last index read, 15.
    IssueTime time{*date, two(11), two(14)};
    if (time.hour < 0 || time.hour > 23 || time.minute < 0 || time.minute > 59) return std::nullopt;
    std::string_view rest = text.substr(16);
    if (!rest.empty() && rest.back() == 'Z') rest.remove_suffix(1);
    if (!rest.empty()) {
        if (rest.size() < 3 || rest[0] != ':') return std::nullopt;
        // For "2025-01-06T02:42:07.5Z" the rest is now ":07.5"; this reads 07 and leaves ".5". A
        // value of 60 admits a leap second.
        const int seconds = two(17);
        if (seconds < 0 || seconds > 60) return std::nullopt;
        rest.remove_prefix(3);
        if (!rest.empty()) {
            if (rest[0] != '.' || rest.size() < 2) return std::nullopt;
            for (char c : rest.substr(1))
                if (c < '0' || c > '9') return std::nullopt;
        }
    }
    return time;
}

long minutesBetween(const IssueTime& from, const IssueTime& to) {
    // From 23:50 to 00:10 the next day: 1440 - 1380 - 40 = 20.
    return static_cast<long>(daysBetween(from.date, to.date)) * 1440 + (to.hour - from.hour) * 60L +
           (to.minute - from.minute);
}

}  // namespace tarvel::solar
