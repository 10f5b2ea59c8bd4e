// Glyph recognition on the graphics page: text in both modes and in any of
// the page's colours is found, map pixels beside it are not taken for text.
#include "frontends/common/page_text.h"

#include <gtest/gtest.h>

#include <string>

#include "console/graphics_text.h"
#include "frontends/headless/headless.h"
#include "frontends/common/block_picture.h"

namespace tarvel {
namespace {

// Character ch at text cell (row, col), 0-based, in pixel value `ink` on `paper`.
void putChar(Console& con, int row, int col, std::uint8_t ch, int ink, int paper) {
    const auto& rows = glyph(ch);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            setPixel(con, col * 8 + x, row * 8 + y, (rows[y] >> (7 - x)) & 1 ? ink : paper);
}

std::string textAt(const std::vector<std::optional<PageChar>>& found, int cols, int row) {
    std::string out;
    for (int c = 0; c < cols; ++c) {
        const auto& f = found[static_cast<std::size_t>(row) * cols + c];
        out += f ? static_cast<char>(f->ch) : '.';
    }
    return out;
}

TEST(PageText, PrintedTextInBothModes) {
    for (int mode : {1, 2}) {
        HeadlessFrontEnd front;
        Console con(front);
        graphicsMode(con, mode);
        locate(con, 24, 3);
        printText(con, "7.0 MHz  Flux=150", false);
        std::vector<std::optional<PageChar>> found = findPageText(con.graphics, mode);
        int cols = mode == 2 ? 80 : 40;
        ASSERT_EQ(found.size(), static_cast<std::size_t>(cols) * 25);
        EXPECT_EQ(textAt(found, cols, 23).substr(0, 20), "..7.0.MHz..Flux=150.") << mode;
        int ink = mode == 2 ? 1 : 3;
        EXPECT_EQ(found[23 * cols + 2], (PageChar{'7', ink, 0})) << mode;
        // Nothing anywhere else.
        for (int r = 0; r < 25; ++r) {
            if (r == 23) continue;
            EXPECT_EQ(textAt(found, cols, r), std::string(cols, '.')) << r;
        }
    }
}

TEST(PageText, AnyColoursAndMapPixelsBeside) {
    HeadlessFrontEnd front;
    Console con(front);
    graphicsMode(con, 1);
    // A filled land area (value 3) with a coast line through it, and text
    // beside and on it in other colours.
    fillBox(con, 0, 0, 159, 63, 3);
    for (int x = 0; x < 160; ++x) setPixel(con, x, 20 + x / 10, 1);
    putChar(con, 2, 20, 'M', 2, 1);  // on sea colour, right beside the land
    putChar(con, 2, 21, 'H', 1, 2);
    putChar(con, 4, 5, 'z', 2, 3);  // on the land itself
    putChar(con, 4, 6, 'A', 0, 3);
    std::vector<std::optional<PageChar>> found = findPageText(con.graphics, 1);
    struct Case {
        int row, col;
        std::optional<PageChar> expected;
    };
    const Case cases[] = {
        {2, 20, PageChar{'M', 2, 1}}, {2, 21, PageChar{'H', 1, 2}},
        {4, 5, PageChar{'z', 2, 3}},  {4, 6, PageChar{'A', 0, 3}},
        {2, 19, std::nullopt},        {3, 10, std::nullopt},  // coast line
        {0, 0, std::nullopt},                                 // plain land
    };
    for (const Case& c : cases)
        EXPECT_EQ(found[static_cast<std::size_t>(c.row) * 40 + c.col], c.expected)
            << c.row << "," << c.col;
}

TEST(PageText, AMapWithoutTextHasNone) {
    HeadlessFrontEnd front;
    Console con(front);
    for (int mode : {1, 2}) {
        graphicsMode(con, mode);
        // Dots, stripes and checks such as the band fills and the world map have.
        int w = mode == 2 ? 640 : 320;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < w; ++x) {
                int zone = x * 4 / w;
                bool lit = zone == 0   ? (x % 4 == 1 && y % 4 == 1)
                           : zone == 1 ? (x + y) % 2 == 0
                           : zone == 2 ? y % 3 == 0
                                       : ((x / 3) ^ (y / 5)) % 3 == 0;
                setPixel(con, x, y, lit ? 1 : 0);
            }
        for (const auto& f : findPageText(con.graphics, mode)) EXPECT_FALSE(f) << "mode " << mode;
    }
}

}  // namespace
}  // namespace tarvel
