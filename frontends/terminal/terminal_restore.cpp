/*
 * Puts the terminal back by two routes that share g_active. An ordinary exit goes through
 * leaveTerminal and curses' endwin; a signal handler instead writes bytes prepared earlier and
 * resets the saved modes. Either route clears g_active before it starts, so the other then finds
 * nothing to do. reenterTerminal sets the flag again after a shell has had the terminal.
 */
#include "frontends/terminal/terminal_restore.h"

#include <ncursesw/curses.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "frontends/terminal/terminal_check.h"
#include "frontends/terminal/terminal_pictures.h"

namespace tarvel {

namespace {

volatile std::sig_atomic_t g_active = 0;  // the terminal is ours
char g_resetBytes[512];
std::size_t g_resetLength = 0;
termios g_savedModes{};
bool g_haveSavedModes = false;
bool g_altModeToRestore = false;
constexpr char kAltModeOff[] = "\x1b[?1036l";
constexpr char kAltModeOn[] = "\x1b[?1036h";

constexpr int kRestoreSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV,
                                   SIGABRT, SIGBUS, SIGFPE, SIGILL};
struct sigaction g_previous[std::size(kRestoreSignals)];

// Runs inside a signal handler, so it keeps to write and tcsetattr, which are async-signal-safe;
// endwin is not.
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
    // A positive si_code means the kernel raised the fault, so returning runs the failing
    // instruction again under the previous action. A SIGSEGV sent with kill has si_code 0 and
    // would not recur, so it is raised; being blocked while its handler runs, it is delivered on
    // return.
    if (fault && info != nullptr && info->si_code > 0) return;
    raise(sig);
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

extern "C" void restoreAtExit() {
    leaveTerminal();
}

}  // namespace

void writeAll(std::string_view text) {
    // Text still in stdio's buffer has to reach the terminal before these bytes, or the two would
    // arrive out of order.
    std::fflush(stdout);
    const char* bytes = text.data();
    std::size_t length = text.size();
    while (length > 0) {
        ssize_t n = write(STDOUT_FILENO, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        length -= static_cast<std::size_t>(n);
    }
}

void saveTerminalModes() {
    g_haveSavedModes = tcgetattr(STDIN_FILENO, &g_savedModes) == 0;
}

void prepareResetBytes(bool kittyPicture) {
    // The picture is deleted before rmcup leaves the alternate screen. The Alt mode bytes depend
    // on the flag at this moment, so a later setAltModeToRestore changes them only when this runs
    // again.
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

void startRestoring() {
    // The bytes are ready before g_active is set, so a handler that sees the flag has them to
    // write.
    prepareResetBytes(false);
    g_active = 1;
    installRestoreHandlers();
    static bool atExitInstalled = false;
    if (!atExitInstalled) atExitInstalled = std::atexit(restoreAtExit) == 0;
}

bool restoring() {
    return g_active != 0;
}

void leaveTerminal() {
    if (!g_active) return;
    g_active = 0;
    endwin();
    if (g_altModeToRestore) writeAll(kAltModeOff);
}

void reenterTerminal() {
    // Brings back the modes last stored by def_prog_mode, which therefore has to be called before
    // leaveTerminal.
    reset_prog_mode();
    if (g_altModeToRestore) writeAll(kAltModeOn);
    g_active = 1;
}

void stopRestoring() {
    g_altModeToRestore = false;
    for (std::size_t i = 0; i < std::size(kRestoreSignals); ++i)
        sigaction(kRestoreSignals[i], &g_previous[i], nullptr);
}

void setAltModeToRestore(bool restore) {
    g_altModeToRestore = restore;
}

void defaultRestoreSignals() {
    // An ignored signal stays ignored across exec, and runCommandInterpreter ignores SIGINT and
    // SIGQUIT around the shell, so the child has to reset them itself.
    for (int sig : kRestoreSignals) std::signal(sig, SIG_DFL);
}

}  // namespace tarvel
