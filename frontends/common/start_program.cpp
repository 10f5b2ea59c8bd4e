/*
 * Lists shells to try and launches the first of several programs that will exec, handing back an
 * errno when none does. startProgram readies the argument arrays, forks, and lets the child go
 * through the programs while the parent waits in execReport on a pipe. The caller is held until
 * the child has execed or ended, so inParent runs before the outcome is known.
 */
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
    // The list is never empty; /bin/sh is left out only when it already stands first.
    if (out.empty() || out.front() != "/bin/sh") out.emplace_back("/bin/sh");
    return out;
}

namespace {

// The argument arrays for exec, pointing into `copies`.
std::vector<std::vector<char*>> argvArrays(std::vector<std::vector<std::string>>& copies) {
    std::vector<std::vector<char*>> out;
    for (std::vector<std::string>& argv : copies) {
        std::vector<char*>& args = out.emplace_back();
        for (std::string& a : argv) args.push_back(a.data());
        // exec finds the end of the arguments by this null pointer.
        args.push_back(nullptr);
    }
    return out;
}

// What the child said through the pipe: 0 when it closed on a successful
// exec, else the exec's errno.
int execReport(int fd) {
    int err = 0;
    ssize_t n;
    do n = read(fd, &err, sizeof err);
    while (n < 0 && errno == EINTR);
    if (n == 0) return 0;
    // A failed read leaves err at 0, so ENOEXEC stands in to keep it from passing for success.
    return err != 0 ? err : ENOEXEC;
}

}  // namespace

StartedProgram startProgram(const std::vector<ProgramToStart>& programs,
                            const std::function<void()>& inChild,
                            const std::function<void(pid_t)>& inParent) {
    // Everything the child needs is made before the fork.
    std::vector<std::vector<std::string>> copies;
    copies.reserve(programs.size());
    for (const ProgramToStart& p : programs) copies.push_back(p.argv);
    std::vector<std::vector<char*>> argvs = argvArrays(copies);
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return {-1, errno};
    // Output still buffered here would be copied into the child and could appear twice.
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
        // Leaves without running the atexit handlers or stdio flushing inherited from the caller.
        _exit(127);
    }
    const int forkError = errno;
    // With this write end still open, execReport would never see the end of the pipe.
    close(report[1]);
    if (child < 0) {
        close(report[0]);
        return {-1, forkError};
    }
    if (inParent) inParent(child);
    const int err = execReport(report[0]);
    close(report[0]);
    if (err == 0) return {child, 0};
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return {-1, err};
}

}  // namespace tarvel
