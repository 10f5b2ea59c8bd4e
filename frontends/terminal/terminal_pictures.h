// The graphics page as a real picture for terminals that can show one (the
// sixel and kitty picture protocols): finding out what the terminal can do,
// where the picture goes, and the bytes that show it. No terminal I/O here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/console.h"

namespace tarvel {

struct PictureSupport {
    bool sixel = false;
    bool kitty = false;
    int cellWidth = 0, cellHeight = 0;  // pixels of one character cell; 0: unknown
    bool usable() const { return (sixel || kitty) && cellWidth > 0 && cellHeight > 0; }
};

// The replies to the queries for the kitty protocol, the cell size and the
// device attributes. Every terminal answers the last, so its answer ends them:
// true once it is among `replies`.
bool pictureRepliesComplete(std::string_view replies);
PictureSupport parsePictureReplies(std::string_view replies);

// The page as a picture of PC colours, row after row: 640 x 400 with square
// pixels (mode 1 pixels doubled both ways, mode 2 lines doubled), scaled to
// width x height by taking the nearest pixel.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // PC colour 0-15
};
inline constexpr int kPictureWidth = 640, kPictureHeight = 400;
Picture pagePicture(const PageBytes& page, int mode, int background, int palette, int width,
                    int height);

// Where the picture goes: its size in pixels and the cells it covers, as
// large as the text area allows (whole multiples of 640 x 400 when it fits
// once), centred. The last row is left free so that no terminal scrolls.
struct PicturePlacement {
    int width = 0, height = 0;  // pixels
    int col = 0, row = 0;       // top-left cell, 0-based
    int cols = 0, rows = 0;     // cells covered
};
PicturePlacement placePicture(int termCols, int termRows, int cellWidth, int cellHeight);

// A sixel image of the picture in the 16 PC colours (a complete DCS string).
std::string encodeSixel(const Picture& picture);
// Kitty graphics commands that show the picture at the cursor, pixel for
// pixel, as image `id` (replacing an earlier one), leaving the cursor where it was.
std::string encodeKitty(const Picture& picture, int id);
std::string kittyDelete(int id);

}  // namespace tarvel
