// The steps in order, every value a float, with the maths library's scalar
// functions: what a straightforward port of the model does for each cell.
#include "tests/model/plain_transcription.h"

#include <cmath>

namespace tarvel::oracle {
namespace {

void count(Reached* reached, long Reached::*what) {
    if (reached != nullptr) ++(reached->*what);
}

float sgn(float x) {
    return x > 0 ? 1.0f : (x < 0 ? -1.0f : 0.0f);
}

float arcCos(float x) {
    if (x == 1.0f) return 0.0f;
    if (x == -1.0f) return 3.1416f;
    return 1.5708f - std::atan(x / std::sqrt(1.0f - x * x));
}

}  // namespace

float plainPrediction(float lat1, float lon1, float lat2, float lon2, float sunspot,
                      float dayNumber, float utc, float kindFactor, Reached* reached) {
    const float pi = 3.1415927f;
    const auto noPath = [&] {
        count(reached, &Reached::noPath);
        return 110.0f * kindFactor;
    };
    if (sgn(lat1) * sgn(lat2) < 0.0f) count(reached, &Reached::acrossEquator);
    float c =
        std::sin(lat1) * std::sin(lat2) + std::cos(lat1) * std::cos(lat2) * std::cos(lon2 - lon1);
    if (std::fabs(c) > 1.0f) c = sgn(c);
    const float delta = arcCos(c);
    float n = 1.59f * delta;
    if (n < 1.0f) n = 1.0f;
    float q = 1.0f / n;
    const float yearRadians = (10.0f + dayNumber) * 0.0172f;
    const float nu = std::cos(yearRadians) * 0.409f;
    const float transitTerm = 0.13f * (std::sin(yearRadians) + 1.2f * std::sin(2.0f * yearRadians));
    const float start = 1.0f / (2.0f * n), limit = 1.0f - 1.0f / (2.0f * n),
                step = 0.9999f - 1.0f / n;
    float best = 100.0f;
    int passes = 0;
    for (float f = start; step >= 0 ? f <= limit : f >= limit || passes == 0; f = f + step) {
        ++passes;
        if (q != 1.0f) q = 0.5f;
        const float divisor = std::sin(delta) * std::cos(lat2);
        if (divisor == 0.0f || (lat1 == lat2 && lon1 == lon2)) return noPath();
        const float cosBearing = (std::sin(lat1) - std::cos(delta) * std::sin(lat2)) / divisor;
        const float d = delta * f;
        float sinLat = std::cos(d) * std::sin(lat2) + std::sin(d) * std::cos(lat2) * cosBearing;
        if (sinLat >= 1.0f) {
            sinLat = 0.95f;
            count(reached, &Reached::sineMoved);
        }
        const float lonDivisor = std::sqrt(1.0f - sinLat * sinLat) * std::cos(lat2);
        if (!(lonDivisor > 0.0f)) return noPath();
        float k = (std::cos(d) - sinLat * std::sin(lat2)) / lonDivisor;
        if (std::fabs(k) > 1.0f) k = sgn(k);
        float lon = lon2 + sgn(std::sin(lon1 - lon2)) * arcCos(k);
        if (lon < 0.0f)
            lon += 2.0f * pi;
        else if (lon >= 2.0f * pi)
            lon -= 2.0f * pi;
        const float lat = pi / 2.0f - arcCos(sinLat);
        float transit = 3.82f * lon + 12.0f + transitTerm;
        if (transit > 24.0f) transit -= 24.0f;
        const float cosHeight = std::cos(lat + nu);
        float level = 0.0f, dayHours = 0.0f;
        if (cosHeight > -0.26f) {
            const float x =
                (std::sin(nu) * std::sin(lat) - 0.26f) / (std::cos(nu) * std::cos(lat) + 0.001f);
            const float root = std::sqrt(std::fabs(1.0f - x * x));
            if (root == 0.0f) return noPath();
            dayHours = 12.0f - 7.639437f * std::atan(x / root);
            float rise = transit - dayHours / 2.0f;
            if (rise < 0.0f) rise += 24.0f;
            float set = transit + dayHours / 2.0f;
            if (set > 24.0f) set -= 24.0f;
            const float zn = std::fabs(cosHeight);
            float tau = 9.7f * std::pow(zn, 9.6f);
            if (tau < 0.1f) tau = 0.1f;
            const float omega = pi * tau / dayHours;
            const bool day = set >= rise ? (utc - rise) * (set - utc) > 0.0f
                                         : !((utc - set) * (rise - utc) > 0.0f);
            count(reached, !day          ? &Reached::darkness
                           : set >= rise ? &Reached::daylight
                                         : &Reached::daylightWraps);
            if (day) {
                const float t = rise > utc ? utc + 24.0f : utc;
                const float theta = (t - rise) * pi / dayHours;
                float e = (rise - t) / tau;
                if (e > 0.0f) e = -139.0f;
                level = (std::sin(theta) + (std::exp(e) - std::cos(theta)) * omega) /
                        (omega * omega + 1.0f) * zn;
                const float preDawn = (std::exp(-dayHours / tau) + 1.0f) *
                                      std::exp((dayHours - 24.0f) / 2.0f) / (omega * omega + 1.0f) *
                                      zn * omega;
                if (level < preDawn) level = preDawn;
            } else {
                const float t = set > utc ? utc + 24.0f : utc;
                level = (std::exp(-dayHours / tau) + 1.0f) * std::exp((set - t) / 2.0f) /
                        (omega * omega + 1.0f) * zn * omega;
            }
        } else {
            count(reached, &Reached::polarNight);
        }
        float g = 2.5f * delta * q;
        if (g > pi / 2.0f) g = pi / 2.0f;
        g = std::sin(g);
        const float m = std::sqrt(g) * 2.5f * g + 1.0f;
        const float fc = (sunspot / 250.0f + 1.0f) * std::sqrt(std::sqrt(level) * 58.0f + 6.0f) *
                         (1.0f - std::exp((dayHours - 24.0f) / 3.0f) * 0.1f) *
                         ((1.0f - sgn(lat1) * sgn(lat2)) * 0.1f + 1.0f) *
                         (1.0f - (sgn(std::fabs(std::sin(lat)) - std::cos(lat)) * 0.1f + 0.1f)) * m;
        if (fc <= best) best = fc;
        if (step == 0.0f || (step < 0.0f && start < limit)) break;
    }
    count(reached, step < 0.0f && start < limit ? &Reached::justOverOne
                   : passes == 1                ? &Reached::oneHop
                   : passes == 2                ? &Reached::twoPoints
                                                : &Reached::manyPoints);
    return best * kindFactor * 1.1f;
}

float gridLatitudeDegrees(int row) {
    const float y = static_cast<float>(20 + 8 * row);
    if (y == 124.0f) return -2.0f;
    // The divisor is a double.
    if (y < 124.0f) return static_cast<float>((std::log(124.0f - y) - 2.04849f) / 0.0324159);
    return static_cast<float>((std::log(y - 124.0f) - 2.04849f) / -0.0324159);
}

float gridLongitudeDegrees(int column) {
    const float x = static_cast<float>(12 + 16 * column);
    return (316.0f - x) / 1.7f;
}

float sunspotOfFlux(float flux) {
    return (std::sqrt(0.73f * 0.73f - (65.0f - flux) * 0.0032f) + -0.73f) / 0.0016f;
}

float dayNumberOf(int month, int day) {
    return static_cast<float>(month) * 30.4f + -30.4f + static_cast<float>(day);
}

float kindFactorOf(std::string_view kind) {
    if (kind == "MUF") return 0.87f;
    if (kind == "FOT") return 0.74f;
    return 1.0f;
}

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
    for (int i = 0; i < kRows; ++i) {
        for (int j = 0; j < kColumns; ++j) {
            mhz[static_cast<std::size_t>(i) * kColumns + j] = plainPrediction(
                c.userLatDegrees * toRadians, c.userLonDegrees * toRadians,
                gridLatitudeDegrees(i) * toRadians, gridLongitudeDegrees(j) * toRadians,
                sunspotOfFlux(c.flux), dayNumberOf(c.month, c.day), c.utcHours,
                kindFactorOf(c.kind), reached);
        }
    }
    return mhz;
}

}  // namespace tarvel::oracle
