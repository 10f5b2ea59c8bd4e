// Drives the real tarvel binary in a window on an Xvfb display of its own:
// start it in a working folder seeded from install/, send keys with xdotool,
// read the window's pixels from the display's frame buffer file.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/graphics_text.h"
#include "console/pc_colours.h"
#include "console/screen_shape.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace tarvel {

namespace fs = std::filesystem;

// Runs `command` with sh; its standard output.
inline std::string shellOutput(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    pclose(pipe);
    return out;
}

// Polls `ready` every 50 ms until it holds or `seconds` pass.
inline bool waitUntil(const std::function<bool()>& ready, double seconds = 20) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return ready();
}

// Pixels as 0xRRGGBB.
struct Pixels {
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgb;
    std::uint32_t at(int x, int y) const {
        return rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)];
    }
    friend bool operator==(const Pixels&, const Pixels&) = default;
};

constexpr std::uint32_t packed(Rgb c) {
    return static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b;
}

// An Xvfb server with its frame buffer in a file, on a free display number.
class XvfbDisplay {
  public:
    XvfbDisplay() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                   "-fbdir", dir_.path().c_str(), "-nolisten", "tcp", "-noreset", nullptr);
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (pid_ > 0 && poll(&p, 1, 20000) > 0) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (!number.empty()) name_ = ":" + number;
    }
    ~XvfbDisplay() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool running() const { return !name_.empty(); }
    const std::string& name() const { return name_; }

    // A rectangle of the screen, from the frame buffer file (XWD format).
    Pixels grab(int x0, int y0, int w, int h) const {
        std::string f = fileBytes(dir_ / "Xvfb_screen0");
        auto card = [&](std::size_t i) {
            const auto* b = reinterpret_cast<const unsigned char*>(f.data()) + i * 4;
            return static_cast<std::uint32_t>(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3];
        };
        Pixels out;
        if (f.size() < 100) return out;
        const std::uint32_t headerSize = card(0), bitsPerPixel = card(11), bytesPerLine = card(12),
                            colours = card(19);
        const std::uint32_t screenW = card(4), screenH = card(5);
        const std::size_t start = headerSize + colours * 12;
        if (bitsPerPixel != 32 || x0 < 0 || y0 < 0 || x0 + w > static_cast<int>(screenW) ||
            y0 + h > static_cast<int>(screenH) ||
            f.size() < start + std::size_t{bytesPerLine} * screenH)
            return out;
        out.width = w;
        out.height = h;
        out.rgb.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const auto* b = reinterpret_cast<const unsigned char*>(f.data()) + start +
                                static_cast<std::size_t>(y0 + y) * bytesPerLine +
                                static_cast<std::size_t>(x0 + x) * 4;
                out.rgb[static_cast<std::size_t>(y) * w + x] =
                    static_cast<std::uint32_t>(b[2]) << 16 | b[1] << 8 | b[0];
            }
        return out;
    }

  private:
    TempDir dir_{TempDir::Stay};  // holds the frame buffer's file
    pid_t pid_ = -1;
    std::string name_;
};

// tarvel (with `args`, --window unless told) in `folder` on `display`, its
// standard input and output no terminal; `env` is added to its environment.
class WindowSession {
  public:
    WindowSession(const XvfbDisplay& display, const fs::path& folder,
                  const std::map<std::string, std::string>& env = {},
                  std::vector<std::string> args = {"--window"})
        : display_(display) {
        pid_ = fork();
        if (pid_ == 0) {
            if (chdir(folder.c_str()) != 0) _exit(126);
            setenv("DISPLAY", display.name().c_str(), 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            unsetenv("TARVEL_FRONTEND");
            for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
            int null = open("/dev/null", O_RDWR);
            int log = open((folder / "window.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(null, 0);
            dup2(log, 1);
            dup2(log, 2);
            std::string binary = std::string(TARVEL_BINARY_DIR) + "/app/tarvel";
            std::vector<char*> argv{const_cast<char*>("tarvel")};
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(binary.c_str(), argv.data());
            _exit(127);
        }
    }
    ~WindowSession() {
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    WindowSession(const WindowSession&) = delete;
    WindowSession& operator=(const WindowSession&) = delete;

    // Finds the window and its place; false when it does not show.
    bool findWindow() {
        return waitUntil([&] {
            std::string id = shellOutput(xdo("search --onlyvisible --name '^Tarvel II$'"));
            if (id.empty()) return false;
            window_ = id.substr(0, id.find('\n'));
            std::string g = shellOutput(xdo("getwindowgeometry --shell " + window_));
            auto value = [&](const std::string& key) {
                auto at = g.find(key + "=");
                return at == std::string::npos ? -1 : std::atoi(g.c_str() + at + key.size() + 1);
            };
            x_ = value("X"), y_ = value("Y"), w_ = value("WIDTH"), h_ = value("HEIGHT");
            return w_ > 0 && h_ > 0;
        });
    }
    int width() const { return w_; }
    int height() const { return h_; }
    Pixels pixels() const { return display_.grab(x_, y_, w_, h_); }

    // xdotool key names ("F1", "Escape", "Tab") or text typed as it is.
    void key(const std::string& names) {
        shellOutput(xdo("windowfocus --sync " + window_) + " && " + xdo("key --delay 30 " + names));
    }
    void type(const std::string& text) {
        shellOutput(xdo("windowfocus --sync " + window_) + " && " +
                    xdo("type --delay 30 '" + text + "'"));
    }
    // Holds a key down for `seconds`, for the display's key repeat.
    void hold(const std::string& name, double seconds) {
        shellOutput(xdo("windowfocus --sync " + window_) + " && " + xdo("keydown " + name) +
                    " && sleep " + std::to_string(seconds) + " && " + xdo("keyup " + name));
    }
    // Asks the window to close, as a window manager's close button does.
    void close() {
        Display* d = XOpenDisplay(display_.name().c_str());
        if (d == nullptr) return;
        Window w = static_cast<Window>(std::stoul(window_));
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = w;
        ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
        ev.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, w, False, NoEventMask, &ev);
        XCloseDisplay(d);
    }
    // The exit status once the program has ended, waiting up to `seconds`.
    std::optional<int> exitStatus(double seconds = 20) {
        waitUntil(
            [&] {
                int raw = 0;
                if (!status_ && waitpid(pid_, &raw, WNOHANG) == pid_)
                    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
                return status_.has_value();
            },
            seconds);
        return status_;
    }

  private:
    std::string xdo(const std::string& args) const {
        return "DISPLAY=" + display_.name() + " xdotool " + args + " 2>/dev/null";
    }
    const XvfbDisplay& display_;
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::string window_;
    int x_ = 0, y_ = 0, w_ = 0, h_ = 0;
};

// The first picture row of page row `pageRow` in a 4:3 picture `height` rows high.
inline int firstPictureRow(int pageRow, int height) {
    int r = (pageRow * height + kPageRows - 1) / kPageRows;
    while (r > 0 && pageRowAt(r - 1, height) == pageRow) --r;
    return r;
}

// The character in text cell (row, col), 1-based, of a 640 × 480 window
// picture and its colours, read back through the program's font; '\0' when no
// glyph in one foreground over one background matches.
struct ReadCell {
    char ch = '\0';
    std::uint32_t fg = 0, bg = 0;
};
inline ReadCell readCell(const Pixels& p, int row, int col) {
    const int left = (col - 1) * 8;
    for (int ch = 32; ch < 127; ++ch) {
        const auto& rows = glyph(static_cast<std::uint8_t>(ch));
        std::optional<std::uint32_t> colour[2];  // background, foreground
        bool match = true;
        for (int y = 0; y < 8 && match; ++y) {
            const int py = firstPictureRow((row - 1) * 8 + y, p.height);
            for (int x = 0; x < 8 && match; ++x) {
                const bool on = (rows[static_cast<std::size_t>(y)] & (0x80 >> x)) != 0;
                std::optional<std::uint32_t>& want = colour[on ? 1 : 0];
                const std::uint32_t c = p.at(left + x, py);
                if (!want) want = c;
                match = c == *want;
            }
        }
        if (match && !(colour[0] && colour[1] && *colour[0] == *colour[1]))
            return {static_cast<char>(ch), colour[1].value_or(0), colour[0].value_or(0)};
    }
    return {};
}
inline char textAt(const Pixels& p, int row, int col) {
    return readCell(p, row, col).ch;
}

// The text of a row of the window, 80 characters.
inline std::string rowOf(const Pixels& p, int row) {
    std::string out;
    if (p.width < 640 || p.height < 400) return out;
    for (int col = 1; col <= 80; ++col) out += textAt(p, row, col);
    return out;
}

// Whether any row of the window holds `text`.
inline bool shows(const Pixels& p, const std::string& text) {
    for (int row = 1; row <= 25; ++row)
        if (rowOf(p, row).find(text) != std::string::npos) return true;
    return false;
}

}  // namespace tarvel
