// Code page characters in character sets other than UTF-8.
#include "frontends/terminal/locale_glyphs.h"

#include <gtest/gtest.h>

#include "console/cp437.h"

namespace tarvel {
namespace {

TEST(LocaleGlyphs, Utf8IsLeftAsItIs) {
    for (const char* name : {"UTF-8", "utf8", "UTF8"}) EXPECT_TRUE(localeGlyphs(name).utf8) << name;
    for (const char* name : {"ANSI_X3.4-1968", "ISO-8859-1", "KOI8-R"})
        EXPECT_FALSE(localeGlyphs(name).utf8) << name;
}

TEST(LocaleGlyphs, EachCharacterAsTheSetHasIt) {
    struct Case {
        const char* codeset;
        std::uint8_t ch;
        NarrowGlyph shown;
    };
    const Case cases[] = {
        // The C locale's ASCII: lines and corners, double ones as single.
        {"ANSI_X3.4-1968", 0xC9, {U'l', true, "l"}},
        {"ANSI_X3.4-1968", 0xCD, {U'q', true, "q"}},
        {"ANSI_X3.4-1968", 0xBA, {U'x', true, "x"}},
        {"ANSI_X3.4-1968", 0xC5, {U'n', true, "n"}},
        {"ANSI_X3.4-1968", 0xD9, {U'j', true, "j"}},
        {"ANSI_X3.4-1968", 0xB1, {U'a', true, "a"}},
        {"ANSI_X3.4-1968", 0xF8, {U'f', true, "f"}},  // degree
        // Plain stand-ins for what neither has.
        {"ANSI_X3.4-1968", 0x82, {U'e', false, "e"}},
        {"ANSI_X3.4-1968", 0x9A, {U'U', false, "U"}},
        {"ANSI_X3.4-1968", 0xE6, {U'u', false, "u"}},
        {"ANSI_X3.4-1968", 0xAE, {U'<', false, "<"}},
        {"ANSI_X3.4-1968", 0xFF, {U' ', false, " "}},
        {"ANSI_X3.4-1968", 'A', {U'A', false, "A"}},
        {"ANSI_X3.4-1968", 0x00, {U' ', false, " "}},
        // Latin-1 has the letters and signs itself, not the lines.
        {"ISO-8859-1", 0x82, {U'é', false, "\xE9"}},
        {"ISO-8859-1", 0xF8, {U'°', false, "\xB0"}},
        {"ISO-8859-1", 0x9C, {U'£', false, "\xA3"}},
        {"ISO-8859-1", 0xC4, {U'q', true, "q"}},
        {"ISO-8859-1", 0xE3, {U'{', true, "{"}},  // pi
        // KOI8-R has the lines too.
        {"KOI8-R", 0xC4, {U'─', false, "\x80"}},
        // A set iconv does not know: stand-ins and lines.
        {"NO-SUCH-SET", 0x82, {U'e', false, "e"}},
        {"NO-SUCH-SET", 0xDA, {U'l', true, "l"}},
    };
    for (const Case& c : cases) {
        const NarrowGlyph g = localeGlyphs(c.codeset).cp437[c.ch];
        EXPECT_EQ(g.wide, c.shown.wide) << c.codeset << " " << int(c.ch);
        EXPECT_EQ(g.lineDrawing, c.shown.lineDrawing) << c.codeset << " " << int(c.ch);
        EXPECT_EQ(g.bytes, c.shown.bytes) << c.codeset << " " << int(c.ch);
    }
}

TEST(LocaleGlyphs, AsciiGetsOnlyPrintableAsciiOneColumnEach) {
    const LocaleGlyphs glyphs = localeGlyphs("ANSI_X3.4-1968");
    for (int ch = 0; ch < 256; ++ch) {
        const NarrowGlyph& g = glyphs.cp437[static_cast<std::size_t>(ch)];
        ASSERT_EQ(g.bytes.size(), 1u) << ch;
        EXPECT_GE(g.bytes[0], ' ') << ch;
        EXPECT_LT(g.bytes[0], 0x7F) << ch;
        EXPECT_EQ(g.wide, static_cast<char32_t>(g.bytes[0])) << ch;
    }
}

TEST(LocaleGlyphs, UnicodeFormsFindTheirCodePageCharacter) {
    const LocaleGlyphs glyphs = localeGlyphs("ISO-8859-1");
    EXPECT_EQ(narrowGlyph(glyphs, cp437ToUnicode(0xBB)).wide, U'k');
    EXPECT_EQ(narrowGlyph(glyphs, U'ü').bytes, "\xFC");
    EXPECT_EQ(narrowGlyph(glyphs, U' ').bytes, " ");
    // Not a code page character (a block glyph): a plain stand-in.
    EXPECT_EQ(narrowGlyph(glyphs, U'▘').bytes, "?");
}

}  // namespace
}  // namespace tarvel
