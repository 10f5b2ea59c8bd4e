// The picture and glyph modes the terminal front end takes: each option given
// over its environment variable, the variable otherwise.
#include <gtest/gtest.h>

#include "frontends/terminal/terminal_settings.h"

namespace tarvel {
namespace {

TEST(TerminalModes, EachOptionGivenOverItsVariable) {
    struct Case {
        const char* what;
        FrontEndOptions options;
        // A null pointer stands for a variable that is not set.
        const char *pictures, *glyphs;  // the variables
        PictureSetting wantPictures;
        GlyphSetting wantGlyphs;
    };
    // Pictures and glyphs are settled apart from each other: with only "kitty" given as an option,
    // the glyphs still come from their variable. In the last case "hex" is no glyph mode, but the
    // option wins before it matters.
    const Case cases[] = {
        {"neither", {}, nullptr, nullptr, PictureSetting::Auto, GlyphSetting::Auto},
        {"variables", {}, "sixel", "sextants", PictureSetting::Sixel, GlyphSetting::Sextants},
        {"options",
         {"off", "quadrants"},
         "sixel",
         "sextants",
         PictureSetting::Off,
         GlyphSetting::Quadrants},
        {"one option",
         {"kitty", {}},
         "off",
         "sextants",
         PictureSetting::Kitty,
         GlyphSetting::Sextants},
        {"an option over a bad variable",
         {{}, "quadrants"},
         "off",
         "hex",
         PictureSetting::Off,
         GlyphSetting::Quadrants},
    };
    for (const Case& c : cases) {
        const TerminalModes modes = chooseModes(c.options, c.pictures, c.glyphs);
        // This also shows that a bad value which is overridden is not reported.
        EXPECT_EQ(modes.problem, std::nullopt) << c.what;
        EXPECT_EQ(modes.pictures, c.wantPictures) << c.what;
        EXPECT_EQ(modes.glyphs, c.wantGlyphs) << c.what;
    }
}

TEST(TerminalModes, ABadVariableThatIsUsedIsAProblem) {
    const FrontEndOptions none;
    // The whole message is compared, so a new mode or another order of the words has to be carried
    // over to this text.
    EXPECT_EQ(chooseModes(none, "on", nullptr).problem,
              "TARVEL_PICTURES=on is not known; use one of auto, sixel, kitty, off");
    FrontEndOptions pictures;
    pictures.pictures = "off";
    // The option for pictures does not cover the glyphs: "hex" is used here, and so the problem
    // names that variable.
    EXPECT_EQ(chooseModes(pictures, "sixel", "hex").problem,
              "TARVEL_GLYPHS=hex is not known; use one of auto, quadrants, sextants");
}

}  // namespace
}  // namespace tarvel
