// The band sprites: drawn on the graphics page at start (boxes and tiled fills
// in the top left corner, left there to be seen) and captured; and the choice
// and paste of one sprite per map cell, a byte at a time.
#include "render/band_sprites.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tarvel {
namespace {

// A display mode of 1 or 2, or 0 for any other value.
int modeOf(const Settings& settings) {
    if (settings.displayMode == 1) return 1;
    if (settings.displayMode == 2) return 2;
    return 0;
}

// ORs or XORs one page byte, loaded and stored on its own: the next cell's
// sprite starts on this cell's last byte, and a wider load over that byte's
// store would have to wait for the store to finish.
inline void combineByte(std::uint8_t& byte, std::uint8_t bits, bool xorBits) {
    byte = static_cast<std::uint8_t>(xorBits ? byte ^ bits : byte | bits);
#if defined(__GNUC__)
    asm("" : "+m"(byte));
#endif
}

// Rows of two bytes, all on the page, shifted over three page bytes.
void pasteTwoByteRows(Console& con, int y, int height, const std::uint8_t* rows,
                      std::uint8_t lastMask, int shift, std::size_t firstByte, bool xorBytes) {
    for (int r = 0; r < height; ++r, rows += 2) {
        const std::uint32_t word = ((std::uint32_t{rows[0]} << 24) |
                                    (static_cast<std::uint32_t>(rows[1] & lastMask) << 16)) >>
                                   shift;
        const auto b0 = static_cast<std::uint8_t>(word >> 24);
        const auto b1 = static_cast<std::uint8_t>(word >> 16);
        const auto b2 = static_cast<std::uint8_t>(word >> 8);
        std::uint8_t* page = con.graphics.data() + scanLineStart(y + r) + firstByte;
        combineByte(page[0], b0, xorBytes);
        combineByte(page[1], b1, xorBytes);
        combineByte(page[2], b2, xorBytes);
    }
}

// ORs or XORs a sprite into the page a byte at a time: each sprite row shifted
// to its bit offset in the scan line, cut at the line's end. Sprites that start
// left of the page, or do not fit the mode's pixels, go pixel by pixel.
void pasteSprite(Console& con, int x, int y, const Image& image, Combine combine) {
    const int bits = con.mode == 1 ? 2 : (con.mode == 2 ? 1 : 0);
    if (bits == 0 || image.empty()) return;
    const auto rowBytes = static_cast<std::size_t>((image.widthBits + 7) / 8);
    // (No divisions by a variable here: this runs for every cell of a map.)
    if (x < 0 || (bits == 2 && image.widthBits % 2 != 0) || rowBytes > 7) {
        pasteImage(con, x, y, image, combine);
        return;
    }
    const std::size_t storedRows =
        rowBytes == 2 ? image.rows.size() / 2 : image.rows.size() / rowBytes;
    const int height = std::min(image.height, static_cast<int>(storedRows));
    const int firstBit = x * bits;
    const int shift = firstBit % 8;
    const auto firstByte = static_cast<std::size_t>(firstBit / 8);
    const int lastBits = image.widthBits % 8;
    const auto lastMask = static_cast<std::uint8_t>(lastBits == 0 ? 0xFF : 0xFF << (8 - lastBits));
    const std::size_t outBytes =
        std::min<std::size_t>(rowBytes + 1, 80 - std::min<std::size_t>(firstByte, 80));
    if (rowBytes == 2 && outBytes == 3 && y >= 0 && y + height <= 200) {
        // The map's sprites: two bytes a row over three page bytes.
        pasteTwoByteRows(con, y, height, image.rows.data(), lastMask, shift, firstByte,
                         combine == Combine::Xor);
        touch(con);
        return;
    }
    for (int r = 0; r < height; ++r) {
        const int py = y + r;
        if (py < 0 || py >= 200) continue;
        const std::uint8_t* row = image.rows.data() + static_cast<std::size_t>(r) * rowBytes;
        // The row as the top bytes of a word, moved right to its bit offset.
        std::uint64_t word = 0;
        for (std::size_t k = 0; k < rowBytes; ++k) {
            const unsigned byte = k + 1 == rowBytes ? row[k] & lastMask : row[k];
            word |= std::uint64_t{byte} << (56 - 8 * k);
        }
        word >>= shift;
        std::uint8_t* page = con.graphics.data() + scanLineStart(py) + firstByte;
        for (std::size_t k = 0; k < outBytes; ++k) {
            const auto lit = static_cast<std::uint8_t>(word >> (56 - 8 * k));
            page[k] =
                static_cast<std::uint8_t>(combine == Combine::Xor ? page[k] ^ lit : page[k] | lit);
        }
    }
    touch(con);
}

// Pixel x of the sprite of a cell at grid x, in the pixels of `mode`.
int spriteX(int mode, int x) {
    return mode == 2 ? x - 3 : x / 2 - 3;
}

Combine combineOf(int band) {
    return band == 3 ? Combine::Xor : Combine::Or;
}

// Eight page bytes as one number, the first byte on top, and back.
std::uint64_t loadBig(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    return v;
}

void storeBig(std::uint8_t* p, std::uint64_t v) {
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    std::memcpy(p, &v, sizeof v);
}

// The cells of a row, by band, for as many as can reach an 80-byte line.
using RowBands = std::array<int, 40>;

// Word w + 1 of a stream of words that starts `shift` bits into a word,
// given word w before it.
std::uint64_t movedWord(const std::uint64_t* words, std::size_t w, int shift) {
    return words[w + 1] >> shift | (words[w] << 1) << (63 - shift);
}

// Four cells' 16-bit values from `of` (by band), the first cell on top.
std::uint64_t fourCells(const std::array<std::uint64_t, 4>& of, const int* bands) {
    return of[static_cast<std::size_t>(bands[0])] << 48 |
           of[static_cast<std::size_t>(bands[1])] << 32 |
           of[static_cast<std::size_t>(bands[2])] << 16 | of[static_cast<std::size_t>(bands[3])];
}

// A row of cells whose sprites are two bytes wide and meet side by side from
// page bit `firstBit` (not negative) on. For each scan line the cells' sprite
// rows are laid end to end, four to a word, then moved to the bit offset and
// combined with the line a word at a time: XORed where the cell's band is 3,
// else ORed. The cells' bits are apart, so the order they are pasted in does
// not matter.
void pasteTwoByteRow(Console& con, int firstBit, int y, const RowBands& bands,
                     const BandSprites& sprites) {
    const auto firstWord = static_cast<std::size_t>(firstBit / 64);
    const int shift = firstBit % 64;
    std::array<int, 3> heights{};
    for (std::size_t b = 0; b < 3; ++b) {
        const Image& image = sprites.band[b];
        if (!image.empty())
            heights[b] = std::min(image.height, static_cast<int>(image.rows.size() / 2));
    }
    const int tallest = std::max({heights[0], heights[1], heights[2]});
    // Word 0 of each stream is the nothing before the first cell.
    std::array<std::uint64_t, 11> xorWords, bitWords;
    xorWords[0] = bitWords[0] = 0;
    for (std::size_t w = 0; w < 10; ++w)
        xorWords[w + 1] = fourCells({0, 0, 0, 0xFFFF}, &bands[4 * w]);
    // Which bits of each line word are XORed: the same on every line.
    std::array<std::uint64_t, 10> xors{};
    for (std::size_t c = firstWord; c < 10; ++c)
        xors[c] = movedWord(xorWords.data(), c - firstWord, shift);
    for (int r = 0; r < tallest; ++r) {
        const int py = y + r;
        if (py < 0 || py >= 200) continue;
        // Each band's sprite row at this line; band 0 and rows past a
        // sprite's height are nothing.
        std::array<std::uint64_t, 4> row{};
        for (std::size_t b = 1; b <= 3; ++b) {
            if (r >= heights[b - 1]) continue;
            const std::uint8_t* bytes =
                sprites.band[b - 1].rows.data() + static_cast<std::size_t>(r) * 2;
            row[b] = std::uint64_t{bytes[0]} << 8 | bytes[1];
        }
        for (std::size_t w = 0; w < 10; ++w) bitWords[w + 1] = fourCells(row, &bands[4 * w]);
        std::uint8_t* line = con.graphics.data() + scanLineStart(py);
        for (std::size_t c = firstWord; c < 10; ++c) {
            std::uint8_t* page = line + 8 * c;
            const std::uint64_t bits = movedWord(bitWords.data(), c - firstWord, shift);
            storeBig(page, (loadBig(page) ^ (bits & xors[c])) | (bits & ~xors[c]));
        }
    }
}

const std::vector<std::uint8_t> kQuarterDots = {0x11, 0x00, 0x44, 0x00};
const std::vector<std::uint8_t> kSparseDots = {0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x04, 0x00};

}  // namespace

BandSprites buildBandSprites(Console& con, const Settings& settings) {
    BandSprites sprites;
    int mode = modeOf(settings);
    if (mode == 0) return sprites;
    graphicsMode(con, mode);
    if (mode == 1) {
        setMapColours(con, wholeNumber(settings.mapBackground), wholeNumber(settings.mapPalette));
        fillBox(con, 0, 0, 9, 9, 1);
        sprites.band[2] = captureImage(con, 1, 1, 8, 8);
        outlineBox(con, 20, 0, 29, 9, 3);
        tileFill(con, 24, 5, kQuarterDots, 3);
        sprites.band[1] = captureImage(con, 21, 1, 28, 8);
        outlineBox(con, 40, 0, 49, 9, 3);
        tileFill(con, 44, 5, kSparseDots, 3);
        sprites.band[0] = captureImage(con, 41, 1, 48, 8);
    } else {
        fillBox(con, 0, 0, 15, 7, 1);
        sprites.band[2] = captureImage(con, 0, 0, 15, 7);
        outlineBox(con, 20, 0, 37, 9, 1);
        tileFill(con, 24, 5, kQuarterDots, 1);
        sprites.band[1] = captureImage(con, 21, 1, 36, 8);
        outlineBox(con, 40, 0, 57, 9, 1);
        tileFill(con, 44, 5, kSparseDots, 1);
        sprites.band[0] = captureImage(con, 41, 1, 56, 8);
    }
    sprites.mode = mode;
    return sprites;
}

void plotCell(Console& con, const Settings& settings, const BandSprites& sprites, int x, int y,
              float frequencyMhz) {
    int mode = modeOf(settings);
    if (mode == 0 || sprites.mode == 0) return;
    int band = cellBand(settings, frequencyMhz);
    if (band == 0) return;
    pasteSprite(con, spriteX(mode, x), y - 4, sprites.band[static_cast<std::size_t>(band - 1)],
                combineOf(band));
}

void plotCellRow(Console& con, const Settings& settings, const BandSprites& sprites, int firstX,
                 int stepX, int y, std::span<const float> frequenciesMhz) {
    const int mode = modeOf(settings);
    if (mode == 0 || sprites.mode == 0) return;
    const int bits = con.mode == 1 ? 2 : (con.mode == 2 ? 1 : 0);
    const int px = spriteX(mode, firstX);
    const int pxStep = mode == 2 ? stepX : stepX / 2;
    const bool twoByteSprites = std::all_of(sprites.band.begin(), sprites.band.end(),
                                            [](const Image& i) { return i.widthBits == 16; });
    if (bits == 0 || px < 0 || (mode == 1 && stepX % 2 != 0) || pxStep * bits != 16 ||
        !twoByteSprites) {
        for (std::size_t k = 0; k < frequenciesMhz.size(); ++k)
            plotCell(con, settings, sprites, firstX + static_cast<int>(k) * stepX, y,
                     frequenciesMhz[k]);
        return;
    }
    RowBands bands{};
    const std::size_t cells = std::min(frequenciesMhz.size(), bands.size());
    for (std::size_t k = 0; k < cells; ++k) bands[k] = cellBand(settings, frequenciesMhz[k]);
    pasteTwoByteRow(con, px * bits, y - 4, bands, sprites);
    touch(con);
}

int cellBand(const Settings& settings, float frequencyMhz) {
    // The tests in reverse order, each overriding the one before, and no
    // branches: neighbouring cells often fall in different bands.
    int band = frequencyMhz > settings.cutoff1 ? 1 : 0;
    band = frequencyMhz > settings.cutoff2 ? 2 : band;
    band = frequencyMhz > settings.cutoff3 ? 3 : band;
    return frequencyMhz <= 80.0f ? band : 0;  // above 80 MHz (or no number): never plotted
}

}  // namespace tarvel
