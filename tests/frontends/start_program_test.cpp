// Starting another program from a front end: the first of the tries that
// starts, the exec's reason when none does, the hooks on each side of the
// fork, and the user's shells in order.
#include "frontends/common/start_program.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/temp_dir.h"

namespace tarvel {
namespace {

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int exitStatus(pid_t child) {
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(StartProgram, TheFirstThatStartsRuns) {
    TempDir dir;
    const std::string marker = (dir.path() / "ran").string();
    pid_t seenByParent = -1;
    const StartedProgram run = startProgram(
        {{"/nonexistent/shell", {"shell"}, false},
         {"/bin/sh", {"sh", "-c", "printf \"$0\" > \"$1\"; exit 3", "second", marker}, false}},
        [] { setenv("TARVEL_START_TEST", "child", 1); },
        [&seenByParent](pid_t child) { seenByParent = child; });
    ASSERT_EQ(run.error, 0);
    ASSERT_GT(run.child, 0);
    EXPECT_EQ(seenByParent, run.child);
    EXPECT_EQ(exitStatus(run.child), 3);
    EXPECT_EQ(contents(marker), "second");
    EXPECT_EQ(std::getenv("TARVEL_START_TEST"), nullptr);  // set in the child only
}

TEST(StartProgram, NoneStartsGivesTheExecsReason) {
    TempDir dir;
    const std::filesystem::path notRunnable = dir.path() / "plain";
    dir.write("plain", "not a program\n");
    struct Case {
        ProgramToStart program;
        int error;
    };
    const Case cases[] = {
        {{"/nonexistent/prog", {"prog"}, false}, ENOENT},
        {{"tarvel-no-such-program", {"tarvel-no-such-program"}, true}, ENOENT},
        {{notRunnable.string(), {"plain"}, false}, EACCES},
    };
    // A PATH of one searchable folder: a folder of PATH that this user may not
    // search would make the search's reason EACCES.
    const char* was = std::getenv("PATH");
    const std::string path = was ? was : "";
    setenv("PATH", dir.path().c_str(), 1);
    for (const Case& c : cases) {
        const StartedProgram run = startProgram({c.program});
        EXPECT_EQ(run.error, c.error) << c.program.file;
        EXPECT_EQ(run.child, -1) << c.program.file;
    }
    if (was)
        setenv("PATH", path.c_str(), 1);
    else
        unsetenv("PATH");
}

TEST(StartProgram, AProgramInPathIsFoundWhenAsked) {
    const StartedProgram run = startProgram({{"sh", {"sh", "-c", "exit 5"}, true}});
    ASSERT_EQ(run.error, 0);
    EXPECT_EQ(exitStatus(run.child), 5);
}

TEST(StartProgram, UserShellsInOrder) {
    const char* saved = std::getenv("SHELL");
    const std::string kept = saved ? saved : "";
    setenv("SHELL", "/usr/bin/tarvel-test-shell", 1);
    std::vector<std::string> shells = userShells();
    ASSERT_GE(shells.size(), 2u);
    EXPECT_EQ(shells.front(), "/usr/bin/tarvel-test-shell");
    EXPECT_EQ(shells.back(), "/bin/sh");
    setenv("SHELL", "relative-shell", 1);  // not an absolute path: not used
    shells = userShells();
    for (const std::string& s : shells) EXPECT_EQ(s.front(), '/') << s;
    if (saved)
        setenv("SHELL", kept.c_str(), 1);
    else
        unsetenv("SHELL");
}

}  // namespace
}  // namespace tarvel
