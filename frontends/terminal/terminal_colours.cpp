// Colour choice for the terminal front end.
#include "frontends/terminal/terminal_colours.h"

#include <algorithm>
#include <array>

namespace tarvel {

namespace {

// Turns a wanted foreground and background into terminal colour numbers plus bold and reverse
// flags. chooseColourScheme picks the scheme from the terminal's limits; terminalColours then maps
// PC colours, and terminalColoursFor maps RGB colours, either directly or by first reducing them
// to the nearest PC colours. chooseColours caches the RGB results in a ColourChoices, whose
// entries hold only for the scheme it was last reset with.
constexpr std::array<std::uint8_t, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

// The index must be 16-255: a lower one would index the cube table with a negative number. Cube
// entries count in base 6, so 110 gives 94 = 2*36 + 3*6 + 4, that is {135, 175, 215}.
Rgb xtermRgb(int index) {
    if (index >= 232) {
        auto v = static_cast<std::uint8_t>(8 + 10 * (index - 232));
        return {v, v, v};
    }
    int i = index - 16;
    return {kCubeLevels[i / 36], kCubeLevels[(i / 6) % 6], kCubeLevels[i % 6]};
}

int distance2(Rgb a, Rgb b) {
    int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

// PC colour 8, dark grey, counts as dark although its bright bit is set.
bool isLight(int pc) {
    return pc == 7 || pc >= 9;
}

// How light a terminal's standard colour 0-7 commonly is (xterm's defaults),
// as relative luminance in thousandths. Bold is not counted on to brighten.
constexpr std::array<int, 8> kAnsiLuminance = {0, 130, 437, 566, 62, 174, 481, 784};

// The contrast ratio of two standard colours, times 100.
int ansiContrast(int a, int b) {
    // Takes terminal indices, not PC colours. The 50 added to both sides keeps black from dividing
    // by zero; blue on black gives 100 * 112 / 50 = 224.
    int la = kAnsiLuminance[a & 7], lb = kAnsiLuminance[b & 7];
    return 100 * (std::max(la, lb) + 50) / (std::min(la, lb) + 50);
}

// Bright foregrounds by bold.
TerminalColours ansi8(int pcFg, int pcBg) {
    return {ansiIndex(pcFg & 7), ansiIndex(pcBg & 7), (pcFg & 15) >= 8};
}

// Text too near its background in 8 colours (white on light grey both 7, for
// one) is shown in black or grey, whichever stands out more.
TerminalColours readableOn8(TerminalColours tc) {
    if (ansiContrast(tc.fg, tc.bg) >= kMinAnsi8Contrast) return tc;
    // Dark grey on black arrives as bold 0 on 0, contrast 100; grey reaches 1668, so it becomes
    // bold 7. Black text drops bold, which could brighten it.
    if (ansiContrast(0, tc.bg) >= ansiContrast(7, tc.bg)) return {0, tc.bg, false};
    return {7, tc.bg, tc.bold};
}

}  // namespace

Rgb pcColourRgb(int pc) {
    return kPcColours[pc & 15];
}

int ansiIndex(int pc) {
    // Swaps bits 0 and 2 and keeps the bright bit: PC 9 becomes 12.
    static constexpr std::array<int, 8> kBase = {0, 4, 2, 6, 1, 5, 3, 7};
    return kBase[pc & 7] + (pc & 8);
}

int nearestXterm256(Rgb c) {
    int best = 16, bestDistance = distance2(c, xtermRgb(16));
    for (int i = 17; i < 256; ++i) {
        int d = distance2(c, xtermRgb(i));
        // The strict comparison keeps the lowest index on a tie.
        if (d < bestDistance) best = i, bestDistance = d;
    }
    return best;
}

int nearestPcColour(Rgb c, bool dark) {
    int best = 0;
    for (int pc = 1; pc < (dark ? 8 : 16); ++pc)
        if (distance2(c, pcColourRgb(pc)) < distance2(c, pcColourRgb(best))) best = pc;
    return best;
}

TerminalColours terminalColoursFor(ColourScheme scheme, int colours, Rgb fg, Rgb bg) {
    switch (scheme) {
        case ColourScheme::Direct:
            return {directColour(fg), directColour(bg)};
        case ColourScheme::Xterm256:
            return {nearestXterm256(fg), nearestXterm256(bg)};
        case ColourScheme::Ansi8:  // pictures keep their colours
            // The background is searched among the dark eight only, since bold can brighten just
            // the foreground. readableOn8 is not applied.
            return ansi8(nearestPcColour(fg), nearestPcColour(bg, true));
        case ColourScheme::Ansi16:
        case ColourScheme::None:
            break;
    }
    return terminalColours(scheme, colours, nearestPcColour(fg), nearestPcColour(bg));
}

void resetColourChoices(ColourChoices& choices, ColourScheme scheme, int colours) {
    choices.scheme = scheme;
    choices.colours = colours;
    // The keys don't include the scheme, so old answers must go.
    choices.chosen.clear();
}

std::uint64_t colourPairKey(Rgb fg, Rgb bg) {
    // Widened before shifting, as 40 bits would overflow an int. Each component has its own byte,
    // so different pairs never share a key.
    return static_cast<std::uint64_t>(fg.r) << 40 | static_cast<std::uint64_t>(fg.g) << 32 |
           static_cast<std::uint64_t>(fg.b) << 24 | static_cast<std::uint64_t>(bg.r) << 16 |
           static_cast<std::uint64_t>(bg.g) << 8 | bg.b;
}

TerminalColours chooseColours(ColourChoices& choices, Rgb fg, Rgb bg) {
    auto [at, added] = choices.chosen.try_emplace(colourPairKey(fg, bg));
    if (added) at->second = terminalColoursFor(choices.scheme, choices.colours, fg, bg);
    return at->second;
}

ColourScheme chooseColourScheme(int colours, int pairs) {
    // Pair 0 is reserved by the library, so colour needs at least one more.
    if (colours < 8 || pairs < 2) return ColourScheme::None;
    if (colours >= 1 << 24) return ColourScheme::Direct;
    if (colours >= 256) return ColourScheme::Xterm256;
    if (colours >= 16) return ColourScheme::Ansi16;
    return ColourScheme::Ansi8;
}

int directColour(Rgb c) {
    int v = c.r << 16 | c.g << 8 | c.b;
    // Black becomes 256, RGB {0, 1, 0}; the darkest blues, 1-7, go there too.
    return v < 8 ? 1 << 8 : v;
}

TerminalColours terminalColours(ColourScheme scheme, int /*colours*/, int pcFg, int pcBg) {
    pcFg &= 15;
    pcBg &= 15;
    switch (scheme) {
        case ColourScheme::Direct:
            return {directColour(pcColourRgb(pcFg)), directColour(pcColourRgb(pcBg))};
        case ColourScheme::Xterm256: {
            // Worked out once: the search runs over the whole palette.
            static const std::array<int, 16> kNearest = [] {
                std::array<int, 16> nearest{};
                for (int pc = 0; pc < 16; ++pc)
                    nearest[static_cast<std::size_t>(pc)] = nearestXterm256(pcColourRgb(pc));
                return nearest;
            }();
            return {kNearest[static_cast<std::size_t>(pcFg)],
                    kNearest[static_cast<std::size_t>(pcBg)]};
        }
        case ColourScheme::Ansi16:
            return {ansiIndex(pcFg), ansiIndex(pcBg)};
        case ColourScheme::Ansi8:
            // Text in its background's own colour stays hidden.
            return pcFg == pcBg ? ansi8(pcFg, pcBg) : readableOn8(ansi8(pcFg, pcBg));
        case ColourScheme::None:
            break;
    }
    // Without colour: light on dark shows plain, dark on light reversed.
    TerminalColours out{};
    out.bold = pcFg >= 8 && pcFg != 8;
    // Black on light grey is reversed; white on light grey is not, and shows as bold.
    out.reverse = isLight(pcBg) && !isLight(pcFg);
    return out;
}

}  // namespace tarvel
