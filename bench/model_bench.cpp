// Speed of the frequency prediction: one path through the scalar steps (one
// hop, and two control points), one whole 741-cell frame through the frame
// function the generator uses (and on each lane path this processor has, and
// from a new location each frame), and
// the same frame cell by cell through the scalar steps and through a plain
// transcription of them, to compare against in the same run.
#include <benchmark/benchmark.h>

#include "model/conversions.h"
#include "model/frame_prediction.h"
#include "model/prediction.h"
#include "tests/model/plain_transcription.h"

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

// The frame of hour `utc` (one a frame, round the day).
tarvel::FrameRequest frameAt(float utc) {
    return tarvel::mapFrameRequest(40.0f, 75.0f, tarvel::fluxToSunspot(150.0f),
                                   tarvel::dateToDayNumber(6.0f, 21.0f), utc, "HPF");
}

void frameThrough(benchmark::State& state, tarvel::FramePath path) {
    tarvel::FrameValues mhz{};
    float utc = 0.0f;
    long scalarCells = 0;
    for (auto _ : state) {
        scalarCells += tarvel::predictFrame(frameAt(utc), mhz, path);
        benchmark::DoNotOptimize(mhz.data());
        utc = utc >= 23.0f ? 0.0f : utc + 1.0f;
    }
    state.SetItemsProcessed(state.iterations() * tarvel::kFrameCells);
    state.counters["scalar_cells"] =
        benchmark::Counter(static_cast<double>(scalarCells), benchmark::Counter::kAvgIterations);
    state.SetLabel(std::string(tarvel::framePathName(path)));
}

void BM_ModelFrame(benchmark::State& state) {
    frameThrough(state, tarvel::bestFramePath());
}

// A frame from a new location each time: the geometry of its paths is worked
// out again for every frame, as for a single map.
void BM_ModelFrameNewLocation(benchmark::State& state) {
    tarvel::FrameValues mhz{};
    float lon = 75.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tarvel::predictFrame(
            tarvel::mapFrameRequest(40.0f, lon, tarvel::fluxToSunspot(150.0f),
                                    tarvel::dateToDayNumber(6.0f, 21.0f), 12.0f, "HPF"),
            mhz));
        benchmark::DoNotOptimize(mhz.data());
        lon = lon == 75.0f ? 76.0f : 75.0f;
    }
    state.SetItemsProcessed(state.iterations() * tarvel::kFrameCells);
}

void BM_ModelFrameOnPath(benchmark::State& state) {
    const std::vector<tarvel::FramePath> paths = tarvel::framePathsHere();
    if (static_cast<std::size_t>(state.range(0)) >= paths.size()) {
        state.SkipWithError("no such lane path here");
        for (auto _ : state) {
        }
        return;
    }
    frameThrough(state, paths[static_cast<std::size_t>(state.range(0))]);
}

// A frame cell by cell, as `cell` computes one.
template <typename Cell>
void frameCellByCell(benchmark::State& state, Cell cell) {
    float utc = 0.0f;
    for (auto _ : state) {
        const tarvel::FrameRequest r = frameAt(utc);
        for (float lat : r.rowLatRadians)
            for (float lon : r.columnLonRadians) benchmark::DoNotOptimize(cell(r, lat, lon));
        utc = utc >= 23.0f ? 0.0f : utc + 1.0f;
    }
    state.SetItemsProcessed(state.iterations() * tarvel::kFrameCells);
}

void BM_ModelFrameScalarSteps(benchmark::State& state) {
    frameCellByCell(state, [](const tarvel::FrameRequest& r, float lat, float lon) {
        return tarvel::predictFrequency(r.userLatRadians, r.userLonRadians, lat, lon, r.sunspot,
                                        r.dayNumber, r.utcHours, r.kind);
    });
}

void BM_ModelFramePlainTranscription(benchmark::State& state) {
    frameCellByCell(state, [](const tarvel::FrameRequest& r, float lat, float lon) {
        return tarvel::oracle::plainPrediction(r.userLatRadians, r.userLonRadians, lat, lon,
                                               r.sunspot, r.dayNumber, r.utcHours, 1.0f);
    });
}

BENCHMARK(BM_ModelOneHop);
BENCHMARK(BM_ModelTwoControlPoints);
BENCHMARK(BM_ModelFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModelFrameNewLocation)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModelFrameOnPath)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModelFrameScalarSteps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModelFramePlainTranscription)->Unit(benchmark::kMicrosecond);

}  // namespace
