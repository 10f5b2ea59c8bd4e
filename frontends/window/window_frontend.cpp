// The window front end. Drawing is throttled as in the terminal
// (PacedFrontEnd). Waits sleep in SDL_WaitEventTimeout, so an idle window
// costs nothing. Closing the window ends the program as F7 does, at the next
// key read or wait, where the program is never half-way through a file.
#include "frontends/window/window_frontend.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/error.h"
#include "console/pc_colours.h"
#include "console/wall_clock.h"
#include "frontends/common/paced_frontend.h"
#include "frontends/common/start_program.h"
#include "frontends/window/sdl_library.h"
#include "frontends/window/window_keys.h"
#include "frontends/window/window_picture.h"
#include "frontends/window/window_sound.h"

namespace tarvel {

namespace {

constexpr auto kFrameInterval = std::chrono::milliseconds(33);
constexpr double kTickSeconds = 1 / 18.2;
constexpr auto kAudioLinger = std::chrono::seconds(1);
constexpr int kAudioCheckMs = 250;
constexpr double kNoticeSeconds = 10;
bool g_instance = false;

// Standard error to /dev/null while it lives: sound libraries without a device
// print their complaints there, and a missing device is no error here.
class QuietStderr {
  public:
    QuietStderr() : saved_(dup(STDERR_FILENO)) {
        int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    int saved_;
};

class WindowFrontEnd final : public PacedFrontEnd {
  public:
    explicit WindowFrontEnd(bool doubledRows);
    ~WindowFrontEnd() override;
    WindowFrontEnd(const WindowFrontEnd&) = delete;
    WindowFrontEnd& operator=(const WindowFrontEnd&) = delete;

    std::optional<KeyEvent> readKey() override;
    void tone(double hertz, double ticks) override;
    bool runCommandInterpreter() override;

  private:
    void drawNow(const Console& con) override;
    Clock::duration frameInterval() const override { return kFrameInterval; }
    void takeInput() override;
    void sleepForInput(int milliseconds) override;
    void handle(const SDL_Event& ev);
    void pumpEvents();
    [[noreturn]] void closeAndExit();
    void closeIdleAudio();
    void showNotice(const std::vector<std::string>& lines);

    const SdlLibrary& sdl_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    SDL_AudioDeviceID audio_ = 0;  // open only while a tone plays, and a little after
    bool haveAudio_ = false;
    Clock::time_point audioIdleFrom_{};
    int pictureHeight_;
    std::vector<std::uint32_t> pixels_;
    bool closed_ = false;
};

WindowFrontEnd::WindowFrontEnd(bool doubledRows)
    : sdl_(sdlLibrary()), pictureHeight_(doubledRows ? kDoubledHeight : 480) {
    if (g_instance) throw std::logic_error("the window front end is already running");
    sdl_.SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    sdl_.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    sdl_.SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (sdl_.Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw std::runtime_error(std::string("cannot open a window: ") + sdl_.GetError());
    // Without a display SDL falls back on drivers nobody sees; only asked for.
    const std::string driver = sdl_.GetCurrentVideoDriver() ? sdl_.GetCurrentVideoDriver() : "";
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") && !(asked && *asked)) {
        sdl_.Quit();
        throw std::runtime_error("cannot open a window: no display (DISPLAY or WAYLAND_DISPLAY)");
    }
    window_ = sdl_.CreateWindow("Tarvel II", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                kWindowPictureWidth, pictureHeight_,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_) renderer_ = sdl_.CreateRenderer(window_, -1, 0);
    if (renderer_)
        texture_ =
            sdl_.CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               kWindowPictureWidth, pictureHeight_);
    if (!texture_) {
        std::string why = sdl_.GetError();
        if (renderer_) sdl_.DestroyRenderer(renderer_);
        if (window_) sdl_.DestroyWindow(window_);
        sdl_.Quit();
        throw std::runtime_error("cannot open a window: " + why);
    }
    sdl_.SetWindowMinimumSize(window_, kWindowPictureWidth, pictureHeight_);
    pixels_.resize(static_cast<std::size_t>(kWindowPictureWidth) * pictureHeight_);
    // Sound is a bonus: without a device the tones are silent waits.
    {
        QuietStderr quiet;
        haveAudio_ = sdl_.InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    sdl_.StartTextInput();
    g_instance = true;
}

WindowFrontEnd::~WindowFrontEnd() {
    if (audio_ != 0) sdl_.CloseAudioDevice(audio_);
    sdl_.DestroyTexture(texture_);
    sdl_.DestroyRenderer(renderer_);
    sdl_.DestroyWindow(window_);
    sdl_.Quit();
    g_instance = false;
}

void WindowFrontEnd::drawNow(const Console& con) {
    WindowPicture pic = windowPicture(con, pictureHeight_);
    std::uint32_t palette[16];
    for (int i = 0; i < 16; ++i) {
        const Rgb c = kPcColours[static_cast<std::size_t>(i)];
        palette[i] = 0xFF000000u | static_cast<std::uint32_t>(c.r) << 16 |
                     static_cast<std::uint32_t>(c.g) << 8 | c.b;
    }
    for (std::size_t i = 0; i < pic.colours.size(); ++i) pixels_[i] = palette[pic.colours[i] & 15];
    sdl_.UpdateTexture(texture_, nullptr, pixels_.data(),
                       kWindowPictureWidth * static_cast<int>(sizeof(std::uint32_t)));
    // The renderer's own size is in real pixels on a high-DPI screen.
    int w = 0, h = 0;
    sdl_.GetRendererOutputSize(renderer_, &w, &h);
    Placement place = placeScaled(w, h, kWindowPictureWidth, pictureHeight_);
    SDL_Rect dest{place.x, place.y, place.width, place.height};
    sdl_.SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    sdl_.RenderClear(renderer_);
    sdl_.RenderCopy(renderer_, texture_, nullptr, &dest);
    sdl_.RenderPresent(renderer_);
    drawn(con);
}

void WindowFrontEnd::closeAndExit() {
    // As F7: the program ends with status 0 and the window goes with the front
    // end. Nothing is half-written here; files staged and not yet put in place
    // are dropped at the next start, so the old ones stay whole.
    throw ProgramEnded{0};
}

void WindowFrontEnd::handle(const SDL_Event& ev) {
    switch (ev.type) {
        case SDL_QUIT:
            closed_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
            if (ev.window.event == SDL_WINDOWEVENT_EXPOSED ||
                ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                ev.window.event == SDL_WINDOWEVENT_RESTORED)
                dirty_ = true;
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            dirty_ = true;
            break;
        case SDL_KEYDOWN:
            if (auto k = pressedKey(ev.key.keysym.sym, ev.key.keysym.mod)) queueKey(*k);
            break;
        case SDL_TEXTINPUT:
            for (KeyEvent k : typedKeys(ev.text.text)) queueKey(k);
            break;
        default:
            break;
    }
}

void WindowFrontEnd::pumpEvents() {
    SDL_Event ev;
    while (sdl_.PollEvent(&ev)) handle(ev);
    if (closed_) closeAndExit();
}

void WindowFrontEnd::takeInput() {
    pumpEvents();
    closeIdleAudio();
}

void WindowFrontEnd::sleepForInput(int timeoutMs) {
    // An open device is looked at again until it can be closed.
    if (audio_ != 0 && (timeoutMs < 0 || timeoutMs > kAudioCheckMs)) timeoutMs = kAudioCheckMs;
    SDL_Event ev;
    if (timeoutMs < 0 ? sdl_.WaitEvent(&ev) : sdl_.WaitEventTimeout(&ev, timeoutMs)) handle(ev);
}

std::optional<KeyEvent> WindowFrontEnd::readKey() {
    pumpEvents();
    return takeKey();
}

// The tone plays while the program waits its length, as the speaker did. The
// device is opened for it and closed once it has been quiet a while: an open
// device keeps a thread busy even in silence.
void WindowFrontEnd::tone(double hertz, double ticks) {
    if (heldBack_) showLatest(*heldBack_);
    const double seconds = ticks * kTickSeconds;
    const Clock::time_point until = deadlineAfter(seconds);  // opening the device counts
    if (haveAudio_ && audio_ == 0 && seconds > 0) {
        SDL_AudioSpec want{}, got{};
        want.freq = kSampleRate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 512;
        {
            QuietStderr quiet;
            audio_ = sdl_.OpenAudioDevice(nullptr, 0, &want, &got, 0);
        }
        if (audio_ == 0) haveAudio_ = false;  // no device: silent from now on
    }
    if (audio_ != 0 && seconds > 0) {
        std::vector<std::int16_t> samples = squareWave(hertz, seconds);
        // The tail of the tone before is played on; a stalled device is not
        // let run a backlog.
        if (sdl_.GetQueuedAudioSize(audio_) > kSampleRate * sizeof(std::int16_t))
            sdl_.ClearQueuedAudio(audio_);
        sdl_.QueueAudio(audio_, samples.data(),
                        static_cast<Uint32>(samples.size() * sizeof(std::int16_t)));
        sdl_.PauseAudioDevice(audio_, 0);
        audioIdleFrom_ = deadlineAfter(seconds);
    }
    if (seconds > 0) idle(until, heldBack_, false);
}

void WindowFrontEnd::closeIdleAudio() {
    if (audio_ == 0) return;
    if (sdl_.GetQueuedAudioSize(audio_) > 0) {
        audioIdleFrom_ = Clock::now();
        return;
    }
    if (Clock::now() - audioIdleFrom_ < kAudioLinger) return;
    sdl_.CloseAudioDevice(audio_);
    audio_ = 0;
}

// $TERMINAL as it is, else (or when it cannot start) x-terminal-emulator
// running the user's shell (the first of userShells), in the working folder.
// The window is kept drawn meanwhile; keys typed into it are dropped, and
// closing it ends the program after the shell. When neither starts a notice
// names what was tried and the program goes on.
bool WindowFrontEnd::runCommandInterpreter() {
    std::vector<std::vector<std::string>> tries;
    const char* terminal = std::getenv("TERMINAL");
    const bool terminalSet = terminal != nullptr && *terminal != '\0';
    if (terminalSet) tries.push_back({terminal});
    tries.push_back({"x-terminal-emulator", "-e", userShells().front()});
    std::vector<std::string> tried;
    pid_t child = -1;
    bool started = false;
    for (const std::vector<std::string>& argv : tries) {
        const StartedProgram run = startProgram({{argv[0], argv, true}});
        if (run.error == 0) {
            child = run.child;
            started = true;
            break;
        }
        tried.push_back((argv.size() == 1 ? "TERMINAL " + argv[0] : argv[0]) + ": " +
                        std::strerror(run.error));
    }
    while (started) {
        int status = 0;
        pid_t got = waitpid(child, &status, WNOHANG);
        if (got == child || (got < 0 && errno != EINTR)) break;
        SDL_Event ev;
        if (sdl_.WaitEventTimeout(&ev, 100)) {
            handle(ev);
            if (dirty_ && heldBack_) drawNow(*heldBack_);
        }
    }
    dropKeys();
    if (!started) {
        std::vector<std::string> lines = {"No terminal emulator could be started for the shell.",
                                          "Tried:"};
        for (const std::string& t : tried) lines.push_back("  " + t);
        lines.insert(lines.end(), {"",
                                   terminalSet ? "Set TERMINAL to a terminal emulator, or install "
                                                 "x-terminal-emulator."
                                               : "Set TERMINAL, or install x-terminal-emulator.",
                                   "", "Press a key to go on."});
        showNotice(lines);
    }
    dropKeys();
    dirty_ = true;
    if (closed_) closeAndExit();
    return true;  // ran, or the notice has said why not
}

// Lines on a blank text page until a key or a few seconds; the page the
// program drew is shown again after.
void WindowFrontEnd::showNotice(const std::vector<std::string>& lines) {
    Console notice = heldBack_ ? *heldBack_ : Console(*this);
    notice.mode = 0;
    notice.text = TextPage{};
    for (std::size_t r = 0; r < lines.size() && r < kTextRows; ++r)
        for (std::size_t c = 0; c < lines[r].size() && c < kTextCols; ++c)
            notice.text.cells[r * kTextCols + c].ch = static_cast<std::uint8_t>(lines[r][c]);
    ++notice.generation;
    drawNow(notice);
    idle(deadlineAfter(kNoticeSeconds), &notice, true);
    dirty_ = true;
}

}  // namespace

std::unique_ptr<FrontEnd> makeWindowFrontEnd(const FrontEndOptions& options) {
    return std::make_unique<WindowFrontEnd>(options.doubledRows);
}

}  // namespace tarvel
