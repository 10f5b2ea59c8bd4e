// The bytes that write cells (the block renderer's, or the text page's) to a
// terminal past its library: cursor moves, colours and glyphs, only for the
// cells that changed.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "console/pc_colours.h"
#include "frontends/common/block_picture.h"

namespace tarvel {

// Adds a cell's glyph to the bytes; none given: as UTF-8.
using GlyphBytes = std::function<void(std::string& out, char32_t glyph)>;

// Bytes that draw `cells` (cols wide) with 24-bit colours, the top-left cell
// at terminal cell (top, left), 0-based; cells equal to the same cell of
// `before` (when it is as large) are skipped. Colours are left as set.
std::string truecolorCells(const std::vector<ShownCell>& cells,
                           const std::vector<ShownCell>& before, int cols, int top, int left,
                           const GlyphBytes& glyphBytes = {});

// The terminal's sequences for a cell's foreground and background colour.
struct ColourBytes {
    std::string fg, bg;
    // What the foreground needs besides (bold for a bright one on an
    // 8-colour terminal); empty for plain.
    std::string attributes;
};
// The same with the colours of each pair of cell colours given by `colours`
// (the terminal's own sequences), each sent where it changes. The cells start
// with plain attributes; `reset` ends others (and the colours with them).
std::string cellsWithColours(const std::vector<ShownCell>& cells,
                             const std::vector<ShownCell>& before, int cols, int top, int left,
                             const std::function<const ColourBytes&(Rgb fg, Rgb bg)>& colours,
                             const std::string& reset = {}, const GlyphBytes& glyphBytes = {});

}  // namespace tarvel
