/*
 * Turns the words after the program's name into a CommandLine, then settles from it and the
 * surroundings which front end runs and with what options. parseCommandLine walks the words once,
 * left to right: plain flags first, then a table that ties each option with a value to the field
 * it fills, with checkChoice judging values from a fixed list. Rules that span several options
 * wait until the last word is read, so the options may come in any order. A bad argument or
 * setting is thrown as CommandLineError, and the functions after the parser only read the finished
 * CommandLine.
 */
#include "app/command_line.h"

#include <string_view>

#include "solar/solar_date.h"

namespace tarvel {

// A raw string, so line breaks and quotes go out as typed. It repeats by hand the option names
// that parseCommandLine knows, so a change there needs the same change here.
const char* const kTarvelUsage =
    R"(usage: tarvel [--folder DIR] [--pictures MODE] [--glyphs MODE]
       tarvel --window [--doubled-rows] [--folder DIR]
       tarvel --flux today|nowcast [--cache DIR] [--stale-ok] [other options]
       tarvel --help | --version

Tarvel II: forecasts of shortwave (HF) radio propagation painted over a world
map, full screen in this terminal (at least 80 x 25) or in a window of its own.
F7 on the main menu ends it; so does closing the window.

Options:
  -C, --folder DIR   the working folder, where the settings (TARVELII.DAT),
                     the world pictures, maps and movies are. Default: the
                     current folder if it holds TARVELII.DAT, WORLD1.PIC or
                     WORLD2.PIC, else $XDG_DATA_HOME/tarvel2 (normally
                     ~/.local/share/tarvel2), made and filled with the
                     installation files on first start
  --pictures MODE    how the graphics page is shown: auto, sixel, kitty or off
                     (character blocks only); over TARVEL_PICTURES
  --glyphs MODE      the block characters of maps: auto, quadrants or
                     sextants; over TARVEL_GLYPHS
  --window           a window of its own rather than the terminal; also with
                     TARVEL_FRONTEND=window, and the default where there is a
                     display but no terminal (TARVEL_FRONTEND=terminal: never)
  --doubled-rows     the window shows the screen's rows doubled (640 x 400)
                     rather than at the screen's 4:3 shape
  --flux today       start with the latest observed solar flux that
                     tarvel-solar fetched or imported (no network is used);
                     refused when it is older than 3 days. The settings file
                     changes only when Set Defaults saves it
  --flux nowcast     start with the solar flux fitted to the ionosonde
                     measurements of their latest hour that tarvel-solar
                     fetched or imported (tarvel-solar nowcast); refused when
                     they are over 24 hours old
  --cache DIR        tarvel-solar's cache folder (default
                     $XDG_CACHE_HOME/tarvel2/solar, else ~/.cache/tarvel2/solar)
  --stale-ok         take --flux today or nowcast however old it is
  --now YYYY-MM-DDTHH:MM  take this UTC moment as now when judging the age of
                     --flux today or nowcast (for runs that can be repeated)
  -h, --help         this text
  --version          the version

Exit status: 0 ended with F7 or by closing the window; 1 no usable terminal
or window, no usable working folder, or the fatal report; 2 a bad argument.
)";

namespace {

// Holds views, not copies: the names and the array behind `choices` must outlive the Option. An
// empty shortName means there is no short form.
struct Option {
    std::string_view longName;
    std::string_view shortName;
    std::span<const std::string_view> choices;
};

// Any value when the option has no choices.
void checkChoice(std::string_view name, const std::string& value,
                 std::span<const std::string_view> choices) {
    if (choices.empty()) return;
    // The list for the message is built during the search, so it is complete exactly when no
    // choice has matched.
    std::string list;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (value == choices[i]) return;
        // The separator goes before each choice but the first, and the last one gets " or ": three
        // choices a, b, c read "a, b or c", two read "today or nowcast".
        if (i > 0) list += i + 1 == choices.size() ? " or " : ", ";
        list += choices[i];
    }
    throw CommandLineError{std::string(name) + ": '" + value + "' is not " + list};
}

}  // namespace

CommandLine parseCommandLine(std::span<const std::string> args) {
    CommandLine line;
    static const Option kFolder{"--folder", "-C", {}};
    static const Option kPictures{"--pictures", "", kPictureModes};
    static const Option kGlyphs{"--glyphs", "", kGlyphModes};
    // Static because the static kFlux keeps a span over this array, which must still exist on
    // later calls.
    static constexpr std::string_view kFluxChoices[] = {"today", "nowcast"};
    static const Option kFlux{"--flux", "", kFluxChoices};
    static const Option kCache{"--cache", "", {}};
    static const Option kNow{"--now", "", {}};
    struct Valued {
        const Option* option;
        std::optional<std::string>* target;
    };
    // The targets point into this call's `line`, so the table is built afresh each time and can't
    // be static like the options it names.
    const Valued valued[] = {{&kFolder, &line.folder}, {&kPictures, &line.pictures},
                             {&kGlyphs, &line.glyphs}, {&kFlux, &line.flux},
                             {&kCache, &line.cache},   {&kNow, &line.now}};

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        // Help and version don't stop the parse: "--help --bogus" still raises the error for the
        // second word. Unlike the other options they may be repeated.
        if (word == "-h" || word == "--help") {
            line.help = true;
            continue;
        }
        if (word == "--version") {
            line.version = true;
            continue;
        }
        if (word == "--window" || word == "--doubled-rows" || word == "--stale-ok") {
            // The last branch means --stale-ok only because the condition above lets in just these
            // three words; another flag has to be added in both places.
            bool& flag = word == "--window"         ? line.window
                         : word == "--doubled-rows" ? line.doubledRows
                                                    : line.staleOk;
            if (flag) throw CommandLineError{word + " given more than once"};
            flag = true;
            continue;
        }
        bool matched = false;
        for (const Valued& v : valued) {
            const Option& o = *v.option;
            std::optional<std::string> value;
            if (word == o.longName || (!o.shortName.empty() && word == o.shortName)) {
                // Tested before `i` moves, so the index stays inside `args`. The next word is
                // taken whatever it looks like: "--folder --window" names a folder "--window".
                if (i + 1 >= args.size())
                    throw CommandLineError{std::string(o.longName) + " needs a value"};
                // Moving `i` also keeps the outer loop from reading the value as an option of its
                // own.
                value = args[++i];
            } else if (word.starts_with(std::string(o.longName) + "=")) {
                // For "--flux=today" the name has 6 characters and the "=" is the seventh, so the
                // value starts at 7: "today". A later "=" stays in the value.
                value = word.substr(o.longName.size() + 1);
            } else if (!o.shortName.empty() && word.size() > o.shortName.size() &&
                       word.starts_with(o.shortName)) {
                value = word.substr(o.shortName.size());
            } else {
                continue;
            }
            matched = true;
            // Catches "--folder=" as well as an empty next word, so a field that is set is never
            // empty.
            if (value->empty()) throw CommandLineError{std::string(o.longName) + " needs a value"};
            // A repeat is refused even with the same value, and before the value is judged:
            // "--flux today --flux x" reports the repeat, not the bad choice.
            if (v.target->has_value())
                throw CommandLineError{std::string(o.longName) + " given more than once"};
            checkChoice(o.longName, *value, o.choices);
            *v.target = *value;
            break;
        }
        if (matched) continue;
        // A lone "-" ends here too, while an empty word falls through to the error below.
        if (word.starts_with("-")) throw CommandLineError{"unknown option '" + word + "'"};
        throw CommandLineError{"unexpected argument '" + word + "'"};
    }
    // Judged after the loop so that "--stale-ok --flux today" passes as well as the other order.
    if ((line.cache || line.staleOk || line.now) && !line.flux)
        throw CommandLineError{
            "--cache, --stale-ok and --now go with --flux today or --flux nowcast"};
    // The parsed time is only a check and is dropped; `line.now` stays text, and nowForStartFlux
    // parses it again.
    if (line.now && !solar::timeOfIso(*line.now))
        throw CommandLineError{"--now: '" + *line.now + "' is not a UTC time YYYY-MM-DDTHH:MM"};
    return line;
}

FrontEndOptions frontEndOptions(const CommandLine& line) {
    // The values go in by position, so their order has to follow that of FrontEndOptions.
    return FrontEndOptions{line.pictures, line.glyphs, line.doubledRows};
}

FrontEndKind chooseFrontEnd(const CommandLine& line, const char* setting, bool haveTerminal,
                            bool haveDisplay) {
    // Returns before `setting` is looked at, so a bad TARVEL_FRONTEND raises nothing when --window
    // is given.
    if (line.window) return FrontEndKind::Window;
    // A null pointer (variable unset) and an empty string both count as no setting.
    if (setting && *setting) {
        std::string_view s = setting;
        if (s == "window") return FrontEndKind::Window;
        if (s == "terminal") return FrontEndKind::Terminal;
        throw CommandLineError{"TARVEL_FRONTEND: '" + std::string(s) +
                               "' is not window or terminal"};
    }
    if (!haveTerminal && haveDisplay) return FrontEndKind::Window;
    return FrontEndKind::Terminal;
}

}  // namespace tarvel
