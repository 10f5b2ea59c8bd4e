// The terminal front end's command interpreter: the terminal handed to the
// user's shell (in a process group of its own, with job control) until the
// shell ends, whatever way it ends, and then taken back and drawn anew.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "frontends/common/start_program.h"
#include "frontends/terminal/terminal_frontend_class.h"
#include "frontends/terminal/terminal_restore.h"

namespace tarvel {

namespace {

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

// Each of the user's shells in turn, named by the last part of its path.
std::vector<ProgramToStart> shellsToTry() {
    std::vector<ProgramToStart> out;
    for (const std::string& path : userShells())
        out.push_back({path, {path.substr(path.rfind('/') + 1)}, false});
    return out;
}

// Runs the first of the user's shells that starts; true when one did.
bool runShell() {
    // With job control the shell runs in a group of its own that holds the
    // terminal until it ends, whatever way it ends.
    const bool jobControl = isatty(STDIN_FILENO) && tcgetpgrp(STDIN_FILENO) == getpgrp();
    const pid_t ours = getpgrp();
    const StartedProgram shell = startProgram(
        shellsToTry(),
        [jobControl] {
            if (jobControl) {
                setpgid(0, 0);
                giveTerminal(getpid());
            }
            defaultRestoreSignals();
            for (int sig : {SIGTSTP, SIGTTIN, SIGTTOU}) std::signal(sig, SIG_DFL);
        },
        [jobControl](pid_t child) {
            if (!jobControl) return;
            setpgid(child, child);
            giveTerminal(child);
        });
    if (shell.child > 0) waitForShell(shell.child);
    if (jobControl) giveTerminal(ours);
    return shell.error == 0;
}

}  // namespace

bool TerminalFrontEnd::runCommandInterpreter() {
    removePicture();
    def_prog_mode();
    leaveTerminal();

    // While the shell runs its keyboard signals are its own.
    struct sigaction ignore {
    }, oldInt{}, oldQuit{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &oldInt);
    sigaction(SIGQUIT, &ignore, &oldQuit);
    const bool started = runShell();
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);

    reenterTerminal();
    curs_set(0);
    clearok(curscr, TRUE);
    refresh();
    dirty_ = true;
    return started;
}

}  // namespace tarvel
