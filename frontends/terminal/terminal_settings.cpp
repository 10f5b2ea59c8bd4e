// Terminal settings from the environment.
#include "frontends/terminal/terminal_settings.h"

#include <cstdlib>
#include <cstring>
#include <span>

namespace tarvel {

namespace {

bool startsWith(const char* s, std::string_view prefix) {
    // substr stops at the end of a shorter string, so "xt" against "xterm-kitty" simply compares
    // unequal.
    return s != nullptr && std::string_view(s).substr(0, prefix.size()) == prefix;
}
bool nonEmpty(const char* s) {
    return s != nullptr && *s != '\0';
}
bool equals(const char* s, std::string_view v) {
    return s != nullptr && std::string_view(s) == v;
}

// A query (a=q) about a picture of one 24-bit pixel: a terminal that knows the protocol answers
// without showing it.
constexpr std::string_view kKittyQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
// The device attributes come last: every terminal answers them.
constexpr std::string_view kSizeAndAttributes = "\x1b[16t\x1b[?1;1;0S\x1b[?2;1;0S\x1b[c";

// `names` are in the order of the setting's values, Auto first.
template <typename Setting>
std::optional<Setting> parseSetting(const char* value, std::span<const std::string_view> names) {
    if (!nonEmpty(value)) return Setting::Auto;
    // The index becomes the enum value, so the names and the enum must keep the same order:
    // "sixel" is at 1 and gives PictureSetting::Sixel. Case counts, so "Sixel" matches nothing.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == value) return static_cast<Setting>(i);
    return std::nullopt;
}

// For the value "big" the message reads "TARVEL_GLYPHS=big is not known; use one of auto,
// quadrants, sextants". `value` must not be null; parseSetting takes null as Auto, so
// settingsProblem never passes one here.
std::string unknownSetting(const char* variable, const char* value,
                           std::span<const std::string_view> names) {
    std::string message = std::string(variable) + "=" + value + " is not known; use one of ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) message += ", ";
        message += names[i];
    }
    return message;
}

}  // namespace

std::optional<PictureSetting> parsePictureSetting(const char* value) {
    return parseSetting<PictureSetting>(value, kPictureModes);
}

std::optional<GlyphSetting> parseGlyphSetting(const char* value) {
    return parseSetting<GlyphSetting>(value, kGlyphModes);
}

std::optional<std::string> settingsProblem(const char* pictures, const char* glyphs) {
    // Pictures are checked first, so when both values are wrong only that one is reported.
    if (!parsePictureSetting(pictures))
        return unknownSetting("TARVEL_PICTURES", pictures, kPictureModes);
    if (!parseGlyphSetting(glyphs)) return unknownSetting("TARVEL_GLYPHS", glyphs, kGlyphModes);
    return std::nullopt;
}

TerminalModes chooseModes(const FrontEndOptions& options, const char* pictures,
                          const char* glyphs) {
    // An option replaces the variable before anything is checked, so a bad variable that is
    // overridden causes no problem.
    if (options.pictures) pictures = options.pictures->c_str();
    if (options.glyphs) glyphs = options.glyphs->c_str();
    TerminalModes modes;
    modes.problem = settingsProblem(pictures, glyphs);
    // Returns with both settings still Auto, even if one of the two values was good.
    if (modes.problem) return modes;
    // value() cannot throw here: settingsProblem has just parsed the same strings.
    modes.pictures = parsePictureSetting(pictures).value();
    modes.glyphs = parseGlyphSetting(glyphs).value();
    return modes;
}

// The pointers are getenv's own, null for an unset variable; they are not copies, so a later
// change to the environment can invalidate them.
TerminalEnvironment environmentNow(bool rgbCapability) {
    TerminalEnvironment env;
    env.term = std::getenv("TERM");
    env.tmux = std::getenv("TMUX");
    env.sty = std::getenv("STY");
    env.colorterm = std::getenv("COLORTERM");
    env.termProgram = std::getenv("TERM_PROGRAM");
    env.rgbCapability = rgbCapability;
    return env;
}

bool underMultiplexer(const TerminalEnvironment& env) {
    // TMUX or STY set to an empty string does not count. The TERM prefixes also catch names such
    // as "screen-256color", and sessions where only TERM was carried over.
    return nonEmpty(env.tmux) || nonEmpty(env.sty) || startsWith(env.term, "tmux") ||
           startsWith(env.term, "screen");
}

bool hasTruecolor(const TerminalEnvironment& env) {
    return equals(env.colorterm, "truecolor") || equals(env.colorterm, "24bit") ||
           env.rgbCapability;
}

bool useSextants(GlyphSetting setting, const TerminalEnvironment& env) {
    // An explicit choice wins even under a multiplexer; the checks below serve Auto alone.
    if (setting != GlyphSetting::Auto) return setting == GlyphSetting::Sextants;
    // Behind a multiplexer the terminal that draws is not known.
    if (underMultiplexer(env)) return false;
    return startsWith(env.term, "xterm-kitty") || startsWith(env.term, "foot") ||
           equals(env.termProgram, "WezTerm");
}

std::string pictureQueryFor(PictureSetting setting, const TerminalEnvironment& env) {
    if (setting == PictureSetting::Off) return {};
    // Asking for Kitty outright sends its query even under a multiplexer, while Auto leaves it out
    // there. Sixel sends only the size and attribute queries.
    bool askKitty = setting == PictureSetting::Kitty ||
                    (setting == PictureSetting::Auto && !underMultiplexer(env));
    std::string query = askKitty ? std::string(kKittyQuery) : std::string();
    return query + std::string(kSizeAndAttributes);
}

PictureSupport pictureSupportFor(PictureSetting setting, std::string_view replies) {
    // The replies are parsed whatever the setting. A forced setting then overrides just the sixel
    // and kitty flags, even if the terminal never claimed support, and leaves the rest of the
    // parsed result as it was.
    PictureSupport s = parsePictureReplies(replies);
    switch (setting) {
        case PictureSetting::Auto:
            break;
        case PictureSetting::Sixel:
            s.sixel = true;
            s.kitty = false;
            break;
        case PictureSetting::Kitty:
            s.kitty = true;
            s.sixel = false;
            break;
        case PictureSetting::Off:
            s.sixel = s.kitty = false;
            break;
    }
    return s;
}

}  // namespace tarvel
