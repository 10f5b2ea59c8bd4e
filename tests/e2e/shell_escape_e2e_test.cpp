// The escape to the command interpreter with a shell that ends badly: one that
// kills itself and one that stops itself. Either way the program takes the
// terminal back, shows the menu again and ends normally on F7.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/e2e/tmux_session.h"
#include "tests/support/seeded_dir.h"

namespace tarvel {
namespace {

namespace fs = std::filesystem;

// Reads the pane of a tmux server of our own until `text` shows.
struct Pane {
    std::string socket;
    std::string tmux(const std::string& args) const {
        return runCommand("LANG=C.UTF-8 tmux -u -L " + socket + " " + args + " 2>/dev/null");
    }
    std::string screen() const { return tmux("capture-pane -p -t esc"); }
    bool waitFor(const std::string& text, double seconds = 10) const {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (screen().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
};

bool waitForFile(const fs::path& path, double seconds = 10) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (fs::exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(EndToEnd, AShellThatKillsOrStopsItselfGivesTheTerminalBack) {
    struct Case {
        const char* name;
        const char* ending;  // the shell's last command
    };
    const Case cases[] = {{"killed", "kill -9 $$"}, {"stopped", "kill -STOP $$"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SeededDir seeded;
        const fs::path& dir = seeded.path();
        fs::path shell = dir / "badshell";
        {
            std::ofstream out(shell);
            out << "#!/bin/sh\ntouch '" << (dir / "ran").string() << "'\n" << c.ending << "\n";
        }
        fs::permissions(shell, fs::perms::owner_all);
        Pane pane{"tarvel-esc-" + std::to_string(getpid()) + "-" + c.name};
        std::string binary = std::string(TARVEL_BINARY_DIR) + "/app/tarvel";
        pane.tmux("new-session -d -s esc -x 80 -y 25 \"cd '" + dir.string() + "' && SHELL='" +
                  shell.string() + "' LANG=C.UTF-8 TERM=tmux-256color '" + binary +
                  "'; echo program-status-\\$?; sleep 60\"");
        ASSERT_TRUE(pane.waitFor("MAIN MENU")) << pane.screen();
        pane.tmux("send-keys -t esc F6");
        ASSERT_TRUE(waitForFile(dir / "ran")) << pane.screen();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_TRUE(pane.waitFor("MAIN MENU")) << pane.screen();
        pane.tmux("send-keys -t esc F7");
        EXPECT_TRUE(pane.waitFor("program-status-0")) << pane.screen();
        pane.tmux("kill-server");
    }
}

}  // namespace
}  // namespace tarvel
