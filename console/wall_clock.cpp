/*
 * Splits one system clock reading into local calendar fields and seconds since midnight, and turns
 * waits into steady clock deadlines.
 */
#include "console/wall_clock.h"

#include <algorithm>
#include <ctime>

namespace tarvel {

LocalTime wallClockNow() {
    auto t = std::chrono::system_clock::now();
    std::time_t secs = std::chrono::system_clock::to_time_t(t);
    double fraction =
        std::chrono::duration<double>(t - std::chrono::system_clock::from_time_t(secs)).count();
    // to_time_t may round up, which would make the fraction negative.
    if (fraction < 0) fraction = 0;
    std::tm tm{};
    localtime_r(&secs, &tm);
    LocalTime lt;
    lt.year = tm.tm_year + 1900;
    lt.month = tm.tm_mon + 1;
    lt.day = tm.tm_mday;
    lt.hour = tm.tm_hour;
    lt.minute = tm.tm_min;
    // tm_sec can be 60 in a leap second.
    lt.second = std::min(tm.tm_sec, 59);
    lt.secondsSinceMidnight = lt.hour * 3600.0 + lt.minute * 60.0 + lt.second + fraction;
    return lt;
}

std::chrono::steady_clock::time_point deadlineAfter(double seconds) {
    // Capped before the cast, since a huge count would overflow the clock's integer ticks.
    auto d = std::chrono::duration<double>(std::min(seconds, 1e7));
    return std::chrono::steady_clock::now() +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(d);
}

}  // namespace tarvel
