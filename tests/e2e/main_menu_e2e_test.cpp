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

}  // namespace
}  // namespace tarvel
