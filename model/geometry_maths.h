// The maths of the path geometry: SLEEF's 3.5-ulp arc tangent and
// sine-cosine, whose one-value and vector forms give the same results bit for
// bit. The scalar steps and the geometry lanes both use them, so the lanes
// give the scalar steps' control points exactly, however ill-conditioned a
// path is. Against the steps worked in double precision, single-precision
// steps with them stray by more than 0.002 MHz in no more cells than with the
// C library's functions (bench/accuracy).
//
// SLEEF builds each function twice, with and without fused multiply-adds,
// and the two differ in the last bit; the fused forms are used when the
// processor has FMA and AVX2, chosen once for the process.
#pragma once

namespace tarvel {

bool geometryMathsFused();

float geometryAtan(float x);

struct SinCos {
    float sin, cos;
};
SinCos geometrySinCos(float x);

// The fused forms, in the AVX2 lane file (built for FMA, which SLEEF needs to
// declare them): only for a processor with both.
float fusedGeometryAtan(float x);
SinCos fusedGeometrySinCos(float x);

}  // namespace tarvel
