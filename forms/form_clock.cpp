// The front end gives the computer's local clock; the computer's zone turns it
// into UTC, and the settings' offset into the settings' zone.
#include "forms/form_clock.h"

#include <cmath>
#include <ctime>

namespace tarvel {

FormClock formClock(Console& con, float utcOffset) {
    LocalTime t = con.front->now();
    std::tm local{};
    local.tm_year = t.year - 1900;
    local.tm_mon = t.month - 1;
    local.tm_mday = t.day;
    local.tm_hour = t.hour;
    local.tm_min = t.minute;
    local.tm_sec = t.second;
    local.tm_isdst = -1;
    std::time_t utc = std::mktime(&local);
    if (std::isfinite(utcOffset) && std::fabs(utcOffset) <= 24)
        utc += static_cast<std::time_t>(std::lround(static_cast<double>(utcOffset) * 3600.0));
    std::tm zone{};
    gmtime_r(&utc, &zone);
    LocalTime inZone;
    inZone.year = zone.tm_year + 1900;
    inZone.month = zone.tm_mon + 1;
    inZone.day = zone.tm_mday;
    inZone.hour = zone.tm_hour;
    inZone.minute = zone.tm_min;
    inZone.second = zone.tm_sec;
    return {dateText(inZone), timeText(inZone)};
}

}  // namespace tarvel
