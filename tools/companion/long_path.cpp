// Control points over the long great circle. The model's step that gives a
// control point's longitude takes an arc cosine, which is good for points up to
// half the circle from its start; the long path is longer than that, so a
// point on the far end's half is placed from the far end and one on the
// user's half from the user, each turning away from the short path.
#include "tools/companion/long_path.h"

#include <cmath>
#include <numbers>
#include <optional>

#include "model/conversions.h"

namespace tarvel::tools {
namespace {

// The long way round from `ends`' map point, its longitudes turning opposite
// to the short path's (either way on the same meridian, where the turn is 0 or 180).
PathGeometry longFrom(const PathEnds& ends) {
    const PathTrig trig = pathTrig(ends);
    PathGeometry path = pathGeometry(ends, trig, twoPi - pathLengthRadians(trig));
    path.towardsUserSign = path.towardsUserSign == 0.0f ? 1.0f : -path.towardsUserSign;
    return path;
}

std::optional<ControlPoint> longPathPoint(const PathGeometry& fromPoint,
                                          const PathGeometry& fromUser, float fraction) {
    return fraction <= 0.5f ? controlPoint(fromPoint, fraction)
                            : controlPoint(fromUser, 1.0f - fraction);
}

PathEnds swapped(const PathEnds& e) {
    return {e.pointLatRadians, e.pointLonRadians, e.userLatRadians, e.userLonRadians};
}

double turned(double bearing) {
    const double b = bearing + 180.0;
    return b >= 360.0 ? b - 360.0 : b;
}

}  // namespace

LongPathMeasures longPathMeasures(const PathMeasures& shortPath) {
    const double circle = 2.0 * std::numbers::pi * kEarthRadiusKm;
    const double km = circle - shortPath.distanceKm;
    return {km, turned(shortPath.bearing), turned(shortPath.backBearing),
            static_cast<float>(1.59 * km / kEarthRadiusKm)};
}

PathGeometry longPathGeometry(const PathEnds& ends) {
    return longFrom(ends);
}

std::vector<PlacedPoint> longPathControlPoints(const PathEnds& ends) {
    const PathGeometry fromPoint = longFrom(ends), fromUser = longFrom(swapped(ends));
    std::vector<PlacedPoint> points;
    forEachControlPoint(controlPointLoop(fromPoint.hops), [&](float fraction) {
        const std::optional<ControlPoint> at = longPathPoint(fromPoint, fromUser, fraction);
        if (at) points.push_back({fraction, *at});
        return at.has_value();
    });
    return points;
}

float longPathFrequency(const PathEnds& ends, float sunspot, float dayNumber, float utcHours,
                        std::string_view kind) {
    const PathGeometry fromPoint = longFrom(ends), fromUser = longFrom(swapped(ends));
    return sampledPathFrequency(
        fromPoint, [&](float f) { return longPathPoint(fromPoint, fromUser, f); }, sunspot,
        dayNumber, utcHours, kind);
}

PathRow longPathRow(const PathInputs& in, int month, int day, const PathRow& shortRow) {
    const PathEnds ends{in.fromLatitude * degreesToRadians, in.fromLongitude * degreesToRadians,
                        in.toLatitude * degreesToRadians, in.toLongitude * degreesToRadians};
    const float sunspot = fluxToSunspot(in.flux);
    const float dayNumber = dateToDayNumber(static_cast<float>(month), static_cast<float>(day));
    PathRow row = shortRow;
    row.hpf = longPathFrequency(ends, sunspot, dayNumber, row.utcHours, "HPF");
    row.muf = longPathFrequency(ends, sunspot, dayNumber, row.utcHours, "MUF");
    row.fot = longPathFrequency(ends, sunspot, dayNumber, row.utcHours, "FOT");
    return row;
}

int wholeF2Hops(float hops) {
    return static_cast<int>(std::ceil(hops));
}

}  // namespace tarvel::tools
