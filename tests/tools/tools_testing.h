// Running the companion tools' real executables from a test: the command line,
// its exit status, standard output and standard error; and screen image
// fixtures.
#pragma once

#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"

namespace tarvel::testing {

struct ToolRun {
    int status = -1;
    std::string out, err;
};

// `tool` is "tarvel-predict" or "tarvel-export"; `args` is pasted after it as
// shell words. Standard error goes through a file in `scratch`. HOME is
// `scratch`, so the user's own files are not seen, unless `environment`
// ("NAME=value ...") says otherwise.
inline ToolRun runTool(const std::string& tool, const std::string& args,
                       const std::filesystem::path& scratch, const std::string& environment = {}) {
    std::filesystem::path errFile = scratch / ".stderr";
    std::string command = "env -u XDG_DATA_HOME HOME='" + scratch.string() + "' " + environment +
                          " '" + TARVEL_BINARY_DIR + "/tools/" + tool + "' " + args + " 2>'" +
                          errFile.string() + "'";
    ToolRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.err = fileBytes(errFile);
    std::filesystem::remove(errFile);
    return run;
}

// A screen image file of the given 16384 page bytes.
inline std::string screenImageFile(const std::vector<std::uint8_t>& page) {
    std::string bytes = {'\xFD', '\x00', '\xB8', '\x00', '\x00', '\x00', '\x40'};
    bytes.append(page.begin(), page.end());
    return bytes;
}

// Page bytes from a small generator, different for each seed.
inline std::vector<std::uint8_t> patternPage(std::uint32_t seed) {
    std::vector<std::uint8_t> page(16384);
    std::uint32_t s = seed * 2654435761u + 1;
    for (auto& b : page) {
        s = s * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(s >> 24);
    }
    return page;
}

inline std::set<std::string> fileNames(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

}  // namespace tarvel::testing
