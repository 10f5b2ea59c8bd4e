// The graphics page drawn in character cells. Each cell is split into parts
// (2 x 2 quadrants or 2 x 3 sextants); a part is the average of the colours of
// the pixels under it, as the eye blends a dither, and the cell shows the
// glyph and two colours that come closest to its parts. Text of the program's
// font found on the page is shown as characters. A front end writes the cells
// its own way (the terminal: frontends/terminal/cell_bytes.h).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "console/console.h"
#include "console/pc_colours.h"

namespace tarvel {

inline constexpr int kPageHeight = 200;
int pageWidth(int mode);  // 320 in mode 1, 640 in mode 2

// The value (0-3 in mode 1, 0-1 in mode 2) of pixel x, y of the page; 0 outside.
int pagePixel(const PageBytes& page, int mode, int x, int y);

struct ShownCell {
    char32_t glyph = U' ';
    Rgb fg, bg;
    friend bool operator==(const ShownCell&, const ShownCell&) = default;
};

// Whole: one part a cell, shown as a coloured blank (for terminals that have
// no block glyphs in their character set).
enum class CellParts { Quadrants, Sextants, Whole };

// The glyph whose set parts are the bits of `mask`, in reading order (bit 0
// upper left, bit 1 upper right, then the next row).
char32_t quadrantGlyph(int mask);
char32_t sextantGlyph(int mask);

// The cell for parts of the given average colours (4 or 6, reading order),
// each covering `weights` pixels.
ShownCell cellForParts(const std::vector<Rgb>& parts, const std::vector<int>& weights,
                       CellParts kind);

// The colours cells may have: any (for 24-bit terminals), or only the page's
// own, with blends made by spreading each part's difference to the
// neighbouring parts (error diffusion) so that a dither keeps its density.
enum class CellColours { Any, PageColours };

// The whole page in `cols` x `rows` cells, row after row.
std::vector<ShownCell> renderCells(const PageBytes& page, int mode, int background, int palette,
                                   int cols, int rows, CellParts kind,
                                   CellColours colours = CellColours::Any);
// The same into `out`, whose room is kept from one page to the next.
void renderCellsInto(std::vector<ShownCell>& out, const PageBytes& page, int mode, int background,
                     int palette, int cols, int rows, CellParts kind, CellColours colours);

// renderCells for the last page asked for: the same page again costs a
// comparison of its bytes.
struct BlockPageCache {
    PageBytes page{};
    int mode = -1, background = 0, palette = 0, cols = 0, rows = 0;
    CellParts kind = CellParts::Quadrants;
    CellColours colours = CellColours::Any;
    std::vector<ShownCell> cells;
};
// The cells of the page; `changed` tells whether they were worked out anew.
const std::vector<ShownCell>& cachedCells(BlockPageCache& cache, const PageBytes& page, int mode,
                                          int background, int palette, int cols, int rows,
                                          CellParts kind, CellColours colours, bool& changed);

// The largest area of `cols` x `rows` with the shape of the 80 x 25 page.
struct CellArea {
    int cols = 0, rows = 0;
};
CellArea pictureArea(int cols, int rows);

}  // namespace tarvel
