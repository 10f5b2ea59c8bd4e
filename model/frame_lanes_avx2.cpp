// The frame's steps in 8 lanes of AVX2, four vectors at a time, with SLEEF's
// maths.
#include <immintrin.h>
#include <sleef.h>

#include "model/frame_geometry_lanes.h"
#include "model/frame_lanes.h"
#include "model/pair_lane_ops.h"

namespace tarvel {
namespace {

// Supplies FrameSteps and GeometrySteps with the AVX2 vector, its masks and its maths; the two
// functions at the end run those loops over it, doubled twice by PairOps. A comparison fills a
// lane with all ones or all zeros, and the mask operations count on that. The unnamed namespace
// also keeps the templates instantiated on this struct local to the file, so the linker cannot
// hand their AVX2 code to another one.
struct Avx2Ops {
    using F = __m256;
    using M = __v8si;  // what a comparison of two F gives
    static constexpr int kLanes = 8;

    static F set(float v) { return _mm256_set1_ps(v); }
    static F load(const float* p) { return _mm256_loadu_ps(p); }
    static void store(float* p, F v) { _mm256_storeu_ps(p, v); }
    // The sign bits are gathered with lane 0 lowest: with lanes 0 and 2 set, bits is 5 and the
    // bytes become 1, 0, 1, 0, 0, 0, 0, 0.
    static void storeFlags(std::uint8_t* p, M m) {
        const int bits = _mm256_movemask_ps(_mm256_castsi256_ps(reinterpret_cast<__m256i>(m)));
        for (int i = 0; i < kLanes; ++i) p[i] = static_cast<std::uint8_t>((bits >> i) & 1);
    }
    // blendv takes its second operand where the mask's sign bit is set, hence b before a.
    static F sel(M m, F a, F b) {
        return _mm256_blendv_ps(b, a, _mm256_castsi256_ps(reinterpret_cast<__m256i>(m)));
    }
    static M bor(M a, M b) { return a | b; }
    static M band(M a, M b) { return a & b; }
    static M bnot(M a) { return ~a; }
    static bool any(M m) {
        return _mm256_movemask_ps(_mm256_castsi256_ps(reinterpret_cast<__m256i>(m))) != 0;
    }
    static bool all(M m) {
        return _mm256_movemask_ps(_mm256_castsi256_ps(reinterpret_cast<__m256i>(m))) == 0xff;
    }
    static F abs(F x) { return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), x); }
    static F sqrt(F x) { return _mm256_sqrt_ps(x); }
    // About 12 bits: for error bounds only.
    static F roughReciprocal(F x) { return _mm256_rcp_ps(x); }
    static F roughReciprocalRoot(F x) { return _mm256_rsqrt_ps(x); }
    static void sincos(F x, F& s, F& c) {
        const Sleef___m256_2 r = Sleef_sincosf8_u35(x);
        s = r.x;
        c = r.y;
    }
    static F atan(F x) { return Sleef_atanf8_u35(x); }
    static F exp(F x) { return Sleef_expf8_u10(x); }
    static F log(F x) { return Sleef_logf8_u35(x); }
};

}  // namespace

// The processor must have AVX2, which is not checked here; mhz and retry need room for kLaneCells
// entries each.
void frameLanesAvx2(const FrameLaneInputs& in, float* mhz, std::uint8_t* retry) {
    lanes::FrameSteps<lanes::PairOps<lanes::PairOps<Avx2Ops>>>::run(in, mhz, retry);
}

void frameGeometryAvx2(const GeometryLaneInputs& in, FrameGeometry& geometry, std::uint8_t* flags) {
    lanes::GeometrySteps<lanes::PairOps<lanes::PairOps<Avx2Ops>>>::run(in, geometry, flags);
}

}  // namespace tarvel
