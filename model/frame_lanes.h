// The sun's part of the steps for many cells at once, written once over a lane
// type: the Ops of a path give the vector float F, its mask M, loads, stores,
// selects and the vector maths. The control points come from the frame's
// geometry, exactly as the scalar steps place them; from there each value is
// computed in the order and rounding of the scalar steps, except that the
// maths functions differ by an ulp or so and cos(latitude + declination) is
// expanded. Lanes at the edge of a discontinuous branch, meeting a zero
// divisor, or whose level moves so fast at this hour that the error estimates
// of their control point's transit and latitude could show, are flagged for
// the scalar steps.
//
// Included by one file per instruction set: it defines nothing with external
// linkage that another instruction set could pick up.
#pragma once

#include <cstdint>

#include "model/frame_geometry.h"

namespace tarvel {

// What the lanes need of one frame at one time.
struct FrameLaneInputs {
    const FramePoints* points;  // two: each cell's control points
    float sinNegDeclination, cosNegDeclination, transitTermHours;
    float sunspotFactor;  // sunspot / 250 + 1
    float utcHours;
    float kindFactor;  // 1, 0.87 or 0.74
};

// The lanes' inputs for a request whose location `geometry` fits.
FrameLaneInputs frameLaneInputs(const FrameGeometry& geometry, const FrameRequest& request);

// The three lane widths, one file each; `retry[i]` is set to 1 for a cell
// the scalar steps must compute.
void frameLanesAvx2(const FrameLaneInputs& in, float* mhz, std::uint8_t* retry);
void frameLanesSse(const FrameLaneInputs& in, float* mhz, std::uint8_t* retry);
void frameLanesPlain(const FrameLaneInputs& in, float* mhz, std::uint8_t* retry);

namespace lanes {

inline constexpr float kPi = 3.1415927f;
// A control point whose critical frequency its error estimates could move by
// this many MHz goes to the scalar steps: the estimates are first-order ones
// from kValueError, a few times the differences measured, and cells 0.002 MHz
// off began to show at twice this figure (bench/accuracy).
inline constexpr float kFcMove = 1e-2f;

template <class Ops>
struct FrameSteps {
    using F = typename Ops::F;
    using M = typename Ops::M;

    static F c(float v) { return Ops::set(v); }

    struct Point {
        F fc;
        M retry;
    };

    // The critical frequency at one control point of each lane.
    static Point pointFrequency(const FrameLaneInputs& in, const FramePoints& p, int i) {
        const F lon = Ops::load(p.lonRadians.data() + i);
        const F sinLat = Ops::load(p.sinLat.data() + i);
        const F cosLat = Ops::load(p.cosLat.data() + i);
        const F placeFactor = Ops::load(p.placeFactor.data() + i);
        const F transitError = Ops::load(p.transitErrorHours.data() + i);
        const F latError = Ops::load(p.latErrorRadians.data() + i);
        const F sinNu = c(in.sinNegDeclination);
        const F cosNu = c(in.cosNegDeclination);

        // The day at the point.
        F transit = c(3.82f) * lon + c(12.0f) + c(in.transitTermHours);
        transit = Ops::sel(transit > c(24.0f), transit - c(24.0f), transit);
        const F cosHeight = cosLat * cosNu - sinLat * sinNu;  // cos(lat + nu)
        const M polar = Ops::bnot(cosHeight > c(-0.26f));
        // The expansion is an ulp or two off the cosine of the sum: too near
        // the edge of polar night to tell, and too much for a sun height near
        // 0, whose level's square roots magnify it.
        M retry =
            Ops::bor(Ops::abs(cosHeight + c(0.26f)) < c(1e-5f), Ops::abs(cosHeight) < c(1e-4f));
        const F xDivisor = cosNu * cosLat + c(0.001f);
        const F x = (sinNu * sinLat - c(0.26f)) / xDivisor;
        const F root = Ops::sqrt(Ops::abs(c(1.0f) - x * x));
        retry = Ops::bor(retry, Ops::band(Ops::bnot(polar), root == c(0.0f)));
        const F dayHours = Ops::sel(polar, c(0.0f), c(12.0f) - c(7.639437f) * Ops::atan(x / root));
        const F halfDay = dayHours * c(0.5f);
        F sunrise = transit - halfDay;
        sunrise = Ops::sel(sunrise < c(0.0f), sunrise + c(24.0f), sunrise);
        F sunset = transit + halfDay;
        sunset = Ops::sel(sunset > c(24.0f), sunset - c(24.0f), sunset);
        const F zn = Ops::abs(cosHeight);
        // 9.7 zn^9.6, at least 0.1: below a zn of 0.6 it is always 0.1.
        F tau = c(0.1f);
        const M steepSun = zn >= c(0.6f);
        if (Ops::any(steepSun)) {
            tau = c(9.7f) * Ops::exp(c(9.6f) * Ops::log(zn));
            tau = Ops::sel(tau < c(0.1f), c(0.1f), tau);
        }

        // The level of ionisation.
        const F utc = c(in.utcHours);
        const F perDay = c(1.0f) / dayHours;
        const F perTau = c(1.0f) / tau;
        const F omega = c(kPi) * tau * perDay;
        const F perOmegaTerm = c(1.0f) / (omega * omega + c(1.0f));
        const M ordered = sunset >= sunrise;
        const M inOrdered = (utc - sunrise) * (sunset - utc) > c(0.0f);
        const M inWrapped = Ops::bnot((utc - sunset) * (sunrise - utc) > c(0.0f));
        const M day = Ops::band(
            Ops::bnot(polar),
            Ops::bor(Ops::band(ordered, inOrdered), Ops::band(Ops::bnot(ordered), inWrapped)));
        const M night = Ops::band(Ops::bnot(polar), Ops::bnot(day));
        // exp((L - 24) / 6): its square is the day's factor, its cube the
        // pre-dawn decay.
        const F sixth = Ops::exp((dayHours - c(24.0f)) * c(1.0f / 6.0f));
        const F dayFactor = sixth * sixth;
        F decay = dayFactor * sixth;
        if (Ops::any(night)) {
            const F tNight = Ops::sel(sunset > utc, utc + c(24.0f), utc);
            decay = Ops::sel(day, decay, Ops::exp((sunset - tNight) * c(0.5f)));
        }
        // exp(-L / tau) + 1 is exactly 1 once the exponent is below -17.
        const F ratio = c(0.0f) - dayHours * perTau;
        F afterDark = c(1.0f);
        if (Ops::any(ratio > c(-17.0f))) afterDark = Ops::exp(ratio) + c(1.0f);
        const F tail = afterDark * decay * perOmegaTerm * zn * omega;
        F level = tail;
        // How fast the level moves with the hour, which is how fast it moves
        // with the transit: after sunset it decays by half an e a hour.
        F levelRate = tail * c(0.5f);
        if (Ops::any(day)) {
            const F tDay = Ops::sel(sunrise > utc, utc + c(24.0f), utc);
            const F theta = (tDay - sunrise) * c(kPi) * perDay;
            F e = (sunrise - tDay) * perTau;
            e = Ops::sel(e > c(0.0f), c(-139.0f), e);
            F sinTheta, cosTheta;
            Ops::sincos(theta, sinTheta, cosTheta);
            const F expE = Ops::exp(e);
            const F dayLevel = (sinTheta + (expE - cosTheta) * omega) * perOmegaTerm * zn;
            level = Ops::sel(day, Ops::sel(dayLevel < tail, tail, dayLevel), tail);
            const F piPerDay = c(kPi) * perDay;
            const F dayRate =
                Ops::abs(cosTheta * piPerDay + (sinTheta * piPerDay - expE * perTau) * omega) *
                perOmegaTerm * zn;
            levelRate = Ops::sel(day, Ops::sel(dayLevel < tail, c(0.0f), dayRate), levelRate);
        }
        level = Ops::sel(polar, c(0.0f), level);

        const F rootLevel = Ops::sqrt(level);
        const F criticalRoot = Ops::sqrt(rootLevel * c(58.0f) + c(6.0f));
        const F fc =
            c(in.sunspotFactor) * criticalRoot * (c(1.0f) - dayFactor * c(0.1f)) * placeFactor;
        // How far the level could move: with the transit at its rate; with
        // the latitude as the sun's height does (the level is proportional
        // to it), and through the day's length, whose half moves sunrise and
        // sunset and whose whole scales the day's curve and the night's decay;
        // d fc / d level = fc 58 / (4 sqrt(level) (58 sqrt(level) + 6)).
        const F lengthPerLat = c(7.639437f) * Ops::abs(sinNu * cosLat + x * cosNu * sinLat);
        const F levelPerLength = levelRate * c(0.5f) + level * (perDay + c(0.5f));
        // Both sides times zn x xDivisor x root, to spare a division.
        const F scale = zn * xDivisor * root;
        const F levelMove =
            levelRate * transitError * scale +
            (level * xDivisor * root + levelPerLength * lengthPerLat * zn) * latError;
        const M steady = fc * c(14.5f) * levelMove <
                         c(kFcMove) * rootLevel * (criticalRoot * criticalRoot) * scale;
        retry = Ops::bor(retry, Ops::band(Ops::bnot(polar), Ops::bnot(steady)));
        return {fc, retry};
    }

    static void run(const FrameLaneInputs& in, float* mhz, std::uint8_t* retryOut) {
        for (int i = 0; i < kLaneCells; i += Ops::kLanes) {
            const Point first = pointFrequency(in, in.points[0], i);
            const Point other = pointFrequency(in, in.points[1], i);
            F best = c(100.0f);
            best = Ops::sel(first.fc <= best, first.fc, best);
            best = Ops::sel(other.fc <= best, other.fc, best);
            const F result = best * c(in.kindFactor) * c(1.1f);
            const M retry = Ops::bor(Ops::bor(first.retry, other.retry),
                                     Ops::bnot(Ops::abs(result) < c(1e30f)));  // not finite
            Ops::store(mhz + i, result);
            Ops::storeFlags(retryOut + i, retry);
        }
    }
};

}  // namespace lanes
}  // namespace tarvel
