// The frame's steps in 4 lanes of SSE2, four vectors at a time, with SLEEF's
// maths.
#include <emmintrin.h>
#include <sleef.h>

#include "model/frame_geometry_lanes.h"
#include "model/frame_lanes.h"
#include "model/pair_lane_ops.h"

namespace tarvel {
namespace {

// Gives the same step templates a four-lane vector that needs nothing beyond SSE2; the two
// functions at the end run them over it through two levels of PairOps. Masks are all ones or all
// zeros in a lane, as comparisons leave them.
struct SseOps {
    using F = __m128;
    using M = __v4si;  // what a comparison of two F gives
    static constexpr int kLanes = 4;

    static F set(float v) { return _mm_set1_ps(v); }
    static F load(const float* p) { return _mm_loadu_ps(p); }
    static void store(float* p, F v) { _mm_storeu_ps(p, v); }
    static void storeFlags(std::uint8_t* p, M m) {
        const int bits = _mm_movemask_ps(_mm_castsi128_ps(reinterpret_cast<__m128i>(m)));
        for (int i = 0; i < kLanes; ++i) p[i] = static_cast<std::uint8_t>((bits >> i) & 1);
    }
    // SSE2 has no blend instruction, so the halves are masked and merged. Each bit is chosen on
    // its own: a lane's mask must be all ones or all zeros, or the result mixes a and b.
    static F sel(M m, F a, F b) {
        const F mask = _mm_castsi128_ps(reinterpret_cast<__m128i>(m));
        return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
    }
    static M bor(M a, M b) { return a | b; }
    static M band(M a, M b) { return a & b; }
    // A comparison with NaN is false, so bnot(x < limit) is true for a NaN lane, which is how the
    // steps flag one.
    static M bnot(M a) { return ~a; }
    static bool any(M m) {
        return _mm_movemask_ps(_mm_castsi128_ps(reinterpret_cast<__m128i>(m))) != 0;
    }
    static bool all(M m) {
        return _mm_movemask_ps(_mm_castsi128_ps(reinterpret_cast<__m128i>(m))) == 0xf;
    }
    static F abs(F x) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), x); }
    static F sqrt(F x) { return _mm_sqrt_ps(x); }
    // About 12 bits: for error bounds only.
    static F roughReciprocal(F x) { return _mm_rcp_ps(x); }
    // Gives infinity at 0, so arcCosError keeps its argument from falling below the error e.
    static F roughReciprocalRoot(F x) { return _mm_rsqrt_ps(x); }
    static void sincos(F x, F& s, F& c) {
        const Sleef___m128_2 r = Sleef_sincosf4_u35(x);
        s = r.x;
        c = r.y;
    }
    static F atan(F x) { return Sleef_atanf4_u35(x); }
    static F exp(F x) { return Sleef_expf4_u10(x); }
    // At 0 this gives minus infinity, which exp turns into 0; the sun's steps then raise tau to
    // 0.1.
    static F log(F x) { return Sleef_logf4_u35(x); }
};

}  // namespace

void frameLanesSse(const FrameLaneInputs& in, float* mhz, std::uint8_t* retry) {
    lanes::FrameSteps<lanes::PairOps<lanes::PairOps<SseOps>>>::run(in, mhz, retry);
}

void frameGeometrySse(const GeometryLaneInputs& in, FrameGeometry& geometry, std::uint8_t* flags) {
    lanes::GeometrySteps<lanes::PairOps<lanes::PairOps<SseOps>>>::run(in, geometry, flags);
}

}  // namespace tarvel
