// The location's path geometry for many cells at once, over the same Ops as
// the sun's lanes (with their more exact maths: preciseAtan, preciseSincos).
// Each value is computed in the order and rounding of the scalar steps, but
// the maths functions differ by an ulp or so; a cell whose result those ulps
// could move by more than the frame's tolerance is flagged, and the scalar
// steps work out its geometry:
// - a hop count near 1, where the number of control points and the
//   obliquity's q change;
// - a control point near a pole, or whose longitude is badly conditioned
//   (the longitude divisor times the sine of the longitude difference small);
// - a control point near 45 degrees of latitude, where the high-latitude
//   factor steps, or a longitude near 0 or 2 pi, where it wraps;
// - a path of (near) no length, and the cells the request marks.
//
// Included by one file per instruction set: it defines nothing with external
// linkage that another instruction set could pick up.
#pragma once

#include <cstdint>

#include "model/frame_geometry.h"
#include "model/frame_lanes.h"

namespace tarvel {

// The per-cell inputs of the geometry that depend only on a cell's row or
// column, worked out by the scalar steps, and the user's latitude.
struct GeometryLaneInputs {
    const float* sinPoint;     // sin(cell latitude)
    const float* cosPoint;     // cos(cell latitude)
    const float* cosLonDiff;   // cos(cell longitude - user longitude)
    const float* towardsUser;  // sgn(sin(user longitude - cell longitude))
    const float* pointLon;     // the cell's longitude
    const float* hemispheres;  // hemispheresFactor of the path
    const float* scalarOnly;   // 1 for a cell the scalar steps take anyway
    float sinUser, cosUser;
};

// Fills geometry.points; `flags[i]` is set to 1 for a cell whose geometry
// the scalar steps must work out.
void frameGeometryAvx2(const GeometryLaneInputs& in, FrameGeometry& geometry, std::uint8_t* flags);
void frameGeometrySse(const GeometryLaneInputs& in, FrameGeometry& geometry, std::uint8_t* flags);

using GeometryLanes = void (*)(const GeometryLaneInputs&, FrameGeometry&, std::uint8_t*);

// computeFrameGeometry through the given lanes.
void computeFrameGeometry(const FrameRequest& request, FrameGeometry& geometry,
                          GeometryLanes lanes);

namespace lanes {

// Below these the ulps of the maths could show in the forecast.
inline constexpr float kUlpError = 2.4e-7f, kLongitudeError = 6e-6f;
inline constexpr float kPoleSine = 0.998f;
inline constexpr float kEdgeMargin = 2e-5f;
inline constexpr float kHopsLow = 0.998f, kHopsHigh = 1.0005f;

template <class Ops>
struct GeometrySteps {
    using F = typename Ops::F;
    using M = typename Ops::M;

    static F c(float v) { return Ops::set(v); }

    // arcCos of the scalar steps: 0 at 1, 3.1416 at -1.
    static F arcCos(F x) {
        F r = c(1.5708f) - Ops::preciseAtan(x / Ops::sqrt(c(1.0f) - x * x));
        r = Ops::sel(x == c(1.0f), c(0.0f), r);
        return Ops::sel(x == c(-1.0f), c(3.1416f), r);
    }

    static F sgn(F x) { return Ops::sel(x > c(0.0f), c(1.0f), Ops::sel(x < c(0.0f), c(-1.0f), x)); }

    struct Point {
        F lon, sinLat, cosLat, factor;
        M scalar;
    };

    struct Path {
        F length, sinLength, cosLength, cosBearing;
        F sinPoint, cosPoint, pointLon, towardsUser, hemispheresObliquity;
    };

    static Point point(const Path& p, F fraction) {
        const F distance = p.length * fraction;
        F sinDistance, cosDistance;
        Ops::preciseSincos(distance, sinDistance, cosDistance);
        const F sinLat = cosDistance * p.sinPoint + sinDistance * p.cosPoint * p.cosBearing;
        M scalar = Ops::abs(sinLat) > c(kPoleSine);
        const F cosLatSquared = Ops::abs(c(1.0f) - sinLat * sinLat);
        const F lonDivisor = Ops::sqrt(cosLatSquared) * p.cosPoint;
        F k = (cosDistance - sinLat * p.sinPoint) / lonDivisor;
        k = Ops::sel(Ops::abs(k) > c(1.0f), sgn(k), k);
        const F lonDifference = arcCos(k);
        // The longitude difference moves by about this many ulps of 1 for an
        // ulp of the sine of the latitude or of the divisor's parts.
        const F lonError = Ops::abs(k * sinLat) / cosLatSquared + c(1.0f) / lonDivisor;
        scalar =
            Ops::bor(scalar, Ops::bnot(lonError * c(kUlpError) <
                                       c(kLongitudeError) * Ops::sqrt(Ops::abs(c(1.0f) - k * k))));
        F lon = p.pointLon + p.towardsUser * lonDifference;
        lon = Ops::sel(lon < c(0.0f), lon + c(2.0f * kPi),
                       Ops::sel(lon >= c(2.0f * kPi), lon - c(2.0f * kPi), lon));
        scalar = Ops::bor(scalar, Ops::bor(lon<c(kEdgeMargin), lon> c(2.0f * kPi - kEdgeMargin)));
        const F lat = c(kPi / 2.0f) - arcCos(sinLat);
        F s, co;
        Ops::preciseSincos(lat, s, co);
        const F high = Ops::abs(s) - co;
        scalar = Ops::bor(scalar, Ops::abs(high) < c(kEdgeMargin));
        const F highLatitude = c(1.0f) - (sgn(high) * c(0.1f) + c(0.1f));
        return {lon, s, co, p.hemispheresObliquity * highLatitude, scalar};
    }

    static void storePoint(FramePoints& to, int i, const Point& p) {
        Ops::store(to.lonRadians.data() + i, p.lon);
        Ops::store(to.sinLat.data() + i, p.sinLat);
        Ops::store(to.cosLat.data() + i, p.cosLat);
        Ops::store(to.placeFactor.data() + i, p.factor);
    }

    static Point selPoint(M m, const Point& a, const Point& b) {
        return {Ops::sel(m, a.lon, b.lon), Ops::sel(m, a.sinLat, b.sinLat),
                Ops::sel(m, a.cosLat, b.cosLat), Ops::sel(m, a.factor, b.factor),
                Ops::bor(Ops::band(m, a.scalar), Ops::band(Ops::bnot(m), b.scalar))};
    }

    static void run(const GeometryLaneInputs& in, FrameGeometry& g, std::uint8_t* flags) {
        const Point idle{c(0.0f), c(0.0f), c(1.0f), c(1.0f), Ops::bnot(c(0.0f) == c(0.0f))};
        for (int i = 0; i < kLaneCells; i += Ops::kLanes) {
            Path p;
            p.sinPoint = Ops::load(in.sinPoint + i);
            p.cosPoint = Ops::load(in.cosPoint + i);
            p.pointLon = Ops::load(in.pointLon + i);
            p.towardsUser = Ops::load(in.towardsUser + i);
            M scalar = Ops::load(in.scalarOnly + i) != c(0.0f);

            F cosLength = c(in.sinUser) * p.sinPoint +
                          c(in.cosUser) * p.cosPoint * Ops::load(in.cosLonDiff + i);
            cosLength = Ops::sel(Ops::abs(cosLength) > c(1.0f), sgn(cosLength), cosLength);
            p.length = arcCos(cosLength);
            Ops::preciseSincos(p.length, p.sinLength, p.cosLength);
            const F rawHops = c(1.59f) * p.length;
            scalar = Ops::bor(scalar, Ops::band(rawHops >= c(kHopsLow), rawHops <= c(kHopsHigh)));
            const F hops = Ops::sel(rawHops < c(1.0f), c(1.0f), rawHops);
            const M onePoint = hops == c(1.0f);
            const F bearingDivisor = p.sinLength * p.cosPoint;
            scalar = Ops::bor(scalar, bearingDivisor == c(0.0f));
            p.cosBearing = (c(in.sinUser) - p.cosLength * p.sinPoint) / bearingDivisor;

            // pathFrequency's q is 0.5 unless the path is one hop.
            const F q = Ops::sel(onePoint, c(1.0f), c(0.5f));
            F gAngle = c(2.5f) * p.length * q;
            gAngle = Ops::sel(gAngle > c(kPi / 2.0f), c(kPi / 2.0f), gAngle);
            F sinG, cosG;
            Ops::preciseSincos(gAngle, sinG, cosG);
            const F obliquity = Ops::sqrt(sinG) * c(2.5f) * sinG + c(1.0f);
            p.hemispheresObliquity = Ops::load(in.hemispheres + i) * obliquity;

            const F start = c(1.0f) / (c(2.0f) * hops);
            const F step = c(0.9999f) - c(1.0f) / hops;
            const Point first = point(p, start);
            const Point second = selPoint(onePoint, first, point(p, start + step));
            scalar = Ops::bor(scalar, Ops::bor(first.scalar, second.scalar));
            storePoint(g.points[0], i, selPoint(scalar, idle, first));
            storePoint(g.points[1], i, selPoint(scalar, idle, second));
            Ops::storeFlags(flags + i, scalar);
        }
    }
};

}  // namespace lanes
}  // namespace tarvel
