// The terminal input parser on any bytes, cut into reads at any points: it
// never fails, holds no more than one sequence's worth, and nothing it passes
// on holds a string or a sequence other than a key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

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
    while (!rest.empty()) {
        std::size_t n = std::min(rest.size(), cut);
        out += filterInput(f, rest.substr(0, n), now);
        rest.remove_prefix(n);
        now += (data[0] >> 3) * 2;
        for (const auto& o : f.open)
            if (o.bytes.size() > kMaxSequence) std::abort();
    }
    out += expireHeld(f, now + kEscapeHoldMs);
    if (!f.open.empty() && f.open.front().kind == 0 && f.open.size() == 1) std::abort();
    // Every Esc passed on starts a key or stands alone.
    for (std::size_t i = out.find('\x1b'); i != std::string::npos; i = out.find('\x1b', i + 1)) {
        if (i + 1 < out.size() && (out[i + 1] == ']' || out[i + 1] == 'P' || out[i + 1] == '_' ||
                                   out[i + 1] == '^' || out[i + 1] == 'X'))
            std::abort();
    }
    return 0;
}
