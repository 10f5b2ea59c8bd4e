// Code page characters for other character sets, through iconv.
#include "frontends/terminal/locale_glyphs.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "console/cp437.h"

namespace tarvel {

namespace {

// Lines and corners (0xB3-0xDA) by the arms they have, double lines as
// single ones: the letters of the VT100 line-drawing set.
constexpr std::string_view kBoxLetters = "xuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl";

// The line-drawing set's letter for other code page characters it holds.
char lineDrawingLetter(std::uint8_t ch) {
    if (ch >= 0xB3 && ch <= 0xDA) return kBoxLetters[ch - 0xB3];
    switch (ch) {
        case 0xB0:
            return 'h';  // board of squares
        case 0xB1:
        case 0xB2:
            return 'a';  // checker board
        case 0xDB:
            return '0';  // solid block
        case 0x04:
            return '`';  // diamond
        case 0xF8:
            return 'f';  // degree
        case 0xF1:
            return 'g';  // plus or minus
        case 0xF3:
            return 'y';  // less or equal
        case 0xF2:
            return 'z';  // greater or equal
        case 0xE3:
            return '{';  // pi
        case 0x9C:
            return '}';  // pound
        case 0xF9:
        case 0xFA:
            return '~';  // bullet
        case 0x1A:
            return '+';  // arrows
        case 0x1B:
            return ',';
        case 0x18:
            return '-';
        case 0x19:
            return '.';
        default:
            return 0;
    }
}

// Plain ASCII stand-ins for 0x00-0x1F, 0x7F-0xAF and 0xDC-0xFF: the letter
// without its accent, the nearest sign, or "?".
constexpr std::string_view kLowStandIns = " ???*??*?o?????*><|!PS-|^v><L-^v";
constexpr std::string_view kHighStandIns =
    "^CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--24!<>";                           // 0x7F-0xAF
constexpr std::string_view kTopStandIns = "_||-aBGpSsutFOOd8fen=+><()/~o..vn2# ";  // 0xDC-0xFF

char standIn(std::uint8_t ch) {
    if (ch < 0x20) return kLowStandIns[ch];
    if (ch < 0x7F) return static_cast<char>(ch);
    if (ch <= 0xAF) return kHighStandIns[ch - 0x7F];
    if (ch >= 0xDC) return kTopStandIns[ch - 0xDC];
    return '#';
}

// `c` in the character set `to` opens; empty when it has no such character.
std::string converted(iconv_t to, char32_t c) {
    std::string utf8;
    appendUtf8(utf8, c);
    char out[16];
    char* in = utf8.data();
    std::size_t inLeft = utf8.size(), outLeft = sizeof out;
    char* at = out;
    iconv(to, nullptr, nullptr, nullptr, nullptr);
    if (iconv(to, &in, &inLeft, &at, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0)
        return {};
    // A set with shift states ends in its initial one.
    if (iconv(to, nullptr, nullptr, &at, &outLeft) == static_cast<std::size_t>(-1)) return {};
    return std::string(out, at);
}

}  // namespace

bool isUtf8Codeset(std::string_view codeset) {
    std::string name;
    for (char c : codeset)
        if (c != '-' && c != '_')
            name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name == "UTF8";
}

LocaleGlyphs localeGlyphs(std::string_view codeset) {
    LocaleGlyphs out;
    out.utf8 = isUtf8Codeset(codeset);
    for (int ch = 255; ch >= 0; --ch)  // the lowest code wins a shared form
        out.fromUnicode[cp437ToUnicode(static_cast<std::uint8_t>(ch))] =
            static_cast<std::uint8_t>(ch);
    if (out.utf8) return out;
    iconv_t to = iconv_open(std::string(codeset).c_str(), "UTF-8");
    // iconv_open's documented answer for a set it does not know.
    const auto unknown = reinterpret_cast<iconv_t>(-1);  // NOLINT(performance-no-int-to-ptr)
    const bool known = to != unknown;
    for (int ch = 0; ch < 256; ++ch) {
        const auto byte = static_cast<std::uint8_t>(ch);
        NarrowGlyph& g = out.cp437[static_cast<std::size_t>(ch)];
        char32_t u = cp437ToUnicode(byte);
        if (u == U'\u00A0' || ch == 0) u = U' ';
        std::string bytes = known ? converted(to, u) : std::string();
        // A control byte would act on the terminal, not show.
        bool printable =
            !bytes.empty() && !(bytes.size() == 1 &&
                                (static_cast<unsigned char>(bytes[0]) < 0x20 || bytes[0] == 0x7F));
        if (printable) {
            g = {u, false, bytes};
        } else if (char letter = lineDrawingLetter(byte)) {
            g = {static_cast<char32_t>(letter), true, std::string(1, letter)};
        } else {
            char s = standIn(byte);
            g = {static_cast<char32_t>(s), false, std::string(1, s)};
        }
    }
    if (known) iconv_close(to);
    return out;
}

const NarrowGlyph& narrowGlyph(const LocaleGlyphs& glyphs, char32_t unicode) {
    static const NarrowGlyph kUnknown{U'?', false, "?"};
    if (unicode == U' ') return glyphs.cp437[0x20];
    auto it = glyphs.fromUnicode.find(unicode);
    return it == glyphs.fromUnicode.end() ? kUnknown : glyphs.cp437[it->second];
}

}  // namespace tarvel
