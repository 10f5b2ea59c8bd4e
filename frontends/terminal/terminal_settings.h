// What the user and the environment say about the terminal: the picture and
// glyph settings (TARVEL_PICTURES, TARVEL_GLYPHS), multiplexers, 24-bit colour.
// Read from values passed in, so the rules can be tested.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/frontend.h"
#include "frontends/terminal/terminal_pictures.h"

namespace tarvel {

// The names of the front end's modes, as --pictures and TARVEL_PICTURES, and
// --glyphs and TARVEL_GLYPHS, take them.
inline constexpr std::string_view kPictureModes[] = {"auto", "sixel", "kitty", "off"};
inline constexpr std::string_view kGlyphModes[] = {"auto", "quadrants", "sextants"};

// In the order of kPictureModes and kGlyphModes.
enum class PictureSetting { Auto, Sixel, Kitty, Off };
enum class GlyphSetting { Auto, Quadrants, Sextants };

// Nothing for a value that is not one of the names; unset or empty: Auto.
std::optional<PictureSetting> parsePictureSetting(const char* value);
std::optional<GlyphSetting> parseGlyphSetting(const char* value);

// What is wrong with TARVEL_PICTURES or TARVEL_GLYPHS as `pictures` and
// `glyphs` give them (a message naming the variable and the choices), or
// nothing.
std::optional<std::string> settingsProblem(const char* pictures, const char* glyphs);

// The picture and glyph settings: each option given, else its variable
// (`pictures` and `glyphs` as TARVEL_PICTURES and TARVEL_GLYPHS give them).
// `problem` is what is wrong with a variable that is used (and the settings
// are then Auto).
struct TerminalModes {
    PictureSetting pictures = PictureSetting::Auto;
    GlyphSetting glyphs = GlyphSetting::Auto;
    std::optional<std::string> problem;
};
TerminalModes chooseModes(const FrontEndOptions& options, const char* pictures, const char* glyphs);

struct TerminalEnvironment {
    const char* term = nullptr;         // TERM
    const char* tmux = nullptr;         // TMUX
    const char* sty = nullptr;          // STY (screen)
    const char* colorterm = nullptr;    // COLORTERM
    const char* termProgram = nullptr;  // TERM_PROGRAM
    bool rgbCapability = false;         // terminfo RGB or Tc
};
TerminalEnvironment environmentNow(bool rgbCapability);

// Inside tmux or screen, where a kitty query ends up as the pane's title.
bool underMultiplexer(const TerminalEnvironment& env);
// Colours given as 24-bit numbers are shown as such.
bool hasTruecolor(const TerminalEnvironment& env);
// Sextant glyphs: asked for, or the terminal is one known to draw them.
bool useSextants(GlyphSetting setting, const TerminalEnvironment& env);

// The queries to send at start (empty: none) and the support the replies
// (with the setting) make of it.
std::string pictureQueryFor(PictureSetting setting, const TerminalEnvironment& env);
PictureSupport pictureSupportFor(PictureSetting setting, std::string_view replies);

}  // namespace tarvel
