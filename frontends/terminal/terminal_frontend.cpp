// The terminal front end: the console's pages drawn with ncursesw, keys read
// without waiting, waits that sleep in poll(), and the terminal put back as it
// was on every way out (normal end, exit(), termination and crash signals).
//
// Input is read here first: replies to the start-up queries are taken out and
// the rest goes to the terminal library through a pipe, which decodes keys.
//
// Drawing is throttled (PacedFrontEnd): anything held back is drawn before
// the program next waits.
//
// This file starts and ends it; its parts are named in terminal_frontend_class.h.
#include "frontends/terminal/terminal_frontend.h"

#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "console/wall_clock.h"
#include "frontends/terminal/key_decoding.h"
#include "frontends/terminal/terminal_check.h"
#include "frontends/terminal/terminal_colour_query.h"
#include "frontends/terminal/terminal_frontend_class.h"
#include "frontends/terminal/terminal_restore.h"

namespace tarvel {

namespace {
bool g_instance = false;
}  // namespace

TerminalFrontEnd::TerminalFrontEnd(const FrontEndOptions& options) {
    if (g_instance) throw std::logic_error("the terminal front end is already running");
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        throw std::runtime_error("standard input and output must be a terminal");
    const TerminalModes modes =
        chooseModes(options, std::getenv("TARVEL_PICTURES"), std::getenv("TARVEL_GLYPHS"));
    if (modes.problem) throw std::runtime_error(*modes.problem);
    pictureSetting_ = modes.pictures;
    glyphSetting_ = modes.glyphs;
    if (pipe2(keyPipe_, O_CLOEXEC | O_NONBLOCK) != 0 ||
        (libraryInput_ = fdopen(keyPipe_[0], "r")) == nullptr) {
        for (int fd : keyPipe_)
            if (fd >= 0) close(fd);
        throw std::runtime_error(std::string("cannot read the terminal: ") + std::strerror(errno));
    }

    // The user's character set, whatever it is: characters it lacks are
    // drawn from the terminal's line-drawing set or by stand-ins.
    std::setlocale(LC_CTYPE, "");
    glyphs_ = localeGlyphs(nl_langinfo(CODESET));

    saveTerminalModes();
    set_escdelay(kEscapeDelayMs);
    screen_ = newterm(nullptr, stdout, libraryInput_);
    if (screen_ == nullptr) {
        std::fclose(libraryInput_);
        close(keyPipe_[1]);
        const char* term = std::getenv("TERM");
        throw std::runtime_error(std::string("cannot use the terminal of type ") +
                                 (term ? term : "(unset)"));
    }
    g_instance = true;
    setUpTerminal();
    env_ = environmentNow(tigetflag("RGB") > 0 || tigetflag("Tc") > 0);
    truecolor_ = hasTruecolor(env_);
    cellParts_ = useSextants(glyphSetting_, env_) ? CellParts::Sextants : CellParts::Quadrants;
    if (!glyphs_.utf8) cellParts_ = CellParts::Whole;
    setUpColours();
    askTerminal();

    startRestoring();
    erase();
    refresh();
}

// The library's modes, and the keys it decodes.
void TerminalFrontEnd::setUpTerminal() {
    dropPaletteReset();
    lineSetOn_ = capability("smacs");
    lineSetOff_ = capability("rmacs");
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    // No meta(): its "meta on" makes xterm send Alt as 8-bit characters.
    curs_set(0);
    typeahead(-1);
    for (const ExtraSequence& s : extraKeySequences())
        if (key_defined(s.bytes) == 0) define_key(s.bytes, s.code);
    // Only sequences the library turns into keys we use reach it.
    filter_.knownKey = [](std::string_view seq) {
        int code = key_defined(std::string(seq).c_str());
        return code > 0 && decodeFunctionKey(code).has_value();
    };
    for (int i = 0; i < 10; ++i) {
        std::string fkey = capability(("kf" + std::to_string(i + 1)).c_str());
        if (!fkey.empty() && key_defined(fkey.c_str()) == KEY_F(i + 1))
            filter_.altDigitKeys[static_cast<std::size_t>(i)] = fkey;
    }
}

// The replies come when they come; the program starts meanwhile. The device
// attributes asked last end them.
void TerminalFrontEnd::askTerminal() {
    std::string query = pictureQueryFor(pictureSetting_, env_);
    if (query.empty()) query = "\x1b[c";
    // The Linux console shows strings it does not know (and sends Alt as an
    // Esc prefix by itself).
    if (!(env_.term && std::strcmp(env_.term, "linux") == 0))
        query = std::string(kAltModeQuery) + std::string(kColourQuery) + query;
    writeAll(query);
    awaitingReplies_ = true;
    filter_.answersAwaitedUntil = nowMs() + kAnswerWaitMs;
}

TerminalFrontEnd::~TerminalFrontEnd() {
    if (restoring()) {
        removePicture();
        leaveTerminal();
    }
    stopRestoring();
    if (screen_) delscreen(screen_);
    std::fclose(libraryInput_);
    close(keyPipe_[1]);
    g_instance = false;
}

std::int64_t TerminalFrontEnd::nowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
        .count();
}

void TerminalFrontEnd::tone(double /*hertz*/, double ticks) {
    // What was held back is shown before the tone, which may be long.
    if (heldBack_) showLatest(*heldBack_);
    ::beep();
    if (ticks > 0) idle(deadlineAfter(ticks / 18.2), heldBack_, false);
}

std::unique_ptr<FrontEnd> makeTerminalFrontEnd(const FrontEndOptions& options) {
    return std::make_unique<TerminalFrontEnd>(options);
}

}  // namespace tarvel
