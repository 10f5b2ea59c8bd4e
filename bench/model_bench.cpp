// Speed of the frequency prediction: one path (one hop, and two control
// points) and one whole frame of 741 grid cells as the map generator runs it.
#include <benchmark/benchmark.h>

#include "model/conversions.h"
#include "model/prediction.h"

namespace {

using tarvel::degreesToRadians;

// From 40 N 75 W.
const float kUserLat = 40.0f * degreesToRadians;
const float kUserLon = 75.0f * degreesToRadians;

void predictPath(benchmark::State& state, float lat2Degrees, float lon2Degrees) {
    const float lat2 = lat2Degrees * degreesToRadians;
    const float lon2 = lon2Degrees * degreesToRadians;
    float utc = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            tarvel::predictFrequency(kUserLat, kUserLon, lat2, lon2, 60.0f, 172.0f, utc, "MUF"));
        utc = utc >= 23.5f ? 0.0f : utc + 0.5f;
    }
}

void BM_ModelOneHop(benchmark::State& state) {
    predictPath(state, 45.0f, 85.0f);
}
void BM_ModelTwoControlPoints(benchmark::State& state) {
    predictPath(state, 51.5f, 0.0f);
}

void BM_ModelFrame(benchmark::State& state) {
    const float sunspot = tarvel::fluxToSunspot(150.0f);
    const float day = tarvel::dateToDayNumber(6.0f, 21.0f);
    float utc = 0.0f;
    for (auto _ : state) {
        for (int y = 20; y <= 164; y += 8) {
            for (int x = 12; x <= 632; x += 16) {
                const float lat = tarvel::rowToLatitude(static_cast<float>(y)) * degreesToRadians;
                const float lon =
                    tarvel::columnToLongitude(static_cast<float>(x)) * degreesToRadians;
                benchmark::DoNotOptimize(tarvel::predictFrequency(kUserLat, kUserLon, lat, lon,
                                                                  sunspot, day, utc, "HPF"));
            }
        }
        utc = utc >= 23.0f ? 0.0f : utc + 1.0f;
    }
    state.SetItemsProcessed(state.iterations() * 741);
}

BENCHMARK(BM_ModelOneHop);
BENCHMARK(BM_ModelTwoControlPoints);
BENCHMARK(BM_ModelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
