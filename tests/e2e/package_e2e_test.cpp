// The Debian package: made by CPack from this build into a scratch folder,
// unpacked into a scratch root, and run from there as an installed program
// (an empty folder, an empty home).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "console/version.h"
#include "tests/e2e/tmux_session.h"
#include "tests/support/temp_dir.h"

namespace tarvel {
namespace {

namespace fs = std::filesystem;

// Builds the Debian package once and examines the result in stages that share one scratch folder:
// lintian, the file list and metadata, a start of the program in tmux, the documented examples,
// and a single map made by the predict tool. shell runs a command and hands back its status and,
// on request, its output. manExamples and helpExamples pull command lines out of the documentation
// so that the test can run them as a user would type them. The later stages need the unpacked
// root, so the steps that produce it are fatal when they fail.
int shell(const std::string& command, std::string* out = nullptr) {
    std::string text;
    int status = runShell(command, text);
    if (out) *out = text;
    return status;
}

// The command lines of a man page's EXAMPLES (its .nf block, "\e" line
// ends joined) with the roff escapes turned back into what is typed.
std::vector<std::string> manExamples(const std::string& page) {
    // A page without the heading or the block gives an empty list instead of an error; the
    // caller's minimum number of commands turns that into a failure.
    std::vector<std::string> out;
    std::size_t at = page.find("\n.SH EXAMPLES\n");
    if (at == std::string::npos) return out;
    std::size_t begin = page.find("\n.nf\n", at), end = page.find("\n.fi\n", at);
    if (begin == std::string::npos || end == std::string::npos) return out;
    // The 5 is the length of "\n.nf\n". The text stops before the newline that precedes .fi, and
    // getline still returns that last line.
    std::istringstream lines(page.substr(begin + 5, end - begin - 5));
    std::string line, command;
    while (std::getline(lines, line)) {
        std::string typed;
        for (std::size_t i = 0; i < line.size(); ++i) {
            // Two escapes are translated, \- to a hyphen and \e to a backslash; other backslashes
            // stay as written. So "tarvel\-predict map \e" becomes "tarvel-predict map \", which
            // the check below sees as a line to be continued.
            if (line[i] == '\\' && i + 1 < line.size() &&
                (line[i + 1] == '-' || line[i + 1] == 'e')) {
                typed += line[i + 1] == '-' ? '-' : '\\';
                ++i;
            } else {
                typed += line[i];
            }
        }
        command += typed;
        if (!command.empty() && command.back() == '\\') {
            // Dropping the backslash keeps the space before it, which separates the last word of
            // this line from the first of the next.
            command.pop_back();
            continue;
        }
        out.push_back(command);
        command.clear();
    }
    return out;
}

// The command lines under "Examples" in a --help text, " \" line ends joined.
std::vector<std::string> helpExamples(const std::string& help) {
    std::vector<std::string> out;
    std::size_t at = help.find("\nExamples");
    if (at == std::string::npos) return out;
    // The search starts at at + 1 because at is itself a newline. This skips the rest of the
    // heading line, whatever follows the word Examples.
    std::istringstream lines(help.substr(help.find('\n', at + 1) + 1));
    std::string line, command;
    while (std::getline(lines, line) && !line.empty()) {
        // The indentation goes, so that a command begins with the program's name, as the caller
        // checks. The examples end at the first empty line.
        command += line.substr(line.find_first_not_of(' '));
        if (command.back() == '\\') {
            command.pop_back();
            continue;
        }
        out.push_back(command);
        command.clear();
    }
    return out;
}

// One test, so the package is made once: its contents, the installed program
// started from an empty folder and home, and the installed predict tool.
TEST(Package, BuiltUnpackedAndRunAsInstalled) {
    const TempDir folder(TempDir::Stay);
    const fs::path& dir = folder.path();
    std::string arch;
    ASSERT_EQ(shell("dpkg --print-architecture", &arch), 0);
    // Takes off the trailing newline of the command's output, which would otherwise end up inside
    // the file name: in "amd64\n" the last other character is at 4, so erasing starts at 5.
    arch.erase(arch.find_last_not_of('\n') + 1);
    const fs::path deb = dir / ("tarvel2_" + std::string(kVersion) + "_" + arch + ".deb");
    std::string log;
    // Standard error joins the log, so a failed build of the package explains itself in the test's
    // output.
    ASSERT_EQ(shell("cpack --config '" + std::string(TARVEL_BINARY_DIR) +
                        "/CPackConfig.cmake' -G DEB -B '" + dir.string() + "' 2>&1",
                    &log),
              0)
        << log;
    ASSERT_TRUE(fs::exists(deb)) << log;
    const fs::path root = dir / "root";
    // Extracting with -x copies the files without installing the package: no maintainer script
    // runs and the system's package database is not touched.
    ASSERT_EQ(shell("dpkg-deb -x '" + deb.string() + "' '" + root.string() + "'"), 0);

    {
        SCOPED_TRACE("lintian");
        // Debug and sanitizer builds are not hardened; the packages shipped are.
        const std::string unhardened =
            TARVEL_HARDENED
                ? ""
                : " --suppress-tags hardening-no-bindnow,hardening-no-fortify-functions";
        std::string tags;
        EXPECT_EQ(
            shell("lintian -I -E --pedantic" + unhardened + " '" + deb.string() + "' 2>/dev/null",
                  &tags),
            0);
        // Checked as well as the status, because lintian by default does not fail on tags of lower
        // severity, such as the informational and pedantic ones asked for here.
        EXPECT_EQ(tags, "");
    }

    {
        SCOPED_TRACE("contents");
        std::string list;
        ASSERT_EQ(shell("dpkg-deb -c '" + deb.string() + "'", &list), 0);
        // The newline added to the path in the search ties it to the end of a list line. Without
        // it "./usr/bin/tarvel" would also be found in the line of "./usr/bin/tarvel-predict" and
        // its absence would go unnoticed.
        for (const char* path : {"./usr/bin/tarvel",
                                 "./usr/bin/tarvel-predict",
                                 "./usr/bin/tarvel-export",
                                 "./usr/share/tarvel2/TARVELII.DAT",
                                 "./usr/share/tarvel2/WORLD1.PIC",
                                 "./usr/share/tarvel2/WORLD2.PIC",
                                 "./usr/share/tarvel2/DEFAULTS.PIC",
                                 "./usr/share/man/man1/tarvel.1.gz",
                                 "./usr/share/man/man1/tarvel-predict.1.gz",
                                 "./usr/share/man/man1/tarvel-export.1.gz",
                                 "./usr/share/applications/tarvel2.desktop",
                                 "./usr/share/doc/tarvel2/copyright",
                                 "./usr/share/doc/tarvel2/changelog.gz",
                                 "./usr/share/icons/hicolor/64x64/apps/tarvel2.png",
                                 "./usr/bin/tarvel-serve",
                                 "./usr/share/man/man1/tarvel-serve.1.gz",
                                 "./usr/share/tarvel2/web/index.html",
                                 "./usr/share/tarvel2/web/app.js",
                                 "./usr/lib/systemd/user/tarvel-serve.service",
                                 "./usr/bin/tarvel-solar",
                                 "./usr/share/man/man1/tarvel-solar.1.gz",
                                 "./usr/lib/systemd/user/tarvel-solar.timer",
                                 "./usr/lib/systemd/user/tarvel-solar.service"})
            EXPECT_NE(list.find(std::string(path) + "\n"), std::string::npos) << path << "\n"
                                                                              << list;
        std::string depends;
        ASSERT_EQ(shell("dpkg-deb -f '" + deb.string() + "' Depends", &depends), 0);
        EXPECT_NE(depends.find("libncursesw6"), std::string::npos) << depends;
        EXPECT_NE(depends.find("libsixel1"), std::string::npos) << depends;
        EXPECT_NE(depends.find("libsdl2-2.0-0"), std::string::npos) << depends;
        EXPECT_NE(depends.find("libjs-leaflet"), std::string::npos) << depends;
        EXPECT_NE(depends.find("libcpp-httplib0.11"), std::string::npos) << depends;
        for (const char* program :
             {"tarvel", "tarvel-predict", "tarvel-export", "tarvel-serve", "tarvel-solar"}) {
            std::string kind;
            shell("file -b '" + (root / "usr/bin" / program).string() + "'", &kind);
            // The comma matters: file reports ", not stripped" for the other case, which contains
            // "stripped" but not ", stripped".
            EXPECT_NE(kind.find(", stripped"), std::string::npos) << program << ": " << kind;
        }
        // These two bytes begin a gzip file, so the page is compressed and not merely named .gz.
        EXPECT_EQ(fileBytes(root / "usr/share/man/man1/tarvel.1.gz").substr(0, 2), "\x1f\x8b");
        // The daily fetch runs the installed tool, and only once enabled (no link in
        // timers.target.wants).
        const std::string service = fileBytes(root / "usr/lib/systemd/user/tarvel-solar.service");
        // The newlines on both sides make this match a whole line, so a different path or an extra
        // argument fails.
        EXPECT_NE(service.find("\nExecStart=/usr/bin/tarvel-solar fetch\n"), std::string::npos)
            << service;
        EXPECT_EQ(list.find("timers.target.wants"), std::string::npos) << list;
        const std::string entry = fileBytes(root / "usr/share/applications/tarvel2.desktop");
        EXPECT_NE(entry.find("\nExec=tarvel --window\n"), std::string::npos) << entry;
        EXPECT_NE(entry.find("\nTerminal=false\n"), std::string::npos) << entry;
        EXPECT_NE(fileBytes(root / "usr/share/doc/tarvel2/copyright").find("Natural Earth"),
                  std::string::npos);
    }
    {
        SCOPED_TRACE("tarvel from an empty folder and home");
        fs::create_directories(dir / "empty");
        fs::create_directories(dir / "home");
        // The error file is one level up, outside the folder that must stay empty. The sleep keeps
        // the pane open after the program ends, so that its printed status can still be read.
        TmuxSession tmux(ShellCommand{
            "cd '" + (dir / "empty").string() + "'; HOME='" + (dir / "home").string() +
            "' LANG=C.UTF-8 TERM=tmux-256color '" + (root / "usr/bin/tarvel").string() +
            "' 2>../err; echo status \\$?; sleep 30"});
        ASSERT_TRUE(tmux.waitFor("MAIN MENU")) << tmux.screen() << fileBytes(dir / "err");
        tmux.send("F7");
        ASSERT_TRUE(tmux.waitFor("status 0")) << tmux.screen();
        EXPECT_EQ(fileBytes(dir / "err"), "");
        // The program must leave the current folder alone; its data files go under the home
        // folder, compared below byte for byte with the sources.
        EXPECT_TRUE(fs::is_empty(dir / "empty"));
        fs::path user = dir / "home/.local/share/tarvel2";
        for (const char* name : {"TARVELII.DAT", "WORLD1.PIC", "WORLD2.PIC", "DEFAULTS.PIC"})
            EXPECT_EQ(fileBytes(user / name),
                      fileBytes(fs::path(TARVEL_SOURCE_DIR) / "install" / name))
                << name;
    }
    {
        SCOPED_TRACE("examples of the man pages and --help on a fresh account");
        const std::string bin = (root / "usr/bin").string();
        std::string predictHelp, exportHelp, predictPage, exportPage;
        ASSERT_EQ(shell("'" + bin + "/tarvel-predict' --help", &predictHelp), 0);
        ASSERT_EQ(shell("'" + bin + "/tarvel-export' --help", &exportHelp), 0);
        const std::string man = (root / "usr/share/man/man1").string();
        ASSERT_EQ(shell("zcat '" + man + "/tarvel-predict.1.gz'", &predictPage), 0);
        ASSERT_EQ(shell("zcat '" + man + "/tarvel-export.1.gz'", &exportPage), 0);
        // The sets run separately, each with its own home and work folder, so one cannot pass on
        // files left by another. Within a set the commands share both folders and run in the
        // documented order.
        const std::vector<std::pair<std::string, std::vector<std::string>>> sets = {
            {"predict-man", manExamples(predictPage)},
            {"export-man", manExamples(exportPage)},
            {"predict-help", helpExamples(predictHelp)},
            {"export-help", helpExamples(exportHelp)}};
        for (const auto& [name, commands] : sets) {
            // Without a minimum, a heading that is no longer found would give no commands and the
            // loop would pass without running anything.
            EXPECT_GE(commands.size(), 5u) << name;
            const fs::path home = dir / ("home-" + name), work = dir / ("work-" + name);
            fs::create_directories(home);
            fs::create_directories(work);
            for (const std::string& command : commands) {
                SCOPED_TRACE(name + ": " + command);
                // Searching backwards from position 0 can match at the start alone, so this is a
                // test for the prefix.
                EXPECT_EQ(command.rfind("tarvel-", 0), 0u);
                std::string out;
                // XDG_DATA_HOME is removed so that a value from the tester's own session cannot
                // redirect the data away from the new home. The unpacked programs come first in
                // PATH, ahead of any installed copies, and the example is left unquoted so that
                // the shell splits it as if typed.
                int status = shell("cd '" + work.string() + "' && env -u XDG_DATA_HOME HOME='" +
                                       home.string() + "' PATH='" + bin + ":/usr/bin:/bin' " +
                                       command + " 2>&1",
                                   &out);
                EXPECT_EQ(status, 0) << out;
                // Takes the word after the first " -o ", four characters long, as the output file:
                // "-o JUNE.MAP --kind MUF" gives JUNE.MAP. If no space follows, the rest of the
                // command is the name.
                std::size_t o = command.find(" -o ");
                if (o != std::string::npos) {
                    std::string target = command.substr(o + 4);
                    target = target.substr(0, target.find(' '));
                    EXPECT_TRUE(fs::exists(work / target)) << target;
                }
            }
            // The first use seeded the user's folder from the installed files.
            EXPECT_EQ(fileBytes(home / ".local/share/tarvel2/TARVELII.DAT"),
                      fileBytes(root / "usr/share/tarvel2/TARVELII.DAT"))
                << name;
        }
    }
    {
        SCOPED_TRACE("tarvel-predict map without --pictures");
        fs::create_directories(dir / "empty2");
        fs::create_directories(dir / "home2");
        std::string out;
        int status = shell("cd '" + (dir / "empty2").string() + "' && env -u XDG_DATA_HOME HOME='" +
                               (dir / "home2").string() + "' '" +
                               (root / "usr/bin/tarvel-predict").string() +
                               "' map --from 42,71 --date 6/21 --flux 150 --time 1200 --kind MUF "
                               "--cutoffs 7,14,21 -o JUNE.MAP 2>&1",
                           &out);
        EXPECT_EQ(status, 0) << out;
        // Both output streams are in this text, so the exact comparison also rules out any warning
        // beside the message.
        EXPECT_EQ(out, "tarvel-predict: 1 frame written to 'JUNE.MAP'\n");
        EXPECT_EQ(fs::file_size(dir / "empty2/JUNE.MAP"), 16391u);
        // The picture file reached the new home through the predict tool alone, as tarvel itself
        // has not been started with this home.
        EXPECT_TRUE(fs::exists(dir / "home2/.local/share/tarvel2/WORLD1.PIC"));
    }
}

}  // namespace
}  // namespace tarvel
