#include "frontends/common/start_program.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace tarvel {

std::vector<std::string> userShells() {
    std::vector<std::string> out;
    if (const char* shell = std::getenv("SHELL"); shell && shell[0] == '/') out.emplace_back(shell);
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_shell && pw->pw_shell[0] == '/')
        out.emplace_back(pw->pw_shell);
    if (out.empty() || out.front() != "/bin/sh") out.emplace_back("/bin/sh");
    return out;
}

StartedProgram startProgram(const std::vector<ProgramToStart>& programs,
                            const std::function<void()>& inChild,
                            const std::function<void(pid_t)>& inParent) {
    // Everything the child needs is made before the fork.
    std::vector<std::vector<std::string>> argvCopies;
    std::vector<std::vector<char*>> argvs;
    for (const ProgramToStart& p : programs) argvCopies.push_back(p.argv);
    for (std::vector<std::string>& argv : argvCopies) {
        std::vector<char*>& args = argvs.emplace_back();
        for (std::string& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
    }
    StartedProgram started;
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        started.error = errno;
        return started;
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        if (inChild) inChild();
        for (std::size_t i = 0; i < programs.size(); ++i) {
            if (programs[i].searchPath)
                execvp(programs[i].file.c_str(), argvs[i].data());
            else
                execv(programs[i].file.c_str(), argvs[i].data());
        }
        int err = errno;
        ssize_t ignored = write(report[1], &err, sizeof err);
        (void)ignored;
        _exit(127);
    }
    const int forkError = errno;
    close(report[1]);
    if (child < 0) {
        close(report[0]);
        started.error = forkError;
        return started;
    }
    if (inParent) inParent(child);
    int err = 0;
    ssize_t n;
    do n = read(report[0], &err, sizeof err);
    while (n < 0 && errno == EINTR);
    close(report[0]);
    if (n == 0) {  // the pipe closed on a successful exec
        started.child = child;
        return started;
    }
    started.error = err != 0 ? err : ENOEXEC;
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return started;
}

}  // namespace tarvel
