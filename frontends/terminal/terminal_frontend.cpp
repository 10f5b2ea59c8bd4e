// The terminal front end: the console's pages drawn with ncursesw, keys read
// without waiting, waits that sleep in poll(), and the terminal put back as it
// was on every way out (normal end, exit(), termination and crash signals).
//
// Input is read here first: replies to the start-up queries are taken out and
// the rest goes to the terminal library through a pipe, which decodes keys.
//
// Drawing is throttled: present() looks at the console's change counter and a
// monotonic clock first and draws at most at display rate; anything held back
// is drawn before the program next waits.
#include "frontends/terminal/terminal_frontend.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

// ncurses wants the wide interface announced before it is included.
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>

#include "console/console.h"
#include "console/cp437.h"
#include "console/wall_clock.h"
#include "frontends/common/block_picture.h"
#include "frontends/terminal/cell_bytes.h"
#include "frontends/terminal/key_decoding.h"
#include "frontends/terminal/locale_glyphs.h"
#include "frontends/terminal/terminal_check.h"
#include "frontends/terminal/terminal_colour_query.h"
#include "frontends/terminal/terminal_colours.h"
#include "frontends/terminal/terminal_pictures.h"
#include "frontends/terminal/terminal_replies.h"
#include "frontends/terminal/terminal_settings.h"

namespace tarvel {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kFrameInterval = std::chrono::milliseconds(33);
// A picture is many more bytes than a page of text: sent less often.
constexpr auto kPictureInterval = std::chrono::milliseconds(125);
constexpr int kPictureId = 1983;
// The library is given whole sequences at once; a lone Esc has already waited
// in the reply filter.
constexpr int kEscapeDelayMs = 5;
constexpr std::size_t kMaxQueuedKeys = 256;
// How long after the start the terminal's answers are awaited at most (the
// device attributes reply, the last asked for, ends the wait sooner).
constexpr int kAnswerWaitMs = 2000;

// ---- restoring the terminal from anywhere -----------------------------------
// Signal handlers may only use async-signal-safe calls, so the bytes that put
// the terminal back and its saved modes are prepared beforehand.

volatile std::sig_atomic_t g_active = 0;  // the terminal is ours
char g_resetBytes[512];
std::size_t g_resetLength = 0;
termios g_savedModes{};
bool g_haveSavedModes = false;
bool g_instance = false;
// Alt was sent with the eighth bit before we asked for Esc: put back on leaving.
bool g_altModeToRestore = false;
constexpr char kAltModeOff[] = "\x1b[?1036l";

constexpr int kRestoreSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV,
                                   SIGABRT, SIGBUS, SIGFPE, SIGILL};
struct sigaction g_previous[std::size(kRestoreSignals)];

void restoreFromSignal() {
    if (!g_active) return;
    g_active = 0;
    if (g_resetLength > 0) {
        ssize_t ignored = write(STDOUT_FILENO, g_resetBytes, g_resetLength);
        (void)ignored;
    }
    if (g_haveSavedModes) tcsetattr(STDIN_FILENO, TCSANOW, &g_savedModes);
}

extern "C" void onRestoreSignal(int sig, siginfo_t* info, void*) {
    restoreFromSignal();
    // The action in force before ours (the default one, or a sanitizer's
    // report) takes the signal: a fault is met again on return, at the same
    // instruction; a signal that was sent is raised again.
    for (std::size_t i = 0; i < std::size(kRestoreSignals); ++i)
        if (kRestoreSignals[i] == sig) sigaction(sig, &g_previous[i], nullptr);
    bool fault = sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL;
    if (fault && info != nullptr && info->si_code > 0) return;
    raise(sig);
}

// The terminal's own string for a capability, without its padding marks.
std::string capability(const char* name) {
    const char* s = stringCapability(name);
    if (s == nullptr) return {};
    std::string out;
    for (const char* p = s; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* close = std::strchr(p, '>');
            if (close) {
                p = close;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

void prepareResetBytes(bool kittyPicture) {
    std::string bytes = kittyPicture ? kittyDelete(kPictureId) : std::string();
    bytes += capability("sgr0");
    bytes += capability("op");
    bytes += capability("rmkx");
    bytes += capability("cnorm");
    bytes += capability("rmcup");
    if (g_altModeToRestore) bytes += kAltModeOff;
    bytes += "\r\n";
    g_resetLength = std::min(bytes.size(), sizeof g_resetBytes);
    std::memcpy(g_resetBytes, bytes.data(), g_resetLength);
}

void installRestoreHandlers() {
    for (std::size_t i = 0; i < std::size(kRestoreSignals); ++i) {
        struct sigaction sa {};
        sa.sa_sigaction = onRestoreSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESETHAND | SA_SIGINFO;
        sigaction(kRestoreSignals[i], &sa, &g_previous[i]);
    }
}

void removeRestoreHandlers() {
    for (std::size_t i = 0; i < std::size(kRestoreSignals); ++i)
        sigaction(kRestoreSignals[i], &g_previous[i], nullptr);
}

void writeRaw(const char* bytes, std::size_t length) {
    std::fflush(stdout);
    while (length > 0) {
        ssize_t n = write(STDOUT_FILENO, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        length -= static_cast<std::size_t>(n);
    }
}

extern "C" void restoreAtExit() {
    if (!g_active) return;
    g_active = 0;
    endwin();
    if (g_altModeToRestore) writeRaw(kAltModeOff, sizeof kAltModeOff - 1);
}

// ---- the front end ------------------------------------------------------------

class TerminalFrontEnd final : public FrontEnd {
  public:
    explicit TerminalFrontEnd(const FrontEndOptions& options);
    ~TerminalFrontEnd() override;
    TerminalFrontEnd(const TerminalFrontEnd&) = delete;
    TerminalFrontEnd& operator=(const TerminalFrontEnd&) = delete;

    void present(const Console& con, bool force) override;
    std::optional<KeyEvent> readKey() override;
    bool waitForKey(const Console& con, double seconds) override;
    void sleep(const Console& con, double seconds) override;
    LocalTime now() override;
    void tone(double hertz, double ticks) override;
    bool runCommandInterpreter() override;

  private:
    void setUpColours();
    void drawNow(const Console& con);
    void drawText(const Console& con, int rows, int cols);
    void drawGraphics(const Console& con, int rows, int cols, bool erased);
    void sendPicture(const Console& con, int rows, int cols);
    void removePicture();
    bool picturesShown() const { return pictures_.usable() && shownMode_ > 0; }
    void drawTooSmall(int rows, int cols);
    void showLatest(const Console& con);
    bool pumpInput();
    bool readTerminal();
    void picturesAnswered();
    void coloursAnswered();
    void altModeAnswered();
    std::vector<ShownCell> textCells(const Console& con) const;
    void setNarrowCell(cchar_t& cell, char32_t glyph, attr_t attrs, short pair) const;
    GlyphBytes glyphBytes() const;
    std::int64_t nowMs() const;
    bool idle(std::optional<Clock::time_point> until, const Console* con, bool stopOnKey);
    short pairFor(int pcFg, int pcBg, attr_t& attrs);
    short pairFor(Rgb fg, Rgb bg, attr_t& attrs);
    void sendTruecolorCells(const std::vector<ShownCell>& cells, int cols, int top, int left);
    void sendIndexedCells(const std::vector<ShownCell>& cells, int cols, int top, int left);
    const ColourBytes& colourBytes(Rgb fg, Rgb bg);

    SCREEN* screen_ = nullptr;
    std::deque<KeyEvent> keys_;
    ColourScheme scheme_ = ColourScheme::None;
    int colours_ = 0;
    int pairLimit_ = 0;
    short nextPair_ = 1;
    std::array<short, 256> pairs_{};  // by PC colours bg * 16 + fg; 0: none yet
    std::uint64_t shownGeneration_ = 0;
    bool shownOnce_ = false;
    bool dirty_ = true;  // the terminal needs a full redraw (resize, shell)
    int shownMode_ = -1;
    Clock::time_point lastDraw_{};
    PictureSupport pictures_;
    bool pictureOnScreen_ = false;
    TerminalEnvironment env_;
    PictureSetting pictureSetting_ = PictureSetting::Auto;
    GlyphSetting glyphSetting_ = GlyphSetting::Auto;
    bool awaitingReplies_ = false;
    bool altModeKnown_ = false;
    std::int64_t lastLook_ = 0;  // when the input was last found empty
    ReplyFilter filter_;
    int keyPipe_[2] = {-1, -1};  // filtered input for the library
    FILE* libraryInput_ = nullptr;
    bool truecolor_ = false;
    bool indexed256_ = false;             // 256 colours the terminal has beyond its entry
    LocaleGlyphs glyphs_;                 // the locale's character set
    std::string lineSetOn_, lineSetOff_;  // choosing and leaving the terminal's line-drawing set
    const Console* heldBack_ = nullptr;   // the console last presented (the program has one)
    CellParts cellParts_ = CellParts::Quadrants;
    std::unordered_map<std::uint32_t, short> colourPairs_;  // by terminal fg << 16 | bg
    ColourChoices colourChoices_;
    struct RgbPair {
        Rgb fg, bg;
        short pair;
        attr_t attrs;
    };
    std::optional<RgbPair> lastRgbPair_;
    BlockPageCache blockPage_;
    std::unordered_map<std::uint64_t, ColourBytes> colourBytes_;  // by the cell's colours
    std::vector<ShownCell> cellsShown_;  // sent as 24-bit colours; empty: none on screen
};

void writeAll(std::string_view bytes) {
    writeRaw(bytes.data(), bytes.size());
}

// The cell size from the terminal driver, where the terminal gave none.
void addCellSizeFromDriver(PictureSupport& support) {
    if (support.cellWidth > 0) return;
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0 &&
        ws.ws_xpixel > 0 && ws.ws_ypixel > 0) {
        support.cellWidth = ws.ws_xpixel / ws.ws_col;
        support.cellHeight = ws.ws_ypixel / ws.ws_row;
    }
}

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

    g_haveSavedModes = tcgetattr(STDIN_FILENO, &g_savedModes) == 0;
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
    env_ = environmentNow(tigetflag("RGB") > 0 || tigetflag("Tc") > 0);
    truecolor_ = hasTruecolor(env_);
    cellParts_ = useSextants(glyphSetting_, env_) ? CellParts::Sextants : CellParts::Quadrants;
    if (!glyphs_.utf8) cellParts_ = CellParts::Whole;
    setUpColours();
    // The replies come when they come; the program starts meanwhile. The
    // device attributes asked last end them.
    std::string query = pictureQueryFor(pictureSetting_, env_);
    if (query.empty()) query = "\x1b[c";
    // The Linux console shows strings it does not know (and sends Alt as an
    // Esc prefix by itself).
    if (!(env_.term && std::strcmp(env_.term, "linux") == 0))
        query = std::string(kAltModeQuery) + std::string(kColourQuery) + query;
    writeAll(query);
    awaitingReplies_ = true;
    filter_.answersAwaitedUntil = nowMs() + kAnswerWaitMs;

    prepareResetBytes(false);
    g_active = 1;
    installRestoreHandlers();
    static bool atExitInstalled = false;
    if (!atExitInstalled) atExitInstalled = std::atexit(restoreAtExit) == 0;
    erase();
    refresh();
}

TerminalFrontEnd::~TerminalFrontEnd() {
    if (g_active) {
        removePicture();
        g_active = 0;
        endwin();
        if (g_altModeToRestore) writeAll(kAltModeOff);
    }
    g_altModeToRestore = false;
    removeRestoreHandlers();
    if (screen_) delscreen(screen_);
    std::fclose(libraryInput_);
    close(keyPipe_[1]);
    g_instance = false;
}

std::int64_t TerminalFrontEnd::nowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
        .count();
}

// The device attributes reply is in: pictures from now on, if the terminal shows them.
void TerminalFrontEnd::picturesAnswered() {
    awaitingReplies_ = false;
    PictureSupport support = pictureSupportFor(pictureSetting_, filter_.replies);
    addCellSizeFromDriver(support);
    pictures_ = support;
    prepareResetBytes(pictures_.usable() && pictures_.kitty);
    if (pictures_.usable()) dirty_ = true;
    coloursAnswered();
}

// More colours than the terminal's entry has, where the terminal says so.
void TerminalFrontEnd::coloursAnswered() {
    const bool entryDirect = truecolor_ || scheme_ == ColourScheme::Direct;
    switch (colourUse(parseColourReplies(filter_.replies), colours_, entryDirect)) {
        case ColourUse::Terminfo:
            return;
        case ColourUse::Direct:
            truecolor_ = true;
            break;
        case ColourUse::Indexed256:
            indexed256_ = true;
            break;
    }
    setUpColours();
    dirty_ = true;
}

// A character of the page for the terminal library, in the locale's character
// set.
void TerminalFrontEnd::setNarrowCell(cchar_t& cell, char32_t glyph, attr_t attrs,
                                     short pair) const {
    wchar_t text[2] = {static_cast<wchar_t>(glyph), 0};
    if (!glyphs_.utf8) {
        const NarrowGlyph& narrow = narrowGlyph(glyphs_, glyph);
        text[0] = static_cast<wchar_t>(narrow.wide);
        if (narrow.lineDrawing) attrs |= A_ALTCHARSET;
    }
    setcchar(&cell, text, attrs, pair, nullptr);
}

// How characters are written past the library: as UTF-8, or in the locale's
// character set with lines and corners from the terminal's line-drawing set.
GlyphBytes TerminalFrontEnd::glyphBytes() const {
    if (glyphs_.utf8) return {};
    return [this](std::string& out, char32_t glyph) {
        const NarrowGlyph& narrow = narrowGlyph(glyphs_, glyph);
        if (!narrow.lineDrawing) {
            out += narrow.bytes;
            return;
        }
        // The library's table: the terminal's character, or a plain one where
        // the terminal has none.
        chtype shown = acs_map[static_cast<unsigned char>(narrow.wide)];
        char ch = static_cast<char>(shown & A_CHARTEXT);
        if (ch == 0) ch = '+';
        if (!(shown & A_ALTCHARSET)) {
            out += ch;
            return;
        }
        out += lineSetOn_;
        out += ch;
        out += lineSetOff_;
    };
}

// The answers on how the terminal sends Alt are in (if it answers at all).
void TerminalFrontEnd::altModeAnswered() {
    std::optional<AltMode> mode = altModeFrom(filter_.modeReports);
    if (!mode) return;
    altModeKnown_ = true;
    filter_.eightBitAlt = mode->eightBit;
    g_altModeToRestore = mode->restoreOff;
    prepareResetBytes(pictures_.usable() && pictures_.kitty);
}

void TerminalFrontEnd::setUpColours() {
    colours_ = 0;
    pairLimit_ = 0;
    if (has_colors() && start_color() == OK) {
        colours_ = COLORS;
        pairLimit_ = std::min(COLOR_PAIRS, 32767);
    }
    // The terminal's palette is left as it is: its own colours are chosen from.
    scheme_ = chooseColourScheme(colours_, pairLimit_);
    if (indexed256_) {  // drawn past the library, which knows only its entry's colours
        scheme_ = ColourScheme::Xterm256;
        colours_ = 256;
    }
    pairs_.fill(0);
    colourPairs_.clear();
    resetColourChoices(colourChoices_, scheme_, colours_);
    colourBytes_.clear();
    lastRgbPair_.reset();
    nextPair_ = 1;
}

// The colour pair for PC colours, made on first use.
short TerminalFrontEnd::pairFor(int pcFg, int pcBg, attr_t& attrs) {
    TerminalColours tc = terminalColours(scheme_, colours_, pcFg, pcBg);
    attrs = (tc.bold ? A_BOLD : A_NORMAL) | (tc.reverse ? A_REVERSE : A_NORMAL);
    if (scheme_ == ColourScheme::None) return 0;
    short& pair = pairs_[(pcBg & 15) * 16 + (pcFg & 15)];
    if (pair == 0 && nextPair_ < pairLimit_) {
        if (init_extended_pair(nextPair_, tc.fg, tc.bg) == OK) pair = nextPair_++;
    }
    return pair;
}

// The colour pair nearest to any two colours, made on first use. Neighbouring
// cells mostly share their colours: the last answer is kept at hand.
short TerminalFrontEnd::pairFor(Rgb fg, Rgb bg, attr_t& attrs) {
    if (lastRgbPair_ && lastRgbPair_->fg == fg && lastRgbPair_->bg == bg) {
        attrs = lastRgbPair_->attrs;
        return lastRgbPair_->pair;
    }
    TerminalColours tc = chooseColours(colourChoices_, fg, bg);
    attrs = (tc.bold ? A_BOLD : A_NORMAL) | (tc.reverse ? A_REVERSE : A_NORMAL);
    short pair = 0;
    if (scheme_ != ColourScheme::None) {
        auto key = static_cast<std::uint32_t>((tc.fg & 0xFFFF) << 16 | (tc.bg & 0xFFFF));
        auto [found, added] = colourPairs_.try_emplace(key, 0);
        if (added && nextPair_ < pairLimit_ && init_extended_pair(nextPair_, tc.fg, tc.bg) == OK)
            found->second = nextPair_++;
        pair = found->second;
    }
    lastRgbPair_ = RgbPair{fg, bg, pair, attrs};
    return pair;
}

void TerminalFrontEnd::drawTooSmall(int rows, int cols) {
    erase();
    const std::string lines[] = {
        "The terminal is too small.",
        "Please make it at least 80 x 25 characters.",
        "It is " + std::to_string(cols) + " x " + std::to_string(rows) + " now.",
    };
    int top = std::max(0, rows / 2 - 1);
    for (int i = 0; i < 3 && top + i < rows; ++i) {
        int x = std::max(0, (cols - static_cast<int>(lines[i].size())) / 2);
        mvaddnstr(top + i, x, lines[i].c_str(), std::max(0, cols - x));
    }
}

// The text page's cells in its own colours.
std::vector<ShownCell> TerminalFrontEnd::textCells(const Console& con) const {
    std::vector<ShownCell> cells(static_cast<std::size_t>(kTextRows * kTextCols));
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Cell& cell = con.text.cells[i];
        char32_t glyph = cp437ToUnicode(cell.ch);
        if (glyph == U'\u00A0') glyph = U' ';
        cells[i] = {glyph, pcColourRgb(attrForeground(cell.attr)),
                    pcColourRgb(attrBackground(cell.attr))};
    }
    return cells;
}

void TerminalFrontEnd::drawText(const Console& con, int rows, int cols) {
    int top = (rows - kTextRows) / 2, left = (cols - kTextCols) / 2;
    if ((truecolor_ && scheme_ != ColourScheme::Direct) || indexed256_) {
        // Colours the library cannot send: the cells go out after its
        // refresh, over the blanks it keeps there.
        std::vector<ShownCell> cells = textCells(con);
        refresh();
        if (truecolor_)
            sendTruecolorCells(cells, kTextCols, top, left);
        else
            sendIndexedCells(cells, kTextCols, top, left);
        return;
    }
    cchar_t line[kTextCols];
    for (int r = 0; r < kTextRows; ++r) {
        for (int c = 0; c < kTextCols; ++c) {
            const Cell& cell = con.text.cells[r * kTextCols + c];
            attr_t attrs = A_NORMAL;
            short pair = pairFor(attrForeground(cell.attr), attrBackground(cell.attr), attrs);
            char32_t glyph = cp437ToUnicode(cell.ch);
            if (glyph == U'\u00A0') glyph = U' ';
            setNarrowCell(line[c], glyph, attrs, pair);
        }
        mvadd_wchnstr(top + r, left, line, kTextCols);
    }
}

// `erased`: the library's copy of the screen was cleared, so every cell goes
// to it again; otherwise an unchanged page is already there.
void TerminalFrontEnd::drawGraphics(const Console& con, int rows, int cols, bool erased) {
    CellArea area = pictureArea(cols, rows);
    int top = (rows - area.rows) / 2, left = (cols - area.cols) / 2;
    bool changed = false;
    const std::vector<ShownCell>& cells = cachedCells(
        blockPage_, con.graphics, con.mode, con.mapBackground, con.mapPalette, area.cols, area.rows,
        cellParts_, truecolor_ ? CellColours::Any : CellColours::PageColours, changed);
    if (!changed && !erased) return;
    if (truecolor_) {
        // The library keeps blanks there; the cells go out after its refresh.
        refresh();
        sendTruecolorCells(cells, area.cols, top, left);
        return;
    }
    if (scheme_ == ColourScheme::Xterm256 || scheme_ == ColourScheme::Ansi16 ||
        scheme_ == ColourScheme::Ansi8) {
        // So many colour changes cost the library more than the cells: they
        // go out after its refresh too, in the terminal's own sequences.
        refresh();
        sendIndexedCells(cells, area.cols, top, left);
        return;
    }
    std::vector<cchar_t> line(static_cast<std::size_t>(area.cols));
    for (int r = 0; r < area.rows; ++r) {
        for (int c = 0; c < area.cols; ++c) {
            const ShownCell& b = cells[static_cast<std::size_t>(r) * area.cols + c];
            attr_t attrs = A_NORMAL;
            short pair = pairFor(b.fg, b.bg, attrs);
            setNarrowCell(line[c], b.glyph, attrs, pair);
        }
        mvadd_wchnstr(top + r, left, line.data(), area.cols);
    }
}

void TerminalFrontEnd::drawNow(const Console& con) {
    int rows = 0, cols = 0;
    getmaxyx(stdscr, rows, cols);
    bool tooSmall = rows < kTextRows || cols < kTextCols;
    int mode = tooSmall ? -1 : con.mode;
    bool picture = pictures_.usable() && mode > 0;
    const bool erased = dirty_ || mode != shownMode_;
    if (erased) {
        // A picture is the terminal's, not the library's: take it away and
        // have every cell sent again.
        if (pictureOnScreen_ || !cellsShown_.empty()) {
            removePicture();
            cellsShown_.clear();
            clearok(curscr, TRUE);
        }
        erase();
        if (dirty_) clearok(curscr, TRUE);
    }
    if (tooSmall)
        drawTooSmall(rows, cols);
    else if (con.mode == 0)
        drawText(con, rows, cols);
    else if (!picture)
        drawGraphics(con, rows, cols, erased);
    shownMode_ = mode;
    refresh();
    if (picture) sendPicture(con, rows, cols);
    dirty_ = false;
    shownGeneration_ = con.generation;
    shownOnce_ = true;
    lastDraw_ = Clock::now();
}

void TerminalFrontEnd::present(const Console& con, bool force) {
    heldBack_ = &con;
    if (!dirty_ && shownOnce_ && con.generation == shownGeneration_) return;
    auto interval = picturesShown() ? kPictureInterval : kFrameInterval;
    if (!force && Clock::now() - lastDraw_ < interval) return;  // drawn later
    drawNow(con);
}

// The page as a picture over the blank cells the library keeps there; the
// cursor is saved and restored around it so the library's idea of it holds.
void TerminalFrontEnd::sendPicture(const Console& con, int rows, int cols) {
    PicturePlacement place = placePicture(cols, rows, pictures_.cellWidth, pictures_.cellHeight,
                                          pictures_.maxWidth, pictures_.maxHeight);
    if (place.width <= 0 || place.height <= 0) return;
    Picture pic = pagePicture(con.graphics, con.mode, con.mapBackground, con.mapPalette,
                              place.width, place.height);
    std::string bytes =
        "\x1b"
        "7\x1b[" +
        std::to_string(place.row + 1) + ";" + std::to_string(place.col + 1) + "H";
    bytes += pictures_.kitty ? encodeKitty(pic, kPictureId) : encodeSixel(pic);
    bytes +=
        "\x1b"
        "8";
    writeAll(bytes);
    pictureOnScreen_ = true;
}

// The terminal's sequences for the colours chosen for a cell's two colours.
const ColourBytes& TerminalFrontEnd::colourBytes(Rgb fg, Rgb bg) {
    auto [at, added] = colourBytes_.try_emplace(colourPairKey(fg, bg));
    if (added) {
        const TerminalColours tc = chooseColours(colourChoices_, fg, bg);
        // `layer`: 38 foreground, 48 background, in the sequences of 256
        // colours the terminal's entry does not have.
        auto sequence = [this](const char* name, int layer, int colour) {
            if (indexed256_)
                return "\x1b[" + std::to_string(layer) + ";5;" + std::to_string(colour) + "m";
            const char* cap = stringCapability(name);
            if (cap == nullptr) return std::string();
            const char* bytes = tiparm(cap, colour);
            return bytes ? std::string(bytes) : std::string();
        };
        const char* bold = tc.bold ? stringCapability("bold") : nullptr;
        at->second = {sequence("setaf", 38, tc.fg), sequence("setab", 48, tc.bg), bold ? bold : ""};
    }
    return at->second;
}

// Cells in the terminal's indexed colours, only those changed since the last
// time; the cursor and colours are saved and restored around them.
void TerminalFrontEnd::sendIndexedCells(const std::vector<ShownCell>& cells, int cols, int top,
                                        int left) {
    // From plain attributes, whatever the library left.
    const char* plain = stringCapability("sgr0");
    const std::string reset = plain ? plain : "\033[0m";
    std::string bytes = cellsWithColours(
        cells, cellsShown_, cols, top, left,
        [this](Rgb fg, Rgb bg) -> const ColourBytes& { return colourBytes(fg, bg); }, reset,
        glyphBytes());
    cellsShown_ = cells;
    if (bytes.empty()) return;
    writeAll("\0337" + reset + bytes + "\033[0m\0338");  // ESC 7 ... ESC 8
}

// Cells in 24-bit colour, only those changed since the last time; the cursor
// and colours are saved and restored around them.
void TerminalFrontEnd::sendTruecolorCells(const std::vector<ShownCell>& cells, int cols, int top,
                                          int left) {
    std::string bytes = truecolorCells(cells, cellsShown_, cols, top, left, glyphBytes());
    cellsShown_ = cells;
    if (bytes.empty()) return;
    writeAll("\0337" + bytes + "\033[0m\0338");  // ESC 7 ... ESC 8
}

void TerminalFrontEnd::removePicture() {
    if (!pictureOnScreen_) return;
    if (pictures_.kitty) writeAll(kittyDelete(kPictureId));
    pictureOnScreen_ = false;
}

void TerminalFrontEnd::showLatest(const Console& con) {
    if (dirty_ || !shownOnce_ || con.generation != shownGeneration_) drawNow(con);
}

// Moves everything the terminal has sent into the key queue. True when
// anything at all arrived (keys the program does not use, a resize).
bool TerminalFrontEnd::pumpInput() {
    bool arrived = readTerminal();
    for (;;) {
        wint_t ch = 0;
        int kind = get_wch(&ch);
        if (kind == ERR) break;
        arrived = true;
        std::optional<KeyEvent> k;
        if (kind == KEY_CODE_YES) {
            if (ch == KEY_RESIZE) {
                dirty_ = true;
                continue;
            }
            k = decodeFunctionKey(static_cast<int>(ch));
        } else {
            k = decodeCharacter(static_cast<char32_t>(ch));
        }
        if (k && keys_.size() < kMaxQueuedKeys) keys_.push_back(*k);
    }
    return arrived;
}

// Reads what the terminal has sent, takes the replies out and hands the rest
// to the library. True when anything arrived.
//
// Bytes found waiting may have come at any time since the input was last
// found empty: only what was due by then is let go before them, and nothing
// after them in the same call, so a busy program never cuts a sequence.
bool TerminalFrontEnd::readTerminal() {
    bool arrived = false;
    std::string keys;
    const std::int64_t lastLook = lastLook_;
    for (int reads = 0; reads < 64; ++reads) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        int r = poll(&p, 1, 0);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        if (!(p.revents & POLLIN)) {  // hung up
            raise(SIGHUP);
            break;
        }
        char buffer[4096];
        ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) {  // the terminal is gone
            raise(SIGHUP);
            break;
        }
        if (!arrived) keys += expireHeld(filter_, lastLook);
        arrived = true;
        keys += feedInput(filter_, std::string_view(buffer, static_cast<std::size_t>(n)), nowMs());
    }
    lastLook_ = nowMs();
    if (!arrived) keys += expireHeld(filter_, lastLook_);
    if (awaitingReplies_ && filter_.attributesSeen) picturesAnswered();
    if (!altModeKnown_) altModeAnswered();
    // The pipe holds far more than the key queue; what does not fit is lost
    // like keys typed into a full queue.
    for (std::string_view rest = keys; !rest.empty();) {
        ssize_t n = write(keyPipe_[1], rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    return arrived;
}

// Sleeps in poll() until `until` (none: no limit) or, with stopOnKey, until a
// key is waiting. Resizes are redrawn meanwhile when the console is known.
bool TerminalFrontEnd::idle(std::optional<Clock::time_point> until, const Console* con,
                            bool stopOnKey) {
    for (;;) {
        pumpInput();
        if (dirty_ && con) drawNow(*con);
        if (stopOnKey && !keys_.empty()) return true;
        int timeoutMs = -1;
        if (until) {
            auto left = *until - Clock::now();
            if (left <= Clock::duration::zero()) return !keys_.empty();
            timeoutMs =
                static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
        }
        // A held Esc is let go on time.
        if (std::optional<std::int64_t> held = heldDeadline(filter_)) {
            int heldMs = static_cast<int>(std::max<std::int64_t>(0, *held - nowMs()));
            timeoutMs = timeoutMs < 0 ? heldMs : std::min(timeoutMs, heldMs);
        }
        pollfd p{STDIN_FILENO, POLLIN, 0};
        int r = poll(&p, 1, timeoutMs);
        if (r < 0 && errno != EINTR) raise(SIGHUP);
        if (r > 0 && !(p.revents & POLLIN)) raise(SIGHUP);  // hung up
    }
}

std::optional<KeyEvent> TerminalFrontEnd::readKey() {
    if (keys_.empty()) pumpInput();
    if (keys_.empty()) return std::nullopt;
    KeyEvent k = keys_.front();
    keys_.pop_front();
    // What a key brings is mostly done within a frame's time: the steps on
    // the way are held back like draws within the interval, and the result is
    // drawn when the program next waits.
    lastDraw_ = std::max(lastDraw_, Clock::now());
    return k;
}

bool TerminalFrontEnd::waitForKey(const Console& con, double seconds) {
    showLatest(con);
    if (seconds < 0) return idle(std::nullopt, &con, true);
    return idle(deadlineAfter(seconds), &con, true);
}

void TerminalFrontEnd::sleep(const Console& con, double seconds) {
    showLatest(con);
    if (seconds > 0) idle(deadlineAfter(seconds), &con, false);
}

LocalTime TerminalFrontEnd::now() {
    return wallClockNow();
}

void TerminalFrontEnd::tone(double /*hertz*/, double ticks) {
    // What was held back is shown before the tone, which may be long.
    if (heldBack_) showLatest(*heldBack_);
    ::beep();
    if (ticks > 0) idle(deadlineAfter(ticks / 18.2), heldBack_, false);
}

// The user's login shell, or the system shell.
std::vector<std::string> shellCandidates() {
    std::vector<std::string> out;
    if (const char* shell = std::getenv("SHELL"); shell && shell[0] == '/') out.emplace_back(shell);
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_shell && pw->pw_shell[0] == '/')
        out.emplace_back(pw->pw_shell);
    if (out.empty() || out.front() != "/bin/sh") out.emplace_back("/bin/sh");
    return out;
}

// Hands the terminal's foreground to `group`; SIGTTOU is held off, as the
// caller may be in the background at that moment.
void giveTerminal(pid_t group) {
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGTTOU);
    sigprocmask(SIG_BLOCK, &block, &old);
    tcsetpgrp(STDIN_FILENO, group);
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

// Waits for the shell to end. A shell that stops (suspend, or a stop signal)
// is ended: its group is hung up and continued, and killed when it does not
// go within two seconds.
void waitForShell(pid_t child) {
    int status = 0;
    while (true) {
        pid_t got = waitpid(child, &status, WUNTRACED);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 || !WIFSTOPPED(status)) return;
        kill(-child, SIGHUP);
        kill(-child, SIGCONT);
        for (int tries = 0; tries < 200; ++tries) {
            got = waitpid(child, &status, WNOHANG | WUNTRACED);
            if (got == child && !WIFSTOPPED(status)) return;
            usleep(10000);
        }
        kill(-child, SIGKILL);
    }
}

bool TerminalFrontEnd::runCommandInterpreter() {
    std::vector<std::string> shells = shellCandidates();
    removePicture();
    def_prog_mode();
    endwin();
    if (g_altModeToRestore) writeAll(kAltModeOff);
    g_active = 0;

    // While the shell runs its keyboard signals are its own.
    struct sigaction ignore {
    }, oldInt{}, oldQuit{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &oldInt);
    sigaction(SIGQUIT, &ignore, &oldQuit);

    bool started = false;
    int report[2];
    if (pipe2(report, O_CLOEXEC) == 0) {
        std::fflush(nullptr);
        // With job control the shell runs in a group of its own that holds
        // the terminal until it ends, whatever way it ends.
        const bool jobControl = isatty(STDIN_FILENO) && tcgetpgrp(STDIN_FILENO) == getpgrp();
        const pid_t ours = getpgrp();
        pid_t child = fork();
        if (child == 0) {
            close(report[0]);
            if (jobControl) {
                setpgid(0, 0);
                giveTerminal(getpid());
            }
            for (int sig : kRestoreSignals) std::signal(sig, SIG_DFL);
            for (int sig : {SIGTSTP, SIGTTIN, SIGTTOU}) std::signal(sig, SIG_DFL);
            for (const std::string& path : shells) {
                std::string name = path.substr(path.rfind('/') + 1);
                char* argv[] = {name.data(), nullptr};
                execv(path.c_str(), argv);
            }
            int err = errno;
            ssize_t ignored = write(report[1], &err, sizeof err);
            (void)ignored;
            _exit(127);
        }
        close(report[1]);
        if (child > 0 && jobControl) {
            setpgid(child, child);
            giveTerminal(child);
        }
        if (child > 0) {
            int err = 0;
            ssize_t n;
            do n = read(report[0], &err, sizeof err);
            while (n < 0 && errno == EINTR);
            started = n == 0;  // the pipe closed on a successful exec
            waitForShell(child);
            if (jobControl) giveTerminal(ours);
        }
        close(report[0]);
    }

    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    reset_prog_mode();
    if (g_altModeToRestore) writeAll("\x1b[?1036h");
    g_active = 1;
    curs_set(0);
    clearok(curscr, TRUE);
    refresh();
    dirty_ = true;
    return started;
}

}  // namespace

std::unique_ptr<FrontEnd> makeTerminalFrontEnd(const FrontEndOptions& options) {
    return std::make_unique<TerminalFrontEnd>(options);
}

}  // namespace tarvel
