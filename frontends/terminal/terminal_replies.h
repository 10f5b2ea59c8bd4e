// Answers the terminal sends to our queries, taken out of its input before the
// terminal library decodes keys: device attributes (CSI ? ... c), window and
// cell sizes (CSI ... t) and kitty picture replies (APC G ... ST). Everything
// else passes through unchanged. No terminal I/O here; times are milliseconds
// of any steady clock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarvel {

// A lone Esc is passed on when nothing follows it this soon.
inline constexpr int kEscapeHoldMs = 25;
// A sequence that can only be a reply waits this long for its end.
inline constexpr int kReplyHoldMs = 1000;

struct ReplyFilter {
    std::string held;  // the start of an escape sequence not yet ended
    std::int64_t heldSince = 0;
    std::string replies;          // the replies taken out, oldest first (bounded)
    bool attributesSeen = false;  // a device attributes reply arrived
};

// The bytes of `input` (read at time `now`) that are not replies. A sequence
// cut off at the end of `input` is held for the next call.
std::string filterInput(ReplyFilter& filter, std::string_view input, std::int64_t now);
// Passes on (or drops, when it can only be a reply) a held sequence whose time is up.
std::string expireHeld(ReplyFilter& filter, std::int64_t now);
// When expireHeld has something to do, if anything is held.
std::optional<std::int64_t> heldDeadline(const ReplyFilter& filter);

}  // namespace tarvel
