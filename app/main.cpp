// Entry point: the command line, the choice of front end and the terminal
// check, the working folder, then the program on the terminal or in a window.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/data_folders.h"
#include "app/main_loop.h"
#include "app/start_flux.h"
#include "console/error.h"
#include "console/version.h"
#include "files/leftovers.h"
#include "frontends/terminal/terminal_check.h"
#include "frontends/terminal/terminal_frontend.h"
#include "frontends/window/window_frontend.h"
#include "screens/defaults_screen.h"
#include "screens/make_map.h"
#include "screens/make_movie.h"
#include "screens/retrieve_map.h"
#include "screens/watch_movie.h"

namespace {

using namespace tarvel;

void complain(const std::string& message) {
    std::fprintf(stderr, "tarvel: %s\n", message.c_str());
}

// Each line of `text` after the program's name.
void complainLines(const std::string& text) {
    // Two lines that each end in a newline give two messages and no third, empty one: after the
    // second, start equals the size and the loop stops. An empty text prints nothing.
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        complain(text.substr(start, end - start));
        start = end + 1;
    }
}

// Chooses the working folder and makes it the current one; false after
// saying why it cannot.
bool enterWorkingFolder(const CommandLine& line) {
    std::error_code ec;
    FolderPlaces places;
    if (line.folder) places.named = *line.folder;
    places.current = std::filesystem::current_path(ec);
    // When the current folder's path cannot be had, "." still lets its program files be looked
    // for.
    if (ec) places.current = ".";
    places.user = userDataFolder();
    places.installed = installedDataFolder();
    try {
        WorkingFolder w = chooseWorkingFolder(places);
        for (const std::string& notice : w.notices) complain(notice);
        // A relative --folder counts from the folder the program was started in, so no other
        // change of folder may come before this one. nameMissingFiles later takes the current
        // folder as the working one.
        if (chdir(w.folder.c_str()) != 0) {
            complain("cannot enter the folder '" + w.folder.string() +
                     "': " + std::strerror(errno));
            return false;
        }
    } catch (const FolderError& e) {
        complain(e.message);
        return false;
    }
    return true;
}

// Notes of the file layer, kept while the screen is up.
std::vector<std::string> fileNotes;

// After a fatal "File not found", the files of the failed step that the
// working folder lacks, by name.
void nameMissingFiles(const TarvelError& error) {
    if (error.number != errors::FileNotFound) return;
    std::vector<const char*> names;
    if (error.site == site::SettingsOpen) names = {"TARVELII.DAT"};
    if (error.site == site::WorldPicture) names = {"WORLD1.PIC", "WORLD2.PIC"};
    if (error.site == site::ColourPicture) names = {"DEFAULTS.PIC"};
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::current_path(ec);
    for (const char* name : names)
        if (!std::filesystem::exists(folder / name, ec))
            complain(std::string("'") + name + "' not found in the folder '" + folder.string() +
                     "'");
}

int runFullScreen(FrontEndKind kind, const FrontEndOptions& options, std::optional<float> flux) {
    int status = 0;
    std::string report;
    TarvelError error{0, 0};
    setLeftAloneNotes([](const std::string& line) { fileNotes.push_back(line); });
    try {
        auto front = kind == FrontEndKind::Window ? makeWindowFrontEnd(options)
                                                  : makeTerminalFrontEnd(options);
        if (!front) return 1;
        Console con(*front);
        Program program(con);
        program.solarFluxAtStart = flux;
        ScreenTable screens;
        screens.makeMap = makeMap;
        screens.retrieveMap = retrieveMap;
        screens.makeMovie = makeMovie;
        screens.watchMovie = watchMovie;
        screens.setDefaults = setDefaults;
        try {
            runProgram(program, screens);
        } catch (const ProgramEnded& end) {
            status = end.status;
            report = end.report;
            error = end.error;
        }
    } catch (const std::exception& e) {
        // The front end is gone by now: the terminal is back as it was.
        for (const std::string& note : fileNotes) complain(note);
        complain(e.what());
        return 1;
    }
    for (const std::string& note : fileNotes) complain(note);
    complainLines(report);
    nameMissingFiles(error);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine line;
    try {
        std::vector<std::string> args(argv + 1, argv + argc);
        line = parseCommandLine(args);
    } catch (const CommandLineError& e) {
        std::fprintf(stderr, "tarvel: %s (try 'tarvel --help')\n", e.message.c_str());
        return 2;
    }
    if (line.help) {
        std::fputs(kTarvelUsage, stdout);
        return 0;
    }
    if (line.version) {
        std::fputs(versionLine("tarvel").c_str(), stdout);
        return 0;
    }
    FrontEndKind kind = FrontEndKind::Terminal;
    try {
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        kind = chooseFrontEnd(line, std::getenv("TARVEL_FRONTEND"),
                              isatty(STDIN_FILENO) && isatty(STDOUT_FILENO),
                              (display && *display) || (wayland && *wayland));
    } catch (const CommandLineError& e) {
        complain(e.message);
        return 2;
    }
    if (kind == FrontEndKind::Terminal) {
        if (std::string problem = terminalProblem(); !problem.empty()) {
            complain(problem);
            return 1;
        }
    }
    // Read before the working folder is entered, so a relative --cache is the user's.
    const StartFlux flux = startFlux(line, nowForStartFlux(line));
    if (!flux.problem.empty()) {
        complain(flux.problem);
        return 1;
    }
    if (!enterWorkingFolder(line)) return 1;
    return runFullScreen(kind, frontEndOptions(line), flux.flux);
}
