// Places on the command line and the geometry of a path between two of them.
// A position is LAT,LON in the program's convention (degrees north, degrees
// west), the same pair with hemisphere letters (42.4N,71.1W), or a Maidenhead
// locator of 4, 6 or 8 characters (FN42, FN42ll, FN42ll45), taken at its centre.
#pragma once

#include <optional>
#include <string_view>

#include "tools/companion/arguments.h"

namespace tarvel::tools {

// Degrees east-positive of a longitude in degrees west.
inline float eastLongitude(float west) {
    return west == 0 ? 0.0f : -west;
}

// The centre of a Maidenhead locator, or nullopt when `text` is not one.
std::optional<LatLon> maidenheadCentre(std::string_view text);

inline constexpr double kEarthRadiusKm = 6371.0;

struct PathMeasures {
    double distanceKm;
    double bearing;      // degrees clockwise from true north, at the first place, 0 to 360
    double backBearing;  // the same at the second place, towards the first
    float hops;          // the model's path length in hops, at least 1, not rounded
};

PathMeasures pathMeasures(const LatLon& from, const LatLon& to);

}  // namespace tarvel::tools
