// The reply filter: replies to the start-up queries taken out of the input
// however they arrive, and everything the keyboard sends left as it was.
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

TEST(TerminalReplies, RepliesNeverBecomeKeys) {
    const std::string da = "\x1b[?62;4;22c";
    const std::string size = "\x1b[6;16;8t";
    const std::string kitty = "\x1b_Gi=31;OK\x1b\\";
    struct Case {
        const char* what;
        std::vector<Piece> pieces;
        std::string keys;
    };
    const Case cases[] = {
        {"a late device attributes reply", {{500, da}}, ""},
        {"all three replies at once", {{10, kitty + size + da}}, ""},
        {"a short reply", {{3, "\x1b[?1;2c"}}, ""},
        {"kitty reply ended by BEL", {{3, "\x1b_Gi=31;EINVAL:bad\x07"}}, ""},
        {"split after the escape", {{500, "\x1b"}, {510, "[?62;4;22c"}}, ""},
        {"split in the numbers", {{500, "\x1b[?6"}, {700, "2;4"}, {900, ";22c"}}, ""},
        {"split in the string terminator", {{5, "\x1b_Gi=31;OK\x1b"}, {40, "\\"}}, ""},
        {"keys before, between and after",
         {{0, "a"}, {1, "b" + da + "\x1b[A"}, {2, size + "c\r"}},
         "ab\x1b[Ac\r"},
        {"a key just behind a split reply", {{0, "\x1b[?62;"}, {30, "4c\x1bOP"}}, "\x1bOP"},
        {"a reply cut short and never ended", {{0, "\x1b[?62;4"}, {2000, "x"}}, "x"},
        {"a kitty reply cut short", {{0, "\x1b_Gi=31"}}, ""},
    };
    for (const Case& c : cases) {
        ReplyFilter f;
        EXPECT_EQ(run(f, c.pieces, 5000), c.keys) << c.what;
        EXPECT_TRUE(f.held.empty()) << c.what;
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
         {{0, "\x1b[A\x1b[1;5C\x1b[15~\x1bOP\x1b[H"}},
         "\x1b[A\x1b[1;5C\x1b[15~\x1bOP\x1b[H"},
        {"a lone Esc", {{0, "\x1b"}}, "\x1b"},
        {"Esc twice", {{0, "\x1b\x1b"}}, "\x1b\x1b"},
        {"Alt and a letter", {{0, "\x1bx"}}, "\x1bx"},
        {"Esc, then later the keys of a reply", {{0, "\x1b"}, {300, "[?1;2c"}}, "\x1b[?1;2c"},
        {"Alt and underscore, then G", {{0, "\x1b_"}, {200, "G"}}, "\x1b_G"},
        {"Esc and Return", {{0, "\x1b\r"}}, "\x1b\r"},
        {"UTF-8 text", {{0, "\xc3\xa9\xe2\x82\xac"}}, "\xc3\xa9\xe2\x82\xac"},
        {"a key split across reads", {{0, "\x1b[1"}, {2, "5~"}}, "\x1b[15~"},
        {"a sequence broken by Return", {{0, "\x1b[1\r"}}, "\x1b[1\r"},
    };
    for (const Case& c : cases) {
        ReplyFilter f;
        EXPECT_EQ(run(f, c.pieces, 5000), c.keys) << c.what;
        EXPECT_TRUE(f.replies.empty()) << c.what;
    }
}

TEST(TerminalReplies, LoneEscIsHeldOnlyBriefly) {
    ReplyFilter f;
    EXPECT_EQ(filterInput(f, "\x1b", 100), "");
    ASSERT_TRUE(heldDeadline(f).has_value());
    EXPECT_EQ(*heldDeadline(f), 100 + kEscapeHoldMs);
    EXPECT_EQ(expireHeld(f, 100 + kEscapeHoldMs - 1), "");
    EXPECT_EQ(expireHeld(f, 100 + kEscapeHoldMs), "\x1b");
    EXPECT_FALSE(heldDeadline(f).has_value());
    // The start of a reply waits longer.
    EXPECT_EQ(filterInput(f, "\x1b[?6", 200), "");
    EXPECT_EQ(*heldDeadline(f), 200 + kReplyHoldMs);
}

TEST(TerminalReplies, RepliesAreKeptForReading) {
    ReplyFilter f;
    EXPECT_EQ(filterInput(f, "q\x1b_Gi=31;OK\x1b\\\x1b[6;20;10tw\x1b[?62;4c", 0), "qw");
    EXPECT_EQ(f.replies, "\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?62;4c");
    EXPECT_TRUE(f.attributesSeen);
    ReplyFilter g;
    filterInput(g, "\x1b[6;20;10t", 0);
    EXPECT_FALSE(g.attributesSeen);
}

}  // namespace
}  // namespace tarvel
