// The graphics page: 16384 bytes in the colour adapter's layout (two banks of
// interleaved 80-byte scan lines), read and written pixel by pixel through one
// small address function per mode. Boxes, the tiled fill and the captured
// images are built on those two functions.
#include <algorithm>
#include <vector>

#include "console/console.h"

namespace tarvel {
namespace {

constexpr int kHeight = 200;

// Where a pixel's bits live: the byte, the shift of its lowest bit, the mask.
struct PixelSpot {
    std::size_t byte;
    int shift;
    unsigned mask;
};

// 320 x 200, two bits per pixel, the leftmost pixel in bits 7-6.
constexpr PixelSpot fourColourSpot(int x, int y) {
    return {scanLineStart(y) + static_cast<std::size_t>(x / 4), 6 - 2 * (x % 4), 3u};
}

// 640 x 200, one bit per pixel, the leftmost pixel in bit 7.
constexpr PixelSpot twoColourSpot(int x, int y) {
    return {scanLineStart(y) + static_cast<std::size_t>(x / 8), 7 - x % 8, 1u};
}

static_assert(fourColourSpot(0, 1).byte == 8192 && fourColourSpot(319, 199).byte == 16191);
static_assert(twoColourSpot(639, 198).byte == 7999 && twoColourSpot(639, 198).shift == 0);

int widthOf(int mode) {
    return mode == 1 ? 320 : (mode == 2 ? 640 : 0);
}
int bitsPerPixel(int mode) {
    return mode == 1 ? 2 : (mode == 2 ? 1 : 0);
}

bool inside(int mode, int x, int y) {
    return x >= 0 && y >= 0 && x < widthOf(mode) && y < kHeight;
}

PixelSpot spotOf(int mode, int x, int y) {
    return mode == 1 ? fourColourSpot(x, y) : twoColourSpot(x, y);
}

unsigned readPixel(const PageBytes& page, const PixelSpot& s) {
    return (static_cast<unsigned>(page[s.byte]) >> s.shift) & s.mask;
}

void writePixel(PageBytes& page, const PixelSpot& s, unsigned value) {
    unsigned b = page[s.byte];
    b = (b & ~(s.mask << s.shift)) | ((value & s.mask) << s.shift);
    page[s.byte] = static_cast<std::uint8_t>(b);
}

// Sets a pixel if it lies on the page of the current mode.
void plot(Console& con, int x, int y, int value) {
    if (!inside(con.mode, x, y)) return;
    writePixel(con.graphics, spotOf(con.mode, x, y), static_cast<unsigned>(value));
}

}  // namespace

void graphicsMode(Console& con, int mode) {
    con.mode = mode == 2 ? 2 : 1;
    con.graphics.fill(0);
    con.row = 1;
    con.col = 1;
    touch(con);
}

void setMapColours(Console& con, int background, int palette) {
    con.mapBackground = background & 0x0F;
    con.mapPalette = palette & 1;
    touch(con);
}

int graphicsColumns(const Console& con) {
    return con.mode == 2 ? 80 : 40;
}

int pixelAt(const Console& con, int x, int y) {
    if (!inside(con.mode, x, y)) return 0;
    return static_cast<int>(readPixel(con.graphics, spotOf(con.mode, x, y)));
}

void setPixel(Console& con, int x, int y, int value) {
    plot(con, x, y, value);
    touch(con);
}

void fillBox(Console& con, int x1, int y1, int x2, int y2, int colour) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, widthOf(con.mode) - 1);
    y2 = std::min(y2, kHeight - 1);
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) plot(con, x, y, colour);
    touch(con);
}

void outlineBox(Console& con, int x1, int y1, int x2, int y2, int colour) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    for (int x = x1; x <= x2; ++x) {
        plot(con, x, y1, colour);
        plot(con, x, y2, colour);
    }
    for (int y = y1; y <= y2; ++y) {
        plot(con, x1, y, colour);
        plot(con, x2, y, colour);
    }
    touch(con);
}

// The region is every pixel reachable from (x, y) through its four neighbours
// without crossing a pixel of the boundary colour, as the page was before the
// fill. Each pixel of the region takes its bits from the tile byte of its row,
// the byte laid over the page byte that holds the pixel.
void tileFill(Console& con, int x, int y, const std::vector<std::uint8_t>& tile,
              int boundaryColour) {
    int mode = con.mode;
    if (tile.empty() || !inside(mode, x, y)) return;
    int width = widthOf(mode);
    unsigned boundary = static_cast<unsigned>(boundaryColour) & (mode == 1 ? 3u : 1u);
    std::vector<std::uint8_t> seen(static_cast<std::size_t>(width * kHeight), 0);
    std::vector<std::pair<int, int>> pending;
    auto visit = [&](int px, int py) {
        if (!inside(mode, px, py)) return;
        std::size_t i = static_cast<std::size_t>(py) * width + px;
        if (seen[i] != 0) return;
        seen[i] = 1;
        if (readPixel(con.graphics, spotOf(mode, px, py)) == boundary) return;
        pending.emplace_back(px, py);
    };
    visit(x, y);
    while (!pending.empty()) {
        auto [px, py] = pending.back();
        pending.pop_back();
        PixelSpot s = spotOf(mode, px, py);
        unsigned tileByte = tile[static_cast<std::size_t>(py) % tile.size()];
        writePixel(con.graphics, s, tileByte >> s.shift);
        visit(px - 1, py);
        visit(px + 1, py);
        visit(px, py - 1);
        visit(px, py + 1);
    }
    touch(con);
}

Image captureImage(const Console& con, int x1, int y1, int x2, int y2) {
    Image image;
    int bits = bitsPerPixel(con.mode);
    if (bits == 0) return image;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    int width = x2 - x1 + 1;
    image.widthBits = width * bits;
    image.height = y2 - y1 + 1;
    std::size_t rowBytes = static_cast<std::size_t>((image.widthBits + 7) / 8);
    image.rows.assign(rowBytes * static_cast<std::size_t>(image.height), 0);
    for (int r = 0; r < image.height; ++r) {
        for (int c = 0; c < width; ++c) {
            auto value = static_cast<unsigned>(pixelAt(con, x1 + c, y1 + r));
            int bit = c * bits;
            std::size_t at =
                static_cast<std::size_t>(r) * rowBytes + static_cast<std::size_t>(bit / 8);
            image.rows[at] =
                static_cast<std::uint8_t>(image.rows[at] | (value << (8 - bits - bit % 8)));
        }
    }
    return image;
}

// The image's bits are read in the pixel format of the current mode, so an
// image captured in the other mode keeps its bytes.
void pasteImage(Console& con, int x, int y, const Image& image, Combine combine) {
    int bits = bitsPerPixel(con.mode);
    if (bits == 0 || image.empty()) return;
    int width = image.widthBits / bits;
    std::size_t rowBytes = static_cast<std::size_t>((image.widthBits + 7) / 8);
    int height = std::min(image.height, static_cast<int>(image.rows.size() / rowBytes));
    unsigned mask = bits == 2 ? 3u : 1u;
    for (int r = 0; r < height; ++r) {
        int py = y + r;
        if (py < 0 || py >= kHeight) continue;
        const std::uint8_t* row = image.rows.data() + static_cast<std::size_t>(r) * rowBytes;
        for (int c = 0; c < width; ++c) {
            int bit = c * bits;
            unsigned value = (static_cast<unsigned>(row[bit / 8]) >> (8 - bits - bit % 8)) & mask;
            int px = x + c;
            if (value == 0 || !inside(con.mode, px, py)) continue;
            PixelSpot s = spotOf(con.mode, px, py);
            unsigned old = readPixel(con.graphics, s);
            writePixel(con.graphics, s, combine == Combine::Xor ? old ^ value : old | value);
        }
    }
    touch(con);
}

}  // namespace tarvel
