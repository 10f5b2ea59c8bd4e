// The terminal front end's input: everything the terminal sends is read here
// first, the replies to the start-up queries are taken out, and the rest goes
// to the terminal library through a pipe, which decodes the keys.
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "frontends/terminal/key_decoding.h"
#include "frontends/terminal/terminal_colour_query.h"
#include "frontends/terminal/terminal_frontend_class.h"
#include "frontends/terminal/terminal_restore.h"

namespace tarvel {

namespace {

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

}  // namespace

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

// The answers on how the terminal sends Alt are in (if it answers at all).
void TerminalFrontEnd::altModeAnswered() {
    std::optional<AltMode> mode = altModeFrom(filter_.modeReports);
    if (!mode) return;
    altModeKnown_ = true;
    filter_.eightBitAlt = mode->eightBit;
    setAltModeToRestore(mode->restoreOff);
    prepareResetBytes(pictures_.usable() && pictures_.kitty);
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
        if (k) queueKey(*k);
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

void TerminalFrontEnd::takeInput() {
    pumpInput();
}

// Sleeps in poll(); a held Esc is let go on time.
void TerminalFrontEnd::sleepForInput(int timeoutMs) {
    if (std::optional<std::int64_t> held = heldDeadline(filter_)) {
        int heldMs = static_cast<int>(std::max<std::int64_t>(0, *held - nowMs()));
        timeoutMs = timeoutMs < 0 ? heldMs : std::min(timeoutMs, heldMs);
    }
    pollfd p{STDIN_FILENO, POLLIN, 0};
    int r = poll(&p, 1, timeoutMs);
    if (r < 0 && errno != EINTR) raise(SIGHUP);
    if (r > 0 && !(p.revents & POLLIN)) raise(SIGHUP);  // hung up
}

std::optional<KeyEvent> TerminalFrontEnd::readKey() {
    if (!keyWaiting()) pumpInput();
    std::optional<KeyEvent> k = takeKey();
    if (!k) return std::nullopt;
    // What a key brings is mostly done within a frame's time: the steps on
    // the way are held back like draws within the interval, and the result is
    // drawn when the program next waits.
    lastDraw_ = std::max(lastDraw_, Clock::now());
    return k;
}

}  // namespace tarvel
