// Colour choice for terminals of each kind.
#include "frontends/terminal/terminal_colours.h"

#include <gtest/gtest.h>

namespace tarvel {
namespace {

TEST(TerminalColours, SchemeForTerminal) {
    struct Case {
        int colours, pairs;
        ColourScheme scheme;
    };
    const Case cases[] = {
        {1 << 24, 65536, ColourScheme::Direct},
        {256, 65536, ColourScheme::Xterm256},
        {88, 7744, ColourScheme::Ansi16},
        {16, 256, ColourScheme::Ansi16},
        {8, 64, ColourScheme::Ansi8},
        {0, 0, ColourScheme::None},
        {8, 0, ColourScheme::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseColourScheme(c.colours, c.pairs), c.scheme)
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
    // Direct colours are the RGB values; black stays clear of the eight
    // numbers that mean the terminal's own colours.
    EXPECT_EQ(terminalColours(ColourScheme::Direct, 1 << 24, 14, 9),
              (TerminalColours{0xFFFF55, 0x5555FF}));
    EXPECT_EQ(terminalColours(ColourScheme::Direct, 1 << 24, 0, 1), (TerminalColours{0x100, 0xAA}));
    EXPECT_EQ(terminalColours(ColourScheme::Ansi16, 16, 14, 9), (TerminalColours{11, 12}));
    EXPECT_EQ(terminalColours(ColourScheme::Xterm256, 256, 14, 9), (TerminalColours{227, 63}));
    EXPECT_EQ(terminalColours(ColourScheme::Ansi8, 8, 14, 9), (TerminalColours{3, 4, true}));
    // Brown is the normal yellow, never the bright one, from either path.
    EXPECT_EQ(terminalColours(ColourScheme::Ansi8, 8, 6, 1), (TerminalColours{3, 4, false}));
    EXPECT_EQ(terminalColoursFor(ColourScheme::Ansi8, 8, pcColourRgb(6), pcColourRgb(6)),
              (TerminalColours{3, 3, false}));
    EXPECT_EQ(terminalColours(ColourScheme::Ansi16, 16, 6, 6), (TerminalColours{3, 3}));
    // No colour: black on light grey is the PC's reverse video.
    EXPECT_EQ(terminalColours(ColourScheme::None, 0, 0, 7), (TerminalColours{7, 0, false, true}));
    EXPECT_EQ(terminalColours(ColourScheme::None, 0, 15, 1), (TerminalColours{7, 0, true, false}));
}

TEST(TerminalColours, EightColourTextStandsOutFromItsBackground) {
    struct Case {
        int fg, bg;
        TerminalColours shown;
    };
    const Case cases[] = {
        {15, 7, {0, 7, false}},  // the header's white on light grey: black
        {14, 4, {3, 1, true}},   // yellow on red as it is
        {7, 9, {7, 4, false}},   // the footer's light grey on light blue as it is
        {8, 0, {7, 0, true}},    // dark grey on black: grey
        {9, 1, {7, 4, true}},    // light blue on blue: grey
        {0, 0, {0, 0, false}},   // the same colour is meant to hide
        {14, 6, {0, 3, false}},  // yellow on brown: black
    };
    for (const Case& c : cases)
        EXPECT_EQ(terminalColours(ColourScheme::Ansi8, 8, c.fg, c.bg), c.shown)
            << c.fg << " on " << c.bg;
    // Pictures keep their colours: bright yellow on brown stays.
    EXPECT_EQ(terminalColoursFor(ColourScheme::Ansi8, 8, pcColourRgb(14), pcColourRgb(6)),
              (TerminalColours{3, 3, true}));
}

TEST(TerminalColours, RememberedChoicesFollowTheScheme) {
    const Rgb orange{255, 128, 0}, navy{0, 0, 100};
    ColourChoices choices;
    for (ColourScheme scheme : {ColourScheme::Xterm256, ColourScheme::Direct, ColourScheme::Ansi16,
                                ColourScheme::Ansi8}) {
        const int colours = scheme == ColourScheme::Direct ? 1 << 24 : 256;
        resetColourChoices(choices, scheme, colours);
        for (int twice = 0; twice < 2; ++twice) {
            EXPECT_EQ(chooseColours(choices, orange, navy),
                      terminalColoursFor(scheme, colours, orange, navy));
            EXPECT_EQ(chooseColours(choices, navy, orange),
                      terminalColoursFor(scheme, colours, navy, orange));
        }
        EXPECT_EQ(choices.chosen.size(), 2u);
    }
}

}  // namespace
}  // namespace tarvel
