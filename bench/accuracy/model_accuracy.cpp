// How far single-precision steps stray from the same steps in double
// precision, with the C library's maths (the plain transcription) and with the
// model's (predictFrequency): over many locations, five dates and every hour,
// the cells more than 0.002 MHz off, the worst and the mean distance.
// Usage: tarvel_model_accuracy [HOURS_STEP]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "model/conversions.h"
#include "model/frame_prediction.h"
#include "model/prediction.h"
#include "tests/model/plain_transcription.h"

namespace {

// The tally of one set of single-precision results. beyond counts the cells more than 0.002 MHz
// from the double-precision value, apart those where the two sets differ from each other by more
// than that; sum over the number of cells gives the mean.
struct Distance {
    const char* name;
    long beyond = 0, apart = 0;
    double worst = 0, sum = 0;
};

}  // namespace

int main(int argc, char** argv) {
    using namespace tarvel;
    const float hoursStep = argc > 1 ? std::strtof(argv[1], nullptr) : 1.0f;
    // Written as a negation so that NaN is refused as well. Text that is not a number becomes 0
    // and is refused too: with a step of 0 the loop over the hours would not end.
    if (!(hoursStep > 0.0f)) {
        std::fprintf(stderr, "tarvel_model_accuracy: the hours' step must be above 0\n");
        return 2;
    }
    struct Place {
        float lat, lon;
    };
    std::vector<Place> places;
    // 11 latitudes by 8 longitudes make 88 places, and the six below bring in both poles and two
    // points close to the 180 degree meridian. At the default step, 94 places, 5 days and 24 hours
    // make 11280 frames.
    for (float lat = -85.0f; lat <= 85.0f; lat += 17.0f)
        for (float lon = -170.0f; lon <= 180.0f; lon += 50.0f) places.push_back({lat, lon});
    for (Place p : {Place{90.0f, 0.0f}, Place{-90.0f, 45.0f}, Place{40.0f, 75.0f},
                    Place{42.4f, 71.1f}, Place{-16.5f, -179.9f}, Place{52.0f, 179.9f}})
        places.push_back(p);
    const float days[] = {dateToDayNumber(1, 1), dateToDayNumber(3, 21), dateToDayNumber(6, 21),
                          dateToDayNumber(9, 30), dateToDayNumber(12, 22)};

    Distance library{"C library maths"}, model{"model's maths"};
    long cells = 0;
    for (const Place& place : places) {
        for (float day : days) {
            // A step of 24 or more leaves only hour 0.
            for (float utc = 0.0f; utc < 24.0f; utc += hoursStep) {
                const FrameRequest r =
                    mapFrameRequest(place.lat, place.lon, fluxToSunspot(150.0f), day, utc, "HPF");
                for (float lat : r.rowLatRadians) {
                    for (float lon : r.columnLonRadians) {
                        // The skip below looks at this value alone, so both tallies cover the same
                        // cells and share one divisor.
                        const double truth = oracle::plainPredictionInDouble(
                            r.userLatRadians, r.userLonRadians, lat, lon, r.sunspot, r.dayNumber,
                            r.utcHours, 1.0);
                        // Paths without control points are never plotted.
                        if (!std::isfinite(truth) || truth > 80.0) continue;
                        ++cells;
                        const float plain =
                            oracle::plainPrediction(r.userLatRadians, r.userLonRadians, lat, lon,
                                                    r.sunspot, r.dayNumber, r.utcHours, 1.0f);
                        const float steps =
                            predictFrequency(r.userLatRadians, r.userLonRadians, lat, lon,
                                             r.sunspot, r.dayNumber, r.utcHours, r.kind);
                        // Compares the two results with each other, not with the truth: both may
                        // be 0.003 too high and still not be apart.
                        const bool apart = std::fabs(plain - steps) > 0.002f;
                        for (auto [d, v] : {std::pair{&library, plain}, std::pair{&model, steps}}) {
                            // The single-precision value is widened to double here, so the
                            // subtraction adds no single-precision rounding.
                            const double off = std::fabs(v - truth);
                            d->worst = std::max(d->worst, off);
                            d->sum += off;
                            if (off > 0.002) ++d->beyond;
                            // Added to both tallies, so the two counts stay equal and the last
                            // line printed can read either.
                            if (apart) ++d->apart;
                        }
                    }
                }
            }
        }
    }
    const auto total = static_cast<double>(cells);
    std::printf("%ld cells against the steps in double precision\n", cells);
    for (const Distance* d : {&library, &model})
        std::printf("  %-16s beyond 0.002 MHz: %ld (%.3f %%), worst %.4f MHz, mean %.2e MHz\n",
                    d->name, d->beyond, 100.0 * static_cast<double>(d->beyond) / total, d->worst,
                    d->sum / total);
    std::printf("  the two more than 0.002 MHz apart: %ld cells\n", library.apart);
    return 0;
}
