// Waiting a number of seconds by the clock of the day, across midnight too.
// The wait idles; keys pressed meanwhile stay waiting for the next poll.
#include <algorithm>

#include "forms/validation.h"

namespace tarvel {
namespace {

constexpr double kDaySeconds = 86400;
// Longest single idle, so that elapsed time is measured well within a day.
constexpr double kLongestIdle = 3600;

}  // namespace

void waitSeconds(Console& con, double seconds) {
    double elapsed = 0;
    double last = secondsSinceMidnight(con);
    while (elapsed < seconds) {
        sleepSeconds(con, std::min(seconds - elapsed, kLongestIdle));
        const double now = secondsSinceMidnight(con);
        double step = now - last;
        if (step < 0) step += kDaySeconds;  // midnight passed
        elapsed += step;
        last = now;
    }
}

}  // namespace tarvel
