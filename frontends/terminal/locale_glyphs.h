// The program's characters in a locale whose character set is not UTF-8: each
// code page character as the locale's own character where its set has it,
// else a line or corner of the terminal's line-drawing set, else a plain
// stand-in. No terminal I/O here; the character set is given by name.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tarvel {

// The character set's name (nl_langinfo(CODESET)) names UTF-8.
bool isUtf8Codeset(std::string_view codeset);

struct NarrowGlyph {
    // For the terminal library: the locale's character, or the letter of the
    // line-drawing set (the VT100 one, "q" a horizontal line) when lineDrawing.
    char32_t wide = U' ';
    bool lineDrawing = false;
    std::string bytes;  // `wide` in the locale's character set
};

struct LocaleGlyphs {
    bool utf8 = true;  // characters go out as they are
    std::array<NarrowGlyph, 256> cp437{};
    std::unordered_map<char32_t, std::uint8_t> fromUnicode;  // code page character of each
};

// The table for character set `codeset`; utf8 and nothing else for UTF-8 or
// a set iconv does not know (its characters are then plain ASCII stand-ins).
LocaleGlyphs localeGlyphs(std::string_view codeset);

// The narrow form of the Unicode form of a code page character; anything else
// is shown as "?".
const NarrowGlyph& narrowGlyph(const LocaleGlyphs& glyphs, char32_t unicode);

}  // namespace tarvel
