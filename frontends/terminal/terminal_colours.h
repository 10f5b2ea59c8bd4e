// The 16 PC colours in terminals of every kind: the adapter's colours as
// direct colours where the terminal takes them, else the nearest of its fixed
// colours. The terminal's palette is never changed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "console/pc_colours.h"

namespace tarvel {

// The colour graphics adapter's colour for PC colour 0-15.
Rgb pcColourRgb(int pc);

enum class ColourScheme {
    Direct,    // colour numbers are 24-bit RGB values (the *-direct terminfo entries)
    Xterm256,  // nearest of the xterm 256-colour palette
    Ansi16,    // the 16 standard colours, bright ones at 8-15
    Ansi8,     // 8 colours; bright foregrounds by bold
    None,      // no colour: reverse video for light backgrounds
};

// What to use for a terminal with `colours` colours and `pairs` colour pairs.
ColourScheme chooseColourScheme(int colours, int pairs);
// The colour number of `c` in the Direct scheme. Numbers below 8 are the
// terminal's own first eight colours there, so black is taken just above.
int directColour(Rgb c);

// How one PC foreground / background is shown.
struct TerminalColours {
    int fg = 7, bg = 0;  // terminal colour indices
    bool bold = false;
    bool reverse = false;
    friend bool operator==(const TerminalColours&, const TerminalColours&) = default;
};
// In 8 colours a foreground whose contrast with its background is below
// this (a ratio, times 100) is shown in black or grey instead, unless both
// are the same PC colour.
inline constexpr int kMinAnsi8Contrast = 200;
TerminalColours terminalColours(ColourScheme scheme, int colours, int pcFg, int pcBg);

// How a foreground and background of any colour are shown: the nearest
// colours the scheme has.
TerminalColours terminalColoursFor(ColourScheme scheme, int colours, Rgb fg, Rgb bg);
// terminalColoursFor remembered by its input colours: the nearest-colour
// searches run once for each pair of colours met. A new scheme starts afresh.
struct ColourChoices {
    ColourScheme scheme = ColourScheme::None;
    int colours = 0;
    std::unordered_map<std::uint64_t, TerminalColours> chosen;
};
void resetColourChoices(ColourChoices& choices, ColourScheme scheme, int colours);
// The key of a pair of colours for remembering what they are shown as.
std::uint64_t colourPairKey(Rgb fg, Rgb bg);
TerminalColours chooseColours(ColourChoices& choices, Rgb fg, Rgb bg);

// The PC colour (0-15, or 0-7 with `dark`) nearest to `c`.
int nearestPcColour(Rgb c, bool dark = false);

// The nearest colour of the xterm palette outside the 16 standard ones, whose
// look the user may have changed: index 16-255.
int nearestXterm256(Rgb c);
// The standard terminal colour index (0-15) of a PC colour: the PC counts blue
// as 1 and red as 4, the terminal the other way round.
int ansiIndex(int pc);

}  // namespace tarvel
