// The terminal's input read as the terminal's own grammar: keys pass on to the
// key decoder, everything else is taken out. Control sequences (CSI) pass on
// only when they are keys; strings (OSC, DCS, APC, PM, SOS) never do. The
// answers to our queries (device attributes, sizes, sixel limits, kitty
// picture replies, version and capabilities) are kept for reading. No terminal I/O here; times are
// milliseconds of any steady clock.
#pragma once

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

    // The sequences being read, outermost first; a sequence may hold others.
    struct Open {
        char kind = 0;  // 0: Esc alone so far; '[' CSI, 'O' SS3, or the string's opener
        std::string bytes;
        bool tooLong = false;
        bool escInString = false;  // an Esc inside a string, maybe the start of ST
        bool linuxKey = false;     // "CSI [" waiting for its letter (linux console F1-F5)
    };
    std::vector<Open> open;
    std::int64_t escSince = 0;

    std::string replies;          // the answers taken out, oldest first (bounded)
    bool attributesSeen = false;  // a device attributes reply arrived
};

// The bytes of `input` (read at time `now`) that are keys. A sequence cut off
// at the end of `input` is held for the next call.
std::string filterInput(ReplyFilter& filter, std::string_view input, std::int64_t now);
// Passes on a lone Esc whose time is up.
std::string expireHeld(ReplyFilter& filter, std::int64_t now);
// When expireHeld has something to do.
std::optional<std::int64_t> heldDeadline(const ReplyFilter& filter);

}  // namespace tarvel
