// The graphics page in quadrant blocks: pixel addressing in both modes, map
// colours, and the glyph and two colours chosen for a cell.
#include "frontends/terminal/block_picture.h"

#include <gtest/gtest.h>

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

QuarterCounts quarters(std::array<int, 4> colour, int pixels = 8) {
    QuarterCounts q{};
    for (int i = 0; i < 4; ++i) q[i][colour[i]] = pixels;
    return q;
}

TEST(BlockPicture, CellChoice) {
    struct Case {
        const char* what;
        QuarterCounts counts;
        BlockCell cell;
    };
    QuarterCounts thinLine = quarters({1, 1, 1, 1});
    thinLine[0][1] = 4, thinLine[0][15] = 4;  // half of the upper left quarter
    QuarterCounts rowLine = quarters({0, 0, 0, 0});
    rowLine[2][0] = 6, rowLine[2][14] = 2, rowLine[3][0] = 7, rowLine[3][14] = 1;
    QuarterCounts three = quarters({1, 1, 2, 2});
    three[3] = {};
    three[3][9] = 8;  // a third colour nearest blue joins the blue half
    const Case cases[] = {
        {"one colour", quarters({4, 4, 4, 4}), {U' ', 4, 4}},
        {"upper half", quarters({2, 2, 0, 0}), {U'▀', 2, 0}},
        {"left half", quarters({6, 0, 6, 0}), {U'▌', 6, 0}},
        {"one quarter", quarters({0, 0, 0, 3}), {U'▗', 3, 0}},
        {"three quarters shown as one", quarters({5, 5, 5, 1}), {U'▗', 1, 5}},
        {"diagonal", quarters({7, 0, 0, 7}), {U'▚', 7, 0}},
        {"even split shows the rarer colour", thinLine, {U'▘', 15, 1}},
        {"a quarter of a quarter is enough, less is not", rowLine, {U'▖', 14, 0}},
        {"third colour goes to the nearer", three, {U'▖', 2, 1}},
    };
    for (const Case& c : cases) {
        BlockCell got = blockCellFor(c.counts);
        EXPECT_EQ(got, c.cell) << c.what << ": got U+" << std::hex << unsigned(got.glyph)
                               << std::dec << " " << got.fg << "/" << got.bg;
    }
}

TEST(BlockPicture, WholePageAtEightyByTwentyFive) {
    // Mode 1: left half of the page colour 2 (red in palette 0), the right
    // half background; a horizontal band of colour 1 on lines 100-107.
    PageBytes page{};
    for (int y = 0; y < 200; ++y) {
        int line = (y % 2 == 0) ? (y / 2) * 80 : 8192 + (y - 1) / 2 * 80;
        for (int b = 0; b < 40; ++b) page[line + b] = 0xAA;
        if (y >= 100 && y < 108)
            for (int b = 40; b < 80; ++b) page[line + b] = 0x55;
    }
    std::vector<BlockCell> cells = renderBlocks(page, 1, 1, 0, 80, 25);
    ASSERT_EQ(cells.size(), 80u * 25u);
    EXPECT_EQ(cells[0], (BlockCell{U' ', 4, 4}));
    EXPECT_EQ(cells[79], (BlockCell{U' ', 1, 1}));
    // 8 page lines per cell: lines 96-103 hold the band in their lower half,
    // lines 104-111 in their upper half.
    EXPECT_EQ(cells[12 * 80 + 60], (BlockCell{U'▄', 2, 1}));
    EXPECT_EQ(cells[13 * 80 + 60], (BlockCell{U'▀', 2, 1}));
    EXPECT_EQ(cells[12 * 80 + 20], (BlockCell{U' ', 4, 4}));
}

TEST(BlockPicture, OneByOnePixelsInALargeTerminal) {
    // 640 x 200 in 320 x 100 cells: each quarter is one pixel.
    PageBytes page{};
    page[0] = 0b1001'0000;     // line 0: pixels 0 and 3
    page[8192] = 0b0000'1000;  // line 1: pixel 4
    std::vector<BlockCell> cells = renderBlocks(page, 2, 0, 0, 320, 100);
    ASSERT_EQ(cells.size(), 320u * 100u);
    EXPECT_EQ(cells[0], (BlockCell{U'▘', 15, 0}));
    EXPECT_EQ(cells[1], (BlockCell{U'▝', 15, 0}));
    EXPECT_EQ(cells[2], (BlockCell{U'▖', 15, 0}));
    EXPECT_EQ(cells[3], (BlockCell{U' ', 0, 0}));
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

}  // namespace
}  // namespace tarvel
