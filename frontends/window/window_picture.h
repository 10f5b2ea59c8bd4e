// The picture the window shows: the text page in the program's 8 x 8 font or
// the graphics page, as PC colours, at the 4:3 shape or with doubled rows.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "console/console.h"

namespace tarvel {

inline constexpr int kWindowPictureWidth = 640;
inline constexpr int kDoubledHeight = 400;

// PC colour numbers, 640 × height, row by row; height 480 is the 4:3 shape and
// 400 the page's rows doubled.
struct WindowPicture {
    int width = kWindowPictureWidth;
    int height = 0;
    std::vector<std::uint8_t> colours;
};

// The glyph of a text page character: the program's font, with the frame
// lines and blocks the screens use drawn in.
const std::array<std::uint8_t, 8>& textGlyph(std::uint8_t ch);

// The 640 × 200 page as shown: the text page cell by cell (foreground over
// background; backgrounds 8 to 15 bright, as in the terminal) or the graphics
// page in its mode's colours.
std::vector<std::uint8_t> shownPage(const Console& con);

// The shown page stretched to `height` rows: each row shows the page row
// pageRowAt gives, so 480 rows match the 4:3 export.
WindowPicture windowPicture(const Console& con, int height);

// The largest whole factor that fits the picture in the area (at least 1), and
// where the scaled picture sits, centred.
struct Placement {
    int x = 0, y = 0, width = 0, height = 0;
};
Placement placeScaled(int areaWidth, int areaHeight, int pictureWidth, int pictureHeight);

}  // namespace tarvel
