// Band sprites: their content in both modes, the drawings left on the page,
// the choice of band at the cutoffs and at 80 MHz, and the combining.
#include "render/band_sprites.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "frontends/headless/headless.h"
#include "tests/support/test_settings.h"

namespace tarvel {
namespace {

using Dots = std::set<std::pair<int, int>>;  // (row, column) of the lit pixels

Dots allOf(int width) {
    Dots d;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < width; ++c) d.insert({r, c});
    return d;
}

// Each entry lights all crossings of its rows and columns: {1, 5} with {0, 4} gives (1, 0), (1,
// 4), (5, 0) and (5, 4).
Dots listed(std::initializer_list<std::pair<std::initializer_list<int>, std::initializer_list<int>>>
                rowsAndColumns) {
    Dots d;
    for (const auto& [rows, cols] : rowsAndColumns)
        for (int r : rows)
            for (int c : cols) d.insert({r, c});
    return d;
}

// The pixels of an image read in the format of `mode`: value -> positions.
Dots litPixels(const Image& img, int mode, int value) {
    int bits = mode == 1 ? 2 : 1;
    int rowBytes = (img.widthBits + 7) / 8;
    Dots d;
    for (int r = 0; r < img.height; ++r)
        for (int c = 0; c < img.widthBits / bits; ++c) {
            int bit = c * bits;
            // The leftmost pixel is in the highest bits. In mode 1, pixel 1 has bit = 2 and is
            // shifted down by 8 - 2 - 2 = 4 before masking to two bits.
            int v = (img.rows[static_cast<std::size_t>(r) * rowBytes + bit / 8] >>
                     (8 - bits - bit % 8)) &
                    ((1 << bits) - 1);
            if (v == value) d.insert({r, c});
        }
    return d;
}

Settings settingsFor(float mode) {
    return testSettings({.displayMode = mode, .cutoff1 = 10, .cutoff2 = 20, .cutoff3 = 30});
}

TEST(BandSprites, FourColourSpritesMatchTheirTableAndStayOnThePage) {
    HeadlessFrontEnd fe;
    Console con(fe);
    Settings s = settingsFor(1);
    s.mapBackground = 9;
    s.mapPalette = 1;
    BandSprites sprites = buildBandSprites(con, s);
    EXPECT_EQ(con.mode, 1);
    EXPECT_EQ(con.mapBackground, 9);
    EXPECT_EQ(con.mapPalette, 1);
    EXPECT_EQ(sprites.mode, 1);
    const Dots expected[3] = {
        listed({{{1}, {3, 7}}, {{5}, {1, 5}}}),
        listed({{{1, 5}, {1, 3, 5, 7}}, {{3, 7}, {0, 2, 4, 6}}}),
        allOf(8),
    };
    const int left[3] = {41, 21, 1};
    for (int b = 0; b < 3; ++b) {
        const Image& img = sprites.band[static_cast<std::size_t>(b)];
        SCOPED_TRACE(::testing::Message() << "band " << b + 1);
        EXPECT_EQ(img.widthBits, 16);
        EXPECT_EQ(img.height, 8);
        EXPECT_EQ(litPixels(img, 1, 1), expected[b]);
        // Values 0 and 1 together fill 64 pixels, so no pixel of colour 2 or 3, such as the box
        // outline, got into the sprite.
        EXPECT_EQ(litPixels(img, 1, 1).size() + litPixels(img, 1, 0).size(), 64u);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                EXPECT_EQ(pixelAt(con, left[b] + c, 1 + r), expected[b].count({r, c}) ? 1 : 0);
    }
    // The outlines of the dot sprites' boxes are drawn in colour 3.
    EXPECT_EQ(pixelAt(con, 20, 0), 3);
    EXPECT_EQ(pixelAt(con, 49, 9), 3);
    EXPECT_EQ(pixelAt(con, 9, 9), 1);
}

TEST(BandSprites, TwoColourSpritesMatchTheirTableAndStayOnThePage) {
    HeadlessFrontEnd fe;
    Console con(fe);
    BandSprites sprites = buildBandSprites(con, settingsFor(2));
    EXPECT_EQ(con.mode, 2);
    const Dots expected[3] = {
        listed({{{1}, {0, 8}}, {{5}, {4, 12}}}),
        listed({{{1, 5}, {0, 4, 8, 12}}, {{3, 7}, {2, 6, 10, 14}}}),
        allOf(16),
    };
    const int left[3] = {41, 21, 0};
    // In this mode the solid sprite lies in the very corner of the page, the dotted ones one pixel
    // inside their boxes.
    const int top[3] = {1, 1, 0};
    for (int b = 0; b < 3; ++b) {
        const Image& img = sprites.band[static_cast<std::size_t>(b)];
        SCOPED_TRACE(::testing::Message() << "band " << b + 1);
        EXPECT_EQ(img.widthBits, 16);
        EXPECT_EQ(img.height, 8);
        EXPECT_EQ(litPixels(img, 2, 1), expected[b]);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 16; ++c)
                EXPECT_EQ(pixelAt(con, left[b] + c, top[b] + r), expected[b].count({r, c}) ? 1 : 0);
    }
    // With sprites 16 pixels wide, the box of band 2 ends at column 37 and that of band 1 starts
    // at 40.
    EXPECT_EQ(pixelAt(con, 37, 9), 1);
    EXPECT_EQ(pixelAt(con, 40, 0), 1);
}

// Which band a frequency gets, seen as the pixels a paste leaves on a blank page.
int bandPlotted(const Settings& s, const BandSprites& sprites, float f) {
    HeadlessFrontEnd fe;
    Console con(fe);
    graphicsMode(con, 2);
    plotCell(con, s, sprites, 300, 100, f);
    int lit = 0;
    for (int y = 96; y < 104; ++y)
        for (int x = 297; x < 313; ++x) lit += pixelAt(con, x, y);
    int total = 0;
    // In mode 2 a pixel is one bit, so the set bits of the page memory count its lit pixels,
    // wherever they are.
    for (auto b : con.graphics) total += __builtin_popcount(b);
    if (total != lit) return -1;  // pasted somewhere else
    // The counts come from the tables: 4 dots for band 1, 16 for band 2, and 8 x 16 = 128 for the
    // solid one.
    switch (lit) {
        case 0:
            return 0;
        case 4:
            return 1;
        case 16:
            return 2;
        case 128:
            return 3;
        default:
            return -2;
    }
}

TEST(BandSprites, StrictTestsAtTheCutoffsAndTheLimit) {
    HeadlessFrontEnd fe;
    Console builder(fe);
    Settings s = settingsFor(2);
    BandSprites sprites = buildBandSprites(builder, s);
    // The cutoffs are 10, 20 and 30, and a frequency equal to one belongs to the band below it.
    // Not a number fails the comparisons and gets no band.
    const std::pair<float, int> cases[] = {
        {5, 0},      {10, 0}, {10.01f, 1},  {20, 1},   {20.01f, 2},        {30, 2},
        {30.01f, 3}, {80, 3}, {80.001f, 0}, {1000, 0}, {std::nanf(""), 0},
    };
    for (auto [f, band] : cases) EXPECT_EQ(bandPlotted(s, sprites, f), band) << "f " << f;

    Settings reversed = s;  // not ascending: the first cutoff exceeded from the top decides
    reversed.cutoff3 = 5;
    reversed.cutoff2 = 20;
    reversed.cutoff1 = 30;
    // 25 is under the first cutoff, 30, but above the third, 5, and the third is tried first.
    EXPECT_EQ(bandPlotted(reversed, sprites, 25), 3);
    EXPECT_EQ(bandPlotted(reversed, sprites, 5), 0);
    Settings high = s;
    high.cutoff3 = 90;
    EXPECT_EQ(bandPlotted(high, sprites, 80), 2);
}

TEST(BandSprites, SolidCellTwiceRestoresThePictureAndDotsOnceAreEnough) {
    for (float mode : {1.0f, 2.0f}) {
        HeadlessFrontEnd fe;
        Console con(fe);
        Settings s = settingsFor(mode);
        BandSprites sprites = buildBandSprites(con, s);
        // Building leaves its drawings on the page; setting the mode again gives a blank page.
        graphicsMode(con, static_cast<int>(mode));
        for (int x = 0; x < 640; ++x)
            for (int y = 0; y < 40; ++y) setPixel(con, x, y, (x / 3 + y) % 4);
        auto picture = con.graphics;
        plotCell(con, s, sprites, 28, 20, 50);
        EXPECT_NE(con.graphics, picture);
        if (mode == 1) {  // XOR with the solid sprite flips the lowest bit
            EXPECT_EQ(pixelAt(con, 11, 16), ((11 / 3 + 16) % 4) ^ 1);
        }
        plotCell(con, s, sprites, 28, 20, 50);
        EXPECT_EQ(con.graphics, picture) << "mode " << mode;

        // 25 MHz is band 2, combined by or, so a repeat changes nothing.
        plotCell(con, s, sprites, 28, 20, 25);
        auto once = con.graphics;
        plotCell(con, s, sprites, 28, 20, 25);
        EXPECT_EQ(con.graphics, once);
        if (mode == 1) {  // OR sets the lowest bit of the dots: 0 -> 1, 2 -> 3
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < 8; ++c) {
                    int before = ((11 + c) / 3 + 16 + r) % 4;
                    int now = pixelAt(con, 11 + c, 16 + r);
                    EXPECT_TRUE(now == before || now == (before | 1));
                }
        }
    }
}

TEST(BandSprites, GridCellsTileTheMapWithoutGapsOrOverlaps) {
    struct Case {
        float mode;
        int left, right;
    };
    // The edges follow from the first and last cells: 12 - 3 = 9 and 620 - 3 + 15 = 632 in mode 2,
    // 12 / 2 - 3 = 3 and 620 / 2 - 3 + 7 = 314 in mode 1.
    for (Case c : {Case{2, 9, 632}, Case{1, 3, 314}}) {
        HeadlessFrontEnd fe;
        Console con(fe);
        Settings s = settingsFor(c.mode);
        BandSprites sprites = buildBandSprites(con, s);
        graphicsMode(con, static_cast<int>(c.mode));
        // Solid cells are combined by exclusive or, so a pixel covered twice would go back to 0
        // and show up just as a gap would.
        for (int y = 20; y <= 164; y += 8)
            for (int x = 12; x <= 620; x += 16) plotCell(con, s, sprites, x, y, 50);
        int width = c.mode == 1 ? 320 : 640;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < width; ++x) {
                bool cell = x >= c.left && x <= c.right && y >= 16 && y <= 167;
                ASSERT_EQ(pixelAt(con, x, y), cell ? 1 : 0)
                    << "mode " << c.mode << " " << x << "," << y;
            }
    }
}

TEST(BandSprites, OtherDisplayModesBuildAndPlotNothing) {
    HeadlessFrontEnd fe;
    Console con(fe);
    // The mode set here must come back unchanged, which shows that nothing was switched for a
    // display mode of 3.
    con.mode = 0;
    BandSprites sprites = buildBandSprites(con, settingsFor(3));
    EXPECT_EQ(sprites.mode, 0);
    EXPECT_EQ(con.mode, 0);
    for (const Image& img : sprites.band) EXPECT_TRUE(img.empty());
    graphicsMode(con, 1);
    plotCell(con, settingsFor(3), sprites, 300, 100, 50);
    plotCell(con, settingsFor(1), sprites, 300, 100, 50);  // empty sprites paste nothing
    for (auto b : con.graphics) ASSERT_EQ(b, 0);
}

TEST(BandSprites, SpritesOfTheOtherModeKeepTheirBytes) {
    HeadlessFrontEnd fe;
    Console con(fe);
    BandSprites twoColour = buildBandSprites(con, settingsFor(2));
    graphicsMode(con, 1);
    Settings now = settingsFor(1);
    plotCell(con, now, twoColour, 28, 20, 25);  // band 2 at (11, 16) in mode 1
    for (int r = 0; r < 8; ++r) {
        int y = 16 + r;
        // (11, y) is not byte aligned: compare the pixels read back as bytes.
        Image got = captureImage(con, 11, y, 18, y);
        // A sprite row is two bytes in both modes, so 16 one-bit pixels go down as 8 pixels of two
        // bits, with the same bytes because the page was blank.
        EXPECT_EQ(got.rows[0], twoColour.band[1].rows[static_cast<std::size_t>(r) * 2]);
        EXPECT_EQ(got.rows[1], twoColour.band[1].rows[static_cast<std::size_t>(r) * 2 + 1]);
    }
}

TEST(BandSprites, PastingAByteAtATimeMatchesPixelByPixel) {
    struct Case {
        float mode;
        int x, y;  // the cell's grid position
    };
    // Every bit offset, both banks, and cells cut by the top, bottom and right edges.
    const Case kCases[] = {
        {2, 12, 20}, {2, 13, 21}, {2, 14, 22},   {2, 15, 20},   {2, 16, 21},   {2, 17, 20},
        {2, 18, 21}, {2, 19, 20}, {2, 628, 100}, {2, 636, 3},   {2, 643, 197}, {1, 12, 20},
        {1, 14, 21}, {1, 16, 22}, {1, 18, 20},   {1, 626, 101}, {1, 636, 2},   {1, 640, 199},
    };
    for (const Case& c : kCases) {
        HeadlessFrontEnd fe;
        Console con(fe);
        Settings s = settingsFor(c.mode);
        BandSprites sprites = buildBandSprites(con, s);
        const int mode = static_cast<int>(c.mode);
        for (int band = 1; band <= 3; ++band) {
            graphicsMode(con, mode);
            // The factor 37 is odd, so any 256 bytes in a row all differ, and a byte pasted in the
            // wrong place stands out.
            for (std::size_t i = 0; i < con.graphics.size(); ++i)
                con.graphics[i] = static_cast<std::uint8_t>(i * 37 + 11);
            Console expected = con;
            // The reference repeats plotCell's placement: 3 pixels left of x in mode 2, and 3 left
            // of half of x in mode 1. In mode 2, x from 12 to 19 thus gives starts 9 to 16, all
            // eight bit offsets.
            const int px = mode == 2 ? c.x - 3 : c.x / 2 - 3;
            pasteImage(expected, px, c.y - 4, sprites.band[static_cast<std::size_t>(band - 1)],
                       band == 3 ? Combine::Xor : Combine::Or);
            const float mhz[] = {15.0f, 25.0f, 35.0f};
            plotCell(con, s, sprites, c.x, c.y, mhz[band - 1]);
            EXPECT_EQ(con.graphics, expected.graphics)
                << "mode " << mode << " at " << c.x << "," << c.y << " band " << band;
        }
    }
}

}  // namespace
}  // namespace tarvel

namespace tarvel {
namespace {

TEST(BandSprites, ARowOfCellsMatchesItsCellsOneByOne) {
    struct Case {
        float mode;        // of the settings and the page
        float spriteMode;  // the sprites were built for
        int firstX, stepX, y, cells;
    };
    // The map's grid, every bit offset of the first cell (and a first cell on
    // a word of the line), rows cut by the top and bottom edges in both banks,
    // cells past the right edge, more cells than fit a line, and rows that go
    // cell by cell (a sprite left of the page, cells that do not meet).
    const Case kCases[] = {
        {1, 1, 12, 16, 20, 39},  {1, 1, 14, 16, 21, 39},  {1, 1, 13, 16, 100, 39},
        {1, 1, 70, 16, 101, 20}, {1, 1, 12, 16, 0, 39},   {1, 1, 12, 16, 1, 39},
        {1, 1, 12, 16, 199, 39}, {1, 1, 12, 16, 202, 39}, {1, 1, 500, 16, 60, 39},
        {1, 1, 6, 16, 60, 45},   {1, 1, 0, 16, 60, 39},   {1, 1, 12, 20, 60, 39},
        {1, 2, 12, 16, 30, 39},  {2, 2, 12, 16, 20, 39},  {2, 2, 13, 16, 21, 39},
        {2, 2, 14, 16, 22, 39},  {2, 2, 15, 16, 23, 39},  {2, 2, 16, 16, 24, 39},
        {2, 2, 17, 16, 25, 39},  {2, 2, 18, 16, 26, 39},  {2, 2, 19, 16, 27, 39},
        {2, 2, 67, 16, 28, 39},  {2, 2, 12, 16, 2, 39},   {2, 2, 12, 16, 197, 39},
        {2, 2, 600, 16, 90, 10}, {2, 2, 3, 16, 90, 45},   {2, 2, 1, 16, 90, 39},
        {2, 2, 12, 8, 90, 39},   {2, 1, 12, 16, 40, 39},
    };
    // Every band, both sides of each cutoff, above 80 MHz and no number.
    const float kMhz[] = {15, 25, 35, 5, 10, 20, 30, 80, 80.5f, NAN, 35, 35, 15, 25, 0, 25, 15};
    for (const Case& c : kCases) {
        HeadlessFrontEnd fe;
        Console con(fe);
        const Settings s = settingsFor(c.mode);
        const BandSprites sprites = buildBandSprites(con, settingsFor(c.spriteMode));
        // Building has left the console in the sprites' mode, which may differ from the page's, so
        // the mode is set after it.
        graphicsMode(con, static_cast<int>(c.mode));
        for (std::size_t i = 0; i < con.graphics.size(); ++i)
            con.graphics[i] = static_cast<std::uint8_t>(i * 37 + 11);
        std::vector<float> mhz;
        mhz.reserve(static_cast<std::size_t>(c.cells));
        // Seventeen values repeat along the row, so 39 cells meet each at least twice, and
        // neighbours include equal bands, different bands and cells with nothing to paste.
        for (int k = 0; k < c.cells; ++k) mhz.push_back(kMhz[static_cast<std::size_t>(k) % 17]);
        Console expected = con;
        for (int k = 0; k < c.cells; ++k)
            plotCell(expected, s, sprites, c.firstX + k * c.stepX, c.y,
                     mhz[static_cast<std::size_t>(k)]);
        // If no cell changed the page, the comparison below would pass without testing anything,
        // so each case must reach the page.
        ASSERT_NE(expected.graphics, con.graphics);
        // With a step of 8 the 16-pixel cells overlap, and the exclusive or of solid cells must
        // still come out as if drawn in turn.
        plotCellRow(con, s, sprites, c.firstX, c.stepX, c.y, mhz);
        EXPECT_EQ(con.graphics, expected.graphics)
            << "mode " << c.mode << " sprites " << c.spriteMode << " from " << c.firstX << " by "
            << c.stepX << " at " << c.y;
    }
}

}  // namespace
}  // namespace tarvel
