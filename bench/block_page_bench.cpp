// A map page drawn in block glyphs as the terminal front end draws it, the
// page changing on every pass as through a movie: the cells worked out, then
// the 24-bit bytes (changed cells only) or each cell's colours chosen for a
// 256- or 16-colour terminal. The terminal library's own work is not counted.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_settings.h"
#include "frontends/headless/headless.h"
#include "frontends/common/block_picture.h"
#include "frontends/terminal/cell_bytes.h"
#include "frontends/terminal/terminal_colours.h"
#include "render/map_frame.h"

namespace tarvel {
namespace {

enum class Colours { Direct24, Xterm256, Ansi16 };

// Two map frames twelve hours apart.
std::array<PageBytes, 2> mapPages() {
    HeadlessFrontEnd fe;
    Console con(fe);
    const Settings s = benchSettings(1);
    const BandSprites sprites = buildBandSprites(con, s);
    graphicsMode(con, pictureMode(s));
    const PageBytes worldPage = con.graphics;
    std::array<PageBytes, 2> pages;
    for (int k = 0; k < 2; ++k) {
        const float hour = 12.0f * static_cast<float>(k);
        drawMapFrame(con, s, sprites, worldPage, FrameTime{104, 80, hour + 5, hour});
        pages[static_cast<std::size_t>(k)] = con.graphics;
    }
    return pages;
}

void blockPage(benchmark::State& state, int cols, int rows, Colours colours) {
    const std::array<PageBytes, 2> pages = mapPages();
    BlockPageCache cache;
    ColourChoices choices;
    if (colours == Colours::Xterm256) resetColourChoices(choices, ColourScheme::Xterm256, 256);
    if (colours == Colours::Ansi16) resetColourChoices(choices, ColourScheme::Ansi16, 16);
    const CellColours cellColours =
        colours == Colours::Direct24 ? CellColours::Any : CellColours::PageColours;
    std::vector<ShownCell> shown;
    std::size_t k = 0;
    for (auto _ : state) {
        bool changed = false;
        const std::vector<ShownCell>& cells = cachedCells(
            cache, pages[k], 1, 1, 0, cols, rows, CellParts::Quadrants, cellColours, changed);
        if (colours == Colours::Direct24) {
            benchmark::DoNotOptimize(truecolorCells(cells, shown, cols, 0, 0));
            shown = cells;
        } else {
            int sum = 0;
            for (const ShownCell& cell : cells) sum += chooseColours(choices, cell.fg, cell.bg).fg;
            benchmark::DoNotOptimize(sum);
        }
        k ^= 1;
    }
}

const int kRegistered = [] {
    struct Size {
        int cols, rows;
    };
    struct Mode {
        const char* name;
        Colours colours;
    };
    for (Size size : {Size{80, 25}, Size{160, 50}, Size{320, 100}}) {
        for (Mode mode : {Mode{"24bit", Colours::Direct24}, Mode{"256", Colours::Xterm256},
                          Mode{"16", Colours::Ansi16}}) {
            const std::string name = "BM_BlockPage/" + std::to_string(size.cols) + "x" +
                                     std::to_string(size.rows) + "/" + mode.name;
            benchmark::RegisterBenchmark(name.c_str(), [size, mode](benchmark::State& state) {
                blockPage(state, size.cols, size.rows, mode.colours);
            })->Unit(benchmark::kMicrosecond);
        }
    }
    return 0;
}();

}  // namespace
}  // namespace tarvel
