// The input parser: nothing but keys reaches the key decoder, whatever the
// terminal sends and however it arrives.
#include "frontends/terminal/terminal_replies.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvel {
namespace {

// Feeds a ReplyFilter byte pieces at times given as plain numbers, and checks what comes out as
// keys, what stays held and what is kept as replies. No clock is read here, so a pause is just the
// difference between two times. The tables of key cases go through run, which hands over the
// pieces in order and then lets the held bytes expire. A filter carries its state from call to
// call, so each row gets a fresh one. The deadline tests call filterInput, heldDeadline and
// expireHeld step by step instead.
struct Piece {
    std::int64_t at;  // ms
    std::string bytes;
};

// What the filter passes on for pieces read at their times, with the held
// bytes given their time at `end`.
std::string run(ReplyFilter& f, const std::vector<Piece>& pieces, std::int64_t end) {
    std::string out;
    for (const Piece& p : pieces) out += filterInput(f, p.bytes, p.at);
    // Held bytes may turn out to be a key, so what expireHeld gives belongs to the result: a lone
    // Esc read at 0 comes out only here. The end must not lie before the last piece's time.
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
    // A reply cut into pieces must vanish just as it does in one read: in the row split in the
    // numbers it comes at 500, 560 and 620 ms, with pauses of 60 ms. Keys around replies keep
    // their order.
    const Case cases[] = {
        {"a late device attributes reply", {{500, da}}, ""},
        {"all three replies at once", {{10, kitty + size + da}}, ""},
        {"kitty reply ended by BEL", {{3, "\x1b_Gi=31;EINVAL:bad\x07"}}, ""},
        {"split after the escape", {{500, "\x1b"}, {510, "[?62;4;22c"}}, ""},
        {"split in the numbers", {{500, "\x1b[?6"}, {560, "2;4"}, {620, ";22c"}}, ""},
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
    };
    for (const Case& c : cases) {
        ReplyFilter f;
        EXPECT_EQ(run(f, c.pieces, 5000), c.keys) << c.what;
        // With nothing open at the end, no half-read sequence is left that could swallow a later
        // key as its tail.
        EXPECT_TRUE(f.open.empty()) << c.what;
        // The two rows with a million digits would break this bound if replies were stored at
        // whatever length they came.
        EXPECT_LE(f.replies.size(), 8192u) << c.what;
    }
}

TEST(TerminalReplies, KeysPassUnchanged) {
    struct Case {
        const char* what;
        std::vector<Piece> pieces;
        std::string keys;
    };
    // Alt with a digit is the exception to passing unchanged: Esc and 1 in one read become the F1
    // sequence, and 0 stands for F10, but a 1 coming 100 ms after the Esc stays a plain 1. The
    // literals are cut after \x1b because a hex escape takes in every hex digit that follows, so a
    // 1 written directly behind it would become part of the escape.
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
        {"Esc, then later a bracket and a letter", {{0, "\x1b"}, {300, "[x"}}, "\x1b[x"},
        {"typed 8-bit characters",
         {{0, "\xc2\xb1\xc3\x9b\xc3\x9c\xe2\x96\x92"}},
         "\xc2\xb1\xc3\x9b\xc3\x9c\xe2\x96\x92"},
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
        // A key must not be stored as an answer as well, or whoever reads the replies would find
        // it there.
        EXPECT_TRUE(f.replies.empty()) << c.what;
    }
}

TEST(TerminalReplies, OnlySequencesTheDecoderKnowsPass) {
    ReplyFilter f;
    // The predicate decides about whole sequences: Shift-F3, which a filter without one passes, is
    // dropped here because it is not on the list.
    f.knownKey = [](std::string_view s) { return s == "\x1b[A" || s == "\x1bOP"; };
    // Index 0 belongs to the digit 1, so the Esc and 1 at the end of the input give the second
    // \x1bOP of the result.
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
    // An assertion that stops the test, since the next line reads the optional's value.
    ASSERT_TRUE(heldDeadline(f).has_value());
    EXPECT_EQ(*heldDeadline(f), 100 + kEscapeHoldMs);
    // The deadline itself counts as expired: one millisecond earlier nothing is released, at the
    // deadline the Esc is.
    EXPECT_EQ(expireHeld(f, 100 + kEscapeHoldMs - 1), "");
    EXPECT_EQ(expireHeld(f, 100 + kEscapeHoldMs), "\x1b");
    EXPECT_FALSE(heldDeadline(f).has_value());
    // A sequence under way is let go when its next byte does not come.
    EXPECT_EQ(filterInput(f, "\x1b[?6", 200), "");
    EXPECT_EQ(heldDeadline(f), 200 + kSequenceGapMs);
    // Unlike the lone Esc, an unfinished sequence gives no key when it expires; its bytes are
    // simply lost.
    EXPECT_EQ(expireHeld(f, 200 + kSequenceGapMs), "");
    EXPECT_FALSE(heldDeadline(f).has_value());
}

TEST(TerminalReplies, RepliesAreKeptForReading) {
    ReplyFilter f;
    EXPECT_EQ(
        filterInput(f, "q\x1b_Gi=31;OK\x1b\\\x1b[6;20;10tw\x1b[?2;0;1000;1000S\x1b[?62;4c", 0),
        "qw");
    // Replies are stored whole, with their introducers and terminators, and in order of arrival;
    // the typed q and w between them are left out.
    EXPECT_EQ(f.replies, "\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?2;0;1000;1000S\x1b[?62;4c");
    EXPECT_TRUE(f.attributesSeen);
    ReplyFilter g;
    // No device attributes reply is among these three, so the flag stays false. The colour and
    // cursor position reports are neither keys nor kept.
    filterInput(g, "\x1b[6;20;10t\x1b]11;rgb:0/0/0\x07\x1b[12;5R", 0);
    EXPECT_FALSE(g.attributesSeen);
    EXPECT_EQ(g.replies, "\x1b[6;20;10t");
    // The version and capabilities; other strings are dropped.
    ReplyFilter h;
    // Of the two capability answers, the one beginning with 1 is kept and the one beginning with 0
    // is dropped.
    EXPECT_EQ(filterInput(h, "\x1bP>|XTerm(379)\x1b\\a\x1bP1+r524742=38\x1b\\\x1bP0+r\x1b\\", 0),
              "a");
    EXPECT_EQ(h.replies, "\x1bP>|XTerm(379)\x1b\\\x1bP1+r524742=38\x1b\\");
}

// The expected keys are the whole output of run, including whatever is let go only at the end
// time.
struct Case {
    const char* what;
    std::vector<Piece> pieces;
    std::string keys;
};

// Each case's keys from a fresh filter, with nothing held at the end.
template <std::size_t N>
void expectKeys(const Case (&cases)[N], std::int64_t answersAwaitedUntil = 0) {
    for (const Case& c : cases) {
        ReplyFilter f;
        // The wait is over at the limit itself, so the default of 0 means that no answer is
        // awaited even for a piece read at 0.
        f.answersAwaitedUntil = answersAwaitedUntil;
        EXPECT_EQ(run(f, c.pieces, 5000), c.keys) << c.what;
        EXPECT_TRUE(f.open.empty()) << c.what;
        EXPECT_FALSE(f.pasting) << c.what;
    }
}

TEST(TerminalReplies, WhatStopsComingIsDroppedInTimeAndTheNextKeyWorks) {
    const std::string down = "\x1b[B";
    // A pause of exactly the gap is enough to drop what was cut. The dropped half does not come
    // back: after 1500 ms the rest of the cell size, ;10t, counts as typed text. An OSC string
    // still coming is not ended by pauses of 900 ms, so the Down at 1800 is swallowed as part of
    // it. A paste that lapses has already passed its text on, and the Down after it is a key
    // again.
    const Case cases[] = {
        {"a cut position report", {{0, "\x1b[12;4"}, {kSequenceGapMs, down}}, down},
        {"a cut device attributes reply", {{0, "\x1b[?62;4"}, {kSequenceGapMs, down}}, down},
        {"a cut reply goes on within its time", {{0, "\x1b[12;4"}, {60, ";5R" + down}}, down},
        {"a cut reply, then a letter", {{0, "\x1b[?62;4"}, {2000, "x"}}, "x"},
        {"a cell size split by a long pause", {{0, "\x1b[6;16"}, {1500, ";10t"}}, ";10t"},
        {"Alt and bracket, then a letter", {{0, "\x1b["}, {200, "G"}}, "G"},
        {"an OSC string never ended", {{0, "\x1b]11;rgb:0"}, {kStringGapMs, down}}, down},
        {"an OSC string still coming", {{0, "\x1b]11;rgb:0"}, {900, "/0"}, {1800, down}}, ""},
        {"a DCS string never ended", {{0, "\x1bP1$r"}, {kStringGapMs, down}}, down},
        {"an APC string never ended", {{0, "\x1b_Gi=31;OK"}, {kStringGapMs, "\x1bOB"}}, "\x1bOB"},
        {"a string cut after its Esc", {{0, "\x1b]11;x\x1b"}, {kStringGapMs, down}}, down},
        {"a mouse report cut", {{0, "\x1b[M "}, {kSequenceGapMs, down}}, down},
        {"a C1 control cut in its UTF-8", {{0, "\xc2"}, {kSequenceGapMs, down}}, down},
        {"a paste never ended", {{0, "\x1b[200~abc"}, {kStringGapMs, down}}, "abc" + down},
    };
    expectKeys(cases);
}

TEST(TerminalReplies, WhileAnswersAreAwaitedAnEscMayBeginOne) {
    // All rows lie before the limit of 2000, so an Esc waits long enough for a reply whose rest
    // comes 990 ms later. A second Esc settles the matter sooner: the first was the user's key,
    // and the second begins the reply.
    const Case cases[] = {
        {"a size reply 30 ms after its Esc", {{0, "\x1b"}, {30, "[6;16;8t"}}, ""},
        {"a size reply 100 ms after its Esc", {{0, "\x1b"}, {100, "[6;16;8t"}}, ""},
        {"a size reply 990 ms after its Esc", {{0, "\x1b"}, {990, "[6;16;8t"}}, ""},
        {"a position report split in its numbers", {{0, "\x1b[12"}, {400, ";4R"}}, ""},
        {"a kitty reply 100 ms after its Esc", {{0, "\x1b"}, {100, "_Gi=31;OK\x1b\\"}}, ""},
        {"the user's Esc, nothing after", {{300, "\x1b"}}, "\x1b"},
        {"the user's Esc, then the answers", {{0, "\x1b"}, {200, "\x1b[?62;4c"}}, "\x1b"},
        {"the user's Esc, then a digit",
         {{0, "\x1b"}, {300, "1"}},
         "\x1b"
         "1"},
        {"Alt and a digit",
         {{0,
           "\x1b"
           "1"}},
         "\x1b[11~"},
    };
    expectKeys(cases, 2000);
    // The Esc is held for as long as an answer may follow it, and no longer
    // once the wait is over.
    ReplyFilter f;
    f.answersAwaitedUntil = 2000;
    // The time at which the Esc arrives picks the hold, so the hold may run on past the end of the
    // wait: 1500 plus more than 990 ms lies beyond 2000.
    filterInput(f, "\x1b", 1500);
    EXPECT_EQ(heldDeadline(f), 1500 + kAnswerHoldMs);
    EXPECT_EQ(expireHeld(f, 1500 + kAnswerHoldMs), "\x1b");
    filterInput(f, "\x1b", 2000);
    EXPECT_EQ(heldDeadline(f), 2000 + kEscapeHoldMs);
    ReplyFilter answered;
    answered.answersAwaitedUntil = 2000;
    // The device attributes reply ends the wait early: the Esc behind it gets the short hold
    // although 2000 is still far off.
    filterInput(answered, "\x1b[?62;4c\x1b", 10);
    EXPECT_EQ(heldDeadline(answered), 10 + kEscapeHoldMs);
}

TEST(TerminalReplies, AnAnswerBehindALetGoEscIsStillAnAnswer) {
    // Here no answer is awaited, so the Esc has gone out as a key before the rest arrives. The
    // rest is still recognised without it and dropped, but only for a while: after 1100 ms the
    // same bytes are typed text. What starts like an answer and turns out not to be one, such as
    // [1x, must come out complete.
    const Case cases[] = {
        {"a position report 30 ms after its Esc", {{0, "\x1b"}, {30, "[12;4R"}}, "\x1b"},
        {"a colour report 100 ms after its Esc", {{0, "\x1b"}, {100, "]11;rgb:0/0/0\x07"}}, "\x1b"},
        {"a DCS answer 500 ms after its Esc", {{0, "\x1b"}, {500, "P1$r0m\x1b\\"}}, "\x1b"},
        {"a bracket typed after Esc", {{0, "\x1b"}, {100, "[1x"}}, "\x1b[1x"},
        {"a bracket typed after Esc, alone", {{0, "\x1b"}, {100, "["}}, "\x1b["},
        {"a report a second after its Esc is typed", {{0, "\x1b"}, {1100, "[12;4R"}}, "\x1b[12;4R"},
    };
    expectKeys(cases);
}

TEST(TerminalReplies, MouseC1AndPastesAreNeverKeys) {
    // The q behind each report shows that exactly the report is consumed. An X10 report takes
    // three characters after its M, not three bytes: the UTF-8 row has a space and two characters
    // of two bytes each. In a paste the escape sequences go but the text stays, so Esc and 1d
    // gives 1d and not F1, and after the end marker \x1b[B is a key again.
    const Case cases[] = {
        {"an X10 mouse report of digits", {{0, "\x1b[M167q"}}, "q"},
        {"an X10 mouse report split", {{0, "\x1b[M1"}, {20, "6"}, {40, "7q"}}, "q"},
        {"a mouse report in UTF-8 coordinates", {{0, "\x1b[M \xc4\x80\xc3\xbfq"}}, "q"},
        {"SGR mouse reports", {{0, "\x1b[<0;12;5M\x1b[<0;12;5mq"}}, "q"},
        {"an urxvt mouse report", {{0, "\x1b[32;12;5Mq"}}, "q"},
        {"highlight tracking reports", {{0, "\x1b[t12\x1b[T123456q"}}, "q"},
        {"CSI 11 ~ as a UTF-8 C1",
         {{0,
           "\xc2\x9b"
           "11~q"}},
         "q"},
        {"CSI B as a UTF-8 C1",
         {{0,
           "\xc2\x9b"
           "B\xc2\x9b"
           "1;5Cq"}},
         "q"},
        {"SS3 P as a UTF-8 C1", {{0, "\xc2\x8fPq"}}, "q"},
        {"an OSC in UTF-8 C1 controls",
         {{0,
           "\xc2\x9d"
           "11;x\xc2\x9cq"}},
         "q"},
        {"CSI as a byte",
         {{0,
           "\x9b"
           "B\x8fQq"}},
         "q"},
        {"other C1 controls", {{0, "\xc2\x85\xc2\x84q"}}, "q"},
        {"F-keys in a paste",
         {{0,
           "\x1b[200~a\x1b[11~b\x1bOPc\x1b"
           "1d\x1b[A\x1b[201~\x1b[B"}},
         "abc1d\x1b[B"},
        {"controls in a paste", {{0, "\x1b[200~e\r\t\x7f\x03\x1b\x1b[201~\r"}}, "e\r"},
        {"8-bit text in a paste", {{0, "\x1b[200~\xc3\xa9\xc2\xb1\x1b[201~"}}, "\xc3\xa9\xc2\xb1"},
        {"paste marks split", {{0, "\x1b[20"}, {5, "0~x\x1b[2"}, {10, "01~\x1b[B"}}, "x\x1b[B"},
    };
    expectKeys(cases);
    // Answers in C1 controls are still answers.
    ReplyFilter f;
    EXPECT_EQ(filterInput(f, "\xc2\x9b?62;4c", 0), "");
    EXPECT_TRUE(f.attributesSeen);
}

TEST(TerminalReplies, EightBitAltDigitsAreFunctionKeysWhereTheTerminalSendsThem) {
    ReplyFilter f;
    f.eightBitAlt = true;
    // Alt adds 0x80 to the digit: 1 is 0x31 and arrives as 0xb1, either as the UTF-8 pair c2 b1
    // or, like the 5 here, as the bare byte b5.
    EXPECT_EQ(filterInput(f, "\xc2\xb1\xc2\xb0\xb5\xc2\xb2", 0),
              "\x1b[11~\x1b[21~\x1b[15~\x1b[12~");
    // Other 8-bit characters and a paste's are characters.
    EXPECT_EQ(filterInput(f, "\xc2\xba\xe2\x96\x92\xc3\xb1", 0), "\xc2\xba\xe2\x96\x92\xc3\xb1");
    EXPECT_EQ(filterInput(f, "\x1b[200~\xc2\xb1\x1b[201~", 0), "\xc2\xb1");
}

TEST(TerminalReplies, TheAltModeFromTheTerminalsAnswers) {
    using R = ReplyFilter::ModeReport;
    struct AltCase {
        const char* what;
        std::vector<R> reports;
        std::optional<AltMode> mode;
    };
    // Three reports are needed, and their order matters: mode 1036, then 1034, then 1036 again.
    // States are 1 for set, 2 for reset and 0 for unknown. Going from 2 to 1 means that the mode
    // has to be switched off again later; being 1 from the start means that it must be left alone.
    // Eight-bit input counts only where 1036 is not set in the end.
    const AltCase cases[] = {
        {"xterm and mlterm as they come", {{1036, 2}, {1034, 1}, {1036, 1}}, AltMode{true, false}},
        {"Esc already asked for", {{1036, 1}, {1034, 1}, {1036, 1}}, AltMode{false, false}},
        {"8-bit input and no Esc mode", {{1036, 0}, {1034, 1}, {1036, 0}}, AltMode{false, true}},
        {"neither mode known", {{1036, 0}, {1034, 0}, {1036, 0}}, AltMode{false, false}},
        {"not all answers in", {{1036, 2}, {1034, 1}}, std::nullopt},
        {"no answers", {}, std::nullopt},
    };
    for (const AltCase& c : cases) {
        std::optional<AltMode> got = altModeFrom(c.reports);
        ASSERT_EQ(got.has_value(), c.mode.has_value()) << c.what;
        // Both optionals are empty here, as the assertion above has made them agree, so there is
        // nothing to compare.
        if (!got) continue;
        EXPECT_EQ(got->restoreOff, c.mode->restoreOff) << c.what;
        EXPECT_EQ(got->eightBit, c.mode->eightBit) << c.what;
    }
    // The reports are read from the answers.
    ReplyFilter f;
    EXPECT_EQ(filterInput(f, "\x1b[?1036;2$y\x1b[?1034;1$y\x1b[?1036;1$y\x1b[?1;2$y", 0), "");
    // Stops the test before the indexing below could run past the end. The report on mode 1 is
    // stored too, although altModeFrom is about other modes.
    ASSERT_EQ(f.modeReports.size(), 4u);
    EXPECT_EQ(f.modeReports[0].mode, 1036);
    EXPECT_EQ(f.modeReports[0].state, 2);
    EXPECT_EQ(f.modeReports[3].mode, 1);
}

}  // namespace
}  // namespace tarvel
