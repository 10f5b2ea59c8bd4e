/*
 * Chooses between SLEEF's fused and unfused forms for single values: both functions ask one test,
 * settled on first use, so arc tangent and sine-cosine keep to the same form throughout the
 * process.
 */
#include "model/geometry_maths.h"

#include <sleef.h>

namespace tarvel {

bool geometryMathsFused() {
#if defined(TARVEL_X86_LANES)
    static const bool fused = __builtin_cpu_supports("fma") && __builtin_cpu_supports("avx2");
    return fused;
#else
    return false;
#endif
}

float geometryAtan(float x) {
#if defined(TARVEL_X86_LANES)
    if (geometryMathsFused()) return fusedGeometryAtan(x);
#endif
    return Sleef_cinz_atanf1_u35purec(x);
}

SinCos geometrySinCos(float x) {
#if defined(TARVEL_X86_LANES)
    if (geometryMathsFused()) return fusedGeometrySinCos(x);
#endif
    const Sleef_float_2 r = Sleef_cinz_sincosf1_u35purec(x);
    return {r.x, r.y};
}

}  // namespace tarvel
