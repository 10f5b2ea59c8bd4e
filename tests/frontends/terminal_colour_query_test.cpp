// What the terminal's answers say about its colours, and what is made of them.
#include "frontends/terminal/terminal_colour_query.h"

#include <gtest/gtest.h>

namespace tarvel {
namespace {

TEST(TerminalColourQuery, AnswersRead) {
    // With these device attributes alone the report keeps its default values, and added after
    // xterm's version they change nothing in what the version gave.
    const std::string da = "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
    struct Case {
        const char* what;
        std::string replies;
        TerminalColourReport report;
    };
    const Case cases[] = {
        {"nothing but device attributes", da, {}},
        {"xterm's version", "\x1bP>|XTerm(379)\x1b\\" + da, {"XTerm(379)", true, 0}},
        {"an xterm before direct colours", "\x1bP>|XTerm(330)\x1b\\", {"XTerm(330)", false, 0}},
        {"tmux says nothing of the terminal", "\x1bP>|tmux 3.3a\x1b\\", {"tmux 3.3a", false, 0}},
        {"mlterm", "\x1bP>|mlterm(3.9.3)\x1b\\", {"mlterm(3.9.3)", true, 0}},
        {"capabilities", "\x1bP1+r436F=323536\x1b\\\x1bP1+r524742=38\x1b\\", {"", true, 256}},
        {"colors alone", "\x1bP1+r636F6C6F7273=323536\x1b\\", {"", false, 256}},
        {"16 million colours", "\x1bP1+r636F6C6F7273=3136373737323136\x1b\\", {"", true, 16777216}},
        {"unknown capabilities", "\x1bP0+r524742\x1b\\\x1bP0+r\x1b\\", {}},
        {"bad hex", "\x1bP1+r52474=38\x1b\\\x1bP1+r436F=3G\x1b\\", {}},
        {"cut off", "\x1bP1+r524742=38", {}},
    };
    for (const Case& c : cases) {
        TerminalColourReport r = parseColourReplies(c.replies);
        EXPECT_EQ(r.version, c.report.version) << c.what;
        EXPECT_EQ(r.direct, c.report.direct) << c.what;
        EXPECT_EQ(r.colours, c.report.colours) << c.what;
    }
}

TEST(TerminalColourQuery, MoreColoursOnlyWhereTheEntryHasFew) {
    // The version is empty in the second report and the count 0 in the first, so each result below
    // rests on a single finding.
    const TerminalColourReport direct{"XTerm(379)", true, 0}, indexed{"", false, 256}, none{};
    EXPECT_EQ(colourUse(direct, 8, false), ColourUse::Direct);
    EXPECT_EQ(colourUse(indexed, 8, false), ColourUse::Indexed256);
    EXPECT_EQ(colourUse(indexed, 16, false), ColourUse::Indexed256);
    EXPECT_EQ(colourUse(none, 8, false), ColourUse::Terminfo);
    // An entry of 256 or direct colours is used as it is.
    EXPECT_EQ(colourUse(direct, 256, false), ColourUse::Terminfo);
    // The same report and entry gave Direct with false as the last argument; true leaves the
    // choice to terminfo whatever the terminal answered.
    EXPECT_EQ(colourUse(direct, 8, true), ColourUse::Terminfo);
}

}  // namespace
}  // namespace tarvel
