// The location's path geometry for many cells at once, over the same Ops as
// the sun's lanes and with their maths (SLEEF's 3.5-ulp functions). Each value
// is computed in the order and rounding of the scalar steps, whose C library
// functions differ from these by a few ulps; beside each control point the
// lanes carry an estimate of how far those ulps can move its meridian transit,
// in hours, which the sun's lanes weigh against how fast the level moves at
// the frame's hour. A cell is flagged for the scalar steps' geometry where the
// ulps could show whatever the hour:
// - a hop count near 1, where the number of control points and the
//   obliquity's q change;
// - a zero divisor of the bearing or the longitude, or a control point near a
//   pole;
// - a transit that the ulps could move far, as on a path along a meridian or
//   over a pole, or from a user at or near a pole;
// - a control point at the edge of the high-latitude factor or of the
//   longitude's wrap;
// - the cells the request marks.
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
    float sinHalfPi;  // the obliquity's sine at its cap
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

// Hop counts whose control points the lanes leave to the scalar steps: from
// 1 to 1.0002 the loop samples one point or many.
inline constexpr float kHopsLow = 0.998f, kHopsHigh = 1.0005f;
// The error of one value, relative to 1, that the estimates start from: an
// ulp, the difference these functions and the C library's typically make
// (the thresholds that go with it were measured with bench/accuracy).
inline constexpr float kValueError = 1.2e-7f;
// Beyond these the scalar steps work out the geometry whatever the hour: a
// transit the maths could move by more than 36 seconds, a control point
// within 3.6 degrees of a pole.
inline constexpr float kTransitError = 1e-2f, kPoleSine = 0.998f;
// 1.5708 - halfPi, both as floats.
inline constexpr float kArcCosOffset = static_cast<float>(double{1.5708f} - double{1.5707964f});
// Margins of the edges of the high-latitude factor and of the longitude's
// wrap, beyond the error estimates.
inline constexpr float kEdgeMargin = 1e-6f;
inline constexpr float kWrapTransit = 3.82f * 2.0f * kPi - 24.0f;

template <class Ops>
struct GeometrySteps {
    using F = typename Ops::F;
    using M = typename Ops::M;

    static F c(float v) { return Ops::set(v); }

    // arcCos of the scalar steps: 0 at 1, 3.1416 at -1.
    static F arcCos(F x) {
        F r = c(1.5708f) - Ops::atan(x / Ops::sqrt(c(1.0f) - x * x));
        r = Ops::sel(x == c(1.0f), c(0.0f), r);
        return Ops::sel(x == c(-1.0f), c(3.1416f), r);
    }

    // How far arcCos(x) can move for an error e of x, with its own rounding
    // at 1.5708.
    static F arcCosError(F x, F e) {
        const F room = c(1.0f) - x * x;
        return e * Ops::roughReciprocalRoot(Ops::sel(room > e, room, e)) + c(2.0f * kValueError);
    }

    static F sgn(F x) { return Ops::sel(x > c(0.0f), c(1.0f), Ops::sel(x < c(0.0f), c(-1.0f), x)); }

    struct Point {
        F lon, sinLat, cosLat, factor, transitError, latError;
        M scalar;
    };

    struct Path {
        F length, sinLength, cosLength, cosBearing;
        F sinPoint, cosPoint, pointLon, towardsUser, hemispheres, obliquity;
        // Estimates of the errors of the length and of the bearing's cosine.
        F lengthError, bearingError;
    };

    static Point point(const Path& p, F fraction) {
        const F u = c(kValueError);
        const F distance = p.length * fraction;
        F sinDistance, cosDistance;
        Ops::sincos(distance, sinDistance, cosDistance);
        F sinLat = cosDistance * p.sinPoint + sinDistance * p.cosPoint * p.cosBearing;
        sinLat = Ops::sel(sinLat >= c(1.0f), c(0.95f), sinLat);
        const F cosLatSquared = c(1.0f) - sinLat * sinLat;
        M scalar = Ops::bnot(Ops::abs(sinLat) < c(kPoleSine));
        const F rootCosLat = Ops::sqrt(Ops::abs(cosLatSquared));
        const F lonDivisor = rootCosLat * p.cosPoint;
        scalar = Ops::bor(scalar, lonDivisor == c(0.0f));
        const F numerator = cosDistance - sinLat * p.sinPoint;
        F k = numerator / lonDivisor;
        k = Ops::sel(Ops::abs(k) > c(1.0f), sgn(k), k);
        const F lonDifference = arcCos(k);

        // First-order estimates of the errors of the distance, the latitude's
        // sine, k and so the transit.
        const F distanceError = p.lengthError * fraction + u;
        const F sinLatError =
            u + Ops::abs(sinDistance * p.cosPoint) * p.bearingError + distanceError;
        const F perDivisor = Ops::roughReciprocal(Ops::abs(lonDivisor));
        const F kError = (u + distanceError + sinLatError * Ops::abs(p.sinPoint)) * perDivisor +
                         Ops::abs(k) * (sinLatError * Ops::abs(sinLat) * perDivisor * perDivisor *
                                            (p.cosPoint * p.cosPoint) +
                                        u);
        const F lonError = arcCosError(k, kError);
        F transitError = c(3.82f) * lonError;
        scalar = Ops::bor(scalar, Ops::bnot(transitError < c(kTransitError)));

        F lon = p.pointLon + p.towardsUser * lonDifference;
        lon = Ops::sel(lon < c(0.0f), lon + c(2.0f * kPi),
                       Ops::sel(lon >= c(2.0f * kPi), lon - c(2.0f * kPi), lon));
        // Across the wrap the transit moves by 3.82 x 2 pi - 24 hours.
        const F wrapMargin = lonError + lonError + c(kEdgeMargin);
        const M belowWrap = lon < wrapMargin;
        const M aboveWrap = lon > c(2.0f * kPi) - wrapMargin;
        const M nearWrap = Ops::bor(belowWrap, aboveWrap);
        transitError = Ops::sel(nearWrap, transitError + c(kWrapTransit), transitError);
        // The latitude is halfPi - arcCos(sinLat), the arc sine less the
        // difference of arcCos's 1.5708 from halfPi: its sine and cosine
        // follow from the sine's own cosine.
        const F s = sinLat - rootCosLat * c(kArcCosOffset);
        const F co = rootCosLat + sinLat * c(kArcCosOffset);
        const F high = Ops::abs(s) - co;
        scalar = Ops::bor(scalar, Ops::abs(high) < sinLatError * c(4.0f) + c(kEdgeMargin));
        const F highLatitude = c(1.0f) - (sgn(high) * c(0.1f) + c(0.1f));
        const F latError = arcCosError(sinLat, sinLatError);
        return {lon,          s,        co,    p.hemispheres * highLatitude * p.obliquity,
                transitError, latError, scalar};
    }

    static void storePoint(FramePoints& to, int i, const Point& p) {
        Ops::store(to.lonRadians.data() + i, p.lon);
        Ops::store(to.sinLat.data() + i, p.sinLat);
        Ops::store(to.cosLat.data() + i, p.cosLat);
        Ops::store(to.placeFactor.data() + i, p.factor);
        Ops::store(to.transitErrorHours.data() + i, p.transitError);
        Ops::store(to.latErrorRadians.data() + i, p.latError);
    }

    static Point selPoint(M m, const Point& a, const Point& b) {
        return {Ops::sel(m, a.lon, b.lon),
                Ops::sel(m, a.sinLat, b.sinLat),
                Ops::sel(m, a.cosLat, b.cosLat),
                Ops::sel(m, a.factor, b.factor),
                Ops::sel(m, a.transitError, b.transitError),
                Ops::sel(m, a.latError, b.latError),
                Ops::bor(Ops::band(m, a.scalar), Ops::band(Ops::bnot(m), b.scalar))};
    }

    static void run(const GeometryLaneInputs& in, FrameGeometry& g, std::uint8_t* flags) {
        const F u = c(kValueError);
        for (int i = 0; i < kLaneCells; i += Ops::kLanes) {
            Path p;
            p.sinPoint = Ops::load(in.sinPoint + i);
            p.cosPoint = Ops::load(in.cosPoint + i);
            p.pointLon = Ops::load(in.pointLon + i);
            p.towardsUser = Ops::load(in.towardsUser + i);
            p.hemispheres = Ops::load(in.hemispheres + i);
            M scalar = Ops::load(in.scalarOnly + i) != c(0.0f);

            F cosLength = c(in.sinUser) * p.sinPoint +
                          c(in.cosUser) * p.cosPoint * Ops::load(in.cosLonDiff + i);
            cosLength = Ops::sel(Ops::abs(cosLength) > c(1.0f), sgn(cosLength), cosLength);
            p.length = arcCos(cosLength);
            Ops::sincos(p.length, p.sinLength, p.cosLength);
            const F rawHops = c(1.59f) * p.length;
            scalar = Ops::bor(scalar, Ops::band(rawHops >= c(kHopsLow), rawHops <= c(kHopsHigh)));
            const F hops = Ops::sel(rawHops < c(1.0f), c(1.0f), rawHops);
            const M onePoint = hops == c(1.0f);
            const F bearingDivisor = p.sinLength * p.cosPoint;
            scalar = Ops::bor(scalar, bearingDivisor == c(0.0f));
            const F bearingNumerator = c(in.sinUser) - p.cosLength * p.sinPoint;
            p.cosBearing = bearingNumerator / bearingDivisor;
            p.lengthError = arcCosError(cosLength, u);
            const F sinLengthError = u + p.lengthError * Ops::abs(p.cosLength);
            const F cosLengthError = u + p.lengthError * Ops::abs(p.sinLength);
            // 1 / sin(length) is cos(point) / the bearing's divisor.
            p.bearingError = ((u + cosLengthError * Ops::abs(p.sinPoint)) +
                              Ops::abs(p.cosBearing) * sinLengthError * Ops::abs(p.cosPoint)) *
                                 Ops::roughReciprocal(Ops::abs(bearingDivisor)) +
                             Ops::abs(p.cosBearing) * u;

            // pathFrequency's q is 0.5 unless the path is one hop.
            const F q = Ops::sel(onePoint, c(1.0f), c(0.5f));
            F gAngle = c(2.5f) * p.length * q;
            const M steep = gAngle > c(kPi / 2.0f);
            F sinG = c(in.sinHalfPi);
            if (!Ops::all(steep)) {
                F cosG;
                Ops::sincos(Ops::sel(steep, c(kPi / 2.0f), gAngle), sinG, cosG);
            }
            p.obliquity = Ops::sqrt(sinG) * c(2.5f) * sinG + c(1.0f);

            // 1 / (2 n) is exactly half of 1 / n.
            const F perHop = c(1.0f) / hops;
            const F start = perHop * c(0.5f);
            const F step = c(0.9999f) - perHop;
            const Point first = point(p, start);
            // One-hop paths sample their middle once.
            const Point second =
                Ops::all(onePoint) ? first : selPoint(onePoint, first, point(p, start + step));
            // The flagged cells' points are the scalar steps' to write.
            storePoint(g.points[0], i, first);
            storePoint(g.points[1], i, second);
            Ops::storeFlags(flags + i, Ops::bor(scalar, Ops::bor(first.scalar, second.scalar)));
        }
    }
};

}  // namespace lanes
}  // namespace tarvel
