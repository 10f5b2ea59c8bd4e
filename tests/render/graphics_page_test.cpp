// The graphics page: pixel addresses in both modes, boxes, the tiled fill,
// captured images pasted by OR and XOR, and characters drawn in the font.
#include <gtest/gtest.h>

#include <set>

#include "console/console.h"
#include "console/graphics_text.h"
#include "frontends/headless/headless.h"
#include "render_testing.h"

namespace tarvel {
namespace {

// On a page that starts clear, a count of 1 shows that a write set its own byte and no other,
// which reading the expected byte alone would not show.
int nonZeroBytes(const Console& con) {
    int n = 0;
    for (auto b : con.graphics) n += b != 0;
    return n;
}

TEST(GraphicsPage, EachPixelLivesInItsByteAndBits) {
    struct Case {
        int mode, x, y, value;
        std::size_t byte;
        std::uint8_t expected;
    };
    // A line takes 80 bytes; even lines start at byte 0 and odd ones at 8192. Mode 1 packs four
    // two-bit pixels in a byte, mode 2 eight one-bit pixels, the leftmost in the high bits. Mode 1
    // at x 8, y 2: the second even line begins at 80 and 8 / 4 adds 2, giving byte 82, where value
    // 3 in the first of the four places is 0xC0.
    const Case cases[] = {
        {1, 0, 0, 3, 0, 0xC0},          {1, 1, 0, 1, 0, 0x10},
        {1, 2, 0, 2, 0, 0x08},          {1, 3, 0, 3, 0, 0x03},
        {1, 4, 0, 1, 1, 0x40},          {1, 0, 1, 2, 8192, 0x80},
        {1, 319, 199, 1, 16191, 0x01},  {1, 8, 2, 3, 82, 0xC0},
        {2, 0, 0, 1, 0, 0x80},          {2, 7, 0, 1, 0, 0x01},
        {2, 8, 0, 1, 1, 0x80},          {2, 639, 198, 1, 7999, 0x01},
        {2, 13, 3, 1, 8193 + 80, 0x04}, {2, 0, 199, 1, 8192 + 99 * 80, 0x80},
    };
    for (const Case& c : cases) {
        // A new console for each case, or pixels of earlier cases would spoil the count of
        // non-zero bytes.
        HeadlessFrontEnd fe;
        Console con(fe);
        graphicsMode(con, c.mode);
        setPixel(con, c.x, c.y, c.value);
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " x " << c.x << " y " << c.y);
        EXPECT_EQ(con.graphics[c.byte], c.expected);
        EXPECT_EQ(nonZeroBytes(con), 1);
        EXPECT_EQ(pixelAt(con, c.x, c.y), c.value);
    }
}

TEST(GraphicsPage, OutsideThePageReadsZeroAndWritesNothing) {
    HeadlessFrontEnd fe;
    Console con(fe);
    graphicsMode(con, 1);
    // One step past each edge of the 320 by 200 page. Only the first pair spells out its type; the
    // braces after it are converted to that type.
    for (auto [x, y] : {std::pair{-1, 0}, {320, 0}, {0, 200}, {0, -1}}) {
        setPixel(con, x, y, 3);
        EXPECT_EQ(pixelAt(con, x, y), 0);
    }
    fillBox(con, -50, -50, 400, 300, 2);  // clipped to the page
    EXPECT_EQ(pixelAt(con, 319, 199), 2);
    EXPECT_EQ(pixelAt(con, 0, 0), 2);
}

TEST(GraphicsPage, ModeSelectionClearsThePageAndCountsAsAChange) {
    HeadlessFrontEnd fe;
    Console con(fe);
    // No byte starts at zero, so a page left partly uncleared shows in the count below.
    con.graphics.fill(0xAA);
    con.row = 5;
    auto before = con.generation;
    graphicsMode(con, 2);
    EXPECT_EQ(con.mode, 2);
    EXPECT_EQ(nonZeroBytes(con), 0);
    EXPECT_EQ(con.row, 1);
    EXPECT_EQ(con.col, 1);
    EXPECT_GT(con.generation, before);
    // A character is 8 pixels wide: 640 / 8 is 80 columns in mode 2, 320 / 8 is 40 in mode 1.
    EXPECT_EQ(graphicsColumns(con), 80);
    graphicsMode(con, 1);
    EXPECT_EQ(graphicsColumns(con), 40);
    before = con.generation;
    setPixel(con, 1, 1, 1);
    EXPECT_GT(con.generation, before);
}

TEST(GraphicsPage, BoxesIncludeTheirCorners) {
    HeadlessFrontEnd fe;
    Console con(fe);
    graphicsMode(con, 1);
    outlineBox(con, 29, 9, 20, 0, 3);  // corners given in reverse
    for (int x = 20; x <= 29; ++x) {
        EXPECT_EQ(pixelAt(con, x, 0), 3);
        EXPECT_EQ(pixelAt(con, x, 9), 3);
    }
    for (int y = 0; y <= 9; ++y) {
        EXPECT_EQ(pixelAt(con, 20, y), 3);
        EXPECT_EQ(pixelAt(con, 29, y), 3);
    }
    // One point just inside the outline and one beyond each side: the box is hollow and no wider
    // than its corners.
    EXPECT_EQ(pixelAt(con, 21, 1), 0);
    EXPECT_EQ(pixelAt(con, 19, 0), 0);
    EXPECT_EQ(pixelAt(con, 30, 9), 0);
    fillBox(con, 0, 0, 9, 9, 1);
    // The scan reaches two pixels past the box, so a row too many changes the count as surely as
    // one too few. Corners 0 and 9 are both included: 10 * 10 = 100.
    int lit = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) lit += pixelAt(con, x, y) == 1;
    EXPECT_EQ(lit, 100);
}

TEST(GraphicsPage, TileFillStaysInsideTheBoundaryAndFollowsPageBytes) {
    HeadlessFrontEnd fe;
    Console con(fe);
    graphicsMode(con, 2);
    outlineBox(con, 100, 50, 131, 60, 1);
    tileFill(con, 110, 55, {0xFF, 0x81}, 1);
    for (int y = 51; y <= 59; ++y) {
        for (int x = 101; x <= 130; ++x) {
            // The pattern byte is chosen by the page line and its bits by the place in the page
            // byte, not by distance from the seed or the box. Even lines take 0xFF; odd lines take
            // 0x81, which lights the first and last pixel of each byte, such as x 103 and 104.
            int expected = (y % 2 == 0) ? 1 : ((x % 8 == 0 || x % 8 == 7) ? 1 : 0);
            ASSERT_EQ(pixelAt(con, x, y), expected) << x << "," << y;
        }
    }
    EXPECT_EQ(pixelAt(con, 99, 55), 0);
    EXPECT_EQ(pixelAt(con, 132, 55), 0);
    EXPECT_EQ(pixelAt(con, 110, 49), 0);
    // Starting on the boundary fills nothing.
    auto page = con.graphics;
    tileFill(con, 100, 50, {0xFF}, 1);
    EXPECT_EQ(con.graphics, page);
}

TEST(GraphicsPage, CaptureAndPasteCombineByOrAndXor) {
    HeadlessFrontEnd fe;
    Console con(fe);
    graphicsMode(con, 1);
    setPixel(con, 10, 10, 1);
    setPixel(con, 11, 10, 2);
    setPixel(con, 12, 11, 3);
    Image img = captureImage(con, 10, 10, 13, 11);
    EXPECT_EQ(img.widthBits, 8);
    EXPECT_EQ(img.height, 2);
    ASSERT_EQ(img.rows.size(), 2u);
    // Pixels 1, 2, 0, 0 become 01 10 00 00, which is 0x60, and 0, 0, 3, 0 become 0x0C. Column 10
    // is not the start of a page byte, so the capture has to shift the bits to the left end.
    EXPECT_EQ(img.rows[0], 0x60);
    EXPECT_EQ(img.rows[1], 0x0C);

    fillBox(con, 50, 50, 53, 51, 2);
    pasteImage(con, 50, 50, img, Combine::Or);
    // Over a box of 2: 2 | 1 = 3, 2 | 2 = 2, 2 | 3 = 3 and 2 | 0 = 2. A second OR therefore
    // changes nothing.
    EXPECT_EQ(pixelAt(con, 50, 50), 3);
    EXPECT_EQ(pixelAt(con, 51, 50), 2);
    EXPECT_EQ(pixelAt(con, 52, 51), 3);
    EXPECT_EQ(pixelAt(con, 53, 51), 2);
    auto afterOr = con.graphics;
    pasteImage(con, 50, 50, img, Combine::Or);
    EXPECT_EQ(con.graphics, afterOr);

    auto page = con.graphics;
    pasteImage(con, 50, 50, img, Combine::Xor);
    // From the page left by OR: 3 ^ 1 = 2, 2 ^ 2 = 0, 3 ^ 3 = 0 and 2 ^ 0 = 2. The same XOR again
    // brings the page back.
    EXPECT_EQ(pixelAt(con, 50, 50), 2);
    EXPECT_EQ(pixelAt(con, 51, 50), 0);
    EXPECT_EQ(pixelAt(con, 52, 51), 0);
    EXPECT_EQ(pixelAt(con, 53, 51), 2);
    pasteImage(con, 50, 50, img, Combine::Xor);
    EXPECT_EQ(con.graphics, page);

    // Partly off the page: the visible part only, nothing else.
    pasteImage(con, 318, 199, img, Combine::Or);
    pasteImage(con, -2, -1, img, Combine::Or);
    EXPECT_EQ(pixelAt(con, 318, 199), 1);
    // Two columns and one row are cut off, so the image's pixel at column 2, row 1, the one of
    // value 3, lands on the page's corner.
    EXPECT_EQ(pixelAt(con, 0, 0), 3);
}

TEST(GraphicsPage, AnImageKeepsItsBytesInTheOtherMode) {
    HeadlessFrontEnd fe;
    Console con(fe);
    graphicsMode(con, 2);
    // Every third pixel gives the two bytes different patterns, 0x92 and 0x49, so swapped bytes
    // would show.
    for (int x = 0; x < 16; x += 3) setPixel(con, x, 0, 1);
    Image img = captureImage(con, 0, 0, 15, 0);
    EXPECT_EQ(img.widthBits, 16);
    graphicsMode(con, 1);
    pasteImage(con, 8, 4, img, Combine::Or);  // x 8 is byte 2 of line 4
    std::size_t at = 2 * 80 + 2;
    EXPECT_EQ(con.graphics[at], img.rows[0]);
    EXPECT_EQ(con.graphics[at + 1], img.rows[1]);
}

TEST(Font, PrintableCodesHaveDistinctGlyphs) {
    std::set<std::array<std::uint8_t, 8>> seen;
    for (int code = 32; code <= 126; ++code) {
        const auto& g = glyph(static_cast<std::uint8_t>(code));
        bool blank = g == std::array<std::uint8_t, 8>{};
        EXPECT_EQ(blank, code == 32) << "code " << code;
        // The insertion reports false when an equal glyph is already in the set.
        EXPECT_TRUE(seen.insert(g).second) << "code " << code << " repeats another glyph";
    }
    EXPECT_EQ(glyph(200), (std::array<std::uint8_t, 8>{}));
}

TEST(Font, CharactersAreDrawnWholeInTheTextColour) {
    HeadlessFrontEnd fe;
    Console con(fe);
    graphicsMode(con, 2);
    // A fully lit page shows that the clear bits of the glyph are written too, not only the set
    // ones.
    con.graphics.fill(0xFF);
    drawGraphicsChar(con, 2, 3, 'A');
    const auto& g = glyph('A');
    for (int r = 0; r < 8; ++r) {
        int y = 8 + r;
        std::size_t line = (y % 2 == 0 ? 0 : 8192) + static_cast<std::size_t>(y / 2) * 80;
        EXPECT_EQ(con.graphics[line + 2], g[static_cast<std::size_t>(r)]);
        EXPECT_EQ(con.graphics[line + 1], 0xFF);
        EXPECT_EQ(con.graphics[line + 3], 0xFF);
    }
    graphicsMode(con, 1);
    con.graphics.fill(0x55);  // every pixel 1
    // The two characters fill the last two cells of the bottom row, right up to the page's corner.
    locate(con, 25, 39);
    printText(con, "Hz", false);
    EXPECT_EQ(testing::textOnPage(con, 25, 39, 2), "Hz");
    EXPECT_EQ(pixelAt(con, 37 * 8 + 7, 24 * 8), 1);  // the cell before is untouched
    drawGraphicsChar(con, 26, 1, 'X');               // off the page: nothing
    drawGraphicsChar(con, 1, 41, 'X');
    EXPECT_EQ(pixelAt(con, 0, 199), 1);
}

}  // namespace
}  // namespace tarvel
