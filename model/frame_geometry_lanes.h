// The location's path geometry for many cells at once, over the same Ops as
// the sun's lanes with the geometry's maths (geometryAtan, geometrySincos:
// the scalar steps' functions in vector form). Each value is computed in the
// order and rounding of the scalar steps, so every control point is theirs
// bit for bit. A cell is flagged for the scalar steps only where their
// branches leave the lanes' shape:
// - a hop count near 1, where the number of control points and the
//   obliquity's q change;
// - a zero divisor of the bearing or the longitude, or a control point on a
//   pole;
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

template <class Ops>
struct GeometrySteps {
    using F = typename Ops::F;
    using M = typename Ops::M;

    static F c(float v) { return Ops::set(v); }

    // arcCos of the scalar steps: 0 at 1, 3.1416 at -1.
    static F arcCos(F x) {
        F r = c(1.5708f) - Ops::geometryAtan(x / Ops::sqrt(c(1.0f) - x * x));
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
        F sinPoint, cosPoint, pointLon, towardsUser, hemispheres, obliquity;
    };

    static Point point(const Path& p, F fraction) {
        const F distance = p.length * fraction;
        F sinDistance, cosDistance;
        Ops::geometrySincos(distance, sinDistance, cosDistance);
        F sinLat = cosDistance * p.sinPoint + sinDistance * p.cosPoint * p.cosBearing;
        sinLat = Ops::sel(sinLat >= c(1.0f), c(0.95f), sinLat);
        const F cosLatSquared = c(1.0f) - sinLat * sinLat;
        // On a pole: no longitude.
        M scalar = Ops::bnot(cosLatSquared > c(0.0f));
        const F lonDivisor = Ops::sqrt(Ops::abs(cosLatSquared)) * p.cosPoint;
        scalar = Ops::bor(scalar, lonDivisor == c(0.0f));
        F k = (cosDistance - sinLat * p.sinPoint) / lonDivisor;
        k = Ops::sel(Ops::abs(k) > c(1.0f), sgn(k), k);
        const F lonDifference = arcCos(k);
        F lon = p.pointLon + p.towardsUser * lonDifference;
        lon = Ops::sel(lon < c(0.0f), lon + c(2.0f * kPi),
                       Ops::sel(lon >= c(2.0f * kPi), lon - c(2.0f * kPi), lon));
        const F lat = c(kPi / 2.0f) - arcCos(sinLat);
        F s, co;
        Ops::geometrySincos(lat, s, co);
        const F highLatitude = c(1.0f) - (sgn(Ops::abs(s) - co) * c(0.1f) + c(0.1f));
        return {lon, s, co, p.hemispheres * highLatitude * p.obliquity, scalar};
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
            Ops::geometrySincos(p.length, p.sinLength, p.cosLength);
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
            const M steep = gAngle > c(kPi / 2.0f);
            F sinG = c(in.sinHalfPi);
            if (!Ops::all(steep)) {
                F cosG;
                Ops::geometrySincos(Ops::sel(steep, c(kPi / 2.0f), gAngle), sinG, cosG);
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
