// The terminal input parser on any bytes, cut into reads at any points and
// times: it never fails, holds no more than one sequence's worth, and
// whatever came, a key sent the longest hold after the last read is passed
// on. (What it passes on before cannot be judged from the bytes alone: a lone
// Esc key followed by typed text looks like a sequence.) The colour answers
// kept are read too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "frontends/terminal/terminal_colour_query.h"
#include "frontends/terminal/terminal_replies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarvel;
    if (size < 2) return 0;
    // The first byte says where the reads are cut and how far apart they
    // come; the second whether answers are awaited and how Alt is sent.
    const std::size_t cut = data[0] % 7 + 1;
    const std::int64_t gap = std::int64_t{data[0] >> 3} * 8;  // ms between reads, up to 248
    ReplyFilter f;
    if (data[1] & 1) f.answersAwaitedUntil = 2000;
    f.eightBitAlt = (data[1] & 2) != 0;
    std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
    std::int64_t now = 0, lastRead = 0;
    while (!rest.empty()) {
        std::size_t n = std::min(rest.size(), cut);
        filterInput(f, rest.substr(0, n), now);
        rest.remove_prefix(n);
        lastRead = now;
        now += gap;
        for (const auto& o : f.open)
            if (o.bytes.size() > kMaxSequence) std::abort();
        if (std::optional<std::int64_t> d = heldDeadline(f); d && *d > lastRead + kLongestHoldMs)
            std::abort();
    }
    const std::string down = "\x1b[B";
    std::string after = filterInput(f, down, lastRead + kLongestHoldMs);
    if (after.size() < down.size() || after.compare(after.size() - down.size(), down.size(), down))
        std::abort();
    if (!f.open.empty() || f.pasting || f.mouseLeft > 0) std::abort();
    TerminalColourReport colours = parseColourReplies(f.replies);
    if (colours.colours < 0) std::abort();
    return 0;
}
