// How far single-precision steps stray from the same steps in double
// precision, per choice of the path geometry's maths: the plain transcription
// with the C library's functions (the single-precision reading, which the
// model's scalar steps follow) and with SLEEF's 3.5-ulp ones, and the model's
// frame on every lane path this processor has. Over many locations (the poles
// and 0.1 degree from them included), five dates and every hour: the cells
// more than 0.002 MHz from the double-precision steps, those more than 0.002
// MHz from both readings, the worst and the mean distance.
// Usage: tarvel_model_accuracy [HOURS_STEP]
#include <sleef.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/conversions.h"
#include "model/frame_prediction.h"
#include "tests/model/plain_transcription.h"

namespace {

struct Distance {
    std::string name;
    long beyond = 0, beyondBoth = 0;
    double worst = 0, sum = 0;

    void add(float v, float single, double truth) {
        const double off = std::fabs(v - truth);
        worst = std::max(worst, off);
        sum += off;
        if (off > 0.002) ++beyond;
        if (off > 0.002 && std::fabs(v - single) > 0.002f) ++beyondBoth;
    }
};

// SLEEF's 3.5-ulp one-value functions, unfused.
const tarvel::oracle::GeometryMaths kSleefMaths{
    [](float x) { return Sleef_cinz_sincosf1_u35purec(x).x; },
    [](float x) { return Sleef_cinz_sincosf1_u35purec(x).y; },
    [](float x) { return Sleef_cinz_atanf1_u35purec(x); }};

}  // namespace

int main(int argc, char** argv) {
    using namespace tarvel;
    const float hoursStep = argc > 1 ? std::strtof(argv[1], nullptr) : 1.0f;
    if (!(hoursStep > 0.0f)) {
        std::fprintf(stderr, "tarvel_model_accuracy: the hours' step must be above 0\n");
        return 2;
    }
    struct Place {
        float lat, lon;
    };
    std::vector<Place> places;
    for (float lat = -85.0f; lat <= 85.0f; lat += 17.0f)
        for (float lon = -170.0f; lon <= 180.0f; lon += 50.0f) places.push_back({lat, lon});
    for (Place p :
         {Place{90.0f, 0.0f}, Place{-90.0f, 45.0f}, Place{89.9f, 120.0f}, Place{-89.9f, -60.0f},
          Place{40.0f, 75.0f}, Place{42.4f, 71.1f}, Place{-16.5f, -179.9f}, Place{52.0f, 179.9f}})
        places.push_back(p);
    const float days[] = {dateToDayNumber(1, 1), dateToDayNumber(3, 21), dateToDayNumber(6, 21),
                          dateToDayNumber(9, 30), dateToDayNumber(12, 22)};

    const std::vector<FramePath> paths = framePathsHere();
    std::vector<Distance> distances{{"C library maths (the scalar steps)"},
                                    {"SLEEF 3.5-ulp maths"}};
    for (FramePath path : paths)
        distances.push_back({"the frame, " + std::string(framePathName(path))});
    long cells = 0;
    std::vector<FrameValues> frames(paths.size());
    for (const Place& place : places) {
        for (float day : days) {
            for (float utc = 0.0f; utc < 24.0f; utc += hoursStep) {
                const FrameRequest r =
                    mapFrameRequest(place.lat, place.lon, fluxToSunspot(150.0f), day, utc, "HPF");
                for (std::size_t p = 0; p < paths.size(); ++p) predictFrame(r, frames[p], paths[p]);
                for (std::size_t cell = 0; cell < kFrameCells; ++cell) {
                    const float lat = r.rowLatRadians[cell / kFrameColumns];
                    const float lon = r.columnLonRadians[cell % kFrameColumns];
                    const double truth = oracle::plainPredictionInDouble(
                        r.userLatRadians, r.userLonRadians, lat, lon, r.sunspot, r.dayNumber,
                        r.utcHours, 1.0);
                    const float single =
                        oracle::plainPrediction(r.userLatRadians, r.userLonRadians, lat, lon,
                                                r.sunspot, r.dayNumber, r.utcHours, 1.0f);
                    // Paths without control points are never plotted.
                    if (!std::isfinite(truth) || truth > 80.0 || single > 80.0f) continue;
                    ++cells;
                    distances[0].add(single, single, truth);
                    distances[1].add(
                        oracle::plainPrediction(kSleefMaths, r.userLatRadians, r.userLonRadians,
                                                lat, lon, r.sunspot, r.dayNumber, r.utcHours, 1.0f),
                        single, truth);
                    for (std::size_t p = 0; p < paths.size(); ++p)
                        distances[2 + p].add(frames[p][cell], single, truth);
                }
            }
        }
    }
    const auto total = static_cast<double>(cells);
    std::printf(
        "%ld cells against the steps in double precision (and against the single-precision\n"
        "steps with the C library's functions: beyond both)\n",
        cells);
    for (const Distance& d : distances)
        std::printf(
            "  %-36s beyond 0.002 MHz: %6ld (%.3f %%), beyond both: %5ld, worst %.4f MHz, "
            "mean %.2e MHz\n",
            d.name.c_str(), d.beyond, 100.0 * static_cast<double>(d.beyond) / total, d.beyondBoth,
            d.worst, d.sum / total);
    return 0;
}
