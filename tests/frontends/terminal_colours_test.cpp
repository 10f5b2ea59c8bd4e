// Colour choice for terminals of each kind.
#include "frontends/terminal/terminal_colours.h"

#include <gtest/gtest.h>

namespace tarvel {
namespace {

TEST(TerminalColours, SchemeForTerminal) {
    struct Case {
        int colours, pairs;
        bool canChange;
        ColourScheme scheme;
    };
    const Case cases[] = {
        {256, 65536, true, ColourScheme::Defined},   {16, 256, true, ColourScheme::Defined},
        {256, 65536, false, ColourScheme::Xterm256}, {88, 7744, false, ColourScheme::Ansi16},
        {16, 256, false, ColourScheme::Ansi16},      {8, 64, true, ColourScheme::Ansi8},
        {8, 64, false, ColourScheme::Ansi8},         {0, 0, false, ColourScheme::None},
        {8, 0, false, ColourScheme::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseColourScheme(c.colours, c.pairs, c.canChange), c.scheme)
            << c.colours << " colours, " << c.pairs << " pairs";
}

TEST(TerminalColours, AnsiOrderSwapsBlueAndRed) {
    const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(ansiIndex(pc), expected[pc]) << "PC colour " << pc;
}

TEST(TerminalColours, NearestXterm256) {
    struct Case {
        int pc;
        int index;
    };
    // 0xAA is nearest the cube level 175 and 0x55 the level 95; the greys are
    // nearest the grey ramp (88 and 168).
    const Case cases[] = {{0, 16},  {1, 19},  {2, 34}, {4, 124},  {6, 130},
                          {7, 248}, {8, 240}, {9, 63}, {14, 227}, {15, 231}};
    for (const Case& c : cases)
        EXPECT_EQ(nearestXterm256(pcColourRgb(c.pc)), c.index) << "PC colour " << c.pc;
}

TEST(TerminalColours, PairsForEachScheme) {
    // Yellow on light blue: bright foreground and bright background.
    EXPECT_EQ(terminalColours(ColourScheme::Defined, 256, 14, 9), (TerminalColours{30, 25}));
    EXPECT_EQ(terminalColours(ColourScheme::Defined, 16, 14, 9), (TerminalColours{14, 9}));
    EXPECT_EQ(terminalColours(ColourScheme::Ansi16, 16, 14, 9), (TerminalColours{11, 12}));
    EXPECT_EQ(terminalColours(ColourScheme::Xterm256, 256, 14, 9), (TerminalColours{227, 63}));
    EXPECT_EQ(terminalColours(ColourScheme::Ansi8, 8, 14, 9), (TerminalColours{3, 4, true}));
    EXPECT_EQ(terminalColours(ColourScheme::Ansi8, 8, 6, 1), (TerminalColours{3, 4, false}));
    // No colour: black on light grey is the PC's reverse video.
    EXPECT_EQ(terminalColours(ColourScheme::None, 0, 0, 7), (TerminalColours{7, 0, false, true}));
    EXPECT_EQ(terminalColours(ColourScheme::None, 0, 15, 1), (TerminalColours{7, 0, true, false}));
}

}  // namespace
}  // namespace tarvel
