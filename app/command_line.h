// The command line of `tarvel`: the working folder, the front end's options,
// help and version.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/frontend.h"
#include "frontends/terminal/terminal_settings.h"

namespace tarvel {

struct CommandLine {
    bool help = false;
    bool version = false;
    std::optional<std::string> folder;    // --folder DIR, -C DIR
    std::optional<std::string> pictures;  // one of kPictureModes
    std::optional<std::string> glyphs;    // one of kGlyphModes
    bool window = false;                  // --window
    bool doubledRows = false;             // --doubled-rows
    std::optional<std::string> flux;      // --flux today or nowcast
    std::optional<std::string> cache;     // --cache DIR, tarvel-solar's cache
    bool staleOk = false;                 // --stale-ok
    std::optional<std::string> now;       // --now YYYY-MM-DDTHH:MM (UTC), for repeatable runs
};

// A bad command line; the message is one line, without the program's name.
struct CommandLineError {
    std::string message;
};

extern const char* const kTarvelUsage;

// Options take their value as the next word or after "=" ("-CDIR" for -C).
// Raises CommandLineError for an unknown option, a missing or bad value, a
// repeat or any other word.
CommandLine parseCommandLine(std::span<const std::string> args);

// What the command line tells the front end: --pictures, --glyphs (each over
// its environment variable when given) and --doubled-rows.
FrontEndOptions frontEndOptions(const CommandLine& line);

enum class FrontEndKind { Terminal, Window };

// The front end to run: --window; else TARVEL_FRONTEND (`setting`, "window" or
// "terminal"; anything else raises CommandLineError); else the terminal when
// standard input and output are one, the window when there is a display, and
// the terminal (with its plain error) when there is neither.
FrontEndKind chooseFrontEnd(const CommandLine& line, const char* setting, bool haveTerminal,
                            bool haveDisplay);

}  // namespace tarvel
