// The three band sprites that mark grid cells and form the legend, and the
// plotting of one cell by its predicted frequency.
#pragma once

#include <array>
#include <span>

#include "console/console.h"
#include "settings/settings.h"

namespace tarvel {

struct BandSprites {
    std::array<Image, 3> band;  // band[0] is band 1 (above cutoff1) ... band[2] band 3
    int mode = 0;               // display mode they were built for (0: none)
};

// Draws the sprites on the graphics page of `settings.displayMode` and captures them.
BandSprites buildBandSprites(Console& con, const Settings& settings);

// The band a cell of that frequency gets: 3, 2 or 1 above cutoff3, cutoff2 or
// cutoff1 (strictly, tested in that order), 0 at or below cutoff1 and above 80 MHz.
int cellBand(const Settings& settings, float frequencyMhz);

// Pastes at most one sprite for a cell at grid position (x, y) of the 640 x 200 frame.
void plotCell(Console& con, const Settings& settings, const BandSprites& sprites, int x, int y,
              float frequencyMhz);

// Plots a row of cells at x = firstX + k * stepX, all at y, leaving the page as
// plotCell would for each in turn; sprites that meet side by side, as on the
// map's grid, go a scan line at a time.
void plotCellRow(Console& con, const Settings& settings, const BandSprites& sprites, int firstX,
                 int stepX, int y, std::span<const float> frequenciesMhz);

}  // namespace tarvel
