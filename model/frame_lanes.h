// The steps of the prediction for many cells at once, written once over a lane
// type: the Ops of a path give the vector float F, its mask M, loads, stores,
// selects and the vector maths. Each value is computed in the order and
// rounding of the scalar steps; only the maths functions differ, by an ulp or
// so. Lanes that would take a degenerate branch, or sit at the edge of a
// discontinuous one, are flagged for the scalar steps.
//
// Included by one file per instruction set: it defines nothing with external
// linkage that another instruction set could pick up.
#pragma once

#include <cstdint>

namespace tarvel {

// Cells padded to a whole number of the widest lanes.
inline constexpr int kLaneCells = 744;

// What the steps need of one frame; the arrays hold kLaneCells values.
struct FrameLaneInputs {
    const float* sinPointLat;
    const float* cosPointLat;
    const float* pointLonRadians;
    const float* cosLonDifference;  // cos(point longitude - user longitude)
    const float* towardsUserSign;   // sgn(sin(user longitude - point longitude))
    const float* hemispheres;       // the factor for paths across the equator
    float sinUserLat, cosUserLat;
    float negDeclination, sinNegDeclination, cosNegDeclination, transitTermHours;
    float sunspotFactor;  // sunspot / 250 + 1
    float utcHours;
    float kindFactor;  // 1, 0.87 or 0.74
};

// The three lane widths, one file each; `retry[i]` is set to 1 for a cell
// the scalar steps must compute.
void frameLanesAvx2(const FrameLaneInputs& in, float* mhz, std::uint8_t* retry);
void frameLanesSse(const FrameLaneInputs& in, float* mhz, std::uint8_t* retry);
void frameLanesPlain(const FrameLaneInputs& in, float* mhz, std::uint8_t* retry);

namespace lanes {

inline constexpr float kPi = 3.1415927f;
inline constexpr float kHalfPi = kPi / 2.0f;
inline constexpr float kTwoPi = kPi * 2.0f;
inline constexpr float kSteepArcCos = 0.9999f;
inline constexpr float kNearPole = 0.9995f;

template <class Ops>
struct FrameSteps {
    using F = typename Ops::F;
    using M = typename Ops::M;

    static F c(float v) { return Ops::set(v); }
    static F sgn(F x) {
        return Ops::sel(x > c(0.0f), c(1.0f), Ops::sel(x < c(0.0f), c(-1.0f), c(0.0f)));
    }

    // arcCos: 1.5708 - atan(x / sqrt(1 - x * x)), exactly 0 and 3.1416 at 1 and -1.
    static F arcCos(F x) {
        const F general = c(1.5708f) - Ops::atan(x / Ops::sqrt(c(1.0f) - x * x));
        return Ops::sel(x == c(1.0f), c(0.0f), Ops::sel(x == c(-1.0f), c(3.1416f), general));
    }

    struct Point {
        F fc;
        M retry;
    };

    // One control point at `fraction` of the path: its critical frequency.
    static Point controlPointFrequency(const FrameLaneInputs& in, F sinP, F cosP, F lonP, F towards,
                                       F hemispheres, F length, F sinLength, F cosLength,
                                       F fraction, F obliquity) {
        const F bearingDivisor = sinLength * cosP;
        M retry = bearingDivisor == c(0.0f);
        const F cosBearing = (c(in.sinUserLat) - cosLength * sinP) / bearingDivisor;

        const F distance = length * fraction;
        F sinDistance, cosDistance;
        Ops::sincos(distance, sinDistance, cosDistance);
        F sinLat = cosDistance * sinP + sinDistance * cosP * cosBearing;
        const F cosLatSquared = c(1.0f) - sinLat * sinLat;
        retry = Ops::bor(retry, cosLatSquared <= c(0.0f));
        const F lonDivisor = Ops::sqrt(cosLatSquared) * cosP;  // cos(lat) * cosP
        retry = Ops::bor(retry, lonDivisor == c(0.0f));
        F k = (cosDistance - sinLat * sinP) / lonDivisor;
        k = Ops::sel(Ops::abs(k) > c(1.0f), sgn(k), k);
        // The arc cosines near 1 and -1 magnify an ulp of their argument a thousandfold.
        // Near a pole the point's longitude, and so its sun, follows an ulp of its latitude.
        retry = Ops::bor(retry,
                         Ops::bor(Ops::abs(k) > c(kSteepArcCos), Ops::abs(sinLat) > c(kNearPole)));
        const F lonDifference = arcCos(k);

        F lon = lonP + towards * lonDifference;
        // Across the wrap the transit moves by 3.82 x 2 pi - 24 hours: a small jump.
        retry = Ops::bor(retry,
                         Ops::bor(Ops::abs(lon) < c(1e-5f), Ops::abs(lon - c(kTwoPi)) < c(1e-5f)));
        lon = Ops::sel(lon < c(0.0f), lon + c(kTwoPi),
                       Ops::sel(lon >= c(kTwoPi), lon - c(kTwoPi), lon));
        const F lat = c(kHalfPi) - arcCos(sinLat);
        F sinPointLat, cosPointLat;
        Ops::sincos(lat, sinPointLat, cosPointLat);

        // The day at the point.
        F transit = c(3.82f) * lon + c(12.0f) + c(in.transitTermHours);
        transit = Ops::sel(transit > c(24.0f), transit - c(24.0f), transit);
        const F cosHeight = cosPointLat * c(in.cosNegDeclination) -
                            sinPointLat * c(in.sinNegDeclination);  // cos(lat + nu)
        const M polar = Ops::bnot(cosHeight > c(-0.26f));
        retry = Ops::bor(retry, Ops::abs(cosHeight + c(0.26f)) < c(1e-5f));
        const F x = (c(in.sinNegDeclination) * sinPointLat - c(0.26f)) /
                    (c(in.cosNegDeclination) * cosPointLat + c(0.001f));
        const F root = Ops::sqrt(Ops::abs(c(1.0f) - x * x));
        // A day of nearly 0 or 24 hours: the day length's arc tangent is as steep.
        retry = Ops::bor(retry, Ops::band(Ops::bnot(polar), Ops::abs(Ops::abs(x) - c(1.0f)) <
                                                                c(1.0f - kSteepArcCos)));
        retry = Ops::bor(retry, Ops::band(Ops::bnot(polar), root == c(0.0f)));
        const F dayHours = Ops::sel(polar, c(0.0f), c(12.0f) - c(7.639437f) * Ops::atan(x / root));
        F sunrise = transit - dayHours / c(2.0f);
        sunrise = Ops::sel(sunrise < c(0.0f), sunrise + c(24.0f), sunrise);
        F sunset = transit + dayHours / c(2.0f);
        sunset = Ops::sel(sunset > c(24.0f), sunset - c(24.0f), sunset);
        const F zn = Ops::abs(cosHeight);
        F tau = c(9.7f) * Ops::exp(c(9.6f) * Ops::log(zn));  // 9.7 zn^9.6
        tau = Ops::sel(tau < c(0.1f), c(0.1f), tau);

        // The level of ionisation.
        const F utc = c(in.utcHours);
        const F omega = c(kPi) * tau / dayHours;
        const M ordered = sunset >= sunrise;
        const M inOrdered = (utc - sunrise) * (sunset - utc) > c(0.0f);
        const M inWrapped = Ops::bnot((utc - sunset) * (sunrise - utc) > c(0.0f));
        const M day =
            Ops::bor(Ops::band(ordered, inOrdered), Ops::band(Ops::bnot(ordered), inWrapped));
        const F tDay = Ops::sel(sunrise > utc, utc + c(24.0f), utc);
        const F theta = (tDay - sunrise) * c(kPi) / dayHours;
        F e = (sunrise - tDay) / tau;
        e = Ops::sel(e > c(0.0f), c(-139.0f), e);
        F sinTheta, cosTheta;
        Ops::sincos(theta, sinTheta, cosTheta);
        const F omegaTerm = omega * omega + c(1.0f);
        const F dayLevel = (sinTheta + (Ops::exp(e) - cosTheta) * omega) / omegaTerm * zn;
        const F tNight = Ops::sel(sunset > utc, utc + c(24.0f), utc);
        const F decay = Ops::sel(day, (dayHours - c(24.0f)) / c(2.0f), (sunset - tNight) / c(2.0f));
        const F tail = (Ops::exp(c(0.0f) - dayHours / tau) + c(1.0f)) * Ops::exp(decay) /
                       omegaTerm * zn * omega;
        F level = Ops::sel(day, Ops::sel(dayLevel < tail, tail, dayLevel), tail);
        level = Ops::sel(polar, c(0.0f), level);

        const F highLatitude =
            c(1.0f) - (sgn(Ops::abs(sinPointLat) - cosPointLat) * c(0.1f) + c(0.1f));
        retry = Ops::bor(retry, Ops::abs(Ops::abs(sinPointLat) - cosPointLat) < c(1e-5f));
        const F fc = c(in.sunspotFactor) * Ops::sqrt(Ops::sqrt(level) * c(58.0f) + c(6.0f)) *
                     (c(1.0f) - Ops::exp((dayHours - c(24.0f)) / c(3.0f)) * c(0.1f)) * hemispheres *
                     highLatitude * obliquity;
        return {fc, retry};
    }

    static void run(const FrameLaneInputs& in, float* mhz, std::uint8_t* retryOut) {
        for (int i = 0; i < kLaneCells; i += Ops::kLanes) {
            const F sinP = Ops::load(in.sinPointLat + i);
            const F cosP = Ops::load(in.cosPointLat + i);
            const F lonP = Ops::load(in.pointLonRadians + i);
            const F towards = Ops::load(in.towardsUserSign + i);
            const F hemispheres = Ops::load(in.hemispheres + i);

            // Path geometry.
            F cosC = c(in.sinUserLat) * sinP +
                     c(in.cosUserLat) * cosP * Ops::load(in.cosLonDifference + i);
            cosC = Ops::sel(Ops::abs(cosC) > c(1.0f), sgn(cosC), cosC);
            const F length = arcCos(cosC);
            F sinLength, cosLength;
            Ops::sincos(length, sinLength, cosLength);
            const M steepLength = Ops::abs(cosC) > c(kSteepArcCos);
            const F rawHops = c(1.59f) * length;
            const F hops = Ops::sel(rawHops < c(1.0f), c(1.0f), rawHops);

            // The loop: one point in the middle of a one-hop path, else exactly two.
            const F start = c(1.0f) / (c(2.0f) * hops);
            const F limit = c(1.0f) - c(1.0f) / (c(2.0f) * hops);
            const F step = c(0.9999f) - c(1.0f) / hops;
            const F second = start + step;
            const M oneHop = hops == c(1.0f);
            const M twoPoints = Ops::band(Ops::band(step > c(0.0f), start <= limit),
                                          Ops::band(second <= limit, second + step > limit));
            // Near one hop the obliquity steps from q = 1 to q = 0.5.
            M retry = Ops::bor(Ops::bnot(Ops::bor(oneHop, twoPoints)),
                               Ops::bor(steepLength, Ops::abs(rawHops - c(1.0f)) < c(1e-5f)));

            const F q = Ops::sel(oneHop, c(1.0f), c(0.5f));
            F g = c(2.5f) * length * q;
            g = Ops::sel(g > c(kHalfPi), c(kHalfPi), g);
            g = Ops::sin(g);
            const F obliquity = Ops::sqrt(g) * c(2.5f) * g + c(1.0f);

            const Point first =
                controlPointFrequency(in, sinP, cosP, lonP, towards, hemispheres, length, sinLength,
                                      cosLength, start, obliquity);
            F best = c(100.0f);
            best = Ops::sel(first.fc <= best, first.fc, best);
            retry = Ops::bor(retry, first.retry);
            const Point other =
                controlPointFrequency(in, sinP, cosP, lonP, towards, hemispheres, length, sinLength,
                                      cosLength, second, obliquity);
            best = Ops::sel(Ops::band(twoPoints, other.fc <= best), other.fc, best);
            retry = Ops::bor(retry, Ops::band(twoPoints, other.retry));

            const F result = best * c(in.kindFactor) * c(1.1f);
            retry = Ops::bor(retry, Ops::bnot(Ops::abs(result) < c(1e30f)));  // not finite
            Ops::store(mhz + i, result);
            Ops::storeFlags(retryOut + i, retry);
        }
    }
};

}  // namespace lanes
}  // namespace tarvel
