// Two vectors of an Ops as one: every step runs on both, so each chain of
// dependent maths has an independent one beside it for the processor to
// overlap with.
#pragma once

#include <cstdint>

namespace tarvel::lanes {

// Keeps the interface of the Ops it wraps, so steps written for an Ops run at twice the width
// unchanged, and a pair can itself be wrapped to run four vectors. Members of a template are
// compiled only when used, so an Ops without all or roughReciprocal, such as PlainOps, fits while
// the steps do not call them.
template <class Ops>
struct PairOps {
    using Half = typename Ops::F;
    using HalfMask = decltype(Half{} == Half{});
    static constexpr int kLanes = 2 * Ops::kLanes;

    // The halves have the type that comparing two vectors gives, which need not be named by the
    // Ops.
    struct M {
        HalfMask a, b;
    };

    struct F {
        Half a, b;
        friend F operator+(F x, F y) { return {x.a + y.a, x.b + y.b}; }
        friend F operator-(F x, F y) { return {x.a - y.a, x.b - y.b}; }
        friend F operator*(F x, F y) { return {x.a * y.a, x.b * y.b}; }
        friend F operator/(F x, F y) { return {x.a / y.a, x.b / y.b}; }
        friend M operator==(F x, F y) { return {x.a == y.a, x.b == y.b}; }
        friend M operator!=(F x, F y) { return {x.a != y.a, x.b != y.b}; }
        friend M operator<(F x, F y) { return {x.a < y.a, x.b < y.b}; }
        friend M operator>(F x, F y) { return {x.a > y.a, x.b > y.b}; }
        friend M operator<=(F x, F y) { return {x.a <= y.a, x.b <= y.b}; }
        friend M operator>=(F x, F y) { return {x.a >= y.a, x.b >= y.b}; }
    };

    static F set(float v) { return {Ops::set(v), Ops::set(v)}; }
    // Reads 2 * Ops::kLanes floats: with 8 lanes, a takes p[0] to p[7] and b takes p[8] to p[15].
    // store must keep the same order.
    static F load(const float* p) { return {Ops::load(p), Ops::load(p + Ops::kLanes)}; }
    static void store(float* p, F v) {
        Ops::store(p, v.a);
        Ops::store(p + Ops::kLanes, v.b);
    }
    // The offset assumes that each half writes one byte per lane.
    static void storeFlags(std::uint8_t* p, M m) {
        Ops::storeFlags(p, m.a);
        Ops::storeFlags(p + Ops::kLanes, m.b);
    }
    static F sel(M m, F x, F y) { return {Ops::sel(m.a, x.a, y.a), Ops::sel(m.b, x.b, y.b)}; }
    static M bor(M x, M y) { return {Ops::bor(x.a, y.a), Ops::bor(x.b, y.b)}; }
    static M band(M x, M y) { return {Ops::band(x.a, y.a), Ops::band(x.b, y.b)}; }
    static M bnot(M x) { return {Ops::bnot(x.a), Ops::bnot(x.b)}; }
    // The halves are merged first, so the mask is tested once rather than twice.
    static bool any(M m) { return Ops::any(Ops::bor(m.a, m.b)); }
    static bool all(M m) { return Ops::all(Ops::band(m.a, m.b)); }
    static F abs(F x) { return {Ops::abs(x.a), Ops::abs(x.b)}; }
    static F sqrt(F x) { return {Ops::sqrt(x.a), Ops::sqrt(x.b)}; }
    static F roughReciprocal(F x) { return {Ops::roughReciprocal(x.a), Ops::roughReciprocal(x.b)}; }
    static F roughReciprocalRoot(F x) {
        return {Ops::roughReciprocalRoot(x.a), Ops::roughReciprocalRoot(x.b)};
    }
    static F atan(F x) { return {Ops::atan(x.a), Ops::atan(x.b)}; }
    static F exp(F x) { return {Ops::exp(x.a), Ops::exp(x.b)}; }
    static F log(F x) { return {Ops::log(x.a), Ops::log(x.b)}; }
    // x is a copy, so s or c may be the caller's own x.
    static void sincos(F x, F& s, F& c) {
        Ops::sincos(x.a, s.a, c.a);
        Ops::sincos(x.b, s.b, c.b);
    }
};

}  // namespace tarvel::lanes
