// Characters on the graphics page: 8 x 8 cells, 40 columns in mode 1 and 80 in
// mode 2, each drawn whole in colour 3 (mode 1) or 1 (mode 2) on colour 0.
#pragma once

#include <array>
#include <cstdint>

#include "console/console.h"

namespace tarvel {

// Glyph rows of a character, top row first, bit 7 the leftmost pixel.
const std::array<std::uint8_t, 8>& glyph(std::uint8_t ch);

// Draws one character into the page memory at text cell (row, col), 1-based.
void drawGraphicsChar(Console& con, int row, int col, std::uint8_t ch);

}  // namespace tarvel
