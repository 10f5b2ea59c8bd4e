// The real binary in tmux started with --flux today: the Make screen offers
// the cached observed flux, and the settings file stays as it was.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/tmux_session.h"
#include "tests/support/seeded_dir.h"

namespace tarvel {
namespace {

namespace fs = std::filesystem;

TEST(EndToEnd, FluxTodayFromTheCacheOnlyInMemory) {
    const SeededDir seeded;
    const fs::path& dir = seeded.path();
    const std::string fixtures = std::string(TARVEL_SOURCE_DIR) + "/tests/solar/fixtures/";
    seeded.write("cache/daily-solar-indices.txt", fileBytes(fixtures + "daily-solar-indices.txt"));
    const std::string settings = seeded.read("TARVELII.DAT");
    TmuxSession tmux(
        ShellCommand{"cd '" + dir.string() + "' && LANG=C.UTF-8 TERM=tmux-256color '" +
                     std::string(TARVEL_BINARY_DIR) +
                     "/app/tarvel' --flux today --cache cache --now 2025-01-06T12:00; echo status "
                     "\\$?; sleep 30"});
    ASSERT_TRUE(tmux.waitFor("MAIN MENU")) << tmux.screen();
    tmux.send("F1");
    ASSERT_TRUE(tmux.waitFor("MAKE A TARVEL")) << tmux.screen();
    EXPECT_TRUE(tmux.waitFor("Flux: 182")) << tmux.screen();
    tmux.send("Escape");
    ASSERT_TRUE(tmux.waitFor("MAIN MENU")) << tmux.screen();
    tmux.send("F7");
    EXPECT_TRUE(tmux.waitFor("status 0")) << tmux.screen();
    EXPECT_EQ(seeded.read("TARVELII.DAT"), settings);

    // A cache without the file: a one-line reason before the screen, status 1.
    TmuxSession refused(ShellCommand{
        "cd '" + dir.string() + "' && TERM=tmux-256color '" + std::string(TARVEL_BINARY_DIR) +
        "/app/tarvel' --flux today --cache none; echo status \\$?; sleep 30"});
    EXPECT_TRUE(refused.waitFor("status 1")) << refused.screen();
    EXPECT_NE(refused.screen().find("tarvel: --flux today: no observed flux in 'none'"),
              std::string::npos)
        << refused.screen();
}

}  // namespace
}  // namespace tarvel
