// The sun's apparent place from the low-precision formulas of the
// astronomical almanac: mean longitude and anomaly from the days since
// J2000.0, the ecliptic longitude, the obliquity, then the right ascension
// against the Greenwich hour angle.
#include "tools/companion/solar_position.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvel::tools {
namespace {

constexpr double kRad = std::numbers::pi / 180.0;

double wrapDegrees(double a) {
    a = std::fmod(a, 360.0);
    return a < 0 ? a + 360.0 : a;
}

int dayOfYear(int month, int day) {
    static constexpr int kBefore[] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    return kBefore[std::clamp(month, 1, 12)] + day;
}

}  // namespace

SubSolarPoint subSolarPoint(int month, int day, double utcHours) {
    // Days from J2000.0 (1 January 2000, 12 UT) to the moment in a year near
    // now; the sun's place repeats from year to year within a few hundredths
    // of a degree, which is far below a pixel of the map.
    constexpr double kYearStart2026 = 9496.5;  // 1 January 2026, 0 UT
    const double n = kYearStart2026 + (dayOfYear(month, day) - 1) + utcHours / 24.0;
    const double meanLongitude = wrapDegrees(280.460 + 0.9856474 * n);
    const double anomaly = wrapDegrees(357.528 + 0.9856003 * n) * kRad;
    const double lambda =
        (meanLongitude + 1.915 * std::sin(anomaly) + 0.020 * std::sin(2 * anomaly)) * kRad;
    const double obliquity = (23.439 - 0.0000004 * n) * kRad;
    const double declination = std::asin(std::sin(obliquity) * std::sin(lambda));
    const double rightAscension =
        wrapDegrees(std::atan2(std::cos(obliquity) * std::sin(lambda), std::cos(lambda)) / kRad);
    const double greenwichSidereal = wrapDegrees(280.46061837 + 360.98564736629 * n);
    // The sun is overhead where the local hour angle is zero.
    double east = rightAscension - greenwichSidereal;
    east = wrapDegrees(east + 180.0) - 180.0;
    return {declination / kRad, east == 0 ? 0.0 : -east};
}

double solarElevation(const SubSolarPoint& sun, double latitude, double longitudeWest) {
    const double phi = latitude * kRad, delta = sun.latitude * kRad;
    const double hourAngle = (longitudeWest - sun.longitudeWest) * kRad;
    const double s =
        std::sin(phi) * std::sin(delta) + std::cos(phi) * std::cos(delta) * std::cos(hourAngle);
    return std::asin(std::clamp(s, -1.0, 1.0)) / kRad;
}

}  // namespace tarvel::tools
