// The terminal input parser on any bytes, cut into reads at any points: it
// never fails, holds no more than one sequence's worth, and no lone Esc stays
// held once its time is up. (What it passes on cannot be judged from the
// bytes alone: a lone Esc key followed by typed text looks like a sequence.)
// The colour answers kept are read too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "frontends/terminal/terminal_colour_query.h"
#include "frontends/terminal/terminal_replies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarvel;
    if (size == 0) return 0;
    // The first byte says where the reads are cut and how far apart they come.
    const std::size_t cut = data[0] % 7 + 1;
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    ReplyFilter f;
    std::string out;
    std::int64_t now = 0;
    const std::int64_t gap = std::int64_t{data[0] >> 3} * 2;  // ms between reads
    while (!rest.empty()) {
        std::size_t n = std::min(rest.size(), cut);
        out += filterInput(f, rest.substr(0, n), now);
        rest.remove_prefix(n);
        now += gap;
        for (const auto& o : f.open)
            if (o.bytes.size() > kMaxSequence) std::abort();
    }
    out += expireHeld(f, now + kEscapeHoldMs);
    if (!f.open.empty() && f.open.front().kind == 0 && f.open.size() == 1) std::abort();
    TerminalColourReport colours = parseColourReplies(f.replies);
    if (colours.colours < 0) std::abort();
    return 0;
}
