// The long path: the rest of the great circle through both ends, the way
// round the other side of the earth. Its distance is the circle less the short
// one and its bearings the short ones turned by 180 degrees; its figures come
// from the model's own steps, over this longer circle, with the control
// points its hop count gives placed along it. The model was made for the
// short path only: these figures take it past that.
#pragma once

#include <string_view>
#include <vector>

#include "model/prediction_steps.h"
#include "tools/companion/forecasts.h"
#include "tools/companion/positions.h"

namespace tarvel::tools {

struct LongPathMeasures {
    double distanceKm;
    double bearing, backBearing;  // 0 to 360
    float hops;                   // the model's count over the long circle, not rounded
};

LongPathMeasures longPathMeasures(const PathMeasures& shortPath);

// The long path's geometry from the map point (the far end) towards the user,
// as the model has it for the short one.
PathGeometry longPathGeometry(const PathEnds& ends);

struct PlacedPoint {
    float fraction;  // of the long path, from the far end towards the user
    ControlPoint at;
};

// The control points in the order the model visits them; none where a
// divisor is zero.
std::vector<PlacedPoint> longPathControlPoints(const PathEnds& ends);

// The long path's frequency in MHz as predictFrequency gives the short one's
// (radians, longitudes positive west).
float longPathFrequency(const PathEnds& ends, float sunspot, float dayNumber, float utcHours,
                        std::string_view kind);

// The long path's figures at the time of a row of the short path's table of
// `in`, on the row's UTC date (month, day).
PathRow longPathRow(const PathInputs& in, int month, int day, const PathRow& shortRow);

// The whole count of F2 hops of a path of `hops` hops of the model's length:
// the fractional count rounded up.
int wholeF2Hops(float hops);

}  // namespace tarvel::tools
