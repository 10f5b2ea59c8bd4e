// The maths of the path geometry in the scalar steps: the C library's
// single-precision sine, cosine and arc tangent. Where a path is
// ill-conditioned (a user at or near a pole, a path along a meridian or over
// a pole) the last bit of these functions shows in the forecast, so the
// scalar steps keep the library the steps are written for; the geometry lanes
// send such cells here (frame_geometry_lanes.h).
#pragma once

namespace tarvel {

float geometryAtan(float x);

struct SinCos {
    float sin, cos;
};
SinCos geometrySinCos(float x);

}  // namespace tarvel
