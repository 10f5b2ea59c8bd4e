// Pictures for terminals that show them: capability replies as terminals send
// them, placement, and both encodings decoded back to the page's pixels.
#include "frontends/terminal/terminal_pictures.h"

#include <gtest/gtest.h>
#include <sixel/sixel.h>
#include <zlib.h>

#include <cstdlib>

#include "frontends/common/block_picture.h"
#include "frontends/terminal/terminal_colours.h"

namespace tarvel {
namespace {

TEST(PictureReplies, RecordedTerminals) {
    struct Case {
        const char* what;
        std::string replies;
        bool complete, sixel, kitty;
        int cellWidth, cellHeight;
    };
    // The replies count as complete once well-formed device attributes have come, whatever else is
    // there: kitty's OK sets kitty even when cut short, but completes nothing. The cell size is
    // sent height first, so 6;17;9t is a cell 9 wide and 17 high. A 4 means sixel only after the
    // first attribute, which is the terminal's class.
    const Case cases[] = {
        {"xterm with sixel", "\x1b[6;17;9t\x1b[?63;1;2;4;6;9;15;16;22;28c", true, true, false, 9,
         17},
        {"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?62;c", true, false, true, 10, 20},
        {"kitty refusing", "\x1b_Gi=31;ENOTSUPPORTED:x\x1b\\\x1b[?62;c", true, false, false, 0, 0},
        {"wezterm, both", "\x1b_Gi=31;OK\x1b\\\x1b[6;16;8t\x1b[?65;4;6;18;22c", true, true, true, 8,
         16},
        {"neither (multiplexer)", "\x1b[?1;2c", true, false, false, 0, 0},
        {"VT100 class 4 is no sixel", "\x1b[?4;2c", true, false, false, 0, 0},
        {"no reply", "", false, false, false, 0, 0},
        {"cut short", "\x1b_Gi=31;OK\x1b\\\x1b[?62;4", false, false, true, 0, 0},
        {"garbage", "\x1b[?x;4c\x1b[6;;t", false, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pictureRepliesComplete(c.replies), c.complete) << c.what;
        PictureSupport s = parsePictureReplies(c.replies);
        EXPECT_EQ(s.sixel, c.sixel) << c.what;
        EXPECT_EQ(s.kitty, c.kitty) << c.what;
        EXPECT_EQ(s.cellWidth, c.cellWidth) << c.what;
        EXPECT_EQ(s.cellHeight, c.cellHeight) << c.what;
    }
    // With no protocol and no cell size known, the default is block glyphs.
    EXPECT_FALSE(PictureSupport{}.usable());
    // A sixel terminal's limits: its own answer, else a safe size.
    const std::string da = "\x1b[?63;4c";
    EXPECT_EQ(parsePictureReplies(da).maxWidth, kSafeSixelSize);
    // The first reply gives the colour registers, the second the largest width and height. The 0
    // before the values says that the query succeeded; the 3 further down is a refusal.
    PictureSupport told =
        parsePictureReplies("\x1b[?1;0;256S\x1b[?2;0;2000;1500S\x1b[6;17;9t" + da);
    EXPECT_EQ(told.maxWidth, 2000);
    EXPECT_EQ(told.maxHeight, 1500);
    EXPECT_EQ(told.colourRegisters, 256);
    EXPECT_TRUE(told.usable());
    // Refused queries leave the safe size; too small a limit or too few
    // colours mean block glyphs.
    EXPECT_EQ(parsePictureReplies("\x1b[?2;3;0S" + da).maxHeight, kSafeSixelSize);
    EXPECT_FALSE(parsePictureReplies("\x1b[?2;0;600;400S\x1b[6;17;9t" + da).usable());
    EXPECT_FALSE(parsePictureReplies("\x1b[?1;0;8S\x1b[6;17;9t" + da).usable());
    // A protocol is not enough without the cell size in pixels, from which the placement is worked
    // out. With 8 x 16 added, the default limits are good enough.
    EXPECT_FALSE((PictureSupport{true, false, 0, 0}.usable()));
    EXPECT_TRUE((PictureSupport{true, false, 8, 16}.usable()));
}

TEST(PicturePlacement, LargestCentredArea) {
    struct Case {
        int cols, rows, cw, ch;
        PicturePlacement want;
        // A limit of 0 is no limit, as the cases at 1280 x 800 show.
        int limit = 0;
    };
    // The last row is left free and the rest is centred, rounding down. For 200 x 60 cells of 10 x
    // 20 there are 2000 x 1180 pixels: three times 640 x 400 is too high, twice is 1280 x 800 or
    // 128 x 40 cells, so the column is (200 - 128) / 2 = 36 and the row (59 - 40) / 2 = 9. A cell
    // width of 0 gives an empty placement.
    const Case cases[] = {
        // 80 x 24 usable rows of 8 x 16: the picture at 1x, 640 x 400 in 80 x 25 cells
        // would need the last row, so it is scaled to 614 x 384.
        {80, 25, 8, 16, {614, 384, 1, 0, 77, 24}},
        {160, 52, 8, 16, {1280, 800, 0, 0, 160, 50}},
        {200, 60, 10, 20, {1280, 800, 36, 9, 128, 40}},
        {80, 25, 0, 16, {}},
        // Within a sixel limit of 1000 x 1000: the largest whole scale below it.
        {160, 52, 8, 16, {640, 400, 40, 13, 80, 25}, 1000},
        {300, 80, 10, 20, {1280, 800, 86, 19, 128, 40}, 1500},
    };
    for (const Case& c : cases) {
        PicturePlacement p = placePicture(c.cols, c.rows, c.cw, c.ch, c.limit, c.limit);
        EXPECT_EQ(p.width, c.want.width) << c.cols << "x" << c.rows;
        EXPECT_EQ(p.height, c.want.height) << c.cols << "x" << c.rows;
        EXPECT_EQ(p.col, c.want.col) << c.cols << "x" << c.rows;
        EXPECT_EQ(p.row, c.want.row) << c.cols << "x" << c.rows;
        EXPECT_EQ(p.cols, c.want.cols) << c.cols << "x" << c.rows;
        EXPECT_EQ(p.rows, c.want.rows) << c.cols << "x" << c.rows;
    }
}

// A mode 1 page with every pixel value in a pattern that differs per pixel.
PageBytes patternPage() {
    PageBytes page{};
    // As 37 is odd, 256 bytes in a row are all different before the pattern repeats, so a shifted
    // or swapped byte shows up.
    for (std::size_t i = 0; i < page.size(); ++i) page[i] = static_cast<std::uint8_t>(i * 37 + 11);
    return page;
}

TEST(PagePicture, SquarePixelsInBothModes) {
    PageBytes page = patternPage();
    Picture one = pagePicture(page, 1, 9, 1, 640, 400);
    Picture two = pagePicture(page, 2, 9, 1, 640, 400);
    ASSERT_EQ(one.pixels.size(), 640u * 400u);
    // Odd steps land on both the first and the second copy of doubled pixels without checking all
    // 256000.
    for (int y = 0; y < 400; y += 7) {
        for (int x = 0; x < 640; x += 3) {
            // Mode 1 is doubled both ways to fill 640 x 400, mode 2 only in height; hence x / 2
            // here and plain x below.
            ASSERT_EQ(one.pixels[y * 640 + x],
                      graphicsPixelColour(1, pagePixel(page, 1, x / 2, y / 2), 9, 1))
                << x << "," << y;
            ASSERT_EQ(two.pixels[y * 640 + x],
                      graphicsPixelColour(2, pagePixel(page, 2, x, y / 2), 9, 1))
                << x << "," << y;
        }
    }
    // Each pixel becomes a block of 2 x 2: the one at 5,13 must equal 2,6 of the smaller picture.
    Picture big = pagePicture(page, 1, 9, 1, 1280, 800);
    for (int y = 0; y < 800; y += 13)
        for (int x = 0; x < 1280; x += 5)
            ASSERT_EQ(big.pixels[y * 1280 + x], one.pixels[y / 2 * 640 + x / 2]) << x << "," << y;
}

TEST(PictureEncoding, SixelDecodesToThePagePixels) {
    PageBytes page = patternPage();
    Picture pic = pagePicture(page, 1, 1, 0, 640, 400);
    std::string sixel = encodeSixel(pic);
    ASSERT_FALSE(sixel.empty());
    EXPECT_EQ(sixel.substr(0, 2), "\x1bP");
    EXPECT_EQ(sixel.substr(sixel.size() - 2), "\x1b\\");

    unsigned char* pixels = nullptr;
    unsigned char* palette = nullptr;
    int width = 0, height = 0, colours = 0;
    // The decoder allocates both arrays and leaves them to the caller. The pixels are indexes into
    // the palette, which has three bytes for each colour.
    ASSERT_EQ(sixel_decode_raw(reinterpret_cast<unsigned char*>(sixel.data()),
                               static_cast<int>(sixel.size()), &pixels, &width, &height, &palette,
                               &colours, nullptr),
              SIXEL_OK);
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 400);
    // Mismatches are counted, so that a broken encoder gives one failure and not thousands.
    int wrong = 0;
    for (int i = 0; i < width * height; ++i) {
        const unsigned char* rgb = palette + static_cast<std::ptrdiff_t>(pixels[i]) * 3;
        Rgb want = pcColourRgb(pic.pixels[i]);
        // Sixel colours are given in percent: allow the rounding.
        if (std::abs(rgb[0] - want.r) > 3 || std::abs(rgb[1] - want.g) > 3 ||
            std::abs(rgb[2] - want.b) > 3)
            ++wrong;
    }
    EXPECT_EQ(wrong, 0);
    std::free(pixels);
    std::free(palette);
}

// Collects six bits per character and puts out a byte whenever eight are there. "TW" is 19 and 22:
// v becomes 19 * 64 + 22 = 1238 with 12 bits, and 1238 >> 4 is 77, the letter M, with four bits
// kept for the next. Bits left at the end are dropped.
std::vector<unsigned char> unbase64(std::string_view text) {
    auto digit = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        return c == '+' ? 62 : c == '/' ? 63 : -1;
    };
    std::vector<unsigned char> out;
    unsigned v = 0;
    int bits = 0;
    for (char c : text) {
        int d = digit(c);
        // Padding and anything else outside the alphabet is skipped without adding bits.
        if (d < 0) continue;
        // Bytes already put out stay in the upper bits of v; they are shifted off in time, and the
        // mask below hides them until then.
        v = (v << 6) | static_cast<unsigned>(d);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<unsigned char>((v >> bits) & 0xFF));
        }
    }
    return out;
}

TEST(PictureEncoding, KittyDecodesToThePagePixels) {
    PageBytes page = patternPage();
    Picture pic = pagePicture(page, 2, 0, 0, 640, 400);
    std::string kitty = encodeKitty(pic, 7);
    ASSERT_FALSE(kitty.empty());
    // Chunks: ESC _ G keys ; payload ESC \, more to come while m=1.
    std::string payload, firstKeys;
    std::size_t at = 0;
    int chunks = 0;
    bool last = false;
    while (at < kitty.size()) {
        // A chunk has to start right where the one before ended; stray bytes between them would be
        // printed as text by a terminal.
        ASSERT_EQ(kitty.compare(at, 3, "\x1b_G"), 0) << "chunk " << chunks;
        std::size_t semi = kitty.find(';', at);
        std::size_t end = kitty.find("\x1b\\", at);
        ASSERT_NE(semi, std::string::npos);
        ASSERT_NE(end, std::string::npos);
        std::string keys = kitty.substr(at + 3, semi - at - 3);
        if (chunks == 0) firstKeys = keys;
        ASSERT_FALSE(last) << "a chunk after the last";
        // Only m=0 marks the last chunk; one without the key is taken as having more to follow.
        last = keys.find("m=0") != std::string::npos;
        payload += kitty.substr(semi + 1, end - semi - 1);
        at = end + 2;
        ++chunks;
    }
    EXPECT_TRUE(last);
    // The picture is described by the first chunk alone: a=T sends and shows it at once, i is its
    // number, s and v are its size in pixels, and o=z says the data is zlib-compressed.
    EXPECT_NE(firstKeys.find("a=T"), std::string::npos);
    EXPECT_NE(firstKeys.find("i=7"), std::string::npos);
    EXPECT_NE(firstKeys.find("s=640"), std::string::npos);
    EXPECT_NE(firstKeys.find("v=400"), std::string::npos);
    EXPECT_NE(firstKeys.find("o=z"), std::string::npos);

    std::vector<unsigned char> packed = unbase64(payload);
    std::vector<unsigned char> rgb(std::size_t{640} * 400 * 3);
    // Goes in as the room in the buffer and comes back as the length unpacked: too much data fails
    // the call, too little the comparison after it.
    uLongf size = static_cast<uLongf>(rgb.size());
    ASSERT_EQ(uncompress(rgb.data(), &size, packed.data(), static_cast<uLong>(packed.size())),
              Z_OK);
    ASSERT_EQ(size, rgb.size());
    int wrong = 0;
    // Kitty gets full RGB bytes, so the colours must match exactly, unlike sixel's percentages.
    for (std::size_t i = 0; i < pic.pixels.size(); ++i) {
        Rgb want = pcColourRgb(pic.pixels[i]);
        if (rgb[i * 3] != want.r || rgb[i * 3 + 1] != want.g || rgb[i * 3 + 2] != want.b) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(kittyDelete(7), "\x1b_Ga=d,d=I,q=2,i=7\x1b\\");
}

}  // namespace
}  // namespace tarvel
