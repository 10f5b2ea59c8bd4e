// Makes DEFAULTS.PIC, the four-colour sample picture of the map colour editor:
// the four-colour world map with sample cells of each band over land and sea,
// the band legend (character row 25), and labelled swatches of the four pixel
// values (row 1), all drawn with the program's own graphics code. Character
// rows 22 to 24 stay blank: the editor prints its hints there.
//
//   make_defaults_picture [WORLD1.PIC [DEFAULTS.PIC]]
//
// Paths are DOS-style, relative to the current directory. Without a world
// picture the sample is drawn on a blank page.
#include <cstdio>
#include <optional>
#include <string>

#include "console/console.h"
#include "console/frontend.h"
#include "model/frame_prediction.h"
#include "render/band_sprites.h"
#include "render/screen_image.h"

namespace {

using namespace tarvel;

// Nothing is shown, no key ever comes: the page is only drawn and saved.
class PageOnly : public FrontEnd {
  public:
    void present(const Console&, bool) override {}
    std::optional<KeyEvent> readKey() override { return std::nullopt; }
    bool waitForKey(const Console&, double) override { return false; }
    void sleep(const Console&, double) override {}
    LocalTime now() override { return {}; }
    void tone(double, double) override {}
    bool runCommandInterpreter() override { return false; }
};

// Bands of grid columns, four cells wide: none, band 1, band 2, band 3 in turn.
void plotSampleCells(Console& con, const Settings& s, const BandSprites& sprites) {
    const float bandFrequency[4] = {s.cutoff1 - 1, s.cutoff1 + 1, s.cutoff2 + 1, s.cutoff3 + 1};
    for (int y = 36; y <= 148; y += kFrameRowStep) {
        for (int i = 0; i < kFrameColumns; ++i) {
            const int x = kFrameFirstColumn + i * kFrameColumnStep;
            int band = (i / 4) % 4;
            plotCell(con, s, sprites, x, y, bandFrequency[band]);
        }
    }
}

constexpr int kHintTop = 168, kHintBottom = 191;  // character rows 22 to 24

void drawLegend(Console& con, const Settings& s, const BandSprites& sprites) {
    plotCell(con, s, sprites, 12, 196, s.cutoff1 + 0.1f);
    plotCell(con, s, sprites, 192, 196, s.cutoff2 + 0.1f);
    plotCell(con, s, sprites, 370, 196, s.cutoff3 + 0.1f);
    const int cols[3] = {3, 14, 25};
    for (int b = 0; b < 3; ++b) {
        locate(con, 25, cols[b]);
        printText(con, "Band " + std::to_string(b + 1), false);
    }
}

// Row 1: a swatch of each pixel value (value 0 framed so that it shows) and its number.
void drawSwatches(Console& con) {
    for (int v = 0; v < 4; ++v) {
        int left = 8 + v * 80;
        fillBox(con, left, 0, left + 15, 7, v);
        if (v == 0) outlineBox(con, left, 0, left + 15, 7, 3);
        locate(con, 1, v * 10 + 4);
        printText(con, "Value " + std::to_string(v), false);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string world = argc > 1 ? argv[1] : "WORLD1.PIC";
    std::string out = argc > 2 ? argv[2] : "DEFAULTS.PIC";
    PageOnly front;
    Console con(front);
    Settings s;
    s.displayMode = 1;
    s.cutoff1 = 5;
    s.cutoff2 = 10;
    s.cutoff3 = 15;
    BandSprites sprites = buildBandSprites(con, s);
    graphicsMode(con, 1);
    LoadOutcome loaded = loadScreenImage(con, world);
    if (loaded != LoadOutcome::Loaded)
        std::fprintf(stderr, "%s: %s; drawing on a blank page\n", world.c_str(),
                     loaded == LoadOutcome::NotFound ? "not found" : "not a screen image");
    plotSampleCells(con, s, sprites);
    fillBox(con, 0, kHintTop, 639, kHintBottom, 0);
    drawLegend(con, s, sprites);
    drawSwatches(con);
    if (!saveScreenImage(con, out)) {
        std::fprintf(stderr, "%s: cannot be written\n", out.c_str());
        return 1;
    }
    return 0;
}
