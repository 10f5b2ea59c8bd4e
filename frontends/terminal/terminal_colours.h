// The 16 PC colours in terminals of every kind: the adapter's colours defined
// exactly where the terminal lets us, else the nearest it has.
#pragma once

#include <string>
#include <string_view>

#include "shell/pc_colours.h"

namespace tarvel {

// The colour graphics adapter's colour for PC colour 0-15.
Rgb pcColourRgb(int pc);

enum class ColourScheme {
    Defined,   // PC colours defined exactly, at indices definedBase + 0..15
    Xterm256,  // nearest of the xterm 256-colour palette
    Ansi16,    // the 16 standard colours, bright ones at 8-15
    Ansi8,     // 8 colours; bright foregrounds by bold
    None,      // no colour: reverse video for light backgrounds
};

// What to use for a terminal with `colours` colours and `pairs` colour pairs.
ColourScheme chooseColourScheme(int colours, int pairs, bool canChangeColours);
// The first index the Defined scheme uses: above the 16 standard colours when
// the terminal has room, so the user's palette stays as it is.
int definedColourBase(int colours);

// How one PC foreground / background is shown.
struct TerminalColours {
    int fg = 7, bg = 0;  // terminal colour indices
    bool bold = false;
    bool reverse = false;
    friend bool operator==(const TerminalColours&, const TerminalColours&) = default;
};
TerminalColours terminalColours(ColourScheme scheme, int colours, int pcFg, int pcBg);

// How a foreground and background of any colour are shown: the nearest
// colours the scheme has.
TerminalColours terminalColoursFor(ColourScheme scheme, int colours, Rgb fg, Rgb bg);
// The PC colour (0-15, or 0-7 with `dark`) nearest to `c`.
int nearestPcColour(Rgb c, bool dark = false);

// The bytes that put back colours base .. base + count - 1 alone, given the
// terminal's string for putting back all of them (empty: nothing to do). An
// xterm-like terminal resets single colours; others only all at once.
std::string paletteRestore(std::string_view originalColours, int base, int count);

// The nearest colour of the xterm palette outside the 16 standard ones, whose
// look the user may have changed: index 16-255.
int nearestXterm256(Rgb c);
// The standard terminal colour index (0-15) of a PC colour: the PC counts blue
// as 1 and red as 4, the terminal the other way round.
int ansiIndex(int pc);

}  // namespace tarvel
