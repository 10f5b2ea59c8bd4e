// One map frame drawn on the headless console from the picture's page in
// memory: the legend, the labels, the model's cells, their sprites and the
// progress figure, with no file I/O. The hour moves on each pass so the bands
// change as they do through a movie.
#include <benchmark/benchmark.h>

#include "bench/bench_settings.h"
#include "frontends/headless/headless.h"
#include "render/map_frame.h"

namespace tarvel {
namespace {

void BM_DrawMapFrame(benchmark::State& state) {
    HeadlessFrontEnd fe;
    Console con(fe);
    const Settings s = benchSettings(static_cast<float>(state.range(0)));
    const BandSprites sprites = buildBandSprites(con, s);
    graphicsMode(con, pictureMode(s));
    const PageBytes worldPage = con.graphics;
    float hour = 0;
    for (auto _ : state) {
        FrameTime t{104, 80, hour + 5 > 24 ? hour + 5 - 24 : hour + 5, hour};
        if (drawMapFrame(con, s, sprites, worldPage, t) != FrameEnd::Drawn)
            state.SkipWithError("frame not drawn");
        benchmark::DoNotOptimize(con.graphics.data());
        hour = hour >= 24 ? 0 : hour + 1;
    }
}

BENCHMARK(BM_DrawMapFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tarvel
