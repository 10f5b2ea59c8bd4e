// The frame's steps one cell at a time, for any processor, with SLEEF's
// scalar 1-ulp maths.
#include <sleef.h>

#include <cmath>

#include "model/frame_lanes.h"

namespace tarvel {
namespace {

struct PlainOps {
    using F = float;
    using M = bool;
    static constexpr int kLanes = 1;

    static F set(float v) { return v; }
    static F load(const float* p) { return *p; }
    static void store(float* p, F v) { *p = v; }
    static void storeFlags(std::uint8_t* p, M m) { *p = m ? 1 : 0; }
    static F sel(M m, F a, F b) { return m ? a : b; }
    static M bor(M a, M b) { return a || b; }
    static M band(M a, M b) { return a && b; }
    static M bnot(M a) { return !a; }
    static F abs(F x) { return std::fabs(x); }
    static F sqrt(F x) { return std::sqrt(x); }
    static F sin(F x) { return Sleef_sinf_u10(x); }
    static F cos(F x) { return Sleef_cosf_u10(x); }
    static void sincos(F x, F& s, F& c) {
        const Sleef_float2 r = Sleef_sincosf_u10(x);
        s = r.x;
        c = r.y;
    }
    static F atan(F x) { return Sleef_atanf_u10(x); }
    static F exp(F x) { return Sleef_expf_u10(x); }
    static F log(F x) { return Sleef_logf_u10(x); }
    static F pow(F x, F y) { return Sleef_powf_u10(x, y); }
};

}  // namespace

void frameLanesPlain(const FrameLaneInputs& in, float* mhz, std::uint8_t* retry) {
    lanes::FrameSteps<PlainOps>::run(in, mhz, retry);
}

}  // namespace tarvel
