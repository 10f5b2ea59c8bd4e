// The graphics page as a real picture for terminals that can show one (the
// sixel and kitty picture protocols): finding out what the terminal can do,
// where the picture goes, and the bytes that show it. No terminal I/O here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace tarvel {

inline constexpr int kPictureWidth = 640, kPictureHeight = 400;

struct PictureSupport {
    bool sixel = false;
    bool kitty = false;
    int cellWidth = 0, cellHeight = 0;  // pixels of one character cell; 0: unknown
    // The largest sixel picture the terminal shows (0: no limit) and its
    // colour registers (0: not told).
    int maxWidth = 0, maxHeight = 0;
    int colourRegisters = 0;
    bool usable() const {
        bool fits =
            kitty ||
            ((maxWidth == 0 || (maxWidth >= kPictureWidth && maxHeight >= kPictureHeight)) &&
             (colourRegisters == 0 || colourRegisters >= 16));
        return (sixel || kitty) && cellWidth > 0 && cellHeight > 0 && fits;
    }
};
// What a sixel terminal that does not say is taken to show at most.
inline constexpr int kSafeSixelSize = 1000;

// The replies to the queries for the kitty protocol, the cell size, the sixel
// limits (XTSMGRAPHICS) and the device attributes. Every terminal answers the last, so its answer
// ends them: true once it is among `replies`.
bool pictureRepliesComplete(std::string_view replies);
PictureSupport parsePictureReplies(std::string_view replies);

// The page as a picture of PC colours, row after row: 640 x 400 with square
// pixels (mode 1 pixels doubled both ways, mode 2 lines doubled), scaled to
// width x height by taking the nearest pixel.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // PC colour 0-15
};
Picture pagePicture(const PageBytes& page, int mode, int background, int palette, int width,
                    int height);

// Where the picture goes: its size in pixels and the cells it covers, as
// large as the text area allows (whole multiples of 640 x 400 when it fits
// once, no larger than maxWidth x maxHeight when they are given), centred.
// The last row is left free so that no terminal scrolls.
struct PicturePlacement {
    int width = 0, height = 0;  // pixels
    int col = 0, row = 0;       // top-left cell, 0-based
    int cols = 0, rows = 0;     // cells covered
};
PicturePlacement placePicture(int termCols, int termRows, int cellWidth, int cellHeight,
                              int maxWidth = 0, int maxHeight = 0);

// A sixel image of the picture in the 16 PC colours (a complete DCS string).
std::string encodeSixel(const Picture& picture);
// Kitty graphics commands that show the picture at the cursor, pixel for
// pixel, as image `id` (replacing an earlier one), leaving the cursor where it was.
std::string encodeKitty(const Picture& picture, int id);
std::string kittyDelete(int id);

}  // namespace tarvel
