// Starting the real binaries: tarvel's command line, the plain failures
// before the full screen (no terminal, unusable terminal types), the fatal
// report left on standard error, and a named working folder.
#include <gtest/gtest.h>

#include <string>

#include "console/version.h"
#include "tests/e2e/tmux_session.h"
#include "tests/support/seeded_dir.h"

namespace tarvel {
namespace {

namespace fs = std::filesystem;

std::string bin(const std::string& program) {
    return std::string(TARVEL_BINARY_DIR) + (program == "tarvel" ? "/app/" : "/tools/") + program;
}

// A scratch folder of its own for each test, with an empty home in it.
struct Scratch {
    TempDir folder{TempDir::Stay};
    fs::path dir = folder.path();
    Scratch() { fs::create_directories(dir / "home"); }
};

struct ProgramRun {
    int status = -1;
    std::string out, err;
};

// `args` after the program, standard input from /dev/null.
ProgramRun runProgram(const std::string& program, const std::string& args,
                      const fs::path& scratch) {
    fs::path err = scratch / "stderr";
    ProgramRun run;
    run.status =
        runShell("cd '" + scratch.string() + "' && HOME='" + (scratch / "home").string() + "' '" +
                     bin(program) + "' " + args + " </dev/null 2>'" + err.string() + "'",
                 run.out);
    run.err = fileBytes(err);
    return run;
}

TEST(StartUp, CommandLineMessagesAndStatus) {
    Scratch s;
    struct Case {
        std::string program, args;
        int status;
        std::string outStart, err;
    };
    const std::string retry = " (try 'tarvel --help')\n";
    const Case cases[] = {
        {"tarvel", "--help", 0, "usage: tarvel [--folder DIR]", ""},
        {"tarvel", "-h", 0, "usage: tarvel [--folder DIR]", ""},
        {"tarvel", "--version", 0, versionLine("tarvel"), ""},
        {"tarvel-predict", "--version", 0, versionLine("tarvel-predict"), ""},
        {"tarvel-export", "--version", 0, versionLine("tarvel-export"), ""},
        {"tarvel", "--bogus", 2, "", "tarvel: unknown option '--bogus'" + retry},
        {"tarvel", "maps", 2, "", "tarvel: unexpected argument 'maps'" + retry},
        {"tarvel", "--pictures ascii", 2, "",
         "tarvel: --pictures: 'ascii' is not auto, sixel, kitty or off" + retry},
        {"tarvel", "-C", 2, "", "tarvel: --folder needs a value" + retry},
        // Standard input is not a terminal: said before anything else is done.
        {"tarvel", "", 1, "", "tarvel: standard input is not a terminal\n"},
        {"tarvel", "--folder nowhere", 1, "", "tarvel: standard input is not a terminal\n"},
    };
    for (const Case& c : cases) {
        ProgramRun run = runProgram(c.program, c.args, s.dir);
        EXPECT_EQ(run.status, c.status) << c.program << " " << c.args;
        // The start of standard output; nothing at all when none is given.
        EXPECT_TRUE(c.outStart.empty() ? run.out.empty() : run.out.starts_with(c.outStart))
            << c.program << " " << c.args << "\n"
            << run.out;
        EXPECT_EQ(run.err, c.err) << c.program << " " << c.args;
    }
    // Nothing was made for the user.
    EXPECT_TRUE(fs::is_empty(s.dir / "home"));
}

TEST(StartUp, UnusableTerminalsEndAtOnceAndLeaveTheTerminalAlone) {
    Scratch s;
    struct Case {
        std::string name, setting, tail, err;
    };
    const Case cases[] = {
        {"dumb", "TERM=dumb", "", "tarvel: the terminal type TERM='dumb' cannot move the cursor\n"},
        {"unknown", "TERM=nosuchterm", "", "tarvel: unknown terminal type TERM='nosuchterm'\n"},
        {"unset", "unset TERM;", "", "tarvel: TERM is not set\n"},
        {"piped", "TERM=tmux-256color", " | cat", "tarvel: standard output is not a terminal\n"},
    };
    std::string script = "cd '" + s.dir.string() + "'; export HOME='" + (s.dir / "home").string() +
                         "'; echo before;";
    for (const Case& c : cases)
        script += " (" + c.setting + " '" + bin("tarvel") + "' 2>" + c.name + ".err" + c.tail +
                  "; echo " + c.name + " status \\$?);";
    script += " echo all done; sleep 30";
    TmuxSession tmux(ShellCommand{script});
    ASSERT_TRUE(tmux.waitFor("all done")) << tmux.screen();
    std::string expected = "before\n";
    for (const Case& c : cases) {
        // A pipeline's status is its last command's.
        expected += c.name + " status " + (c.tail.empty() ? "1" : "0") + "\n";
        EXPECT_EQ(fileBytes(s.dir / (c.name + ".err")), c.err) << c.name;
    }
    expected += "all done\n";
    // Nothing else reached the pane: no clearing, no full screen.
    std::string pane = tmux.screen();
    EXPECT_EQ(pane.substr(0, pane.find_last_not_of('\n') + 1) + "\n", expected);
    EXPECT_TRUE(fs::is_empty(s.dir / "home"));
}

TEST(StartUp, FatalReportIsLeftOnStandardError) {
    Scratch s;
    fs::create_directories(s.dir / "work");
    fs::copy_file(std::string(TARVEL_SOURCE_DIR) + "/install/WORLD1.PIC",
                  s.dir / "work/WORLD1.PIC");
    TmuxSession tmux(ShellCommand{"cd '" + (s.dir / "work").string() + "'; HOME='" +
                                  (s.dir / "home").string() + "' TERM=tmux-256color '" +
                                  bin("tarvel") + "' 2>../err; echo status \\$?; sleep 30"});
    ASSERT_TRUE(tmux.waitFor("Hit any key to return to system")) << tmux.screen();
    tmux.send("x", true);
    ASSERT_TRUE(tmux.waitFor("status 1")) << tmux.screen();
    EXPECT_EQ(fileBytes(s.dir / "err"),
              "tarvel: FATAL ERROR.  CALL VELMORANTWORKS 53 10\n"
              "tarvel: File not found in line 10\n"
              "tarvel: 'TARVELII.DAT' not found in the folder '" +
                  (s.dir / "work").string() + "'\n");
    // The folder holds a program file, so it was used as it is.
    EXPECT_TRUE(fs::is_empty(s.dir / "home"));
}

// The build tree's program has no installed files: with none here either, it
// says what it looked for where, and makes no folder of the user's.
TEST(StartUp, NoProgramFilesAnywhereIsNamedAndNoFolderIsMade) {
    Scratch s;
    fs::create_directories(s.dir / "work");
    TmuxSession tmux(ShellCommand{"cd '" + (s.dir / "work").string() + "'; HOME='" +
                                  (s.dir / "home").string() + "' TERM=tmux-256color '" +
                                  bin("tarvel") + "' 2>../err; echo status \\$?; sleep 30"});
    ASSERT_TRUE(tmux.waitFor("status 1")) << tmux.screen();
    EXPECT_EQ(fileBytes(s.dir / "err"),
              "tarvel: 'TARVELII.DAT' not found: the current folder '" + (s.dir / "work").string() +
                  "' holds none, '" + (s.dir / "home/.local/share/tarvel2").string() +
                  "' does not exist and no installed files were found to put in it (give "
                  "--folder DIR)\n");
    EXPECT_TRUE(fs::is_empty(s.dir / "home"));
}

TEST(StartUp, NamedFolderFromAnywhere) {
    Scratch s;
    const SeededDir seeded;
    const fs::path& work = seeded.path();
    fs::create_directories(s.dir / "elsewhere");
    TmuxSession tmux(ShellCommand{"cd '" + (s.dir / "elsewhere").string() + "'; HOME='" +
                                  (s.dir / "home").string() +
                                  "' LANG=C.UTF-8 TERM=tmux-256color '" + bin("tarvel") + "' -C '" +
                                  work.string() + "'; echo status \\$?; sleep 30"});
    ASSERT_TRUE(tmux.waitFor("MAIN MENU")) << tmux.screen();
    tmux.send("F7");
    EXPECT_TRUE(tmux.waitFor("status 0")) << tmux.screen();
    EXPECT_TRUE(fs::is_empty(s.dir / "home"));
    EXPECT_TRUE(fs::is_empty(s.dir / "elsewhere"));
}

}  // namespace
}  // namespace tarvel
