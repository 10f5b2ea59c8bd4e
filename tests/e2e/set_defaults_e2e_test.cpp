// The real binary in tmux: Set Defaults changes the location and the cutoffs,
// F10 saves them, and the next start shows the new values.
#include <gtest/gtest.h>

#include "tests/e2e/tmux_session.h"
#include "tests/support/seeded_dir.h"

namespace tarvel {
namespace {

TEST(EndToEnd, SetDefaultsSavesForTheNextStart) {
    const SeededDir seeded;
    const std::filesystem::path& dir = seeded.path();
    {
        TmuxSession tmux(dir);
        ASSERT_TRUE(tmux.waitFor("MAIN MENU")) << tmux.screen();
        tmux.send("F5");
        ASSERT_TRUE(tmux.waitFor("SET DEFAULTS")) << tmux.screen();
        tmux.send("NEWPLACE", true);
        tmux.send("Tab");
        tmux.send("Tab");
        tmux.send("Tab");
        tmux.send("est", true);  // a zone of the table: the offset is skipped
        tmux.send("Enter");
        tmux.send("6", true);
        tmux.send("Tab");
        tmux.send("12.5", true);
        tmux.send("Tab");
        tmux.send("24", true);
        tmux.send("F10");
        ASSERT_TRUE(tmux.waitFor("MAIN MENU")) << tmux.screen();
        tmux.send("F7");
        ASSERT_TRUE(tmux.waitForExit()) << tmux.screen();
    }
    {
        TmuxSession tmux(dir);
        ASSERT_TRUE(tmux.waitFor("MAIN MENU")) << tmux.screen();
        tmux.send("F5");
        ASSERT_TRUE(tmux.waitFor("SET DEFAULTS")) << tmux.screen();
        ASSERT_TRUE(tmux.waitFor("Location:  NEWPLACE_______")) << tmux.screen();
        std::string s = tmux.screen();
        EXPECT_NE(s.find("Time Zone:  EST"), std::string::npos) << s;
        EXPECT_NE(s.find("UTC Offset: -5"), std::string::npos) << s;
        EXPECT_NE(s.find("1st Cutoff Frequency:  6.0 MHz"), std::string::npos) << s;
        EXPECT_NE(s.find("2nd Cutoff Frequency: 12.5 MHz"), std::string::npos) << s;
        EXPECT_NE(s.find("3rd Cutoff Frequency: 24.0 MHz"), std::string::npos) << s;
        // The map colour editor takes the whole screen and gives it back on Esc.
        tmux.send("F6");
        bool gone = false;
        for (int i = 0; i < 200 && !gone; ++i) {
            gone = tmux.screen().find("SET DEFAULTS") == std::string::npos;
            if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_TRUE(gone) << tmux.screen();
        tmux.send("f", true);
        tmux.send("b", true);
        tmux.send("Escape");
        ASSERT_TRUE(tmux.waitFor("SET DEFAULTS")) << tmux.screen();
        tmux.send("Escape");
        ASSERT_TRUE(tmux.waitFor("MAIN MENU")) << tmux.screen();
        tmux.send("F7");
        EXPECT_TRUE(tmux.waitForExit()) << tmux.screen();
    }
}

}  // namespace
}  // namespace tarvel
