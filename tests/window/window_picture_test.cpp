// The window's picture of the pages and where it sits in the window.
#include "frontends/window/window_picture.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/graphics_text.h"
#include "console/screen_shape.h"
#include "frontends/headless/headless.h"

namespace tarvel {
namespace {

TEST(WindowPicture, RowsAtTheFourThreeShapeOrDoubled) {
    HeadlessFrontEnd front;
    Console con(front);
    graphicsMode(con, 1);
    setMapColours(con, 1, 0);
    // A distinct pattern per page row, so any wrong row shows.
    for (int y = 0; y < kPageRows; ++y)
        for (int x = 0; x < 320; ++x) setPixel(con, x, y, (x + y) % 4);
    const std::vector<std::uint8_t> page = shownPage(con);
    ASSERT_EQ(page.size(), 640u * kPageRows);
    // Row 0: the background (blue), then green, red, brown, each two across.
    const std::vector<std::uint8_t> row0(page.begin(), page.begin() + 8);
    EXPECT_EQ(row0, (std::vector<std::uint8_t>{1, 1, 2, 2, 4, 4, 6, 6}));
    for (int height : {kFourThreeHeight, kDoubledHeight}) {
        WindowPicture pic = windowPicture(con, height);
        ASSERT_EQ(pic.colours.size(), 640u * static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y) {
            const int from = height == kDoubledHeight ? y / 2 : pageRowAt(y, height);
            ASSERT_TRUE(std::equal(&pic.colours[static_cast<std::size_t>(y) * 640],
                                   &pic.colours[static_cast<std::size_t>(y + 1) * 640],
                                   &page[static_cast<std::size_t>(from) * 640]))
                << height << " row " << y;
        }
    }
}

TEST(WindowPicture, TextCellsInTheFontAndTheirColours) {
    HeadlessFrontEnd front;
    Console con(front);
    textMode(con);
    setColours(con, 14, 4);
    locate(con, 3, 5);
    printText(con, "A\xDB", false);
    const std::vector<std::uint8_t> page = shownPage(con);
    const auto& a = glyph('A');
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const std::size_t at = static_cast<std::size_t>(16 + y) * 640 + 32 + x;
            EXPECT_EQ(page[at], (a[static_cast<std::size_t>(y)] & (0x80 >> x)) ? 14 : 4);
            EXPECT_EQ(page[at + 8], 14);  // the full block
            EXPECT_EQ(page[at + 16], 0);  // blank, in the page's first colours
        }
}

TEST(WindowPicture, WholeFactorsCentredInTheWindow) {
    struct Case {
        int areaW, areaH, picW, picH;
        Placement want;
    };
    const Case cases[] = {
        {640, 480, 640, 480, {0, 0, 640, 480}},
        {1920, 1080, 640, 480, {320, 60, 1280, 960}},  // 2 fits down, 3 across
        {1300, 2000, 640, 400, {10, 600, 1280, 800}},  // letterboxed above and below
        {2560, 1600, 640, 400, {0, 0, 2560, 1600}},    // a high-DPI screen: 4
        {500, 300, 640, 480, {-70, -90, 640, 480}},    // never below 1
    };
    for (const Case& c : cases) {
        Placement p = placeScaled(c.areaW, c.areaH, c.picW, c.picH);
        EXPECT_EQ(std::tie(p.x, p.y, p.width, p.height),
                  std::tie(c.want.x, c.want.y, c.want.width, c.want.height))
            << c.areaW << "x" << c.areaH;
    }
}

}  // namespace
}  // namespace tarvel
