// The groups of steps of the frequency prediction, in the order predictFrequency
// runs them: path geometry, control points, sun, ionisation level, critical
// frequency, chart kind. Every value is a float rounded when it is set, so that
// each group gives exactly the figures of the whole prediction.
#pragma once

#include <optional>
#include <string_view>

namespace tarvel {

// The two ends of a path in radians, longitudes positive west.
struct PathEnds {
    float userLatRadians;
    float userLonRadians;
    float pointLatRadians;
    float pointLonRadians;
};

// The sines and cosines of the ends that the path's geometry is made of.
struct PathTrig {
    float sinUserLat, cosUserLat, sinPointLat, cosPointLat;
    float cosLonDifference;  // cos(point longitude - user longitude)
    float towardsUserSign;   // sgn(sin(user longitude - point longitude))
};

PathTrig pathTrig(const PathEnds& ends);

// Angular length of the great-circle path, radians 0 to 3.1416.
float pathLengthRadians(const PathEnds& ends);
float pathLengthRadians(const PathTrig& trig);

struct PathGeometry {
    PathEnds ends;
    float sinUserLat, cosUserLat, sinPointLat, cosPointLat;
    float lengthRadians;  // delta
    float sinLength, cosLength;
    float hops;             // n: hops of 1/1.59 radian, at least 1, not rounded
    float q;                // 1 / n
    float towardsUserSign;  // sgn(sin(user longitude - point longitude))
};

// The path's hop count and the sines and cosines its control points need.
PathGeometry pathGeometry(const PathEnds& ends, float lengthRadians);
PathGeometry pathGeometry(const PathEnds& ends, const PathTrig& trig, float lengthRadians);

// Fractions of the path, from the map point towards the user, to sample.
struct ControlPointLoop {
    float start;
    float limit;
    float step;
};

ControlPointLoop controlPointLoop(float hops);

// Calls visit(f) for each fraction of the loop, until it returns false; at least
// once when the start lies at or below the limit.
template <typename Visit>
void forEachControlPoint(const ControlPointLoop& loop, Visit&& visit) {
    // A step that cannot reach the limit from below samples the start once, as a zero step does.
    if (loop.step < 0.0f && loop.start < loop.limit) {
        visit(loop.start);
        return;
    }
    for (float f = loop.start; loop.step >= 0.0f ? f <= loop.limit : f >= loop.limit;
         f = f + loop.step) {
        if (!visit(f)) return;
        // A zero step would sample the same point for ever: it makes one pass.
        if (loop.step == 0.0f) return;
    }
}

struct ControlPoint {
    float latRadians;
    float lonRadians;  // 0 to 2 pi
    float sinLat, cosLat;
};

// The control point at a fraction of the path; nothing when a divisor is zero
// (a path of no length, or a control point at a pole).
std::optional<ControlPoint> controlPoint(const PathGeometry& path, float fraction);

// The sun's position for the day, shared by every control point.
struct SunOfDay {
    float negDeclination;  // nu: the declination with its sign reversed
    float sinNegDeclination, cosNegDeclination;
    float transitTermHours;  // the equation-of-time part of the meridian transit
};

SunOfDay sunOfDay(float dayNumber);

// Daylight at a control point; in polar night only dayHours (0) is used.
struct DayAtPoint {
    bool polarNight;
    float dayHours;      // L
    float sunriseHours;  // tr, UTC
    float sunsetHours;   // ts, UTC
    float sunHeight;     // zn = |cos(latitude + nu)|
    float tauHours;      // time constant of the ionisation
};

// Nothing when the day-length quotient has a zero divisor (a day of exactly 0
// or 24 hours).
std::optional<DayAtPoint> dayAtPoint(const SunOfDay& sun, const ControlPoint& point);

// M: 1 + 2.5 g^1.5, 3.5 at most.
float obliquityFactor(float lengthRadians, float q);

bool inDaylight(const DayAtPoint& day, float utcHours);

// N: 0 in polar night, 1 at most.
float ionisationLevel(const DayAtPoint& day, float utcHours);

// 1 + 0.1 (1 - sgn(lat1) sgn(lat2)): 1.2 across the equator, 1.1 with an end on it.
float hemispheresFactor(const PathEnds& ends);
// 0.8 for a control point above 45 degrees of latitude, 0.9 at it, else 1.
float highLatitudeFactor(const ControlPoint& point);

// fc at a control point.
float controlPointFrequency(const PathGeometry& path, const ControlPoint& point,
                            const DayAtPoint& day, float level, float obliquity, float sunspot);

// The chart kind's factor: 1 (HPF), 0.87 (MUF) or 0.74 (FOT).
float kindFactor(std::string_view kind);

// The path's result in MHz from its minimum: the kind factor and the final 1.1.
float kindFrequency(float pathMinimum, std::string_view kind);

// The path's minimum before its first control point; it stays on an unsampled path.
inline constexpr float kStartMinimum = 100.0f;

// The prediction over the control points of `path`'s hop count, each placed by
// place(fraction) (an optional ControlPoint).
template <typename Place>
float sampledPathFrequency(const PathGeometry& path, Place&& place, float sunspot, float dayNumber,
                           float utcHours, std::string_view kind) {
    const SunOfDay sun = sunOfDay(dayNumber);
    float q = path.q;
    float best = kStartMinimum;
    bool sampled = true;
    forEachControlPoint(controlPointLoop(path.hops), [&](float fraction) {
        if (q != 1.0f) q = 0.5f;
        const std::optional<ControlPoint> point = place(fraction);
        const std::optional<DayAtPoint> day =
            point ? dayAtPoint(sun, *point) : std::optional<DayAtPoint>{};
        if (!day) {
            sampled = false;
            return false;
        }
        const float level = ionisationLevel(*day, utcHours);
        const float fc = controlPointFrequency(path, *point, *day, level,
                                               obliquityFactor(path.lengthRadians, q), sunspot);
        if (fc <= best) best = fc;
        return true;
    });
    // A zero divisor (the point on the user's location, a control point on a pole, a day of
    // exactly 0 or 24 hours) leaves the path unsampled: it keeps the start minimum 100, as a
    // path without control points, and gives 110, 95.7 or 81.4 MHz, above the 80 never plotted.
    if (!sampled) best = kStartMinimum;
    return kindFrequency(best, kind);
}

// The prediction along a path whose geometry is known.
float pathFrequency(const PathGeometry& path, float sunspot, float dayNumber, float utcHours,
                    std::string_view kind);

}  // namespace tarvel
