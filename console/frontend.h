// The one interface between the console and the device that shows it: the
// terminal and window front ends for users, the headless one for tests.
#pragma once

#include <optional>
#include <string>

#include "console/keys.h"

namespace tarvel {

struct Console;

// What the command line tells the front end. An option not given leaves the
// front end to its environment variable (TARVEL_PICTURES, TARVEL_GLYPHS).
struct FrontEndOptions {
    std::optional<std::string> pictures;  // --pictures: a picture mode's name
    std::optional<std::string> glyphs;    // --glyphs: a glyph mode's name
    bool doubledRows = false;             // --doubled-rows (the window)
};

struct LocalTime {
    int year = 2000, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
    double secondsSinceMidnight = 0;  // fractional
};

class FrontEnd {
  public:
    virtual ~FrontEnd() = default;
    // Shows the pages as they are now. Called often; a front end throttles to
    // display rate and may skip a call when nothing changed (Console::generation).
    virtual void present(const Console& con, bool force) = 0;
    // A key if one is waiting; never waits.
    virtual std::optional<KeyEvent> readKey() = 0;
    // Idles until a key is waiting or `seconds` have passed (negative: no limit).
    // The key is not taken. Returns true when a key is waiting.
    virtual bool waitForKey(const Console& con, double seconds) = 0;
    // Idles for `seconds`; keys stay waiting.
    virtual void sleep(const Console& con, double seconds) = 0;
    virtual LocalTime now() = 0;
    virtual void tone(double hertz, double ticks) = 0;
    // Runs the user's command interpreter interactively and returns when it has
    // ended. False only when none could be started and the user has not been
    // told why: the program then raises File not found. True when it ran, or
    // when the front end has itself shown why it did not.
    //   terminal: the user's shell in the terminal; false when none starts.
    //   window:   the shell in a terminal emulator; when none starts, a notice
    //             naming what was tried, and true.
    virtual bool runCommandInterpreter() = 0;
};

}  // namespace tarvel
