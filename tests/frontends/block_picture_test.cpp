// The graphics page in character cells: pixel addressing in both modes, map
// colours, the glyph and two colours chosen for a cell from blended colours,
// bands that stay apart, and text shown as characters.
#include "frontends/common/block_picture.h"
#include "frontends/terminal/cell_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <utility>

#include "frontends/headless/headless.h"
#include "frontends/terminal/terminal_colours.h"

namespace tarvel {
namespace {

TEST(BlockPicture, PixelAddressing) {
    PageBytes page{};
    page[0] = 0b01'10'11'00;      // line 0, mode 1 pixels 0-3
    page[8192] = 0b1000'0001;     // line 1
    page[80 + 79] = 0x03;         // line 2, last byte
    page[8192 + 99 * 80] = 0xC0;  // line 199, first pixel
    EXPECT_EQ(pagePixel(page, 1, 0, 0), 1);
    EXPECT_EQ(pagePixel(page, 1, 1, 0), 2);
    EXPECT_EQ(pagePixel(page, 1, 2, 0), 3);
    EXPECT_EQ(pagePixel(page, 1, 3, 0), 0);
    EXPECT_EQ(pagePixel(page, 1, 0, 1), 2);
    EXPECT_EQ(pagePixel(page, 1, 3, 1), 1);
    EXPECT_EQ(pagePixel(page, 1, 319, 2), 3);
    EXPECT_EQ(pagePixel(page, 1, 0, 199), 3);
    EXPECT_EQ(pagePixel(page, 2, 0, 1), 1);
    EXPECT_EQ(pagePixel(page, 2, 1, 1), 0);
    EXPECT_EQ(pagePixel(page, 2, 7, 1), 1);
    EXPECT_EQ(pagePixel(page, 2, 638, 2), 1);
    EXPECT_EQ(pagePixel(page, 2, 639, 2), 1);
    EXPECT_EQ(pagePixel(page, 2, 637, 2), 0);
    EXPECT_EQ(pagePixel(page, 2, 1, 199), 1);
    // Outside the page.
    EXPECT_EQ(pagePixel(page, 1, 320, 0), 0);
    EXPECT_EQ(pagePixel(page, 1, 0, 200), 0);
    EXPECT_EQ(pagePixel(page, 2, -1, 1), 0);
}

TEST(BlockPicture, MapColours) {
    EXPECT_EQ(graphicsPixelColour(1, 0, 9, 0), 9);
    EXPECT_EQ(graphicsPixelColour(1, 1, 9, 0), 2);
    EXPECT_EQ(graphicsPixelColour(1, 2, 9, 0), 4);
    EXPECT_EQ(graphicsPixelColour(1, 3, 9, 0), 6);
    EXPECT_EQ(graphicsPixelColour(1, 1, 0, 1), 3);
    EXPECT_EQ(graphicsPixelColour(1, 2, 0, 1), 5);
    EXPECT_EQ(graphicsPixelColour(1, 3, 0, 1), 7);
    EXPECT_EQ(graphicsPixelColour(2, 0, 9, 1), 0);
    EXPECT_EQ(graphicsPixelColour(2, 1, 9, 1), 15);
}

constexpr Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255}, kBlue = kPcColours[1], kRed = kPcColours[4],
                                                      kGreen = kPcColours[2];

TEST(BlockPicture, CellChoice) {
    struct Case {
        const char* what;
        std::vector<Rgb> parts;
        ShownCell cell;
    };
    const Rgb grey = {188, 188, 188};  // white and black blended half and half
    const Case cases[] = {
        {"one colour", {kRed, kRed, kRed, kRed}, {U' ', kRed, kRed}},
        {"lower half", {kBlue, kBlue, kGreen, kGreen}, {U'▄', kGreen, kBlue}},
        {"right half", {kBlack, kRed, kBlack, kRed}, {U'▐', kRed, kBlack}},
        {"one quarter", {kBlack, kBlack, kBlack, kWhite}, {U'▗', kWhite, kBlack}},
        {"three quarters", {kBlue, kWhite, kWhite, kWhite}, {U'▟', kWhite, kBlue}},
        {"diagonal", {kWhite, kBlack, kBlack, kWhite}, {U'▞', kBlack, kWhite}},
        {"a blend stays a blend", {grey, grey, grey, grey}, {U' ', grey, grey}},
        {"three colours: the two nearest share a side",
         {kBlack, kBlack, kWhite, Rgb{230, 230, 230}},
         {U'▄', Rgb{243, 243, 243}, kBlack}},
    };
    for (const Case& c : cases) {
        ShownCell got = cellForParts(c.parts, {8, 8, 8, 8}, CellParts::Quadrants);
        EXPECT_EQ(got, c.cell) << c.what << ": got U+" << std::hex << unsigned(got.glyph)
                               << std::dec << " " << int(got.fg.r) << "," << int(got.fg.g) << ","
                               << int(got.fg.b) << " on " << int(got.bg.r) << "," << int(got.bg.g)
                               << "," << int(got.bg.b);
    }
}

TEST(BlockPicture, SextantGlyphs) {
    // Bits in reading order over 2 x 3 parts.
    EXPECT_EQ(sextantGlyph(0), U' ');
    EXPECT_EQ(sextantGlyph(1), U'\U0001FB00');
    EXPECT_EQ(sextantGlyph(20), U'\U0001FB13');
    EXPECT_EQ(sextantGlyph(21), U'▌');
    EXPECT_EQ(sextantGlyph(22), U'\U0001FB14');
    EXPECT_EQ(sextantGlyph(42), U'▐');
    EXPECT_EQ(sextantGlyph(62), U'\U0001FB3B');
    EXPECT_EQ(sextantGlyph(63), U'█');
    // A line across the middle third.
    ShownCell middle = cellForParts({kBlack, kBlack, kWhite, kWhite, kBlack, kBlack},
                                    {4, 4, 4, 4, 4, 4}, CellParts::Sextants);
    EXPECT_EQ(middle, (ShownCell{sextantGlyph(12), kWhite, kBlack}));
}

// Pixel value v at x, y of a mode 1 page.
void put(PageBytes& page, int x, int y, int v) {
    int line = (y % 2 == 0) ? (y / 2) * 80 : 8192 + (y - 1) / 2 * 80;
    auto& b = page[static_cast<std::size_t>(line) + static_cast<std::size_t>(x / 4)];
    int shift = 6 - 2 * (x % 4);
    b = static_cast<std::uint8_t>((b & ~(3 << shift)) | (v << shift));
}

TEST(BlockPicture, WholePageAtEightyByTwentyFive) {
    // Mode 1: left half of the page colour 2 (red in palette 0), the right
    // half background; a horizontal band of colour 1 on lines 100-107.
    PageBytes page{};
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 160; ++x) put(page, x, y, 2);
        if (y >= 100 && y < 108)
            for (int x = 160; x < 320; ++x) put(page, x, y, 1);
    }
    std::vector<ShownCell> cells = renderCells(page, 1, 1, 0, 80, 25, CellParts::Quadrants);
    ASSERT_EQ(cells.size(), 80u * 25u);
    EXPECT_EQ(cells[0], (ShownCell{U' ', kRed, kRed}));
    EXPECT_EQ(cells[79], (ShownCell{U' ', kBlue, kBlue}));
    // 8 page lines per cell: lines 96-103 hold the band in their lower half,
    // lines 104-111 in their upper half.
    EXPECT_EQ(cells[12 * 80 + 60], (ShownCell{U'▄', kGreen, kBlue}));
    EXPECT_EQ(cells[13 * 80 + 60], (ShownCell{U'▄', kBlue, kGreen}));
    EXPECT_EQ(cells[12 * 80 + 20], (ShownCell{U' ', kRed, kRed}));
}

TEST(BlockPicture, OneByOnePixelsInALargeTerminal) {
    // 640 x 200 in 320 x 100 cells: each quarter is one pixel.
    PageBytes page{};
    page[0] = 0b1001'0000;     // line 0: pixels 0 and 3
    page[8192] = 0b0000'1000;  // line 1: pixel 4
    std::vector<ShownCell> cells = renderCells(page, 2, 0, 0, 320, 100, CellParts::Quadrants);
    ASSERT_EQ(cells.size(), 320u * 100u);
    EXPECT_EQ(cells[0], (ShownCell{quadrantGlyph(14), kBlack, kWhite}));
    EXPECT_EQ(cells[1], (ShownCell{U'▝', kWhite, kBlack}));
    EXPECT_EQ(cells[2], (ShownCell{U'▖', kWhite, kBlack}));
    EXPECT_EQ(cells[3], (ShownCell{U' ', kBlack, kBlack}));
}

// How a block of cells looks from afar: its glyphs' colours blended by the
// share of each cell they cover, in linear light.
Rgb appearance(const std::vector<ShownCell>& cells, int cols, int col0, int row0, int w, int h,
               CellParts kind) {
    const int parts = kind == CellParts::Sextants ? 6 : 4;
    double sum[3] = {0, 0, 0};
    auto lin = [](std::uint8_t v) { return std::pow(v / 255.0, 2.2); };
    for (int r = row0; r < row0 + h; ++r)
        for (int c = col0; c < col0 + w; ++c) {
            const ShownCell& cell = cells[static_cast<std::size_t>(r) * cols + c];
            int set = 0;
            for (int m = 0; m < (1 << parts); ++m)
                if ((kind == CellParts::Sextants ? sextantGlyph(m) : quadrantGlyph(m)) ==
                    cell.glyph)
                    set = std::popcount(static_cast<unsigned>(m));
            double f = static_cast<double>(set) / parts;
            sum[0] += f * lin(cell.fg.r) + (1 - f) * lin(cell.bg.r);
            sum[1] += f * lin(cell.fg.g) + (1 - f) * lin(cell.bg.g);
            sum[2] += f * lin(cell.fg.b) + (1 - f) * lin(cell.bg.b);
        }
    auto back = [&](double v) {
        return static_cast<std::uint8_t>(std::lround(255 * std::pow(v / (w * h), 1 / 2.2)));
    };
    return {back(sum[0]), back(sum[1]), back(sum[2])};
}

int distance(Rgb a, Rgb b) {
    int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return static_cast<int>(std::sqrt(dr * dr + dg * dg + db * db));
}

// Four bands side by side over sea (value 1) above and land (value 3) below,
// as the band sprites leave them: unchanged; exclusive-ored with 1 but for
// sparse dots; the same but for dots at every other pixel of every other
// line; exclusive-ored with 1 throughout.
PageBytes bandsPage() {
    PageBytes page{};
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            int v = y >= 100 ? 3 : 1;
            bool keep = false;
            switch (x / 80) {
                case 0:
                    keep = true;
                    break;
                case 1:
                    keep = (y % 4 == 1 && x % 4 == 1) || (y % 4 == 3 && x % 4 == 3);
                    break;
                case 2:
                    keep = y % 2 == 1 && x % 2 == 1;
                    break;
            }
            // Sparse: 1 in 8 on every other line, 1 in 16 in all.
            if (x / 80 == 1) keep = (y % 4 == 1 && x % 8 == 1) || (y % 4 == 3 && x % 8 == 5);
            put(page, x, y, keep ? v : v ^ 1);
        }
    return page;
}

// The closest pair, red with a sixteenth or a quarter of brown, is about 21
// apart on the page itself.
TEST(BlockPicture, BandsStayApartOverSeaAndLand) {
    PageBytes page = bandsPage();
    for (auto [cols, rows] : {std::pair{80, 25}, std::pair{160, 50}}) {
        for (CellParts kind : {CellParts::Quadrants, CellParts::Sextants}) {
            for (CellColours colours : {CellColours::Any, CellColours::PageColours}) {
                std::vector<ShownCell> cells =
                    renderCells(page, 1, 0, 0, cols, rows, kind, colours);
                for (int half = 0; half < 2; ++half) {
                    Rgb band[4];
                    for (int b = 0; b < 4; ++b)
                        band[b] = appearance(cells, cols, b * cols / 4 + cols / 16,
                                             half * rows / 2 + rows / 8, cols / 8, rows / 4, kind);
                    for (int a = 0; a < 4; ++a)
                        for (int b = a + 1; b < 4; ++b)
                            EXPECT_GE(distance(band[a], band[b]), 15)
                                << cols << "x" << rows << (half ? " land" : " sea")
                                << (kind == CellParts::Sextants ? " sextants" : " quadrants")
                                << (colours == CellColours::Any ? " any colours" : " page colours")
                                << ": bands " << a << " and " << b;
                }
            }
        }
    }
}

// At 320 x 100 every part of a cell is one pixel of the page (each of its
// two columns the same pixel column), so each cell is the choice for those
// pixels' colours, whichever way the cells are remembered; with the page's
// colours only, a cell of two colours is that same choice, and one of three
// shows two of them.
TEST(BlockPicture, CellsOfOnePixelPartsAreTheChoiceForTheirPixels) {
    const PageBytes page = bandsPage();
    for (CellColours colours : {CellColours::Any, CellColours::PageColours}) {
        for (CellParts kind : {CellParts::Quadrants, CellParts::Sextants}) {
            const int down = kind == CellParts::Sextants ? 3 : 2, rows = 100;
            const std::vector<ShownCell> cells =
                renderCells(page, 1, 0, 0, 320, rows, kind, colours);
            for (int row = 0; row < rows; row += 7) {
                for (int col = 0; col < 320; col += 3) {
                    std::vector<Rgb> parts;
                    for (int k = 0; k < down; ++k) {
                        const int y = (down * row + k) * kPageHeight / (down * rows);
                        const Rgb c =
                            kPcColours[graphicsPixelColour(1, pagePixel(page, 1, col, y), 0, 0) &
                                       15];
                        parts.insert(parts.end(), {c, c});
                    }
                    const ShownCell& cell = cells[static_cast<std::size_t>(row) * 320 + col];
                    const std::string where = "cell " + std::to_string(col) + "," +
                                              std::to_string(row) +
                                              (down == 3 ? " sextants" : " quadrants") +
                                              (colours == CellColours::Any ? "" : ", page colours");
                    std::vector<Rgb> distinct;
                    for (Rgb c : parts)
                        if (std::find(distinct.begin(), distinct.end(), c) == distinct.end())
                            distinct.push_back(c);
                    if (colours == CellColours::Any || distinct.size() <= 2) {
                        EXPECT_EQ(cell,
                                  cellForParts(parts, std::vector<int>(parts.size(), 1), kind))
                            << where;
                    } else {
                        for (Rgb shown : {cell.fg, cell.bg})
                            EXPECT_NE(std::find(distinct.begin(), distinct.end(), shown),
                                      distinct.end())
                                << where;
                    }
                }
            }
        }
    }
}

TEST(BlockPicture, TextReadsAsWords) {
    // Words with single blanks between follow one another in consecutive
    // cells from where they start, however many cells a page character
    // covers; a wider gap starts a new run where its text starts.
    for (int mode : {1, 2}) {
        HeadlessFrontEnd front;
        Console con(front);
        graphicsMode(con, mode);
        locate(con, 3, 5);
        printText(con, "Boston, MA", false);
        locate(con, 3, 17);
        printText(con, "Hz", false);
        Rgb ink = mode == 2 ? kWhite : kPcColours[6], paper = mode == 2 ? kBlack : kBlue;
        const int textCols = mode == 2 ? 80 : 40;
        for (const auto& size : {std::pair{80, 25}, std::pair{160, 50}, std::pair{120, 37}}) {
            const int cols = size.first, rows = size.second;
            std::vector<ShownCell> cells =
                renderCells(con.graphics, mode, 1, 0, cols, rows, CellParts::Quadrants);
            const std::string where = "mode " + std::to_string(mode) + " at " +
                                      std::to_string(cols) + "x" + std::to_string(rows);
            auto cellStart = [&](int textCol) {
                return (textCol * cols + textCols - 1) / textCols;
            };
            const int top = 2 * rows / 25;
            std::string row;
            for (int c = 0; c < cols; ++c) {
                const ShownCell& cell = cells[static_cast<std::size_t>(top) * cols + c];
                row += cell.glyph < 128 ? static_cast<char>(cell.glyph) : '#';
            }
            EXPECT_EQ(row.substr(cellStart(4), 11), "Boston, MA ") << where;
            EXPECT_EQ(row.substr(cellStart(16), 3), "Hz ") << where;
            EXPECT_EQ(cells[static_cast<std::size_t>(top) * cols + cellStart(4)],
                      (ShownCell{U'B', ink, paper}))
                << where;
            // The rest of the area the text covers is its background.
            for (int r = 0; r < rows; ++r)
                for (int c = cellStart(4) + 10; c < cellStart(14); ++c) {
                    const ShownCell& cell = cells[static_cast<std::size_t>(r) * cols + c];
                    if (r >= top && r < 3 * rows / 25) {
                        EXPECT_EQ(cell, (ShownCell{U' ', paper, paper})) << where << " " << c;
                    }
                }
        }
    }
}

TEST(BlockPicture, AreaKeepsThePageShape) {
    struct Case {
        int cols, rows, areaCols, areaRows;
    };
    const Case cases[] = {{80, 25, 80, 25},   {160, 50, 160, 50}, {200, 50, 160, 50},
                          {120, 60, 120, 37}, {80, 40, 80, 25},   {0, 10, 0, 0}};
    for (const Case& c : cases) {
        CellArea a = pictureArea(c.cols, c.rows);
        EXPECT_EQ(a.cols, c.areaCols) << c.cols << "x" << c.rows;
        EXPECT_EQ(a.rows, c.areaRows) << c.cols << "x" << c.rows;
    }
}

TEST(BlockPicture, TruecolorBytesSendOnlyWhatChanged) {
    const ShownCell red{U' ', kRed, kRed}, glyph{U'▗', kWhite, kBlue};
    std::vector<ShownCell> before = {red, red, red, red, red, red};
    // Blanks need no foreground.
    EXPECT_EQ(truecolorCells(before, {}, 3, 4, 10),
              "\x1b[5;11H\x1b[48;2;170;0;0m   "
              "\x1b[6;11H   ");
    std::vector<ShownCell> after = before;
    after[1] = glyph;
    after[2] = glyph;
    after[5] = red;
    EXPECT_EQ(truecolorCells(after, before, 3, 4, 10),
              "\x1b[5;12H\x1b[38;2;255;255;255m\x1b[48;2;0;0;170m▗▗");
    EXPECT_EQ(truecolorCells(after, after, 3, 0, 0), "");
}

TEST(BlockPicture, IndexedBytesSendEachColourChangeOnceAndOnlyWhereItShows) {
    const ShownCell red{U' ', kRed, kRed}, glyph{U'▗', kWhite, kBlue}, dim{U'▗', kWhite, kRed},
        full{U'█', kRed, kBlue};
    // Red and blue backgrounds come out the same here, as near colours may.
    const ColourBytes redBytes{"<r>", "<R>", ""}, glyphBytes{"<w>", "<R>", ""};
    auto colours = [&](Rgb fg, Rgb) -> const ColourBytes& {
        return fg == kRed ? redBytes : glyphBytes;
    };
    // A blank needs no foreground, a full block no background.
    const std::vector<ShownCell> before = {red, glyph, dim, red, full, red};
    EXPECT_EQ(cellsWithColours(before, {}, 3, 4, 10, colours),
              "\x1b[5;11H<R> <w>▗▗\x1b[6;11H <r>█ ");
    std::vector<ShownCell> after = before;
    after[2] = red;
    after[5] = glyph;
    EXPECT_EQ(cellsWithColours(after, before, 3, 0, 0, colours), "\x1b[1;3H<R> \x1b[2;3H<w>▗");
    EXPECT_EQ(cellsWithColours(after, after, 3, 0, 0, colours), "");
}

// On an 8-colour terminal a bright foreground is bold: it is set where a
// foreground shows, and ended by the reset, after which both colours go again.
TEST(BlockPicture, IndexedBytesSetAndEndTheAttributesABrightForegroundNeeds) {
    const ShownCell red{U' ', kRed, kRed}, bright{U'▗', kWhite, kRed}, plain{U'▗', kRed, kBlue};
    const ColourBytes redBytes{"<r>", "<R>", ""}, brightBytes{"<w>", "<R>", "<bold>"};
    auto colours = [&](Rgb fg, Rgb) -> const ColourBytes& {
        return fg == kRed ? redBytes : brightBytes;
    };
    // A blank between needs no attributes.
    const std::vector<ShownCell> cells = {bright, red, bright, plain};
    EXPECT_EQ(cellsWithColours(cells, {}, 4, 0, 0, colours, "<0>"),
              "\x1b[1;1H<bold><w><R>▗ ▗<0><r><R>▗");
}

TEST(BlockPicture, CachedCellsAreWorkedOutAgainOnlyForAChange) {
    PageBytes page{};
    page[100] = 0x5A;
    BlockPageCache cache;
    bool changed = false;
    auto cells = [&](int cols, int mode) {
        return cachedCells(cache, page, mode, 1, 0, cols, cols * 25 / 80, CellParts::Quadrants,
                           CellColours::PageColours, changed);
    };
    EXPECT_EQ(cells(80, 1),
              renderCells(page, 1, 1, 0, 80, 25, CellParts::Quadrants, CellColours::PageColours));
    EXPECT_TRUE(changed);
    cells(80, 1);
    EXPECT_FALSE(changed);
    page[8000] = 0xFF;
    EXPECT_EQ(cells(80, 1),
              renderCells(page, 1, 1, 0, 80, 25, CellParts::Quadrants, CellColours::PageColours));
    EXPECT_TRUE(changed);
    EXPECT_EQ(cells(160, 1).size(), 160u * 50u);
    EXPECT_TRUE(changed);
    cells(160, 2);
    EXPECT_TRUE(changed);
}

}  // namespace
}  // namespace tarvel
