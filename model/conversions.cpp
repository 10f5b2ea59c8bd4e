// Conversions in single precision: each formula is evaluated on float values
// and rounded to float, except where a double constant widens one division.
#include "model/conversions.h"

#include <cmath>
#include <cstdio>

#include "model/geometry_maths.h"

namespace tarvel {

float sunspotToFlux(float sunspot) {
    const float scaled = 0.0016f * sunspot + 0.73f;
    return (scaled * scaled - 0.73f * 0.73f + 0.208f) / 0.0032f;
}

float fluxToSunspot(float flux) {
    return (std::sqrt(0.73f * 0.73f - (65.0f - flux) * 0.0032f) + -0.73f) / 0.0016f;
}

std::string hoursToHhmmText(float hours) {
    float wholeHours = std::floor(hours);
    float minutes = std::floor((hours - wholeHours) * 60.0f + 0.5f);
    // Minutes that round up to 60 are carried into the next hour (9.9999 gives "1000").
    if (minutes >= 60.0f) {
        minutes = 0.0f;
        wholeHours = wholeHours + 1.0f;
    }
    const float hhmm = wholeHours * 100.0f + minutes;
    // The last four digits of the number, without sign; a non-number gives "0000".
    const double lastDigits =
        std::isfinite(hhmm) ? std::fmod(std::fabs(double{hhmm}), 10000.0) : 0.0;
    char text[8];
    std::snprintf(text, sizeof text, "%04d", static_cast<int>(lastDigits));
    return text;
}

float hhmmToHours(float hhmm) {
    const float wholeHours = std::floor(hhmm / 100.0f + 0.0005f);
    return wholeHours + (hhmm - 100.0f * wholeHours) / 60.0f;
}

float dateToDayNumber(float month, float day) {
    return month * 30.4f + -30.4f + day;
}

MonthDay dayNumberToDate(float dayNumber) {
    const float roundedDay = std::floor(dayNumber + 0.5f);
    for (int month = 1; month <= 12; ++month) {
        for (int day = 1; day <= kMonthLengths[month]; ++day) {
            const float k = std::floor(static_cast<float>(month) * 30.4f - 30.4f +
                                       static_cast<float>(day) + 0.5f);
            if (k == roundedDay || k > dayNumber) return {month, day};
        }
    }
    return {12, 31};  // a day number beyond 31 December
}

float arcCos(float x) {
    if (x == 1.0f) return 0.0f;
    if (x == -1.0f) return 3.1416f;
    return 1.5708f - geometryAtan(x / std::sqrt(1.0f - x * x));
}

float rowToLatitude(float row) {
    if (row == 124.0f) return -2.0f;
    if (row < 124.0f) {
        return static_cast<float>(double{std::log(124.0f - row) - 2.04849f} / 0.0324159);
    }
    return static_cast<float>(double{std::log(row - 124.0f) - 2.04849f} / -0.0324159);
}

float columnToLongitude(float column) {
    return (316.0f - column) / 1.7f;
}

}  // namespace tarvel
