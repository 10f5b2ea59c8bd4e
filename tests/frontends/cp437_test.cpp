// The code page 437 table and its UTF-8 form.
#include "console/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace tarvel {
namespace {

// Checks how code page bytes become Unicode glyphs and how strings of them become UTF-8. A table
// pins sample glyphs, a sweep looks for control codes and repeats, and the last test takes whole
// strings through the conversion before trying the encoder alone.
TEST(Cp437, KnownGlyphs) {
    struct Case {
        std::uint8_t byte;
        char32_t glyph;
    };
    const Case cases[] = {
        {0x00, U' '}, {0x01, U'☺'}, {0x03, U'♥'}, {0x10, U'►'}, {0x1A, U'→'}, {0x1F, U'▼'},
        {0x20, U' '}, {0x41, U'A'}, {0x7E, U'~'}, {0x7F, U'⌂'}, {0x80, U'Ç'}, {0x82, U'é'},
        {0x9B, U'¢'}, {0x9E, U'₧'}, {0xA8, U'¿'}, {0xB0, U'░'}, {0xB3, U'│'}, {0xBA, U'║'},
        {0xBB, U'╗'}, {0xBC, U'╝'}, {0xC4, U'─'}, {0xC8, U'╚'}, {0xC9, U'╔'}, {0xCD, U'═'},
        {0xDB, U'█'}, {0xE1, U'ß'}, {0xE6, U'µ'}, {0xF8, U'°'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cp437ToUnicode(c.byte), c.glyph) << "byte " << int(c.byte);
}

TEST(Cp437, EveryByteFromOneUpHasItsOwnGlyph) {
    std::set<char32_t> seen;
    // Starts at 1 because byte 0 shares the space glyph with 0x20, so the insert at 0x20 would
    // fail.
    for (int b = 1; b < 256; ++b) {
        char32_t g = cp437ToUnicode(static_cast<std::uint8_t>(b));
        EXPECT_GE(g, 32u) << "byte " << b << " would reach the terminal as a control code";
        EXPECT_TRUE(seen.insert(g).second) << "byte " << b << " repeats a glyph";
    }
}

TEST(Cp437, Utf8) {
    EXPECT_EQ(cp437ToUtf8("A\xC9\xCD\xBB"), "A╔═╗");
    // The explicit length keeps the leading zero byte; a plain literal would end there and give an
    // empty string.
    EXPECT_EQ(cp437ToUtf8(std::string("\x00\x01", 2)), " ☺");
    std::string out;
    appendUtf8(out, U'\U0001FB00');
    EXPECT_EQ(out, "\xF0\x9F\xAC\x80");
    out.clear();
    appendUtf8(out, 0xD800);  // a lone surrogate is no character
    EXPECT_EQ(out, "�");
}

}  // namespace
}  // namespace tarvel
