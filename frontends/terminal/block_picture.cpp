// Block-character rendering of the graphics page.
#include "frontends/terminal/block_picture.h"

#include <algorithm>
#include <bit>

#include "frontends/terminal/terminal_colours.h"

namespace tarvel {

namespace {

// Byte offset of the start of scan line y: even lines in the first bank, odd
// lines in the second.
int lineOffset(int y) {
    return (y % 2 == 0) ? (y / 2) * 80 : 8192 + ((y - 1) / 2) * 80;
}

int colourDistance(int a, int b) {
    Rgb x = pcColourRgb(a), y = pcColourRgb(b);
    int dr = x.r - y.r, dg = x.g - y.g, db = x.b - y.b;
    return dr * dr + dg * dg + db * db;
}

// Start of span i of n equal spans over `length` pixels; each span has at least one.
int spanStart(int i, int n, int length) {
    return static_cast<int>(static_cast<long>(i) * length / n);
}
int spanEnd(int i, int n, int length) {
    int start = spanStart(i, n, length);
    return std::max(start + 1, std::min(length, spanStart(i + 1, n, length)));
}

}  // namespace

int pageWidth(int mode) {
    return mode == 2 ? 640 : 320;
}

int pagePixel(const PageBytes& page, int mode, int x, int y) {
    if (x < 0 || y < 0 || y >= kPageHeight || x >= pageWidth(mode)) return 0;
    int line = lineOffset(y);
    if (mode == 2) return (page[line + x / 8] >> (7 - x % 8)) & 1;
    return (page[line + x / 4] >> (6 - 2 * (x % 4))) & 3;
}

char32_t quadrantGlyph(int mask) {
    static constexpr char32_t kGlyphs[16] = {
        U' ', U'▘', U'▝', U'▀', U'▖', U'▌', U'▞', U'▛',
        U'▗', U'▚', U'▐', U'▜', U'▄', U'▙', U'▟', U'█',
    };
    return kGlyphs[mask & 15];
}

BlockCell blockCellFor(const QuarterCounts& counts) {
    std::array<int, 16> total{};
    for (const auto& q : counts)
        for (int c = 0; c < 16; ++c) total[c] += q[c];
    // The two most frequent colours; ties go to the lower colour number.
    int first = 0;
    for (int c = 1; c < 16; ++c)
        if (total[c] > total[first]) first = c;
    int second = -1;
    for (int c = 0; c < 16; ++c)
        if (c != first && total[c] > 0 && (second < 0 || total[c] > total[second])) second = c;
    if (second < 0) return {U' ', first, first};

    // A quarter shows the cell's rarer colour when at least a quarter of its
    // pixels have it, so one-pixel lines stay visible across and down; else
    // the commoner. A quarter holding neither takes the one nearer its own
    // main colour.
    int mask = 0;
    for (int q = 0; q < 4; ++q) {
        int a = counts[q][first], b = counts[q][second];
        bool takesSecond;
        if (a == 0 && b == 0) {
            int own = static_cast<int>(std::max_element(counts[q].begin(), counts[q].end()) -
                                       counts[q].begin());
            takesSecond = colourDistance(own, second) < colourDistance(own, first);
        } else {
            takesSecond = 4 * b >= a + b;
        }
        if (takesSecond) mask |= 1 << q;
    }
    int fg = second, bg = first;
    if (std::popcount(static_cast<unsigned>(mask)) > 2) {  // the commoner half-blocks
        mask ^= 15;
        std::swap(fg, bg);
    }
    if (mask == 0) return {U' ', bg, bg};
    return {quadrantGlyph(mask), fg, bg};
}

std::vector<BlockCell> renderBlocks(const PageBytes& page, int mode, int background, int palette,
                                    int cols, int rows) {
    std::vector<BlockCell> out;
    if (cols <= 0 || rows <= 0) return out;
    out.reserve(static_cast<std::size_t>(cols) * rows);
    const int width = pageWidth(mode);
    std::array<int, 4> valueColour{};
    for (int v = 0; v < 4; ++v) valueColour[v] = graphicsPixelColour(mode, v, background, palette);

    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) {
            QuarterCounts counts{};
            for (int q = 0; q < 4; ++q) {
                int sx = 2 * col + (q & 1), sy = 2 * row + (q >> 1);
                int x0 = spanStart(sx, 2 * cols, width), x1 = spanEnd(sx, 2 * cols, width);
                int y0 = spanStart(sy, 2 * rows, kPageHeight);
                int y1 = spanEnd(sy, 2 * rows, kPageHeight);
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x)
                        ++counts[q][valueColour[pagePixel(page, mode, x, y)]];
            }
            out.push_back(blockCellFor(counts));
        }
    }
    return out;
}

CellArea pictureArea(int cols, int rows) {
    if (cols <= 0 || rows <= 0) return {};
    if (cols * kTextRows <= rows * kTextCols)
        return {cols, std::max(1, cols * kTextRows / kTextCols)};
    return {std::max(1, rows * kTextCols / kTextRows), rows};
}

}  // namespace tarvel
