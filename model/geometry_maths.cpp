/*
 * Forwards floats to the standard library's single-precision sine, cosine and arc tangent.
 */
#include "model/geometry_maths.h"

#include <cmath>

namespace tarvel {

float geometryAtan(float x) {
    return std::atan(x);
}

SinCos geometrySinCos(float x) {
    return {std::sin(x), std::cos(x)};
}

}  // namespace tarvel
