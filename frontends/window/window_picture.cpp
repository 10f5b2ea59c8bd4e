/*
 * Builds the console's current page as one PC colour number per pixel and fits it to a window.
 * shownPage renders text cells or graphics pixels into a page 640 pixels wide, and windowPicture
 * calls it and repeats page rows to reach the wanted height. placeScaled is independent of both
 * and works only on sizes. Colours stay as palette numbers throughout, so turning them into RGB is
 * left to the caller.
 */
#include "frontends/window/window_picture.h"

#include <algorithm>
#include <array>

#include "console/graphics_text.h"
#include "console/pc_colours.h"
#include "console/screen_shape.h"

namespace tarvel {

namespace {

using Rows = std::array<std::uint8_t, 8>;

// The line and block cells of the text page the font leaves blank: the frames
// of the screens' headers and rules, and the solid and shaded blocks.
// clang-format off
struct ExtraGlyph { std::uint8_t code; Rows rows; };
// Bit 7 is the leftmost pixel and the first byte the top row. Pieces must meet at the cell edges:
// the corner 0xC9 has its strokes in rows 2 and 4, as 0xCD does, and its lower rows hold 0x36 like
// 0xBA. Changing one shape alone would break the frames.
constexpr ExtraGlyph kExtraGlyphs[] = {
    {0xB0, {0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88}},  // light shade
    {0xB1, {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}},  // medium shade
    {0xB2, {0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77}},  // dark shade
    {0xB3, {0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18}},  // single vertical
    {0xBA, {0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36}},  // double vertical
    {0xBB, {0x00, 0x00, 0xFE, 0x06, 0xF6, 0x36, 0x36, 0x36}},  // double down and left
    {0xBC, {0x36, 0x36, 0xF6, 0x06, 0xFE, 0x00, 0x00, 0x00}},  // double up and left
    {0xC4, {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00}},  // single horizontal
    {0xC8, {0x36, 0x36, 0x37, 0x30, 0x3F, 0x00, 0x00, 0x00}},  // double up and right
    {0xC9, {0x00, 0x00, 0x3F, 0x30, 0x37, 0x36, 0x36, 0x36}},  // double down and right
    {0xCD, {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00}},  // double horizontal
    {0xDB, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},  // full block
    {0xDC, {0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},  // lower half
    {0xDD, {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0}},  // left half
    {0xDE, {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}},  // right half
    {0xDF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}},  // upper half
};
// clang-format on

}  // namespace

const std::array<std::uint8_t, 8>& textGlyph(std::uint8_t ch) {
    // The table is searched before the font, so an entry here replaces the font's glyph for that
    // code.
    for (const ExtraGlyph& g : kExtraGlyphs)
        if (g.code == ch) return g.rows;
    return glyph(ch);
}

std::vector<std::uint8_t> shownPage(const Console& con) {
    std::vector<std::uint8_t> page(static_cast<std::size_t>(kWindowPictureWidth) * kPageRows);
    if (con.mode == 0) {
        for (int r = 0; r < kTextRows; ++r) {
            for (int c = 0; c < kTextCols; ++c) {
                const Cell& cell = con.text.cells[static_cast<std::size_t>(r) * kTextCols + c];
                const auto fg = static_cast<std::uint8_t>(attrForeground(cell.attr));
                const auto bg = static_cast<std::uint8_t>(attrBackground(cell.attr));
                const auto& rows = textGlyph(cell.ch);
                for (int y = 0; y < 8; ++y) {
                    // Start of this glyph row in the page: for r = 1, c = 2, y = 3 it is pixel row
                    // 11, column 16.
                    std::uint8_t* out =
                        &page[static_cast<std::size_t>(r * 8 + y) * kWindowPictureWidth +
                              static_cast<std::size_t>(c) * 8];
                    for (int x = 0; x < 8; ++x) out[x] = (rows[y] & (0x80 >> x)) ? fg : bg;
                }
            }
        }
        return page;
    }
    std::uint8_t colour[4];
    // A pixel has only four possible values, so their colours are looked up once instead of for
    // each pixel.
    for (int v = 0; v < 4; ++v)
        colour[v] = static_cast<std::uint8_t>(
            graphicsPixelColour(con.mode, v, con.mapBackground, con.mapPalette));
    // Mode 1 pixels are two columns wide: columns 0 and 1 both read pixel 0, and columns 638 and
    // 639 read pixel 319.
    const int across = con.mode == 1 ? 2 : 1;
    for (int y = 0; y < kPageRows; ++y)
        for (int x = 0; x < kWindowPictureWidth; ++x)
            page[static_cast<std::size_t>(y) * kWindowPictureWidth + x] =
                colour[pixelAt(con, x / across, y) & 3];
    return page;
}

WindowPicture windowPicture(const Console& con, int height) {
    std::vector<std::uint8_t> page = shownPage(con);
    WindowPicture pic;
    pic.height = height;
    pic.colours.resize(static_cast<std::size_t>(pic.width) * height);
    for (int y = 0; y < height; ++y) {
        // The row copy relies on page and picture having the same width; only the height is
        // stretched.
        const int from = pageRowAt(y, height);
        std::copy_n(&page[static_cast<std::size_t>(from) * pic.width], pic.width,
                    &pic.colours[static_cast<std::size_t>(y) * pic.width]);
    }
    return pic;
}

// Whole division keeps pixels square-edged: 640 x 480 in 1920 x 1080 gives min(3, 2) = 2, so 1280
// x 960 at (320, 60). In a smaller area the factor stays 1 and the offsets go negative, cropping
// both sides evenly. The picture sizes must not be zero.
Placement placeScaled(int areaWidth, int areaHeight, int pictureWidth, int pictureHeight) {
    int factor = std::max(1, std::min(areaWidth / pictureWidth, areaHeight / pictureHeight));
    Placement p;
    p.width = pictureWidth * factor;
    p.height = pictureHeight * factor;
    p.x = (areaWidth - p.width) / 2;
    p.y = (areaHeight - p.height) / 2;
    return p;
}

}  // namespace tarvel
