// The graphics page drawn in character cells: each cell is split into 2 x 2
// quarters shown with the Unicode quadrant blocks in two colours, the two that
// cover most of the pixels under the cell.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "shell/console.h"
#include "shell/pc_colours.h"

namespace tarvel {

inline constexpr int kPageHeight = 200;
int pageWidth(int mode);  // 320 in mode 1, 640 in mode 2

// The value (0-3 in mode 1, 0-1 in mode 2) of pixel x, y of the page; 0 outside.
int pagePixel(const PageBytes& page, int mode, int x, int y);

struct BlockCell {
    char32_t glyph = U' ';
    int fg = 0, bg = 0;  // PC colours
    friend bool operator==(const BlockCell&, const BlockCell&) = default;
};

// Pixel counts per PC colour in the quarters of one cell, in the order
// upper left, upper right, lower left, lower right.
using QuarterCounts = std::array<std::array<int, 16>, 4>;
BlockCell blockCellFor(const QuarterCounts& counts);

// The glyph whose set quarters are the bits of `mask` (1 upper left, 2 upper
// right, 4 lower left, 8 lower right) in the foreground colour.
char32_t quadrantGlyph(int mask);

// The whole page in `cols` x `rows` cells, row after row.
std::vector<BlockCell> renderBlocks(const PageBytes& page, int mode, int background, int palette,
                                    int cols, int rows);

// The largest area of `cols` x `rows` with the shape of the 80 x 25 page.
struct CellArea {
    int cols = 0, rows = 0;
};
CellArea pictureArea(int cols, int rows);

}  // namespace tarvel
