// Starting another program from a front end: the user's shell (run in the
// terminal, or by a terminal emulator for the window), with the exec's own
// reason when it cannot start.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace tarvel {

// The user's login shell ($SHELL, then the password entry's, each only as an
// absolute path), then the system shell: the ones to try, in order.
std::vector<std::string> userShells();

struct ProgramToStart {
    std::string file;               // a path, or with searchPath a name looked up in PATH
    std::vector<std::string> argv;  // argv[0] first
    bool searchPath = false;
};

struct StartedProgram {
    pid_t child = -1;  // the running program, for the caller to wait for
    int error = 0;     // 0 when it started, else the errno of the last try
};

// Forks and runs the first of `programs` that starts, in the working folder.
// `inChild` runs in the child before the execs, `inParent` in the caller just
// after the fork (each may be empty). The exec's reason comes back through a
// pipe that closes on a successful exec; a child that could run none has
// ended and been waited for (child -1).
StartedProgram startProgram(const std::vector<ProgramToStart>& programs,
                            const std::function<void()>& inChild = {},
                            const std::function<void(pid_t)>& inParent = {});

}  // namespace tarvel
