// A graphics page as an indexed picture with square pixels: the page decoded
// by the console's own pixel rules, each pixel value given its colour (the
// adapter's 16 colours; mode 1 background and palette, mode 2 black and
// white), and scaled to the 4:3 shape the screen showed it at, 640 x 480
// times `scale` (the page rows 2 or 3 pixels high in turn, as pageRowAt gives
// them), or with `pixelDouble` to 640 x 400 times `scale`.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/pc_colours.h"

namespace tarvel::tools {

struct PictureColours {
    int mode = 1;        // 1 or 2
    int background = 0;  // 0 to 15, mode 1
    int palette = 0;     // 0 or 1, mode 1
};

struct IndexedPicture {
    int width = 0, height = 0;
    std::vector<Rgb> colours;           // pixel value -> colour (4 in mode 1, 2 in mode 2)
    std::vector<std::uint8_t> indices;  // width * height pixel values, rows top to bottom
    std::string labels;                 // the text of the page's label rows 23 and 24, UTF-8
};

std::vector<Rgb> pageColours(const PictureColours& c);

// Loads the file bytes `bytes` onto `con`'s page as the catalog takes a
// screen image: exactly kScreenImageFileBytes long, with the format's header;
// raises FileError naming `name` (and a wrong size) otherwise.
void loadScreenImageFile(Console& con, const std::string& bytes, const std::string& name);

// The screen image in `bytes` on a page of mode c.mode; raises FileError
// naming `name` when it is not a screen image.
IndexedPicture screenImagePicture(const std::string& bytes, const std::string& name,
                                  const PictureColours& c, int scale, bool pixelDouble = false);

// The graphics mode (1 or 2) in which the label rows 23 and 24 of the screen
// image in `bytes` read as text; 0 when they read as text in neither or both.
int labelledMode(const std::string& bytes);

// The characters of text row `row` (1-based) of a graphics page, read back
// from their glyphs (code page 437); a cell that holds no whole character
// reads as a blank.
std::string graphicsRowText(const Console& con, int mode, int row);

}  // namespace tarvel::tools
