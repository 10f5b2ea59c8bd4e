// Reading the terminal's answers about its colours.
#include "frontends/terminal/terminal_colour_query.h"

#include <charconv>
#include <optional>

namespace tarvel {

namespace {

constexpr std::string_view kStringEnd = "\x1b\\";

// The text of every "ESC P <intro> ... ST" in `replies`.
template <typename Each>
void eachString(std::string_view replies, std::string_view intro, Each each) {
    const std::string start = "\x1bP" + std::string(intro);
    for (std::size_t at = replies.find(start); at != std::string_view::npos;
         at = replies.find(start, at + 1)) {
        std::size_t from = at + start.size(), end = replies.find(kStringEnd, from);
        if (end == std::string_view::npos) return;
        each(replies.substr(from, end - from));
    }
}

std::optional<std::string> fromHex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        unsigned v = 0;
        auto [end, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, v, 16);
        if (ec != std::errc() || end != hex.data() + i + 2) return std::nullopt;
        out += static_cast<char>(v);
    }
    return out;
}

// The number at the start of `text` after `prefix`; nothing when it is not there.
std::optional<int> numberAfter(std::string_view text, std::string_view prefix) {
    if (text.substr(0, prefix.size()) != prefix) return std::nullopt;
    int n = 0;
    auto [end, ec] = std::from_chars(text.data() + prefix.size(), text.data() + text.size(), n);
    if (ec != std::errc()) return std::nullopt;
    return n;
}

// Terminals known to take 24-bit colours, by the name they answer with.
bool knownDirect(std::string_view version) {
    // xterm has had direct colours since patch 331.
    if (std::optional<int> patch = numberAfter(version, "XTerm(")) return *patch >= 331;
    for (std::string_view name : {"mlterm", "kitty", "WezTerm", "foot"})
        if (version.substr(0, name.size()) == name) return true;
    return false;
}

}  // namespace

TerminalColourReport parseColourReplies(std::string_view replies) {
    TerminalColourReport report;
    eachString(replies, ">|", [&](std::string_view text) { report.version = text; });
    // "1 + r <name> = <value>", both in hex: a capability the terminal has.
    eachString(replies, "1+r", [&](std::string_view text) {
        std::size_t equals = text.find('=');
        std::optional<std::string> name = fromHex(text.substr(0, equals));
        if (!name) return;
        if (*name == "RGB") report.direct = true;
        if ((*name == "colors" || *name == "Co") && equals != std::string_view::npos)
            if (std::optional<std::string> value = fromHex(text.substr(equals + 1)))
                if (std::optional<int> n = numberAfter(*value, ""); n && *n > report.colours)
                    report.colours = *n;
    });
    if (knownDirect(report.version)) report.direct = true;
    if (report.colours >= 1 << 24) report.direct = true;
    return report;
}

ColourUse colourUse(const TerminalColourReport& report, int terminfoColours, bool terminfoDirect) {
    // A 256-colour entry is right as it is.
    if (terminfoDirect || terminfoColours >= 256) return ColourUse::Terminfo;
    if (report.direct) return ColourUse::Direct;
    if (report.colours >= 256) return ColourUse::Indexed256;
    return ColourUse::Terminfo;
}

}  // namespace tarvel
