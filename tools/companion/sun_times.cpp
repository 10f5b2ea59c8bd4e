// Rise and set found by sampling the sun's height every ten minutes of the
// day and halving the interval of each crossing down to a second.
#include "tools/companion/sun_times.h"

#include "tools/companion/number_format.h"
#include "tools/companion/solar_position.h"

namespace tarvel::tools {
namespace {

constexpr int kSamples = 144;  // ten minutes apart

}  // namespace

SunTimes sunTimes(int month, int day, double latitude, double longitudeWest) {
    auto above = [&](double hours) {
        return solarElevation(subSolarPoint(month, day, hours), latitude, longitudeWest) -
               kSunriseElevation;
    };
    SunTimes times;
    bool anyUp = false, anyDown = false;
    double before = above(0);
    // The end of one interval serves as the start of the next, so above() runs once per sample
    // time, 145 times for the day from 0 to 24.
    for (int i = 1; i <= kSamples; ++i) {
        const double t0 = 24.0 * (i - 1) / kSamples, t1 = 24.0 * i / kSamples;
        const double after = above(t1);
        anyUp = anyUp || before > 0 || after > 0;
        anyDown = anyDown || before <= 0 || after <= 0;
        // Zero counts as down, so a sample exactly on the threshold gives a crossing in one
        // interval and not in two.
        if ((before <= 0) != (after <= 0)) {
            double lo = t0, hi = t1;
            const bool rising = before <= 0;
            // The side seen at t0 stays at lo and the other side at hi, for a rise and a set
            // alike. Ten halvings are enough: 600 s / 1024 is about 0.6 s.
            while (hi - lo > 1.0 / 3600) {
                const double mid = (lo + hi) / 2;
                ((above(mid) <= 0) == rising ? lo : hi) = mid;
            }
            std::optional<double>& slot = rising ? times.sunrise : times.sunset;
            if (!slot) slot = (lo + hi) / 2;
        }
        before = after;
    }
    // Judged from the samples alone, so at most one of the two flags is set.
    times.polarDay = !anyDown;
    times.polarNight = !anyUp;
    return times;
}

void addSunTimes(JsonDoc& object, const SunTimes& t) {
    auto clock = [](const std::optional<double>& at) {
        return at ? JsonDoc(clockText(static_cast<float>(*at))) : JsonDoc(nullptr);
    };
    object["sunrise"] = clock(t.sunrise);
    object["sunset"] = clock(t.sunset);
}

}  // namespace tarvel::tools
