// Screen image bytes to an indexed picture through a headless console: the
// page is loaded with the program's own loader and read back pixel by pixel.
#include "tools/companion/page_picture.h"

#include "frontends/headless/headless.h"
#include "render/screen_image.h"
#include "tools/companion/tool_errors.h"

namespace tarvel::tools {

std::vector<Rgb> pageColours(const PictureColours& c) {
    std::vector<Rgb> colours;
    for (int value = 0; value < (c.mode == 2 ? 2 : 4); ++value)
        colours.push_back(kPcColours[static_cast<std::size_t>(
            graphicsPixelColour(c.mode, value, c.background, c.palette & 1))]);
    return colours;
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
