// Drives the real tarvel binary in a tmux pane of its own server: start it in a
// working folder seeded from install/, send keys, read the pane.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/file_bytes.h"

namespace tarvel {

// Runs `command` with sh: its exit status (-1 when it did not end by itself),
// its standard output in `out`.
inline int runShell(const std::string& command, std::string& out) {
    out.clear();
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
    int raw = pclose(pipe);
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

inline std::string runCommand(const std::string& command) {
    std::string out;
    runShell(command, out);
    return out;
}

// A shell command line for a pane. It is passed in double quotes, so it holds
// none of its own and each "$" in it is escaped with a backslash.
struct ShellCommand {
    std::string text;
};

class TmuxSession {
  public:
    // Starts tarvel in `workDir` in an 80 x 25 pane.
    TmuxSession(const std::filesystem::path& workDir, int cols = 80, int rows = 25)
        : TmuxSession(
              ShellCommand{"cd '" + workDir.string() + "' && LANG=C.UTF-8 TERM=tmux-256color '" +
                           std::string(TARVEL_BINARY_DIR) + "/app/tarvel'"},
              cols, rows) {}
    // Runs `command` in the pane; the session ends when it does.
    explicit TmuxSession(const ShellCommand& command, int cols = 80, int rows = 25)
        : socket_("tarvel-e2e-" + std::to_string(getpid()) + "-" + std::to_string(counter()++)) {
        tmux("new-session -d -s e2e -x " + std::to_string(cols) + " -y " + std::to_string(rows) +
             " \"" + command.text + "\"");
    }
    ~TmuxSession() { tmux("kill-server"); }
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // tmux key names: "Down", "Enter", "F7", "Escape", or literal text with literal = true.
    void send(const std::string& keys, bool literal = false) {
        tmux(std::string("send-keys -t e2e ") + (literal ? "-l " : "") + "'" + keys + "'");
    }
    std::string screen(bool colours = false) {
        return tmux(std::string("capture-pane -p ") + (colours ? "-e " : "") + "-t e2e");
    }
    // Waits up to `seconds` for `text` to show in the pane.
    bool waitFor(const std::string& text, double seconds = 10) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (screen().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    bool alive() {
        return runCommand("tmux -L " + socket_ + " has-session -t e2e 2>/dev/null && echo yes") ==
               "yes\n";
    }
    bool waitForExit(double seconds = 5) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (!alive()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

  private:
    static int& counter() {
        static int n = 0;
        return n;
    }
    std::string tmux(const std::string& args) {
        return runCommand("LANG=C.UTF-8 tmux -u -L " + socket_ + " " + args + " 2>/dev/null");
    }
    std::string socket_;
};

}  // namespace tarvel
