// tarvel-serve's answers without the network: what one request costs the
// server's CPU (bench/serve_load.sh measures them over HTTP).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>

#include "tools/serve/serve_api.h"

namespace {

using namespace tarvel;
using namespace tarvel::tools;

// Built on the first call and kept for the rest of the run, so the benchmarks share one copy and
// the picture is read from disk once.
const ServeInputs& inputs() {
    static const ServeInputs in = [] {
        // TARVEL_BENCH_INSTALL must be defined by the build as a string literal, since it is
        // joined to the file name at compile time. Binary mode keeps the picture's bytes
        // unaltered.
        std::ifstream file(TARVEL_BENCH_INSTALL "/WORLD1.PIC", std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        return serveInputs(std::nullopt, bytes.str(), "WORLD1.PIC");
    }();
    return in;
}

void answer(benchmark::State& state, const char* path, const QueryParams& params) {
    // Fetched before the loop, so loading the picture is not charged to the first benchmark that
    // runs.
    const ServeInputs& in = inputs();
    std::size_t bytes = 0;
    for (auto _ : state) {
        Reply r = apiReply(path, params, in);
        bytes += r.body.size();
        benchmark::DoNotOptimize(r);
    }
    // The sum over all iterations, not one reply's size, which is what the library divides by the
    // elapsed time.
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

// One frame's inputs, as the page asks for them.
const QueryParams kFrame = {
    {"date", "06/21"}, {"utc", "1500"}, {"flux", "150"}, {"kind", "MUF"}, {"cutoffs", "7,14,21"}};

void BM_ServeFrame(benchmark::State& state) {
    answer(state, "/api/frame", kFrame);
}
void BM_ServeGridGeoJson(benchmark::State& state) {
    answer(state, "/api/grid.geojson", kFrame);
}
void BM_ServeMapPng(benchmark::State& state) {
    answer(state, "/map.png", kFrame);
}
void BM_ServePath(benchmark::State& state) {
    // This request has its own parameters, with a destination and no hour. The temporary lives
    // until answer returns, so holding it by reference is sound.
    answer(state, "/api/path", {{"to", "IO91"}, {"date", "06/21"}, {"flux", "150"}});
}

}  // namespace

BENCHMARK(BM_ServeFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ServeGridGeoJson)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ServeMapPng)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ServePath)->Unit(benchmark::kMicrosecond);
