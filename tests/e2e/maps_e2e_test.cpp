// The real binary in tmux: making a named map and a named movie, then watching it.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/tmux_session.h"
#include "tests/support/seeded_dir.h"

namespace tarvel {
namespace {

namespace fs = std::filesystem;

TEST(EndToEnd, MakeNamedMap) {
    const SeededDir seeded;
    const fs::path& dir = seeded.path();
    TmuxSession tmux(dir);
    ASSERT_TRUE(tmux.waitFor("MAIN MENU")) << tmux.screen();
    tmux.send("F1");
    ASSERT_TRUE(tmux.waitFor("MAKE A TARVEL")) << tmux.screen();
    // Date, Time, Flux, then the name and the description.
    tmux.send("Tab");
    tmux.send("Tab");
    tmux.send("Tab");
    tmux.send("e2emap", true);
    tmux.send("Tab");
    tmux.send("first light", true);
    tmux.send("F10");
    // The map is drawn in block characters and saved once all 741 cells are
    // done; the program then waits for a key with the map on the screen.
    for (int i = 0; i < 400 && !fs::exists(dir / "E2EMAP.MAP"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(dir / "E2EMAP.MAP")) << tmux.screen();
    EXPECT_EQ(fs::file_size(dir / "E2EMAP.MAP"), 16391u);
    // Block elements (U+2580 to U+259F) draw the graphics page.
    EXPECT_TRUE(tmux.waitFor("\xE2\x96")) << tmux.screen();
    std::string map = tmux.screen();
    EXPECT_EQ(map.find("MAKE A TARVEL"), std::string::npos) << map;
    tmux.send("x", true);
    ASSERT_TRUE(tmux.waitFor("MAKE A TARVEL")) << tmux.screen();
    tmux.send("Escape");
    ASSERT_TRUE(tmux.waitFor("MAIN MENU")) << tmux.screen();
    tmux.send("F7");
    EXPECT_TRUE(tmux.waitForExit()) << tmux.screen();
    bool described = false;
    for (const auto& f : fs::directory_iterator(dir))
        if (f.path().filename() == "E2EMAP.des" || f.path().filename() == "E2EMAP.DES")
            described = runCommand("cat '" + f.path().string() + "'") == "FIRST LIGHT\r\n\x1a";
    EXPECT_TRUE(described);
}

TEST(EndToEnd, MakeAndWatchMovie) {
    const SeededDir seeded;
    const fs::path& dir = seeded.path();
    TmuxSession tmux(dir);
    ASSERT_TRUE(tmux.waitFor("MAIN MENU")) << tmux.screen();
    tmux.send("F3");
    ASSERT_TRUE(tmux.waitFor("MAKE A TARVELON")) << tmux.screen();
    // Time movie 0000 to 0200 in steps of 1 hour: three frames.
    tmux.send("0", true);
    tmux.send("Tab");
    tmux.send("2", true);
    for (int i = 0; i < 4; ++i) tmux.send("Tab");
    tmux.send("storm", true);
    tmux.send("F10");
    for (int i = 0; i < 200 && !fs::exists(dir / "STORM.2"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(dir / "STORM.2")) << tmux.screen();
    EXPECT_TRUE(fs::exists(dir / "STORM.MOV"));
    EXPECT_TRUE(fs::exists(dir / "STORM.1"));
    EXPECT_FALSE(fs::exists(dir / "STORM.3"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    tmux.send("x", true);
    ASSERT_TRUE(tmux.waitFor("MAKE A TARVELON")) << tmux.screen();
    tmux.send("Escape");
    ASSERT_TRUE(tmux.waitFor("MAIN MENU")) << tmux.screen();
    tmux.send("F4");
    ASSERT_TRUE(tmux.waitFor("STORM")) << tmux.screen();
    tmux.send("Enter");  // plays
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    tmux.send("p", true);  // pause
    tmux.send("PageUp");   // step forwards
    tmux.send("PageDown");  // and back
    tmux.send("Escape");
    ASSERT_TRUE(tmux.waitFor("RETRIEVE A TARVELON")) << tmux.screen();
    tmux.send("Escape");
    ASSERT_TRUE(tmux.waitFor("MAIN MENU")) << tmux.screen();
    tmux.send("F7");
    EXPECT_TRUE(tmux.waitForExit()) << tmux.screen();
}

}  // namespace
}  // namespace tarvel
