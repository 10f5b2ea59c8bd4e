// Map generator speed: a whole 25-frame time movie (0 to 24 hours, step 1),
// and a 999-frame flux movie into an empty folder, drawn on the headless
// console and saved to disk in a temporary directory.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/bench_settings.h"
#include "frontends/headless/headless.h"
#include "render/map_generator.h"
#include "render/screen_image.h"
#include "tests/support/temp_dir.h"

namespace tarvel {
namespace {

void savePicture(Console& con, float displayMode) {
    graphicsMode(con, displayMode == 2 ? 2 : 1);
    saveScreenImage(con, displayMode == 2 ? "WORLD2.PIC" : "WORLD1.PIC");
}

void timeMovie(benchmark::State& state, float displayMode) {
    TempDir dir;
    HeadlessFrontEnd fe;
    Console con(fe);
    savePicture(con, displayMode);
    const Settings s = benchSettings(displayMode);
    BandSprites sprites = buildBandSprites(con, s);

    MapRun run;
    run.fluxFrom = run.fluxTo = 150;
    run.monthFrom = run.monthTo = 3;
    run.dayFrom = run.dayTo = 21;
    run.hourFrom = 0;
    run.hourTo = 24;
    run.hourStep = 1;
    run.saveName = "BENCH.MOV";
    for (auto _ : state) {
        RunResult r = generateMaps(con, s, sprites, run);
        if (r.framesSaved != 25) state.SkipWithError("movie not saved completely");
        benchmark::DoNotOptimize(con.graphics.data());
    }
}

void BM_TimeMovieFourColours(benchmark::State& state) {
    timeMovie(state, 1);
}
void BM_TimeMovieTwoColours(benchmark::State& state) {
    timeMovie(state, 2);
}

// 999 frames (day numbers 1 to 250.5 by a quarter, exact in single
// precision) into a folder emptied before each run.
void BM_Movie1000(benchmark::State& state) {
    TempDir dir;
    HeadlessFrontEnd fe;
    Console con(fe);
    savePicture(con, 1);
    Settings s = benchSettings(1);
    s.mapPath = "MOVIE/";
    BandSprites sprites = buildBandSprites(con, s);
    MapRun run;
    run.fluxFrom = run.fluxTo = 150;
    run.monthFrom = run.monthTo = 1;
    run.dayFrom = 1;
    run.dayTo = 250.5f;
    run.dayStep = 0.25f;
    run.hourFrom = run.hourTo = 12;
    run.saveName = "BENCH.MOV";
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ec;
        std::filesystem::remove_all("MOVIE", ec);
        std::filesystem::create_directory("MOVIE", ec);
        state.ResumeTiming();
        RunResult r = generateMaps(con, s, sprites, run);
        if (r.framesSaved != 999) state.SkipWithError("movie not saved completely");
    }
}

BENCHMARK(BM_TimeMovieFourColours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimeMovieTwoColours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Movie1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarvel
