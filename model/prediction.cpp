// The frequency prediction, one function per group of steps, each value a
// float rounded when it is set. predictFrequency runs the groups in order:
// path geometry, control points, and at each control point the sun, the level
// of ionisation and the critical frequency; the path's minimum is then scaled
// to the chart kind.
#include "model/prediction.h"

#include <cmath>

#include "model/conversions.h"
#include "model/geometry_maths.h"
#include "model/prediction_steps.h"

namespace tarvel {

namespace {

// Zero of either sign gives 0, and so does a value that is not a number.
float sgn(float x) {
    if (x > 0.0f) return 1.0f;
    if (x < 0.0f) return -1.0f;
    return 0.0f;
}

}  // namespace

PathTrig pathTrig(const PathEnds& ends) {
    const SinCos user = geometrySinCos(ends.userLatRadians);
    const SinCos point = geometrySinCos(ends.pointLatRadians);
    // sgn(sin(user longitude - point longitude)), from the same sine.
    const SinCos lonDifference = geometrySinCos(ends.pointLonRadians - ends.userLonRadians);
    // The cosine is the same for either order of the difference, but the sine changes sign and is
    // negated. On a shared meridian the sign can be 0, which leaves a control point at the map
    // point's longitude.
    return {user.sin, user.cos, point.sin, point.cos, lonDifference.cos, sgn(-lonDifference.sin)};
}

float pathLengthRadians(const PathTrig& trig) {
    float c = trig.sinUserLat * trig.sinPointLat +
              trig.cosUserLat * trig.cosPointLat * trig.cosLonDifference;
    // Rounding can carry the cosine just past 1 for ends that coincide or lie opposite, outside
    // the arc cosine's domain.
    if (std::fabs(c) > 1.0f) c = sgn(c);
    return arcCos(c);
}

float pathLengthRadians(const PathEnds& ends) {
    return pathLengthRadians(pathTrig(ends));
}

PathGeometry pathGeometry(const PathEnds& ends, float lengthRadians) {
    return pathGeometry(ends, pathTrig(ends), lengthRadians);
}

PathGeometry pathGeometry(const PathEnds& ends, const PathTrig& trig, float lengthRadians) {
    PathGeometry path{};
    path.ends = ends;
    path.sinUserLat = trig.sinUserLat;
    path.cosUserLat = trig.cosUserLat;
    path.sinPointLat = trig.sinPointLat;
    path.cosPointLat = trig.cosPointLat;
    path.lengthRadians = lengthRadians;
    const SinCos length = geometrySinCos(lengthRadians);
    path.sinLength = length.sin;
    path.cosLength = length.cos;
    float hops = 1.59f * lengthRadians;
    // A length of 0.5 gives 0.795 hops, raised to 1, so q is exactly 1; sampledPathFrequency tests
    // for that value to tell a single hop. A length of 2 gives 3.18 hops.
    if (hops < 1.0f) hops = 1.0f;
    path.hops = hops;
    path.q = 1.0f / hops;
    path.towardsUserSign = trig.towardsUserSign;
    return path;
}

// One hop gives start and limit 0.5 with a step of -0.0001: the midpoint is sampled once. Two hops
// give 0.25, 0.75 and 0.4999, so the samples are 0.25 and 0.7499; taking 0.9999 rather than 1
// keeps the second one inside the limit despite rounding.
ControlPointLoop controlPointLoop(float hops) {
    return {1.0f / (2.0f * hops), 1.0f - 1.0f / (2.0f * hops), 0.9999f - 1.0f / hops};
}

std::optional<ControlPoint> controlPoint(const PathGeometry& path, float fraction) {
    // The bearing from a point to itself is undefined, whatever length rounding leaves.
    const bool sameEnds = path.ends.userLatRadians == path.ends.pointLatRadians &&
                          path.ends.userLonRadians == path.ends.pointLonRadians;
    // Zero when the path has no length or the map point is on a pole, where no bearing exists.
    const float bearingDivisor = path.sinLength * path.cosPointLat;
    if (sameEnds || bearingDivisor == 0.0f) return std::nullopt;
    const float cosBearing = (path.sinUserLat - path.cosLength * path.sinPointLat) / bearingDivisor;

    const float distance = path.lengthRadians * fraction;
    const SinCos distanceTrig = geometrySinCos(distance);
    const float cosDistance = distanceTrig.cos;
    const float sinDistance = distanceTrig.sin;
    float sinLat = cosDistance * path.sinPointLat + sinDistance * path.cosPointLat * cosBearing;
    // A point on the north pole is moved to a sine of 0.95, about 71.8 degrees north, so it passes
    // the zero test below.
    if (sinLat >= 1.0f) sinLat = 0.95f;

    // A sine of -1 (or below it by rounding) puts the point on the pole.
    const float cosLatSquared = 1.0f - sinLat * sinLat;
    if (cosLatSquared <= 0.0f) return std::nullopt;
    const float lonDivisor = std::sqrt(cosLatSquared) * path.cosPointLat;
    if (lonDivisor == 0.0f) return std::nullopt;
    float k = (cosDistance - sinLat * path.sinPointLat) / lonDivisor;
    if (std::fabs(k) > 1.0f) k = sgn(k);
    const float lonDifference = arcCos(k);

    float lon = path.ends.pointLonRadians + path.towardsUserSign * lonDifference;
    // One turn is enough for a map longitude within 0 to 2 pi, as the difference is at most pi:
    // 0.2 - 0.5 = -0.3 becomes about 5.98.
    if (lon < 0.0f) {
        lon = lon + twoPi;
    } else if (lon >= twoPi) {
        lon = lon - twoPi;
    }
    // sinLat lies strictly between -1 and 1 here, so it needs no clamp.
    const float lat = halfPi - arcCos(sinLat);
    const SinCos latTrig = geometrySinCos(lat);
    return ControlPoint{lat, lon, latTrig.sin, latTrig.cos};
}

// The angle makes about one turn in 365 days. Day 172 gives 3.13 radians, a cosine near -1 and nu
// near -0.409: the northern midsummer declination with its sign reversed.
SunOfDay sunOfDay(float dayNumber) {
    const float yearRadians = (10.0f + dayNumber) * 0.0172f;
    const float nu = std::cos(yearRadians) * 0.409f;
    const float transitTerm = 0.13f * (std::sin(yearRadians) + 1.2f * std::sin(2.0f * yearRadians));
    return {nu, std::sin(nu), std::cos(nu), transitTerm};
}

std::optional<DayAtPoint> dayAtPoint(const SunOfDay& sun, const ControlPoint& point) {
    // 3.82 hours per radian turns west longitude into a later transit: 1.5 radians gives 17.73 UTC
    // before the sun's term.
    float transit = 3.82f * point.lonRadians + 12.0f + sun.transitTermHours;
    if (transit > 24.0f) transit = transit - 24.0f;

    const float cosHeight = std::cos(point.latRadians + sun.negDeclination);
    // Written as a negated test so that a cosine that is not a number also counts as polar night.
    if (!(cosHeight > -0.26f)) return DayAtPoint{true, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};

    const float x = (sun.sinNegDeclination * point.sinLat - 0.26f) /
                    (sun.cosNegDeclination * point.cosLat + 0.001f);
    const float root = std::sqrt(std::fabs(1.0f - x * x));
    if (root == 0.0f) return std::nullopt;
    // x / root makes the arc tangent an arc sine while x is within 1. On the equator with nu at 0,
    // x is about -0.26 and the day about 14 hours.
    const float dayHours = 12.0f - 7.639437f * std::atan(x / root);

    float sunrise = transit - dayHours / 2.0f;
    if (sunrise < 0.0f) sunrise = sunrise + 24.0f;
    float sunset = transit + dayHours / 2.0f;
    // After wrapping, sunset can be earlier than sunrise; inDaylight and ionisationLevel allow for
    // that.
    if (sunset > 24.0f) sunset = sunset - 24.0f;

    const float sunHeight = std::fabs(cosHeight);
    float tau = 9.7f * std::pow(sunHeight, 9.6f);
    if (tau < 0.1f) tau = 0.1f;
    return DayAtPoint{false, dayHours, sunrise, sunset, sunHeight, tau};
}

float obliquityFactor(float lengthRadians, float q) {
    float g = 2.5f * lengthRadians * q;
    // Past a quarter turn the sine would fall again, so the angle stops there and the factor stays
    // at its peak of 3.5.
    if (g > halfPi) g = halfPi;
    g = geometrySinCos(g).sin;
    return std::sqrt(g) * 2.5f * g + 1.0f;
}

// With sunrise 20 and sunset 8, daylight spans midnight, so the test looks for the night and
// negates it: 23 gives 15 * -3, not night. The exact hour of sunrise or sunset counts as night in
// the first case and as day in the second.
bool inDaylight(const DayAtPoint& day, float utcHours) {
    const float rise = day.sunriseHours;
    const float set = day.sunsetHours;
    if (set >= rise) return (utcHours - rise) * (set - utcHours) > 0.0f;
    return !((utcHours - set) * (rise - utcHours) > 0.0f);
}

float ionisationLevel(const DayAtPoint& day, float utcHours) {
    // Must come before omega, which divides by a day length that is 0 in polar night.
    if (day.polarNight) return 0.0f;
    const float length = day.dayHours;
    const float tau = day.tauHours;
    const float zn = day.sunHeight;
    const float omega = pi * tau / length;
    if (inDaylight(day, utcHours)) {
        const float rise = day.sunriseHours;
        // Hours past midnight count on from sunrise: sunrise 20 and hour 3 give t = 27, seven
        // hours into the day.
        const float t = rise > utcHours ? utcHours + 24.0f : utcHours;
        const float theta = (t - rise) * pi / length;
        float e = (rise - t) / tau;
        if (e > 0.0f) e = -139.0f;
        float level = (std::sin(theta) + (std::exp(e) - std::cos(theta)) * omega) /
                      (omega * omega + 1.0f) * zn;
        // The night formula's value at the next sunrise, where set - t equals length - 24. As a
        // floor it stops the level from dropping at dawn below what the night left.
        const float preDawn = (std::exp(-length / tau) + 1.0f) * std::exp((length - 24.0f) / 2.0f) /
                              (omega * omega + 1.0f) * zn * omega;
        if (level < preDawn) level = preDawn;
        return level;
    }
    const float set = day.sunsetHours;
    const float t = set > utcHours ? utcHours + 24.0f : utcHours;
    // The level left at sunset decays by a factor e every two hours: four hours after sunset about
    // 0.135 of it remains.
    return (std::exp(-length / tau) + 1.0f) * std::exp((set - t) / 2.0f) / (omega * omega + 1.0f) *
           zn * omega;
}

float hemispheresFactor(const PathEnds& ends) {
    return (1.0f - sgn(ends.userLatRadians) * sgn(ends.pointLatRadians)) * 0.1f + 1.0f;
}

float highLatitudeFactor(const ControlPoint& point) {
    return 1.0f - (sgn(std::fabs(point.sinLat) - point.cosLat) * 0.1f + 0.1f);
}

// The level must not be negative. The 6 under the root keeps the result above zero in polar night;
// a level of 1 makes that root 8.
float controlPointFrequency(const PathGeometry& path, const ControlPoint& point,
                            const DayAtPoint& day, float level, float obliquity, float sunspot) {
    const float hemispheres = hemispheresFactor(path.ends);
    const float highLatitude = highLatitudeFactor(point);
    return (sunspot / 250.0f + 1.0f) * std::sqrt(std::sqrt(level) * 58.0f + 6.0f) *
           (1.0f - std::exp((day.dayHours - 24.0f) / 3.0f) * 0.1f) * hemispheres * highLatitude *
           obliquity;
}

// The match is exact, and any other text counts as HPF.
float kindFactor(std::string_view kind) {
    if (kind == "MUF") return 0.87f;
    if (kind == "FOT") return 0.74f;
    return 1.0f;
}

float kindFrequency(float pathMinimum, std::string_view kind) {
    return pathMinimum * kindFactor(kind) * 1.1f;
}

float pathFrequency(const PathGeometry& path, float sunspot, float dayNumber, float utcHours,
                    std::string_view kind) {
    return sampledPathFrequency(
        path, [&](float fraction) { return controlPoint(path, fraction); }, sunspot, dayNumber,
        utcHours, kind);
}

float predictFrequency(float lat1Rad, float lon1Rad, float lat2Rad, float lon2Rad, float sunspot,
                       float dayNumber, float utcHours, std::string_view kind) {
    const PathEnds ends{lat1Rad, lon1Rad, lat2Rad, lon2Rad};
    // The same sines and cosines serve the length and the geometry, so they are worked out once.
    const PathTrig trig = pathTrig(ends);
    return pathFrequency(pathGeometry(ends, trig, pathLengthRadians(trig)), sunspot, dayNumber,
                         utcHours, kind);
}

}  // namespace tarvel
