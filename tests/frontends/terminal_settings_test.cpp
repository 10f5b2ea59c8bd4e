// The picture and glyph settings, what is asked of the terminal at start, and
// which colours are put back at the end.
#include "frontends/terminal/terminal_settings.h"

#include <gtest/gtest.h>

#include "frontends/terminal/terminal_colours.h"

namespace tarvel {
namespace {

// Checks the functions that turn setting words, terminal environment and reply bytes into
// decisions about pictures, glyphs and colours. A setting is parsed first, then decides together
// with the environment which queries are sent, and later together with the replies which picture
// method counts. An explicit setting wins over what the environment or the replies suggest; Auto
// leaves the choice to them. All inputs are passed as arguments, so the tests need no real
// environment variables.
TEST(TerminalSettings, Names) {
    // A null pointer and an empty string both count as no choice made.
    EXPECT_EQ(parsePictureSetting(nullptr), PictureSetting::Auto);
    EXPECT_EQ(parsePictureSetting(""), PictureSetting::Auto);
    EXPECT_EQ(parsePictureSetting("auto"), PictureSetting::Auto);
    EXPECT_EQ(parsePictureSetting("sixel"), PictureSetting::Sixel);
    EXPECT_EQ(parsePictureSetting("kitty"), PictureSetting::Kitty);
    EXPECT_EQ(parsePictureSetting("off"), PictureSetting::Off);
    // Words must match exactly, case included. An unknown word gives nullopt, which is not the
    // same as the setting Off.
    EXPECT_EQ(parsePictureSetting("Off"), std::nullopt);
    EXPECT_EQ(parseGlyphSetting(nullptr), GlyphSetting::Auto);
    EXPECT_EQ(parseGlyphSetting("quadrants"), GlyphSetting::Quadrants);
    EXPECT_EQ(parseGlyphSetting("sextants"), GlyphSetting::Sextants);
    EXPECT_EQ(parseGlyphSetting("sextant"), std::nullopt);
    EXPECT_EQ(settingsProblem("kitty", nullptr), std::nullopt);
    // The picture word is the first argument and the glyph word the second; the message names the
    // variable, the bad word and the accepted ones.
    EXPECT_EQ(settingsProblem("on", "auto"),
              "TARVEL_PICTURES=on is not known; use one of auto, sixel, kitty, off");
    EXPECT_EQ(settingsProblem(nullptr, "hex"),
              "TARVEL_GLYPHS=hex is not known; use one of auto, quadrants, sextants");
}

TEST(TerminalSettings, QueriesAtStart) {
    const std::string kitty = "\x1b_G";
    const std::string attributes = "\x1b[c";
    struct Case {
        const char* what;
        PictureSetting setting;
        // Filled by position: terminal type, tmux variable, screen variable; fields left out keep
        // their defaults.
        TerminalEnvironment env;
        // asksAnything is judged by the device attributes query alone.
        bool asksKitty, asksAnything;
    };
    // Under tmux or screen, Auto leaves out the kitty query but still asks for the attributes.
    // Asking for kitty by name sends its query even there, and asking for sixel drops it on a
    // plain terminal.
    const Case cases[] = {
        {"plain terminal", PictureSetting::Auto, {"xterm-256color"}, true, true},
        {"tmux by variable",
         PictureSetting::Auto,
         {"xterm", "/tmp/tmux-0/default,1,0"},
         false,
         true},
        {"tmux by type", PictureSetting::Auto, {"tmux-256color"}, false, true},
        {"screen by variable", PictureSetting::Auto, {"xterm", nullptr, "12.pts-1"}, false, true},
        {"screen by type", PictureSetting::Auto, {"screen.xterm-256color"}, false, true},
        {"sixel asked for", PictureSetting::Sixel, {"xterm-256color"}, false, true},
        {"kitty asked for in tmux", PictureSetting::Kitty, {"tmux-256color"}, true, true},
        {"pictures off", PictureSetting::Off, {"xterm-256color"}, false, false},
    };
    for (const Case& c : cases) {
        std::string q = pictureQueryFor(c.setting, c.env);
        EXPECT_EQ(q.find(kitty) != std::string::npos, c.asksKitty) << c.what;
        EXPECT_EQ(q.find(attributes) != std::string::npos, c.asksAnything) << c.what;
    }
}

TEST(TerminalSettings, SupportFromRepliesAndSetting) {
    // The 4 among the device attributes announces sixel; the attributes in the next string lack
    // it.
    const std::string sixelAndSize = "\x1b[6;16;8t\x1b[?62;4c";
    const std::string kittyAndSize = "\x1b_Gi=31;OK\x1b\\\x1b[6;16;8t\x1b[?62c";
    PictureSupport s = pictureSupportFor(PictureSetting::Auto, sixelAndSize);
    EXPECT_TRUE(s.sixel && !s.kitty && s.usable());
    s = pictureSupportFor(PictureSetting::Auto, kittyAndSize);
    EXPECT_TRUE(s.kitty && s.usable());
    // The setting overrules the replies both ways: kitty is on without a kitty reply, and sixel is
    // off although the 4 is there.
    s = pictureSupportFor(PictureSetting::Kitty, sixelAndSize);
    EXPECT_TRUE(s.kitty && !s.sixel);
    // Sixel is taken as present here although no 4 was reported.
    s = pictureSupportFor(PictureSetting::Sixel, "\x1b[6;16;8t\x1b[?62c");
    EXPECT_TRUE(s.sixel && s.usable());
    s = pictureSupportFor(PictureSetting::Off, kittyAndSize);
    EXPECT_FALSE(s.usable());
}

TEST(TerminalSettings, TruecolorAndSextants) {
    EXPECT_TRUE(hasTruecolor({"xterm", nullptr, nullptr, "truecolor"}));
    EXPECT_TRUE(hasTruecolor({"xterm", nullptr, nullptr, "24bit"}));
    // No colour word is given, so the type and the true in the last field must carry the result.
    EXPECT_TRUE(hasTruecolor({"xterm-direct", nullptr, nullptr, nullptr, nullptr, true}));
    // Only known words count in the fourth field; "yes" is not one of them.
    EXPECT_FALSE(hasTruecolor({"xterm-256color", nullptr, nullptr, "yes"}));
    EXPECT_TRUE(useSextants(GlyphSetting::Auto, {"xterm-kitty"}));
    EXPECT_TRUE(useSextants(GlyphSetting::Auto, {"foot"}));
    EXPECT_TRUE(
        useSextants(GlyphSetting::Auto, {"xterm-256color", nullptr, nullptr, nullptr, "WezTerm"}));
    EXPECT_FALSE(useSextants(GlyphSetting::Auto, {"xterm-256color"}));
    // The same type as above, but the tmux variable turns sextants off under Auto.
    EXPECT_FALSE(useSextants(GlyphSetting::Auto, {"xterm-kitty", "/tmp/tmux-0/default,1,0"}));
    EXPECT_TRUE(useSextants(GlyphSetting::Sextants, {"tmux-256color"}));
    EXPECT_FALSE(useSextants(GlyphSetting::Quadrants, {"xterm-kitty"}));
}

}  // namespace
}  // namespace tarvel
