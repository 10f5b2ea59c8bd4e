// The command line of tarvel: what each accepted form gives, and the one-line
// message of each bad one.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace tarvel {
namespace {

// Feeds command lines written as plain strings to parseCommandLine and compares what comes back
// with tables of expected results. words splits a row into arguments, without a program name in
// front, and shown turns an optional value into text that a table can hold. Accepted rows are
// checked field by field, refused rows by the message of the CommandLineError they throw. The last
// two tests pass the parsed line on to frontEndOptions and chooseFrontEnd, to check how it
// combines with the environment and with the presence of a terminal or a display.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    // Extraction skips runs of white space, so the empty row gives an empty argument list, and a
    // row cannot express an argument that is empty or contains a space.
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The brackets keep an option given with an empty value, "[]", apart from one not given, "-".
std::string shown(const std::optional<std::string>& value) {
    return value ? "[" + *value + "]" : "-";
}

TEST(CommandLine, AcceptedForms) {
    struct Case {
        std::string args;
        bool help, version;
        std::string folder, pictures, glyphs;  // "-": not given
    };
    const Case cases[] = {
        {"", false, false, "-", "-", "-"},
        {"--help", true, false, "-", "-", "-"},
        {"-h", true, false, "-", "-", "-"},
        {"--version", false, true, "-", "-", "-"},
        {"--folder /tmp/maps", false, false, "[/tmp/maps]", "-", "-"},
        {"--folder=/tmp/maps", false, false, "[/tmp/maps]", "-", "-"},
        {"-C maps", false, false, "[maps]", "-", "-"},
        {"-Cmaps", false, false, "[maps]", "-", "-"},
        {"--pictures off --glyphs sextants", false, false, "-", "[off]", "[sextants]"},
        {"--pictures=kitty --glyphs=quadrants -C x", false, false, "[x]", "[kitty]", "[quadrants]"},
        {"--pictures sixel", false, false, "-", "[sixel]", "-"},
        {"--glyphs auto --pictures auto", false, false, "-", "[auto]", "[auto]"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = words(c.args);
        CommandLine line = parseCommandLine(args);
        EXPECT_EQ(line.help, c.help) << c.args;
        EXPECT_EQ(line.version, c.version) << c.args;
        EXPECT_EQ(shown(line.folder), c.folder) << c.args;
        EXPECT_EQ(shown(line.pictures), c.pictures) << c.args;
        EXPECT_EQ(shown(line.glyphs), c.glyphs) << c.args;
    }
}

TEST(CommandLine, RefusedFormsSayWhy) {
    struct Case {
        std::string args, message;
    };
    // A short option is reported under its long name: "-C" alone gives "--folder needs a value".
    // Nothing after the equals sign counts as no value too. 2025-02-30T12:00 has the right shape
    // but February has no day 30, so checking the digits and separators is not enough to pass this
    // table.
    const Case cases[] = {
        {"--bogus", "unknown option '--bogus'"},
        {"-x", "unknown option '-x'"},
        {"maps", "unexpected argument 'maps'"},
        {"--folder", "--folder needs a value"},
        {"-C", "--folder needs a value"},
        {"--folder=", "--folder needs a value"},
        {"-C a -C b", "--folder given more than once"},
        {"--pictures", "--pictures needs a value"},
        {"--pictures ascii", "--pictures: 'ascii' is not auto, sixel, kitty or off"},
        {"--glyphs=braille", "--glyphs: 'braille' is not auto, quadrants or sextants"},
        {"--pictures off --pictures off", "--pictures given more than once"},
        {"--window --window", "--window given more than once"},
        {"--flux 150", "--flux: '150' is not today or nowcast"},
        {"--cache /tmp/solar",
         "--cache, --stale-ok and --now go with --flux today or --flux nowcast"},
        {"--stale-ok", "--cache, --stale-ok and --now go with --flux today or --flux nowcast"},
        {"--now 2025-01-06T12:00",
         "--cache, --stale-ok and --now go with --flux today or --flux nowcast"},
        {"--flux today --now 2025-01-06", "--now: '2025-01-06' is not a UTC time YYYY-MM-DDTHH:MM"},
        {"--flux today --now 2025-02-30T12:00",
         "--now: '2025-02-30T12:00' is not a UTC time YYYY-MM-DDTHH:MM"},
        {"--flux today --stale-ok --stale-ok", "--stale-ok given more than once"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = words(c.args);
        try {
            parseCommandLine(args);
            // Reached when nothing was thrown. ADD_FAILURE records the row and lets the loop go on
            // to the next one, where a fatal failure would hide the rest.
            ADD_FAILURE() << c.args << " was accepted";
        } catch (const CommandLineError& e) {
            EXPECT_EQ(e.message, c.message) << c.args;
        }
    }
}

TEST(CommandLine, FrontEndOptionsComeFromTheLineAndLeaveTheEnvironmentAlone) {
    // One variable is set and the other removed, so the checks cover both states: pictures must
    // stay nullopt although the variable says sixel, and glyphs must not be created in the
    // environment by the option.
    setenv("TARVEL_PICTURES", "sixel", 1);
    unsetenv("TARVEL_GLYPHS");
    std::vector<std::string> none;
    const FrontEndOptions given = frontEndOptions(parseCommandLine(none));
    EXPECT_EQ(given.pictures, std::nullopt);
    EXPECT_EQ(given.glyphs, std::nullopt);
    EXPECT_FALSE(given.doubledRows);
    std::vector<std::string> all = words("--pictures off --glyphs quadrants --doubled-rows");
    const FrontEndOptions options = frontEndOptions(parseCommandLine(all));
    EXPECT_EQ(options.pictures, "off");
    EXPECT_EQ(options.glyphs, "quadrants");
    EXPECT_TRUE(options.doubledRows);
    EXPECT_STREQ(std::getenv("TARVEL_PICTURES"), "sixel");
    EXPECT_EQ(std::getenv("TARVEL_GLYPHS"), nullptr);
    // The environment belongs to the whole process, so a value left here would reach tests that
    // run after this one.
    unsetenv("TARVEL_PICTURES");
}

TEST(CommandLine, FrontEndChoice) {
    using K = FrontEndKind;
    struct Case {
        std::string args;
        // nullptr is an unset variable and "" one that is set but empty; the rows expect the same
        // choice for both. It is passed as an argument, so this test leaves the real environment
        // alone.
        const char* setting;
        bool terminal, display;
        K want;
    };
    // The rows fix the order of precedence: --window beats the setting, the setting beats what is
    // detected, and a terminal beats a display. With neither of the two the answer is still
    // Terminal.
    const Case cases[] = {
        {"", nullptr, true, true, K::Terminal},
        {"", nullptr, false, true, K::Window},
        {"", nullptr, false, false, K::Terminal},
        {"", "", false, true, K::Window},
        {"--window", nullptr, true, false, K::Window},
        {"--window", "terminal", true, true, K::Window},
        {"", "window", true, false, K::Window},
        {"", "terminal", false, true, K::Terminal},
        {"--doubled-rows", nullptr, true, true, K::Terminal},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = words(c.args);
        CommandLine line = parseCommandLine(args);
        EXPECT_EQ(chooseFrontEnd(line, c.setting, c.terminal, c.display), c.want)
            << c.args << " " << (c.setting ? c.setting : "(unset)") << c.terminal << c.display;
    }
    EXPECT_TRUE(parseCommandLine(words("--window --doubled-rows")).doubledRows);
    try {
        chooseFrontEnd(CommandLine{}, "sdl", true, true);
        ADD_FAILURE() << "TARVEL_FRONTEND=sdl was accepted";
    } catch (const CommandLineError& e) {
        EXPECT_EQ(e.message, "TARVEL_FRONTEND: 'sdl' is not window or terminal");
    }
}

}  // namespace
}  // namespace tarvel
