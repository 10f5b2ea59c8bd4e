// The terminal's input read as the terminal's own grammar: keys pass on to the
// key decoder, everything else is taken out. Control sequences (CSI) pass on
// only when they are keys; strings (OSC, DCS, APC, PM, SOS) never do. The
// answers to our queries (device attributes, sizes, sixel limits, kitty
// picture replies, version and capabilities) are kept for reading. Mouse
// reports, C1 controls sent as UTF-8 and what is pasted are never keys.
// Nothing is held for long: a sequence that stops coming is dropped. No
// terminal I/O here; times are milliseconds of a clock the caller hands in.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvel {

// A lone Esc is passed on when nothing follows it this soon.
inline constexpr int kEscapeHoldMs = 25;
// A control sequence, a mouse report or a UTF-8 character whose next byte
// does not come this soon is dropped.
inline constexpr int kSequenceGapMs = 100;
// The same for a string (OSC, DCS, APC ...) and for a paste.
inline constexpr int kStringGapMs = 1000;
// While answers are awaited, an Esc may be the start of one until this long
// after it: a lone Esc is held so long, and an answer so begun is taken whole.
inline constexpr int kAnswerHoldMs = 1000;
// The longest anything is held after the last byte came.
inline constexpr int kLongestHoldMs =
    std::max({kEscapeHoldMs, kSequenceGapMs, kStringGapMs, kAnswerHoldMs});
// Longer sequences are dropped whole, however they end.
inline constexpr std::size_t kMaxSequence = 4096;

// The form of a complete CSI or SS3 sequence a keyboard sends: no private
// marker or intermediates, and a final and numbers keys use ("CSI 15 ~",
// "CSI 1 ; 5 C", "SS3 P"). A cursor position report "CSI 12 ; 5 R" is not one.
bool keyShaped(std::string_view sequence);

struct ReplyFilter {
    // Sequences the key decoder knows; unset: every key-shaped one.
    std::function<bool(std::string_view)> knownKey;
    // What Esc followed at once by 1 ... 9, 0 passes on: F1 ... F10.
    std::array<std::string, 10> altDigitKeys = {"\x1b[11~", "\x1b[12~", "\x1b[13~", "\x1b[14~",
                                                "\x1b[15~", "\x1b[17~", "\x1b[18~", "\x1b[19~",
                                                "\x1b[20~", "\x1b[21~"};

    // Answers are awaited until this time or the device attributes reply.
    std::int64_t answersAwaitedUntil = 0;
    // The terminal sends Alt and a key as the key with its eighth bit set:
    // U+00B1 ... U+00B9, U+00B0 (or those bytes alone) are Alt+1 ... Alt+0.
    bool eightBitAlt = false;

    // The sequences being read, outermost first; a sequence may hold others.
    struct Open {
        char kind = 0;      // 0: Esc alone so far; '[' CSI, 'O' SS3, or the string's opener
        std::string bytes;  // begun by "ESC x" also where the terminal sent a C1 control
        std::int64_t since = 0;
        bool tooLong = false;
        bool linuxKey = false;  // "CSI [" waiting for its letter (linux console F1-F5)
        bool c1 = false;        // begun by a C1 control: never a key
        bool orphan = false;    // begun by a bracket after a lone Esc was let go
    };
    std::vector<Open> open;
    std::int64_t lastByte = 0;      // when the last byte came
    std::int64_t orphansUntil = 0;  // a lone Esc let go: the rest of an answer may follow
    int mouseLeft = 0;              // characters of a mouse report still to come
    int utf8Left = 0;               // continuation bytes of a character still to come
    bool leadC2 = false;            // 0xC2 read: a C1 control or a character follows
    bool pasting = false;           // between the paste's start and end marks

    std::string replies;          // the answers taken out, oldest first (bounded)
    bool attributesSeen = false;  // a device attributes reply arrived
    struct ModeReport {
        int mode, state;
    };
    std::vector<ModeReport> modeReports;  // "CSI ? mode ; state $ y", oldest first (bounded)
};

// Asks the terminal to send Alt and a key as Esc and the key (its mode 1036),
// with the mode's state asked before and after, and the 8-bit input mode's.
inline constexpr std::string_view kAltModeQuery = "\x1b[?1036$p\x1b[?1036h\x1b[?1034$p\x1b[?1036$p";
// What the answers to kAltModeQuery say; unset while they are not all in.
struct AltMode {
    bool restoreOff = false;  // the mode was off before: put it back at the end
    bool eightBit = false;    // Alt still sets the eighth bit
};
std::optional<AltMode> altModeFrom(const std::vector<ReplyFilter::ModeReport>& reports);

// The bytes of `input` (read at time `now`) that are keys, once what was due
// by then is let go. A sequence cut off at the end of `input` is held for the
// next call.
std::string filterInput(ReplyFilter& filter, std::string_view input, std::int64_t now);
// The same without letting anything go first: for bytes that may have come
// at any time up to `now`.
std::string feedInput(ReplyFilter& filter, std::string_view input, std::int64_t now);
// Passes on a lone Esc whose time is up and drops whatever else has waited
// too long.
std::string expireHeld(ReplyFilter& filter, std::int64_t now);
// When expireHeld has something to do.
std::optional<std::int64_t> heldDeadline(const ReplyFilter& filter);

}  // namespace tarvel
