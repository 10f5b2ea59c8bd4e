// The real binary in tmux at 80 x 25: the main menu, moving the highlight, F7.
#include <gtest/gtest.h>

#include "tests/e2e/tmux_session.h"
#include "tests/support/seeded_dir.h"

namespace tarvel {
namespace {

TEST(EndToEnd, MainMenuMoveAndExit) {
    const SeededDir seeded;
    const std::filesystem::path& dir = seeded.path();
    TmuxSession tmux(dir);
    ASSERT_TRUE(tmux.waitFor("MAIN MENU")) << tmux.screen();
    std::string s = tmux.screen();
    EXPECT_NE(s.find("F1:  Make a Tarvel"), std::string::npos) << s;
    EXPECT_NE(s.find("F7:  Exit"), std::string::npos);
    EXPECT_NE(s.find("╔══"), std::string::npos);
    // The highlight moves to item 2; Enter opens Retrieve a map, whose empty
    // folder gives its notice; a key brings the menu back.
    tmux.send("Down");
    tmux.send("Enter");
    ASSERT_TRUE(tmux.waitFor("There are no Tarvels in the selected directory.")) << tmux.screen();
    tmux.send("x", true);
    ASSERT_TRUE(tmux.waitFor("MAIN MENU")) << tmux.screen();
    tmux.send("F7");
    EXPECT_TRUE(tmux.waitForExit()) << tmux.screen();
}

// --glyphs is handed to the front end over TARVEL_GLYPHS: a value of the
// variable that stops the start alone is not read when the option is given.
TEST(EndToEnd, GlyphsOptionOverABadVariable) {
    const SeededDir seeded;
    const std::string dir = seeded.path().string();
    const std::string tarvel = std::string(TARVEL_BINARY_DIR) + "/app/tarvel";
    TmuxSession tmux(ShellCommand{
        "cd '" + dir + "' && export LANG=C.UTF-8 TERM=tmux-256color " + "TARVEL_GLYPHS=hex; '" +
        tarvel + "' 2>hex.err; echo status \\$?; sleep 1; '" + tarvel + "' --glyphs quadrants"});
    ASSERT_TRUE(tmux.waitFor("MAIN MENU")) << tmux.screen();
    EXPECT_EQ(fileBytes(seeded.path() / "hex.err"),
              "tarvel: TARVEL_GLYPHS=hex is not known; use one of auto, quadrants, sextants\n");
    tmux.send("F7");
    EXPECT_TRUE(tmux.waitForExit()) << tmux.screen();
}

}  // namespace
}  // namespace tarvel
