// What the terminal itself says about its colours, whatever its terminfo entry
// says: its name and version (XTVERSION) and its answers for the "RGB" and
// "colors" capabilities (XTGETTCAP). No terminal I/O here.
#pragma once

#include <string>
#include <string_view>

namespace tarvel {

// The queries, sent before the device attributes query that ends every answer.
inline constexpr std::string_view kColourQuery =
    "\x1b[>q"                    // XTVERSION
    "\x1bP+q524742\x1b\\"        // RGB
    "\x1bP+q636F6C6F7273\x1b\\"  // colors
    "\x1bP+q436F\x1b\\";         // Co

struct TerminalColourReport {
    std::string version;  // e.g. "XTerm(379)"; empty: no answer
    bool direct = false;  // takes 24-bit colours
    int colours = 0;      // the number it gave; 0: none
};
TerminalColourReport parseColourReplies(std::string_view replies);

// The colours a terminal whose entry has `terminfoColours` (and direct ones
// when `terminfoDirect`) is used with.
enum class ColourUse { Terminfo, Indexed256, Direct };
ColourUse colourUse(const TerminalColourReport& report, int terminfoColours, bool terminfoDirect);

}  // namespace tarvel
