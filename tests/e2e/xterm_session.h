// Drives the real tarvel binary in xterm on a virtual X server (Xvfb): keys
// through the XTEST extension (xdotool), screenshots of the window (ImageMagick
// import) read back as plain RGB pixels.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/tmux_session.h"

namespace tarvel {

struct RgbImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // 3 bytes a pixel, rows top down
    bool empty() const { return width == 0 || height == 0; }
    const std::uint8_t* at(int x, int y) const {
        return rgb.data() + 3 * (static_cast<std::size_t>(y) * width + x);
    }
};

// A binary PPM (P6, maxval 255); empty when the file is not one.
inline RgbImage readPpm(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, maxval = 0;
    if (!(in >> magic >> w >> h >> maxval) || magic != "P6" || maxval != 255 || w <= 0 || h <= 0)
        return {};
    in.get();
    RgbImage img{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 3)};
    if (!in.read(reinterpret_cast<char*>(img.rgb.data()),
                 static_cast<std::streamsize>(img.rgb.size())))
        return {};
    return img;
}

inline RgbImage cropped(const RgbImage& img, int x, int y, int w, int h) {
    RgbImage out{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 3)};
    if (x < 0 || y < 0 || x + w > img.width || y + h > img.height) return {};
    for (int r = 0; r < h; ++r)
        std::copy_n(img.at(x, y + r), 3 * w, out.rgb.data() + 3 * static_cast<std::size_t>(r) * w);
    return out;
}

// Each pixel repeated `scale` times across and down.
inline RgbImage scaledUp(const RgbImage& img, int scale) {
    RgbImage out{img.width * scale, img.height * scale,
                 std::vector<std::uint8_t>(img.rgb.size() * scale * scale)};
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            std::copy_n(img.at(x / scale, y / scale), 3,
                        out.rgb.data() + 3 * (static_cast<std::size_t>(y) * out.width + x));
    return out;
}

// Pixels whose colours differ by more than `tolerance` in some channel
// (-1 when the sizes differ).
inline long differingPixels(const RgbImage& a, const RgbImage& b, int tolerance) {
    if (a.width != b.width || a.height != b.height || a.empty()) return -1;
    long n = 0;
    for (std::size_t i = 0; i < a.rgb.size(); i += 3)
        for (std::size_t k = 0; k < 3; ++k)
            if (std::abs(a.rgb[i + k] - b.rgb[i + k]) > tolerance) {
                ++n;
                break;
            }
    return n;
}

inline bool haveCommand(const std::string& name) {
    return runCommand("command -v '" + name + "' >/dev/null 2>&1 && echo yes") == "yes\n";
}

// Starts `argv` with `env` added to ours and `unset` taken out; its process
// id (-1 on failure).
inline pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   const std::vector<std::string>& unset = {}) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    for (const std::string& name : unset) unsetenv(name.c_str());
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

inline void stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// A virtual X server on a display it picks itself.
class VirtualDisplay {
  public:
    VirtualDisplay() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1200x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c;
        while (pid > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) {
            stop(pid);
            return;
        }
        pid_ = pid;
        name_ = ":" + number;
    }
    ~VirtualDisplay() { stop(pid_); }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    bool up() const { return pid_ > 0; }
    const std::string& name() const { return name_; }

  private:
    pid_t pid_ = -1;
    std::string name_;
};

// xterm's unicode 10 x 20 font, so that a cell is 10 x 20 pixels.
inline constexpr int kCellWidth = 10, kCellHeight = 20;

struct XtermOptions {
    int cols = 80, rows = 25;
    std::string term = "xterm-256color";
    bool sixel = false;                    // xterm as a VT340
    std::vector<std::string> resources{};  // e.g. "XTerm*maxGraphicSize: 2000x2000"
    // The locale of xterm and the program (LANG, with no LC_ALL or LC_CTYPE).
    std::string locale = "C.UTF-8";
    std::vector<std::string> env{};  // more for both, e.g. "LOCPATH=/tmp/locales"
    std::filesystem::path log{};     // where xterm writes every byte the program sends
    // Shell commands run in the window before the program starts and after it ends.
    std::string before{}, after{};
};

class XtermSession {
  public:
    XtermSession(const VirtualDisplay& display, const std::filesystem::path& workDir,
                 const XtermOptions& o)
        : display_(display.name()), cols_(o.cols), rows_(o.rows) {
        std::vector<std::string> argv = {
            "xterm",
            "-fn",
            "-misc-fixed-medium-r-normal--20-200-75-75-c-100-iso10646-1",
            "-b",
            "0",
            "-geometry",
            std::to_string(o.cols) + "x" + std::to_string(o.rows) + "+0+0"};
        if (o.sixel) argv.insert(argv.end(), {"-ti", "vt340"});
        if (!o.log.empty()) argv.insert(argv.end(), {"-l", "-lf", o.log.string()});
        for (const std::string& r : o.resources) argv.insert(argv.end(), {"-xrm", r});
        std::string program = "env -u COLORTERM TERM=" + o.term + " SHELL=/bin/sh '" +
                              TARVEL_BINARY_DIR + "/app/tarvel'";
        std::string script = "cd '" + workDir.string() + "' && ";
        if (!o.before.empty()) script += o.before + "; ";
        script += o.after.empty() ? "exec " + program : program + "; " + o.after;
        argv.insert(argv.end(), {"-e", "sh", "-c", script});
        std::vector<std::string> env = {"DISPLAY=" + display_, "LANG=" + o.locale};
        env.insert(env.end(), o.env.begin(), o.env.end());
        pid_ = spawn(argv, env, {"LC_ALL", "LC_CTYPE"});
        window_ =
            runCommand(x("xdotool search --sync --pid " + std::to_string(pid_) + " | head -1"));
        while (!window_.empty() && window_.back() == '\n') window_.pop_back();
        runCommand(x("xdotool mousemove 20 20"));
        shot_ = std::filesystem::temp_directory_path() /
                ("tarvel-xterm-" + std::to_string(getpid()) + ".ppm");
    }
    ~XtermSession() {
        stop(pid_);
        std::filesystem::remove(shot_);
    }
    XtermSession(const XtermSession&) = delete;
    XtermSession& operator=(const XtermSession&) = delete;

    // The window is there, with cells of the font's 10 x 20 pixels.
    bool ready() {
        RgbImage img = screenshot();
        return img.width == cols_ * kCellWidth && img.height == rows_ * kCellHeight;
    }
    // The window closed by itself within `seconds` (the program and what runs
    // after it ended).
    bool ended(double seconds) {
        for (int i = 0; i < seconds * 50; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // X key names ("F2", "Return") through XTEST, as typed.
    void key(const std::string& names) { runCommand(x("xdotool key --delay 80 " + names)); }
    void type(const std::string& text) { runCommand(x("xdotool type --delay 80 '" + text + "'")); }
    RgbImage screenshot() {
        if (window_.empty()) return {};
        runCommand(x("import -depth 8 -window " + window_ + " '" + shot_.string() + "'"));
        return readPpm(shot_);
    }
    // Screenshots until `good` holds for one, up to `seconds`; the last one.
    template <typename Check>
    RgbImage waitFor(Check good, double seconds = 15) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        RgbImage img = screenshot();
        while (!good(img) && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            img = screenshot();
        }
        return img;
    }

  private:
    std::string x(const std::string& command) const {
        return "DISPLAY=" + display_ + " " + command + " 2>/dev/null";
    }
    std::string display_;
    int cols_, rows_;
    pid_t pid_ = -1;
    std::string window_;
    std::filesystem::path shot_;
};

}  // namespace tarvel
