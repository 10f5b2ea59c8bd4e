// The two ways a companion tool stops early: a bad command line (exit status
// 2) and a file that cannot be read or written (exit status 1). Each carries
// the message printed after the tool's name.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "console/version.h"

namespace tarvel::tools {

struct UsageError {
    std::string message;
};

struct FileError {
    std::string message;
};

inline constexpr int kExitFileError = 1;
inline constexpr int kExitUsage = 2;

// Runs a tool's `run` on its arguments (a command first) and turns the two
// errors into their message on standard error and their exit status. No
// arguments print `usage` on standard error; "help", "-h" or "--help" print it
// on standard output; "--version" prints the version.
template <typename Run>
int runTool(const char* name, const char* usage, int argc, char** argv, Run run) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::fputs(usage, stderr);
        return kExitUsage;
    }
    if (args.front() == "-h" || args.front() == "--help" || args.front() == "help") {
        std::fputs(usage, stdout);
        return 0;
    }
    if (args.front() == "--version") {
        std::fputs(versionLine(name).c_str(), stdout);
        return 0;
    }
    try {
        return run(args);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", name, e.message.c_str(), name);
        return kExitUsage;
    } catch (const FileError& e) {
        std::fprintf(stderr, "%s: %s\n", name, e.message.c_str());
        return kExitFileError;
    }
}

}  // namespace tarvel::tools
