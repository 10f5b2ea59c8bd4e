// Screen image bytes to an indexed picture through a headless console: the
// page is loaded with the program's own loader and read back pixel by pixel.
#include "tools/companion/page_picture.h"

#include "frontends/headless/headless.h"
#include "render/screen_image.h"
#include "tools/companion/tool_errors.h"

namespace tarvel::tools {

const std::array<Rgb, 16> kAdapterColours = {{
    {0x00, 0x00, 0x00},  //  0 black
    {0x00, 0x00, 0xAA},  //  1 blue
    {0x00, 0xAA, 0x00},  //  2 green
    {0x00, 0xAA, 0xAA},  //  3 cyan
    {0xAA, 0x00, 0x00},  //  4 red
    {0xAA, 0x00, 0xAA},  //  5 magenta
    {0xAA, 0x55, 0x00},  //  6 brown
    {0xAA, 0xAA, 0xAA},  //  7 light grey
    {0x55, 0x55, 0x55},  //  8 dark grey
    {0x55, 0x55, 0xFF},  //  9 light blue
    {0x55, 0xFF, 0x55},  // 10 light green
    {0x55, 0xFF, 0xFF},  // 11 light cyan
    {0xFF, 0x55, 0x55},  // 12 light red
    {0xFF, 0x55, 0xFF},  // 13 light magenta
    {0xFF, 0xFF, 0x55},  // 14 yellow
    {0xFF, 0xFF, 0xFF},  // 15 white
}};

std::vector<Rgb> pageColours(const PictureColours& c) {
    if (c.mode == 2) return {kAdapterColours[0], kAdapterColours[15]};
    static constexpr int kPalettes[2][3] = {{2, 4, 6}, {3, 5, 7}};
    const int* p = kPalettes[c.palette & 1];
    return {kAdapterColours[static_cast<std::size_t>(c.background & 0x0F)],
            kAdapterColours[static_cast<std::size_t>(p[0])],
            kAdapterColours[static_cast<std::size_t>(p[1])],
            kAdapterColours[static_cast<std::size_t>(p[2])]};
}

IndexedPicture screenImagePicture(const std::string& bytes, const std::string& name,
                                  const PictureColours& c, int scale) {
    HeadlessFrontEnd front;
    Console con(front);
    graphicsMode(con, c.mode);
    if (c.mode == 1) setMapColours(con, c.background, c.palette);
    if (loadScreenImageBytes(con, bytes) != LoadOutcome::Loaded)
        throw FileError{"'" + name + "' is not a screen image"};

    const int pageWidth = c.mode == 1 ? 320 : 640;
    const int sx = (c.mode == 1 ? 2 : 1) * scale;  // to square pixels, then the scale
    const int sy = 2 * scale;
    IndexedPicture picture;
    picture.width = pageWidth * sx;
    picture.height = 200 * sy;
    picture.colours = pageColours(c);
    picture.indices.resize(static_cast<std::size_t>(picture.width) *
                           static_cast<std::size_t>(picture.height));
    std::vector<std::uint8_t> line(static_cast<std::size_t>(picture.width));
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < pageWidth; ++x) {
            auto value = static_cast<std::uint8_t>(pixelAt(con, x, y));
            for (int k = 0; k < sx; ++k) line[static_cast<std::size_t>(x * sx + k)] = value;
        }
        for (int k = 0; k < sy; ++k)
            std::copy(
                line.begin(), line.end(),
                picture.indices.begin() + static_cast<std::ptrdiff_t>(y * sy + k) * picture.width);
    }
    return picture;
}

}  // namespace tarvel::tools
