// The steps in order, every value a float, with the maths library's scalar
// functions: what a straightforward port of the model does for each cell.
// Written once over the number type and the geometry's maths, so that the
// same steps also run with other functions and in double precision.
#include "tests/model/plain_transcription.h"

#include <cmath>

namespace tarvel::oracle {
namespace {

// Predicts a frequency in MHz for the path between two points, and for a whole grid of cells seen
// from one user. The grid functions turn a GridCase into radians, a sunspot number, a day number
// and a kind factor, then call a prediction wrapper for each cell. The wrappers run one template,
// which visits control points along the path and keeps the lowest frequency found. Where a Reached
// is passed, its counters add up over the calls and nothing here resets them.
void count(Reached* reached, long Reached::*what) {
    if (reached != nullptr) ++(reached->*what);
}

// Zero gives 0, and so does NaN, since both comparisons fail.
template <class T>
T sgn(T x) {
    return x > 0 ? T(1.0f) : (x < 0 ? -T(1.0f) : T(0.0f));
}

template <class T, class G>
T arcCos(const G& maths, T x) {
    // At exactly 1 or -1 the square root below is zero and would divide. Beyond them it is NaN, so
    // callers clamp cosines first.
    if (x == T(1.0f)) return T(0.0f);
    if (x == -T(1.0f)) return T(3.1416f);
    return T(1.5708f) - maths.atan(x / std::sqrt(T(1.0f) - x * x));
}

template <class T, class G>
T steps(const G& maths, T lat1, T lon1, T lat2, T lon2, T sunspot, T dayNumber, T utc, T kindFactor,
        Reached* reached) {
    const T pi = T(3.1415927f);
    // 110 equals the starting best of 100 times the final 1.1. Even FOT gives 110 x 0.74 = 81.4,
    // above the 80 MHz where band returns 0.
    const auto noPath = [&] {
        count(reached, &Reached::noPath);
        return T(110.0f) * kindFactor;
    };
    if (sgn(lat1) * sgn(lat2) < T(0.0f)) count(reached, &Reached::acrossEquator);
    T c = maths.sin(lat1) * maths.sin(lat2) +
          maths.cos(lat1) * maths.cos(lat2) * maths.cos(lon2 - lon1);
    // Rounding can carry the cosine slightly past 1 or -1, where arcCos would return NaN.
    if (std::fabs(c) > T(1.0f)) c = sgn(c);
    const T delta = arcCos(maths, c);
    T n = T(1.59f) * delta;
    // At least one hop, which also keeps the divisions by n finite when delta is zero.
    if (n < T(1.0f)) n = T(1.0f);
    T q = T(1.0f) / n;
    const T yearRadians = (T(10.0f) + dayNumber) * T(0.0172f);
    const T nu = std::cos(yearRadians) * T(0.409f);
    const T transitTerm =
        T(0.13f) * (std::sin(yearRadians) + T(1.2f) * std::sin(T(2.0f) * yearRadians));
    // With n = 2 the points are 0.25 and 0.7499, the 0.9999 keeping the second inside the limit of
    // 0.75. With n = 1.00011 the step is only about 0.00001 over a span of 0.00011, so about a
    // dozen points follow.
    const T start = T(1.0f) / (T(2.0f) * n), limit = T(1.0f) - T(1.0f) / (T(2.0f) * n),
            step = T(0.9999f) - T(1.0f) / n;
    T best = T(100.0f);
    int passes = 0;
    // A negative step runs downwards; the passes test guarantees a first sample when the start is
    // already below the limit.
    for (T f = start; step >= 0 ? f <= limit : f >= limit || passes == 0; f = f + step) {
        ++passes;
        // One-hop paths keep q = 1; longer ones use one half at every point.
        if (q != T(1.0f)) q = T(0.5f);
        const T divisor = maths.sin(delta) * maths.cos(lat2);
        // Identical ends are compared directly because rounding can leave their delta slightly
        // above zero.
        if (divisor == T(0.0f) || (lat1 == lat2 && lon1 == lon2)) return noPath();
        const T cosBearing = (maths.sin(lat1) - maths.cos(delta) * maths.sin(lat2)) / divisor;
        const T d = delta * f;
        T sinLat = maths.cos(d) * maths.sin(lat2) + maths.sin(d) * maths.cos(lat2) * cosBearing;
        if (sinLat >= T(1.0f)) {
            sinLat = T(0.95f);
            count(reached, &Reached::sineMoved);
        }
        const T lonDivisor = std::sqrt(T(1.0f) - sinLat * sinLat) * maths.cos(lat2);
        // Negated so that a NaN divisor, from a sine below -1, also returns here.
        if (!(lonDivisor > T(0.0f))) return noPath();
        T k = (maths.cos(d) - sinLat * maths.sin(lat2)) / lonDivisor;
        if (std::fabs(k) > T(1.0f)) k = sgn(k);
        T lon = lon2 + sgn(maths.sin(lon1 - lon2)) * arcCos(maths, k);
        if (lon < T(0.0f))
            lon += T(2.0f) * pi;
        else if (lon >= T(2.0f) * pi)
            lon -= T(2.0f) * pi;
        const T lat = pi / T(2.0f) - arcCos(maths, sinLat);
        T transit = T(3.82f) * lon + T(12.0f) + transitTerm;
        // One subtraction is enough, as lon is below one turn: lon = 4 gives 27.28 before the
        // yearly term, hence 3.28.
        if (transit > T(24.0f)) transit -= T(24.0f);
        const T cosHeight = std::cos(lat + nu);
        T level = T(0.0f), dayHours = T(0.0f);
        if (cosHeight > -T(0.26f)) {
            const T x = (std::sin(nu) * maths.sin(lat) - T(0.26f)) /
                        (std::cos(nu) * maths.cos(lat) + T(0.001f));
            // The absolute value keeps the root real when x lies beyond 1 or -1. With x = 0 the
            // day lasts 12 hours.
            const T root = std::sqrt(std::fabs(T(1.0f) - x * x));
            if (root == T(0.0f)) return noPath();
            dayHours = T(12.0f) - T(7.639437f) * std::atan(x / root);
            T rise = transit - dayHours / T(2.0f);
            if (rise < T(0.0f)) rise += T(24.0f);
            T set = transit + dayHours / T(2.0f);
            if (set > T(24.0f)) set -= T(24.0f);
            // cosHeight can be as low as -0.26 here, and pow of a negative base with a fractional
            // exponent is NaN.
            const T zn = std::fabs(cosHeight);
            T tau = T(9.7f) * std::pow(zn, T(9.6f));
            if (tau < T(0.1f)) tau = T(0.1f);
            const T omega = pi * tau / dayHours;
            // If set has wrapped past midnight, the test finds the night and negates it. With rise
            // 13 and set 3, utc 1 gives -2 x 12, so day; utc 5 gives 2 x 8, so night.
            const bool day = set >= rise ? (utc - rise) * (set - utc) > T(0.0f)
                                         : !((utc - set) * (rise - utc) > T(0.0f));
            count(reached, !day          ? &Reached::darkness
                           : set >= rise ? &Reached::daylight
                                         : &Reached::daylightWraps);
            if (day) {
                // Hours since rise must not be negative: rise 13 and utc 1 give t = 25, 12 hours
                // on.
                const T t = rise > utc ? utc + T(24.0f) : utc;
                const T theta = (t - rise) * pi / dayHours;
                T e = (rise - t) / tau;
                if (e > T(0.0f)) e = -T(139.0f);
                level = (std::sin(theta) + (std::exp(e) - std::cos(theta)) * omega) /
                        (omega * omega + T(1.0f)) * zn;
                // The night formula evaluated 24 - dayHours after set, at the next rise; it is the
                // floor for the daytime level.
                const T preDawn = (std::exp(-dayHours / tau) + T(1.0f)) *
                                  std::exp((dayHours - T(24.0f)) / T(2.0f)) /
                                  (omega * omega + T(1.0f)) * zn * omega;
                if (level < preDawn) level = preDawn;
            } else {
                const T t = set > utc ? utc + T(24.0f) : utc;
                level = (std::exp(-dayHours / tau) + T(1.0f)) * std::exp((set - t) / T(2.0f)) /
                        (omega * omega + T(1.0f)) * zn * omega;
            }
        } else {
            count(reached, &Reached::polarNight);
        }
        T g = T(2.5f) * delta * q;
        // The cap stops the sine from falling again on long paths, so m peaks at 3.5.
        if (g > pi / T(2.0f)) g = pi / T(2.0f);
        g = maths.sin(g);
        const T m = std::sqrt(g) * T(2.5f) * g + T(1.0f);
        // Ends in opposite hemispheres multiply by 1.2, or 1.1 if one is on the equator. A control
        // point beyond 45 degrees latitude multiplies by 0.8.
        const T fc =
            (sunspot / T(250.0f) + T(1.0f)) * std::sqrt(std::sqrt(level) * T(58.0f) + T(6.0f)) *
            (T(1.0f) - std::exp((dayHours - T(24.0f)) / T(3.0f)) * T(0.1f)) *
            ((T(1.0f) - sgn(lat1) * sgn(lat2)) * T(0.1f) + T(1.0f)) *
            (T(1.0f) - (sgn(std::fabs(maths.sin(lat)) - maths.cos(lat)) * T(0.1f) + T(0.1f))) * m;
        // A NaN fails this comparison and leaves best unchanged.
        if (fc <= best) best = fc;
        // A zero step would leave f at the start and the loop would not end.
        if (step == T(0.0f) || (step < T(0.0f) && start < limit)) break;
    }
    // The negative-step case comes first because it also makes just one pass.
    count(reached, step < T(0.0f) && start < limit ? &Reached::justOverOne
                   : passes == 1                   ? &Reached::oneHop
                   : passes == 2                   ? &Reached::twoPoints
                                                   : &Reached::manyPoints);
    return best * kindFactor * T(1.1f);
}

// The C library's functions, for any number type.
struct CLibrary {
    template <class T>
    static T sin(T x) {
        return std::sin(x);
    }
    template <class T>
    static T cos(T x) {
        return std::cos(x);
    }
    template <class T>
    static T atan(T x) {
        return std::atan(x);
    }
};

}  // namespace

float plainPrediction(float lat1, float lon1, float lat2, float lon2, float sunspot,
                      float dayNumber, float utc, float kindFactor, Reached* reached) {
    return steps(CLibrary{}, lat1, lon1, lat2, lon2, sunspot, dayNumber, utc, kindFactor, reached);
}

// Only the path geometry uses the given functions; the sun's terms, roots and exponentials stay
// with the C library.
float plainPrediction(const GeometryMaths& maths, float lat1, float lon1, float lat2, float lon2,
                      float sunspot, float dayNumber, float utc, float kindFactor) {
    return steps(maths, lat1, lon1, lat2, lon2, sunspot, dayNumber, utc, kindFactor, nullptr);
}

// The constants are float literals widened to double, so both precisions use the same values.
double plainPredictionInDouble(double lat1, double lon1, double lat2, double lon2, double sunspot,
                               double dayNumber, double utc, double kindFactor) {
    return steps(CLibrary{}, lat1, lon1, lat2, lon2, sunspot, dayNumber, utc, kindFactor, nullptr);
}

float gridLatitudeDegrees(int row) {
    const float y = static_cast<float>(20 + 8 * row);
    // Row 13, where the logarithm's argument would be zero.
    if (y == 124.0f) return -2.0f;
    // The divisor is a double.
    if (y < 124.0f) return static_cast<float>((std::log(124.0f - y) - 2.04849f) / 0.0324159);
    return static_cast<float>((std::log(y - 124.0f) - 2.04849f) / -0.0324159);
}

// West is positive: column 0 is about 178.8, column 18 about 9.4.
float gridLongitudeDegrees(int column) {
    const float x = static_cast<float>(12 + 16 * column);
    return (316.0f - x) / 1.7f;
}

// The positive root of 0.0008 s² + 0.73 s + 65 = flux: 65 gives 0, 150 about 104.5.
float sunspotOfFlux(float flux) {
    return (std::sqrt(0.73f * 0.73f - (65.0f - flux) * 0.0032f) + -0.73f) / 0.0016f;
}

// Every month counts as 30.4 days, so 21 June is 173.
float dayNumberOf(int month, int day) {
    return static_cast<float>(month) * 30.4f + -30.4f + static_cast<float>(day);
}

// The match is exact, so lower case or an empty kind gets 1.
float kindFactorOf(std::string_view kind) {
    if (kind == "MUF") return 0.87f;
    if (kind == "FOT") return 0.74f;
    return 1.0f;
}

// Comparisons are strict: with cutoffs 7, 14 and 21, 14 is band 1 and 15 is band 2.
int band(float mhz, const Cutoffs& cutoffs) {
    if (mhz > 80.0f) return 0;
    if (mhz > cutoffs.third) return 3;
    if (mhz > cutoffs.second) return 2;
    if (mhz > cutoffs.first) return 1;
    return 0;
}

std::array<float, static_cast<std::size_t>(kRows) * kColumns> plainGrid(const GridCase& c,
                                                                        Reached* reached) {
    const float toRadians = 3.1415927f / 180.0f;
    std::array<float, static_cast<std::size_t>(kRows) * kColumns> mhz{};
    for (int i = 0; i < kRows; ++i)
        for (int j = 0; j < kColumns; ++j)
            mhz[static_cast<std::size_t>(i) * kColumns + j] = plainPrediction(
                c.userLatDegrees * toRadians, c.userLonDegrees * toRadians,
                gridLatitudeDegrees(i) * toRadians, gridLongitudeDegrees(j) * toRadians,
                sunspotOfFlux(c.flux), dayNumberOf(c.month, c.day), c.utcHours,
                kindFactorOf(c.kind), reached);
    return mhz;
}

std::array<double, static_cast<std::size_t>(kRows) * kColumns> plainGridInDouble(
    const GridCase& c) {
    // Degrees are converted in float before widening, so both grids start from identical inputs.
    const float toRadians = 3.1415927f / 180.0f;
    std::array<double, static_cast<std::size_t>(kRows) * kColumns> mhz{};
    for (int i = 0; i < kRows; ++i)
        for (int j = 0; j < kColumns; ++j)
            mhz[static_cast<std::size_t>(i) * kColumns + j] = plainPredictionInDouble(
                c.userLatDegrees * toRadians, c.userLonDegrees * toRadians,
                gridLatitudeDegrees(i) * toRadians, gridLongitudeDegrees(j) * toRadians,
                sunspotOfFlux(c.flux), dayNumberOf(c.month, c.day), c.utcHours,
                kindFactorOf(c.kind));
    return mhz;
}

}  // namespace tarvel::oracle
