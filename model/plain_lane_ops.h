// The one-lane Ops of the frame's steps: plain floats and bools, with the C
// library's maths (faster one at a time than SLEEF's scalar functions).
#pragma once

#include <cmath>
#include <cstdint>

namespace tarvel::lanes {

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
    static bool any(M m) { return m; }
    static F abs(F x) { return std::fabs(x); }
    static F sqrt(F x) { return std::sqrt(x); }
    static void sincos(F x, F& s, F& c) {
        s = std::sin(x);
        c = std::cos(x);
    }
    static F atan(F x) { return std::atan(x); }
    static F exp(F x) { return std::exp(x); }
    static F log(F x) { return std::log(x); }
};

}  // namespace tarvel::lanes
