// The input parser: nothing but keys reaches the key decoder, whatever the
// terminal sends and however it arrives.
#include "frontends/terminal/terminal_replies.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvel {
namespace {

struct Piece {
    std::int64_t at;  // ms
    std::string bytes;
};

// What the filter passes on for pieces read at their times, with the held
// bytes given their time at `end`.
std::string run(ReplyFilter& f, const std::vector<Piece>& pieces, std::int64_t end) {
    std::string out;
    for (const Piece& p : pieces) out += filterInput(f, p.bytes, p.at);
    out += expireHeld(f, end);
    return out;
}

TEST(TerminalReplies, NothingButKeysPasses) {
    const std::string da = "\x1b[?62;4;22c";
    const std::string size = "\x1b[6;16;8t";
    const std::string kitty = "\x1b_Gi=31;OK\x1b\\";
    const std::string million(1000000, '3');
    struct Case {
        const char* what;
        std::vector<Piece> pieces;
        std::string keys;
    };
    const Case cases[] = {
        {"a late device attributes reply", {{500, da}}, ""},
        {"all three replies at once", {{10, kitty + size + da}}, ""},
        {"kitty reply ended by BEL", {{3, "\x1b_Gi=31;EINVAL:bad\x07"}}, ""},
        {"split after the escape", {{500, "\x1b"}, {510, "[?62;4;22c"}}, ""},
        {"split in the numbers", {{500, "\x1b[?6"}, {700, "2;4"}, {900, ";22c"}}, ""},
        {"split in the string terminator", {{5, "\x1b_Gi=31;OK\x1b"}, {40, "\\"}}, ""},
        {"keys before, between and after",
         {{0, "a"}, {1, "b" + da + "\x1b[A"}, {2, size + "c\r"}},
         "ab\x1b[Ac\r"},
        {"a key just behind a split reply", {{0, "\x1b[?62;"}, {30, "4c\x1bOP"}}, "\x1bOP"},
        {"a kitty reply padded with a million digits",
         {{0, "\x1b_Gi=31;" + million + "\x1b\\q"}},
         "q"},
        {"a cell size with a million digits", {{0, "\x1b[6;" + million + ";10tq"}}, "q"},
        {"a cell size with a minus sign", {{0, "\x1b[6;-5;10tq"}}, "q"},
        {"a cell size split by a long pause", {{0, "\x1b[6;16"}, {1500, ";10t"}}, ""},
        {"a mode report", {{0, "\x1b[?7;1$y"}}, ""},
        {"a colour report ended by BEL", {{0, "\x1b]11;rgb:0000/0000/0000\x07"}}, ""},
        {"a colour report ended by ST", {{0, "\x1b]11;rgb:0000/0000/0000\x1b\\"}}, ""},
        {"a cursor position report", {{0, "\x1b[12;5R"}}, ""},
        {"a title report", {{0, "\x1b]lx 1 Boston\x1b\\"}}, ""},
        {"a clipboard report ended by BEL", {{0, "\x1b]52;c;MTIz\x07"}}, ""},
        {"a DCS string inside an OSC", {{0, "\x1b]11;1\x1bP1$r0m\x1b\\2\x07"}}, ""},
        {"a DCS string inside a CSI", {{0, "\x1b[6;1\x1bP1$r0m\x1b\\2;3t"}}, ""},
        {"PM and SOS strings", {{0, "\x1b^12\x1b\\\x1bX34\x07"}}, ""},
        {"a sequence cancelled", {{0, "\x1b[12;3\x18"}}, ""},
        {"bracketed paste markers", {{0, "\x1b[200~ab\x1b[201~"}}, "ab"},
        {"a reply cut short, then a letter", {{0, "\x1b[?62;4"}, {2000, "x"}}, ""},
        {"Alt and bracket, then a letter", {{0, "\x1b["}, {200, "G"}}, ""},
    };
    for (const Case& c : cases) {
        ReplyFilter f;
        EXPECT_EQ(run(f, c.pieces, 5000), c.keys) << c.what;
        EXPECT_TRUE(f.open.empty()) << c.what;
        EXPECT_LE(f.replies.size(), 8192u) << c.what;
    }
}

TEST(TerminalReplies, KeysPassUnchanged) {
    struct Case {
        const char* what;
        std::vector<Piece> pieces;
        std::string keys;
    };
    const Case cases[] = {
        {"text", {{0, "Hello, 123 ?c t"}}, "Hello, 123 ?c t"},
        {"cursor and function keys",
         {{0, "\x1b[A\x1b[1;5C\x1b[15~\x1bOP\x1b[H\x1b[Z"}},
         "\x1b[A\x1b[1;5C\x1b[15~\x1bOP\x1b[H\x1b[Z"},
        {"Shift-F3, the shape of a position report", {{0, "\x1b[1;2R"}}, "\x1b[1;2R"},
        {"function keys with modifiers", {{0, "\x1b[15;5~\x1bO2P"}}, "\x1b[15;5~\x1bO2P"},
        {"a linux console F1", {{0, "\x1b[[A"}}, "\x1b[[A"},
        {"a lone Esc", {{0, "\x1b"}}, "\x1b"},
        {"Esc twice", {{0, "\x1b\x1b"}}, "\x1b\x1b"},
        {"Alt and a letter", {{0, "\x1bx"}}, "\x1bx"},
        {"Esc, then later the keys of a reply", {{0, "\x1b"}, {300, "[?1;2c"}}, "\x1b[?1;2c"},
        {"Esc and Return", {{0, "\x1b\r"}}, "\x1b\r"},
        {"UTF-8 text", {{0, "\xc3\xa9\xe2\x82\xac"}}, "\xc3\xa9\xe2\x82\xac"},
        {"a key split across reads", {{0, "\x1b[1"}, {2, "5~"}}, "\x1b[15~"},
        {"Alt and the digits: F1 to F10",
         {{0,
           "\x1b"
           "1\x1b"
           "5\x1b"
           "0"}},
         "\x1b[11~\x1b[15~\x1b[21~"},
        {"Esc, then a digit later",
         {{0, "\x1b"}, {100, "1"}},
         "\x1b"
         "1"},
    };
    for (const Case& c : cases) {
        ReplyFilter f;
        EXPECT_EQ(run(f, c.pieces, 5000), c.keys) << c.what;
        EXPECT_TRUE(f.replies.empty()) << c.what;
    }
}

TEST(TerminalReplies, OnlySequencesTheDecoderKnowsPass) {
    ReplyFilter f;
    f.knownKey = [](std::string_view s) { return s == "\x1b[A" || s == "\x1bOP"; };
    f.altDigitKeys[0] = "\x1bOP";
    EXPECT_EQ(run(f,
                  {{0,
                    "\x1b[A\x1b[B\x1b[1;2R\x1bOP\x1bOQ\x1b"
                    "1"}},
                  100),
              "\x1b[A\x1bOP\x1bOP");
}

TEST(TerminalReplies, LoneEscIsHeldOnlyBriefly) {
    ReplyFilter f;
    EXPECT_EQ(filterInput(f, "\x1b", 100), "");
    ASSERT_TRUE(heldDeadline(f).has_value());
    EXPECT_EQ(*heldDeadline(f), 100 + kEscapeHoldMs);
    EXPECT_EQ(expireHeld(f, 100 + kEscapeHoldMs - 1), "");
    EXPECT_EQ(expireHeld(f, 100 + kEscapeHoldMs), "\x1b");
    EXPECT_FALSE(heldDeadline(f).has_value());
    // A sequence under way is never let go by time.
    EXPECT_EQ(filterInput(f, "\x1b[?6", 200), "");
    EXPECT_FALSE(heldDeadline(f).has_value());
}

TEST(TerminalReplies, RepliesAreKeptForReading) {
    ReplyFilter f;
    EXPECT_EQ(
        filterInput(f, "q\x1b_Gi=31;OK\x1b\\\x1b[6;20;10tw\x1b[?2;0;1000;1000S\x1b[?62;4c", 0),
        "qw");
    EXPECT_EQ(f.replies, "\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?2;0;1000;1000S\x1b[?62;4c");
    EXPECT_TRUE(f.attributesSeen);
    ReplyFilter g;
    filterInput(g, "\x1b[6;20;10t\x1b]11;rgb:0/0/0\x07\x1b[12;5R", 0);
    EXPECT_FALSE(g.attributesSeen);
    EXPECT_EQ(g.replies, "\x1b[6;20;10t");
    // The version and capabilities; other strings are dropped.
    ReplyFilter h;
    EXPECT_EQ(filterInput(h, "\x1bP>|XTerm(379)\x1b\\a\x1bP1+r524742=38\x1b\\\x1bP0+r\x1b\\", 0),
              "a");
    EXPECT_EQ(h.replies, "\x1bP>|XTerm(379)\x1b\\\x1bP1+r524742=38\x1b\\");
}

}  // namespace
}  // namespace tarvel
