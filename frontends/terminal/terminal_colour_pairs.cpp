// The terminal front end's colour-pair caches: the library's colour pairs
// made on first use for PC colours and for any two colours, and the
// terminal's own sequences for the colours written past the library.
#include <algorithm>
#include <string>

#include "frontends/terminal/terminal_check.h"
#include "frontends/terminal/terminal_frontend_class.h"

namespace tarvel {

void TerminalFrontEnd::setUpColours() {
    colours_ = 0;
    pairLimit_ = 0;
    if (has_colors() && start_color() == OK) {
        colours_ = COLORS;
        pairLimit_ = std::min(COLOR_PAIRS, 32767);
    }
    // The terminal's palette is left as it is: its own colours are chosen from.
    scheme_ = chooseColourScheme(colours_, pairLimit_);
    if (indexed256_) {  // drawn past the library, which knows only its entry's colours
        scheme_ = ColourScheme::Xterm256;
        colours_ = 256;
    }
    pairs_.fill(0);
    colourPairs_.clear();
    resetColourChoices(colourChoices_, scheme_, colours_);
    colourBytes_.clear();
    lastRgbPair_.reset();
    nextPair_ = 1;
}

// The colour pair for PC colours, made on first use.
short TerminalFrontEnd::pairFor(int pcFg, int pcBg, attr_t& attrs) {
    TerminalColours tc = terminalColours(scheme_, colours_, pcFg, pcBg);
    attrs = (tc.bold ? A_BOLD : A_NORMAL) | (tc.reverse ? A_REVERSE : A_NORMAL);
    if (scheme_ == ColourScheme::None) return 0;
    short& pair = pairs_[(pcBg & 15) * 16 + (pcFg & 15)];
    if (pair == 0 && nextPair_ < pairLimit_) {
        if (init_extended_pair(nextPair_, tc.fg, tc.bg) == OK) pair = nextPair_++;
    }
    return pair;
}

// The colour pair nearest to any two colours, made on first use. Neighbouring
// cells mostly share their colours: the last answer is kept at hand.
short TerminalFrontEnd::pairFor(Rgb fg, Rgb bg, attr_t& attrs) {
    if (lastRgbPair_ && lastRgbPair_->fg == fg && lastRgbPair_->bg == bg) {
        attrs = lastRgbPair_->attrs;
        return lastRgbPair_->pair;
    }
    TerminalColours tc = chooseColours(colourChoices_, fg, bg);
    attrs = (tc.bold ? A_BOLD : A_NORMAL) | (tc.reverse ? A_REVERSE : A_NORMAL);
    short pair = 0;
    if (scheme_ != ColourScheme::None) {
        auto key = static_cast<std::uint32_t>((tc.fg & 0xFFFF) << 16 | (tc.bg & 0xFFFF));
        auto [found, added] = colourPairs_.try_emplace(key, 0);
        if (added && nextPair_ < pairLimit_ && init_extended_pair(nextPair_, tc.fg, tc.bg) == OK)
            found->second = nextPair_++;
        pair = found->second;
    }
    lastRgbPair_ = RgbPair{fg, bg, pair, attrs};
    return pair;
}

// The terminal's sequences for the colours chosen for a cell's two colours.
const ColourBytes& TerminalFrontEnd::colourBytes(Rgb fg, Rgb bg) {
    auto [at, added] = colourBytes_.try_emplace(colourPairKey(fg, bg));
    if (added) {
        const TerminalColours tc = chooseColours(colourChoices_, fg, bg);
        // `layer`: 38 foreground, 48 background, in the sequences of 256
        // colours the terminal's entry does not have.
        auto sequence = [this](const char* name, int layer, int colour) {
            if (indexed256_)
                return "\x1b[" + std::to_string(layer) + ";5;" + std::to_string(colour) + "m";
            const char* cap = stringCapability(name);
            if (cap == nullptr) return std::string();
            const char* bytes = tiparm(cap, colour);
            return bytes ? std::string(bytes) : std::string();
        };
        const char* bold = tc.bold ? stringCapability("bold") : nullptr;
        at->second = {sequence("setaf", 38, tc.fg), sequence("setab", 48, tc.bg), bold ? bold : ""};
    }
    return at->second;
}

}  // namespace tarvel
