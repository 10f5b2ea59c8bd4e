// tarvel-predict: forecasts from the command line with the program's own
// model. "path" prints the HPF, MUF and FOT of one path hour by hour; "grid"
// prints the 19 x 39 cells of one map with the band each cell is marked with.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/folder_lock.h"
#include "model/conversions.h"
#include "settings/settings.h"
#include "tools/companion/arguments.h"
#include "tools/companion/band_openings.h"
#include "tools/companion/current_time.h"
#include "tools/companion/far_end_time.h"
#include "tools/companion/forecasts.h"
#include "tools/companion/grid_geojson.h"
#include "tools/companion/grid_output.h"
#include "tools/companion/long_path.h"
#include "tools/companion/map_files.h"
#include "tools/companion/number_format.h"
#include "tools/companion/openings_output.h"
#include "tools/companion/output_file.h"
#include "tools/companion/path_hours.h"
#include "tools/companion/path_output.h"
#include "tools/companion/picture_folder.h"
#include "tools/companion/positions.h"
#include "tools/companion/settings_at_path.h"
#include "tools/companion/settings_search.h"
#include "tools/companion/solar_flux.h"
#include "tools/companion/tool_errors.h"

namespace {

using namespace tarvel;
using namespace tarvel::tools;

// The text of --help around the commands' own lines: after the synopses,
// then after the commands' paragraphs.
constexpr const char* kUsageIntro = R"(

Forecasts with the Tarvel II propagation model. A PLACE is LAT,LON in the
program's convention: degrees north (negative south), degrees WEST (negative
east); or with hemisphere letters, 42.4N,71.1W or 33.9S,151.2E; or a Maidenhead
locator of 4, 6 or 8 characters (FN42, FN42ll), taken at its centre.

)";
constexpr const char* kUsageRest = R"(
HPF is the model's highest possible frequency: 1.1 times the lowest F2 MUF of
the path's control points. MUF here is 0.87 x HPF (0.957 of that lowest MUF)
and FOT 0.74 x HPF. Other MINIMUF tools print that lowest MUF itself as the
MUF: HPF / 1.1, 4.3 % above our MUF.

Location, flux, UTC offset, cutoffs and chart kind come from the settings
file the program uses, and the options override them: without --settings,
TARVELII.DAT in the folder of -C DIR, else in the current folder, else in
~/.local/share/tarvel2 (made from the installed files the first time, as the
program does), else the installed copy, only read.

Distances and bearings are great-circle ones on a sphere of radius 6371 km.

Options:
  --settings FILE     read this settings file instead
  -C, --folder DIR    read DIR/TARVELII.DAT, as tarvel -C DIR works in DIR
  --from PLACE        your location
  --to PLACE          the other end of the path (path); a place of openings,
                      given once for each place
  --date DATE         the date, YYYY-MM-DD or MM/DD of this year (path,
                      openings: default today, UTC)
  --flux F            solar flux, 65 to 999; "today" for the latest observed
                      flux in tarvel-solar's cache (refused when older than 3
                      days), "outlook" for each date's own flux of the cached
                      27-day outlook, "nowcast" for the flux fitted to the
                      cached ionosonde measurements of their latest hour
                      (tarvel-solar nowcast; refused when over 24 hours old)
  --cache DIR         that cache (default ~/.cache/tarvel2/solar)
  --stale-ok          take --flux today or nowcast however old it is
  --utc-offset H      hours added to UTC to give local time (EST is -5)
  --to-utc-offset H   the same for the far end (path, openings; default the
                      mean solar time of its longitude, rounded to the hour)
  --long-path         the long path too: the rest of the great circle, its
                      distance, bearings and figures (path, openings). The
                      model was made for the short path; these figures carry
                      its steps past that, with the control points of the long
                      circle's hop count placed along it
  --step H            hours between rows, 0.1 to 24 (path; default 1), or
                      between movie frames, 0.1 to 99 (map; default 1)
  --time HHMM         local time of the map, 0000 to 2400 (grid, map); the UTC
                      time of the first row (path)
  --start HH          the UTC hour of the first row, 0 to 23 (path)
  --hours N           hours the table covers, 1 to 240 (path; default 24)
  --bands LIST        bands in MHz, as 7,14,21 (path; default 1.8,3.5,5.3,7,
                      10.1,14,18.1,21,24.9,28,50)
  --miles             the distance in miles too (path)
  --band MHZ          the band of openings, 0.1 to 80 (default 14)
  --world             openings over the whole map instead of places
  --kind K            HPF, MUF or FOT: the frequency of each cell (grid, map),
                      the figure a band must lie below to be open (path,
                      openings; default the settings' chart kind, else MUF)
  --cutoffs A,B,C     the three cutoff frequencies in MHz, each above the one
                      before (grid, map)
  --until HHMM        last local time of a time movie (map)
  --until-date DATE   last date of a date movie, in the year of --date (map)
  --step-days N       days between frames of a date movie, 1 to 999
                      (default 30)
  --until-flux F      last solar flux of a flux movie (map)
  --step-flux N       flux between frames of a flux movie, 1 to 999
                      (default 25)
  --mode 1|2          graphics mode of the map (map; default from settings, 1)
  --pictures DIR      where WORLD1.PIC and WORLD2.PIC are (map; default the
                      first that holds them of the settings file's folder, the
                      current folder, ~/.local/share/tarvel2 and the installed
                      data folder)
  --jobs N            frames drawn at once (map; default: one per core)
  --csv               comma-separated values (the default for grid)
  --json              JSON
  --geojson           GeoJSON: each cell as a polygon with its figures and the
                      map's inputs, your location and the inputs as members of
                      the collection (grid; longitudes east-positive)
  --now MOMENT        take YYYY-MM-DDTHH:MM (UTC) as now instead of the system
                      clock's moment, for runs that can be repeated
  -o, --output FILE   write to FILE instead of standard output
  -h, --help          this text
  --version           the version

The far end's time is its mean solar time rounded to the hour (UTC + 1 hour
for each 15 degrees east), not its zone's; --to-utc-offset gives the real one.
Sunrise and sunset are in UTC, within the UTC date: the sun's centre 0.833
degrees below the horizon; none in a polar day or night. Hops: the model's
fractional count, and the whole count of F2 hops (2F2), the fraction rounded
up. CSV and JSON rows carry the moment as time, 2027-01-04T13:00Z (UTC).

CSV has lat, lon_west and lon_east; JSON latitude, longitudeWest and
longitudeEast. The grid's rows are not evenly spaced in latitude: they follow
the map's projection, from 80.1 N to 50.6 S, 2.5 degrees apart at the top and
farther apart towards the equator, with three rows at 0.95 N, 2 S and 0.95 S
by it; the columns are 9.4 degrees apart, 178.8 W to 178.8 E.

The cell your location lies in is marked home and has no figure (empty in
CSV, null in JSON), nor has a cell above 80 MHz, which no map plots.

The date and hour of now are the system clock's in UTC, or those of --now.

Examples:
  tarvel-predict path --from FN42 --to IO91 --flux 150 --utc-offset -5 --miles
  tarvel-predict path --from FN42 --to PM95 --flux 150 --start 20 --hours 12 \
                      --bands 7,14,21
  tarvel-predict openings --from FN42 --flux 150 --band 14 --utc-offset -5
  tarvel-predict openings --from FN42 --flux 150 --band 21 --to IO91 --to QF56 --csv
  tarvel-predict openings --from FN42 --flux 150 --band 28 --world
  tarvel-predict path --from 42.4,71.1 --to 51.5,0.1 --date 06/21 --flux 150
  tarvel-predict path --from FN42 --to 33.9S,151.2E --date 12/01 --flux 120
  tarvel-predict path --from FN42 --to OF78 --date 2027-01-04 --flux 150 \
                      --long-path --to-utc-offset 8
  tarvel-predict path --to -33.9,-151.2 --date 12/01 --csv
  tarvel-predict grid --date 06/21 --time 1800 -o grid.csv
  tarvel-predict grid --date 06/21 --time 1800 --geojson -o grid.geojson
  tarvel-predict map --date 06/21 --time 1800 -o JUNE.MAP
  tarvel-predict map --date 06/21 --time 0000 --until 2400 --step 2 -o DAY.MOV
  tarvel-predict map --date 01/01 --time 1200 --until-date 12/31 \
                     --step-days 30 -o YEAR.MOV

Exit status: 0 done, 1 a file could not be read or written, 2 a bad argument.
)";

const std::vector<OptionSpec> kOptions = {
    {"--settings", true},      {"--from", true},        {"--to", true, {}, true},
    {"--date", true},          {"--flux", true},        {"--utc-offset", true},
    {"--step", true},          {"--time", true},        {"--kind", true},
    {"--cutoffs", true},       {"--csv", false},        {"--json", false},
    {"--until", true},         {"--pictures", true},    {"--mode", true},
    {"-o", true, "--output"},  {"-h", false, "--help"}, {"--geojson", false},
    {"--until-date", true},    {"--step-days", true},   {"--until-flux", true},
    {"--step-flux", true},     {"--jobs", true},        {"-C", true, "--folder"},
    {"--start", true},         {"--hours", true},       {"--bands", true},
    {"--miles", false},        {"--band", true},        {"--world", false},
    {"--to-utc-offset", true}, {"--long-path", false},  {"--cache", true},
    {"--stale-ok", false},     {"--now", true},
};

// Required options not given, gathered so that one error names them all.
struct Missing {
    // Entries stay in the order they were added, and that is the order in which the error names
    // them.
    std::vector<std::string> options;     // "--from LAT,LON"
    std::vector<std::string> inSettings;  // those a settings file would give
    // With settingsGive the bare option name is noted a second time, so that raiseIfAny can tell
    // which gaps a settings file would fill.
    void add(const std::string& option, const std::string& what, bool settingsGive = false) {
        options.push_back(option + " " + what);
        if (settingsGive) inSettings.push_back(option);
    }
    // Call this before using any value that may have been reported here: until then such a value
    // still holds its default, or is an empty optional.
    void raiseIfAny() const {
        if (options.empty()) return;
        std::string text = "missing ";
        // The separator goes before each item but the first: " and " before the last, ", " before
        // those between. Two items give "--to PLACE and --flux F"; three give "a, b and c".
        for (std::size_t i = 0; i < options.size(); ++i)
            text += (i == 0 ? "" : i + 1 == options.size() ? " and " : ", ") + options[i];
        if (!inSettings.empty()) {
            text += " (or --settings FILE";
            // The names are spelled out just when a settings file would fill some of the gaps but
            // not all. With --date and --flux missing the text ends "(or --settings FILE for
            // --flux)"; with --from and --flux missing it ends "(or --settings FILE)".
            if (inSettings.size() < options.size()) {
                text += " for ";
                for (std::size_t i = 0; i < inSettings.size(); ++i)
                    text += (i == 0 ? "" : ", ") + inSettings[i];
            }
            text += ")";
        }
        throw UsageError{text};
    }
};

struct Common {
    std::optional<Settings> settings;
    float latitude = 0, longitude = 0, flux = 0, utcOffset = 0;
    CalendarDate date{1, 1};
    bool dateGiven = false;
    int year = 2000;  // the current year: whether February has a 29th
    bool csv = false, json = false, geojson = false;
    bool fluxFromSettings = false;
    std::string fromName;  // the settings' location name, when the place is the settings'
    std::optional<std::string> settingsFile;  // the file read, given or found
    std::optional<SolarFlux> solar;           // --flux today or outlook
};

// MM/DD is a date of `year`, the current one: 29 February only in a leap year.
void checkLeapDay(const std::string& option, const std::string& text, const CalendarDate& d,
                  int year) {
    if (d.year == 0 && d.month == 2 && d.day == 29 && !leapYear(year))
        throw UsageError{option + ": '" + text + "' is not a day: " + std::to_string(year) +
                         " has no 29 February"};
}

// Reads the options every command takes, then the settings file; what is
// neither given nor in the settings goes to `missing`. Values given are checked
// first, so a bad one is named before anything missing.
Common commonInputs(const ParsedArgs& args, Missing& missing, const UtcMoment* now = nullptr) {
    Common c;
    std::optional<LatLon> from;
    std::optional<float> flux, offset;
    std::optional<CalendarDate> date;
    if (auto v = args.value("--from")) from = latLonValue("--from", *v);
    c.solar = solarFluxOption(args);
    if (auto v = args.value("--flux"); v && !c.solar) flux = numberValue("--flux", *v, 65, 999);
    if (auto v = args.value("--utc-offset")) offset = numberValue("--utc-offset", *v, -24, 24);
    if (auto v = args.value("--date")) date = dateValue("--date", *v);
    c.csv = args.has("--csv");
    c.json = args.has("--json");
    c.geojson = args.has("--geojson");
    std::vector<std::string> formats;
    for (const char* f : {"--csv", "--json", "--geojson"})
        if (args.has(f)) formats.push_back(f);
    if (formats.size() > 1)
        throw UsageError{(formats.size() == 2
                              ? formats[0] + " and " + formats[1]
                              : formats[0] + ", " + formats[1] + " and " + formats[2]) +
                         " cannot be used together"};
    if (auto out = args.value("-o"); out && out->empty())
        throw UsageError{"-o: no file name given"};

    if (args.has("--settings") && args.has("-C"))
        throw UsageError{"--settings and -C cannot be used together"};
    std::optional<std::string> file = args.value("--settings");
    if (!file) file = programSettingsFile(args.value("-C"));
    if (file) {
        c.settings = readSettingsFile(*file);
        c.settingsFile = file;
    }
    if (from) {
        c.latitude = from->latitude;
        c.longitude = from->longitude;
    } else if (c.settings) {
        c.latitude = c.settings->latitude;
        c.longitude = c.settings->longitude;
        c.fromName = c.settings->location;
    } else {
        missing.add("--from", "PLACE", true);
    }
    if (!date && now == nullptr) missing.add("--date", "MM/DD");
    if (flux) {
        c.flux = *flux;
    } else if (c.solar) {
        // Set with the date below.
    } else if (c.settings) {
        c.flux = c.settings->solarFlux;
        c.fluxFromSettings = true;
    } else {
        missing.add("--flux", "F", true);
    }
    if (offset)
        c.utcOffset = *offset;
    else if (c.settings)
        c.utcOffset = c.settings->utcOffset;
    if (date) c.date = *date;
    c.dateGiven = date.has_value();
    if (now != nullptr) {
        c.year = now->year;
        if (!date) c.date = {now->month, now->day};
    }
    if (date && date->year != 0) {
        c.year = date->year;
    } else if (date && date->month == 2 && date->day == 29) {
        if (now == nullptr) c.year = currentUtc(args).year;
        checkLeapDay("--date", *args.value("--date"), *date, c.year);
    }
    if (c.solar) c.flux = static_cast<float>(c.solar->fluxFor(c.date.month, c.date.day));
    return c;
}

// Checks of values that came from the settings file, once nothing is missing.
void checkSettingsFlux(const Common& c) {
    // The condition is written as "not inside the range" so that a NaN from the file, which fails
    // both comparisons, is refused as well.
    if (c.fluxFromSettings && !(c.flux >= 65 && c.flux <= 999))
        throw UsageError{"the settings file's solar flux " + exactText(c.flux) +
                         " is not 65 to 999; give --flux"};
}

bool outlookFlux(const Common& c) {
    return c.solar && c.solar->source() == FluxSource::Outlook;
}

// The output with the flux of --flux today or outlook stated.
std::string stated(const Common& c, std::string out) {
    if (!c.solar || c.geojson) return out;
    return withFluxStated(*c.solar, std::move(out),
                          c.json  ? OutputForm::Json
                          : c.csv ? OutputForm::Csv
                                  : OutputForm::Text,
                          c.date.month, c.date.day);
}

// The figure the band marks follow: --kind, else the settings' chart kind
// when it is one, else MUF.
std::string chosenKind(const ParsedArgs& args, const Common& c) {
    // A kind given on the command line is checked by kindValue and wins over the file.
    if (auto v = args.value("--kind")) return kindValue("--kind", *v);
    if (c.settings) {
        // The file's kind is used only when it is one of these three exact texts; anything else
        // falls through to MUF without an error.
        const std::string& kind = c.settings->chartKind;
        if (kind == "HPF" || kind == "MUF" || kind == "FOT") return kind;
    }
    return "MUF";
}

std::optional<float> farOffsetValue(const ParsedArgs& args) {
    if (auto v = args.value("--to-utc-offset")) return numberValue("--to-utc-offset", *v, -24, 24);
    return std::nullopt;
}

std::string runPath(const ParsedArgs& args) {
    std::optional<LatLon> far;
    float step = 1, hours = 24;
    std::optional<float> start, time;
    if (args.allValues("--to").size() > 1) throw UsageError{"--to given more than once"};
    if (auto v = args.value("--to")) far = latLonValue("--to", *v);
    if (auto v = args.value("--step")) step = numberValue("--step", *v, 0.1f, 24);
    if (auto v = args.value("--start"))
        start = static_cast<float>(wholeValue("--start", *v, 0, 23));
    if (auto v = args.value("--time")) time = hhmmToHours(clockValue("--time", *v));
    if (auto v = args.value("--hours"))
        hours = static_cast<float>(wholeValue("--hours", *v, 1, 240));
    if (start && time) throw UsageError{"--start and --time cannot be used together"};
    if (time && *time >= 24) throw UsageError{"--time: a path starts before 2400"};
    PathShow show;
    show.bands = kAmateurBands;
    if (auto v = args.value("--bands")) show.bands = bandListValue("--bands", *v);
    show.miles = args.has("--miles");
    const std::optional<float> farOffset = farOffsetValue(args);
    const bool longPath = args.has("--long-path");
    const UtcMoment now = currentUtc(args);
    Missing missing;
    if (!far) missing.add("--to", "PLACE");
    Common c = commonInputs(args, missing, &now);
    missing.raiseIfAny();
    checkSettingsFlux(c);
    show.kind = chosenKind(args, c);
    // From the hour now, unless a time or a day of its own is asked for.
    float first = start ? *start : time ? *time : c.dateGiven ? 0.0f : std::floor(now.hours);
    PathInputs in;
    in.fromLatitude = c.latitude;
    in.fromLongitude = c.longitude;
    in.toLatitude = far->latitude;
    in.toLongitude = far->longitude;
    in.utcOffset = c.utcOffset;
    in.flux = c.flux;
    in.month = c.date.month;
    in.day = c.date.day;
    in.stepHours = step;
    std::vector<DatedPathRow> rows = pathRowsFrom(in, c.year, first, hours);
    if (outlookFlux(c)) {
        // Each later date's rows with that date's own forecast flux.
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].month == in.month && rows[i].day == in.day) continue;
            PathInputs dated = in;
            dated.flux = static_cast<float>(c.solar->fluxFor(rows[i].month, rows[i].day));
            std::vector<DatedPathRow> again = pathRowsFrom(dated, c.year, first, hours);
            for (std::size_t k = i; k < rows.size(); ++k)
                if (rows[k].month == rows[i].month && rows[k].day == rows[i].day)
                    rows[k] = again[k];
        }
    }
    PathMeasures m = pathMeasures({c.latitude, c.longitude}, *far);
    show.farGiven = farOffset.has_value();
    show.farOffset = farOffset.value_or(meanSolarOffset(far->longitude));
    show.days = pathDays(in, rows);
    if (longPath) {
        show.longPath = longPathMeasures(m);
        show.longPoints = longPathControlPoints(
            {in.fromLatitude * degreesToRadians, in.fromLongitude * degreesToRadians,
             in.toLatitude * degreesToRadians, in.toLongitude * degreesToRadians});
        for (const DatedPathRow& r : rows) {
            PathInputs dated = in;
            if (outlookFlux(c)) dated.flux = static_cast<float>(c.solar->fluxFor(r.month, r.day));
            show.longRows.push_back(longPathRow(dated, r.month, r.day, r.row));
        }
    }
    const PathHeading heading{c.fromName, c.date, outlookFlux(c) ? &*c.solar : nullptr};
    if (c.json) return stated(c, pathJson(heading, in, m, rows, show));
    if (c.csv) return stated(c, pathCsv(in, rows, show));
    return stated(c, pathText(heading, in, m, rows, show));
}

// The places of openings: each --to as given, or the continents' points.
std::vector<NamedPlace> openingsPlaces(const ParsedArgs& args) {
    std::vector<NamedPlace> places;
    for (const std::string& text : args.allValues("--to")) {
        // The trimmed text is the label of the place in the output; the position itself is read
        // from the text as typed.
        std::string name = trimmedText(text);
        // Only a locator is put in capitals, so "io91" is labelled IO91; coordinates keep their
        // spelling. The cast to unsigned char is needed because toupper is undefined for negative
        // character values.
        if (maidenheadCentre(name))
            for (char& ch : name)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        places.push_back({name, latLonValue("--to", text)});
    }
    // An empty list means that --to was not given, as each one given adds a place or throws.
    return places.empty() ? continentPlaces() : places;
}

std::string runOpenings(const ParsedArgs& args) {
    OpeningsInputs in;
    if (auto v = args.value("--band")) in.bandMhz = numberValue("--band", *v, 0.1f, 80);
    const bool world = args.has("--world");
    if (world && args.has("--to")) throw UsageError{"--world and --to cannot be used together"};
    std::vector<NamedPlace> places = world ? std::vector<NamedPlace>{} : openingsPlaces(args);
    in.farUtcOffset = farOffsetValue(args);
    in.longPath = args.has("--long-path");
    if (world && (in.farUtcOffset || in.longPath))
        throw UsageError{std::string(in.longPath ? "--long-path" : "--to-utc-offset") +
                         " needs places, not --world"};
    const UtcMoment now = currentUtc(args);
    Missing missing;
    Common c = commonInputs(args, missing, &now);
    missing.raiseIfAny();
    checkSettingsFlux(c);
    in.kind = chosenKind(args, c);
    in.latitude = c.latitude;
    in.longitude = c.longitude;
    in.flux = c.flux;
    in.utcOffset = c.utcOffset;
    in.month = c.date.month;
    in.day = c.date.day;
    in.year = c.year;
    OpeningsHeading h{c.fromName, dateText(c.date.month, c.date.day)};
    if (world) {
        std::vector<int> open = worldOpenCells(in);
        if (c.json) return stated(c, worldJson(h, in, open));
        if (c.csv) return stated(c, worldCsv(in, open));
        return stated(c, worldText(h, in, open));
    }
    std::vector<PlaceOpenings> openings = placeOpenings(in, places);
    if (c.json) return stated(c, openingsJson(h, in, openings));
    if (c.csv) return stated(c, openingsCsv(in, openings));
    return stated(c, openingsText(h, in, openings));
}

// The inputs of one map; what is missing goes to `missing`, which the caller
// raises once its own options are in.
MapInputs mapInputs(const ParsedArgs& args, Common& c, Missing& missing) {
    // Grid and map use this alike. The returned inputs are complete only once the caller's
    // raiseIfAny has passed, since a missing value leaves its field at the default.
    std::optional<float> hhmm;
    std::optional<std::string> kind;
    std::optional<std::array<float, 3>> cutoffs;
    if (auto v = args.value("--time")) hhmm = clockValue("--time", *v);
    if (auto v = args.value("--kind")) kind = kindValue("--kind", *v);
    if (auto v = args.value("--cutoffs")) cutoffs = cutoffsValue("--cutoffs", *v);
    if (!hhmm) missing.add("--time", "HHMM");
    // Called without the time, so --date is required for a map. The result goes out through `c`,
    // since the callers still need the settings, the output format and the name of the place.
    c = commonInputs(args, missing);
    MapInputs in;
    in.latitude = c.latitude;
    in.longitude = c.longitude;
    in.utcOffset = c.utcOffset;
    in.flux = c.flux;
    in.month = c.date.month;
    in.day = c.date.day;
    if (hhmm) in.localHours = hhmmToHours(*hhmm);
    if (kind)
        in.kind = *kind;
    else if (c.settings)
        in.kind = c.settings->chartKind;
    else
        missing.add("--kind", "HPF|MUF|FOT", true);
    // The three cutoffs come from one source together; mixing some from the option with some from
    // the file could break their rising order.
    if (cutoffs) {
        in.cutoff1 = (*cutoffs)[0];
        in.cutoff2 = (*cutoffs)[1];
        in.cutoff3 = (*cutoffs)[2];
    } else if (c.settings) {
        in.cutoff1 = c.settings->cutoff1;
        in.cutoff2 = c.settings->cutoff2;
        in.cutoff3 = c.settings->cutoff3;
    } else {
        missing.add("--cutoffs", "A,B,C", true);
    }
    return in;
}

// Checks of the map's values that came from the settings file.
void checkSettingsMap(const Common& c, const MapInputs& in, bool cutoffsGiven) {
    checkSettingsFlux(c);
    // Cutoffs from the option have passed cutoffsValue, so only the file's are tested. They must
    // rise strictly: 7, 14, 14 is refused, and so is a NaN, which fails every comparison.
    if (!cutoffsGiven && !(in.cutoff1 < in.cutoff2 && in.cutoff2 < in.cutoff3))
        throw UsageError{"the settings file's cutoffs " + exactText(in.cutoff1) + ", " +
                         exactText(in.cutoff2) + ", " + exactText(in.cutoff3) +
                         " do not increase; give --cutoffs"};
}

std::string runGrid(const ParsedArgs& args) {
    Common c;
    Missing missing;
    MapInputs in = mapInputs(args, c, missing);
    missing.raiseIfAny();
    checkSettingsMap(c, in, args.has("--cutoffs"));
    std::vector<MapCell> cells = mapCells(in);
    if (c.json) return stated(c, gridJson(in, cells));
    if (c.geojson) {
        return gridGeoJson(in, dateText(c.date.month, c.date.day), cells,
                           c.fromName.empty() ? "your location" : c.fromName);
    }
    return stated(c, gridCsv(cells));
}

// The range of a movie, from the option that ends it.
struct MovieEnd {
    // The steps stay empty when not given, so that movieEnd can tell a step without its end;
    // runMap fills in the defaults of 1 hour, 30 days and 25 flux units.
    std::optional<float> hhmm, flux, fluxStep, hourStep;
    std::optional<CalendarDate> date;
    std::optional<int> dayStep;
};

MovieEnd movieEnd(const ParsedArgs& args) {
    MovieEnd e;
    if (auto v = args.value("--until")) e.hhmm = clockValue("--until", *v);
    if (auto v = args.value("--step")) e.hourStep = numberValue("--step", *v, 0.1f, 99);
    if (auto v = args.value("--until-date")) e.date = dateValue("--until-date", *v);
    if (auto v = args.value("--step-days")) e.dayStep = wholeValue("--step-days", *v, 1, 999);
    if (auto v = args.value("--until-flux")) e.flux = numberValue("--until-flux", *v, 65, 999);
    if (auto v = args.value("--step-flux"))
        e.fluxStep = static_cast<float>(wholeValue("--step-flux", *v, 1, 999));
    // Each end that was given counts as one. Allowing at most one means that a movie varies a
    // single quantity, and runMap's chain of cases relies on it.
    if (int(e.hhmm.has_value()) + int(e.date.has_value()) + int(e.flux.has_value()) > 1)
        throw UsageError{"only one of --until, --until-date and --until-flux can be used"};
    // A step without its matching end would have no effect on a single map, so it is refused
    // instead of being dropped in silence.
    if (e.hourStep && !e.hhmm) throw UsageError{"--step needs --until (a time movie)"};
    if (e.dayStep && !e.date) throw UsageError{"--step-days needs --until-date (a date movie)"};
    if (e.fluxStep && !e.flux) throw UsageError{"--step-flux needs --until-flux (a flux movie)"};
    return e;
}

// Draws a map (or a time, date or flux movie) with the generator and saves it.
void runMap(const ParsedArgs& args) {
    std::optional<int> mode;
    MovieEnd until = movieEnd(args);
    const bool movie = until.hhmm || until.date || until.flux;
    if (auto v = args.value("--mode")) mode = wholeValue("--mode", *v, 1, 2);
    int jobs = 0;  // one per core
    if (auto v = args.value("--jobs")) jobs = wholeValue("--jobs", *v, 1, 1024);
    auto out = args.value("-o");
    Common c;
    Missing missing;
    MapInputs in = mapInputs(args, c, missing);
    if (!out) missing.add("-o", movie ? "NAME.MOV" : "NAME.MAP");
    missing.raiseIfAny();
    checkSettingsMap(c, in, args.has("--cutoffs"));
    if (*out == "-") throw UsageError{"-o: a map is a file, not standard output"};
    std::string name = std::filesystem::path(*out).filename().string();
    std::string ext = name.find('.') == std::string::npos ? "" : name.substr(name.find('.'));
    for (char& ch : ext) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (movie && ext != ".MOV") throw UsageError{"-o: a movie is saved as NAME.MOV"};
    if (until.date) {
        const int thisYear = currentUtc(args).year;
        const std::string text = *args.value("--until-date");
        const int toYear = until.date->year != 0 ? until.date->year : thisYear;
        checkLeapDay("--until-date", text, *until.date, toYear);
        if (toYear != (c.date.year != 0 ? c.date.year : thisYear))
            throw UsageError{"--until-date: '" + text +
                             "' is not in the year of --date: a date movie runs within one year"};
    }
    // As the program's movie screen, a date movie must not run backwards.
    if (until.date && (until.date->month < c.date.month ||
                       (until.date->month == c.date.month && until.date->day < c.date.day)))
        throw UsageError{"--until-date: '" + *args.value("--until-date") + "' is before --date " +
                         dateText(c.date.month, c.date.day)};
    // A time movie runs forward within one day, as the program's movie screen.
    if (until.hhmm && hhmmToHours(*until.hhmm) < in.localHours)
        throw UsageError{"--until: '" + *args.value("--until") + "' is before --time " +
                         *args.value("--time") +
                         "; a time movie runs forward within the day: give an --until from "
                         "the --time to 2400, or make one movie to 2400 and one from 0000"};
    if (until.flux && outlookFlux(c))
        throw UsageError{"--until-flux does not go with --flux outlook (each date's own flux)"};
    if (until.flux && *until.flux < in.flux)
        throw UsageError{"--until-flux: '" + *args.value("--until-flux") + "' is below the flux " +
                         exactText(in.flux)};

    Settings s = c.settings.value_or(Settings{});
    s.latitude = in.latitude;
    s.longitude = in.longitude;
    s.utcOffset = in.utcOffset;
    s.chartKind = in.kind;
    s.cutoff1 = in.cutoff1;
    s.cutoff2 = in.cutoff2;
    s.cutoff3 = in.cutoff3;
    if (mode) s.displayMode = static_cast<float>(*mode);
    if (s.displayMode != 1 && s.displayMode != 2)
        throw UsageError{"the settings file's display mode is neither 1 nor 2; give --mode"};
    MapRun run;
    run.fluxFrom = run.fluxTo = in.flux;
    run.monthFrom = run.monthTo = static_cast<float>(in.month);
    run.dayFrom = run.dayTo = static_cast<float>(in.day);
    run.hourFrom = run.hourTo = in.localHours;
    if (until.hhmm) {
        run.hourTo = hhmmToHours(*until.hhmm);
        run.hourStep = until.hourStep.value_or(1);
    } else if (until.date) {
        run.monthTo = static_cast<float>(until.date->month);
        run.dayTo = static_cast<float>(until.date->day);
        run.dayStep = static_cast<float>(until.dayStep.value_or(30));
    } else if (until.flux) {
        run.fluxTo = *until.flux;
        run.fluxStep = until.fluxStep.value_or(25);
    }
    if (movie) run.saveName = "FRAME.MOV";
    std::string pictures;
    if (auto v = args.value("--pictures"))
        pictures = v->empty() ? "." : *v;
    else
        pictures =
            worldPicturesFolder(c.settingsFile, s.displayMode == 2 ? "WORLD2.PIC" : "WORLD1.PIC");
    FrameExtras extras;
    // A date movie's frames each at the flux of the date on their label.
    if (outlookFlux(c) && until.date) {
        extras.fluxOfDate = [&c](int month, int day) {
            return static_cast<float>(c.solar->fluxFor(month, day));
        };
    }
    if (c.solar) extras.description = fluxDescription(*c.solar, c.date.month, c.date.day);
    int frames = writeMapFiles(s, run, pictures, *out, jobs, extras);
    std::fprintf(stderr, "tarvel-predict: %d %s written to '%s'\n", frames,
                 frames == 1 ? "frame" : "frames", out->c_str());
}

// The output of a command, to -o FILE or standard output.
void writeOutput(const ParsedArgs& args, const std::string& output) {
    std::string target = args.value("-o").value_or("-");
    writeOutputFile(target, [&](int fd, std::string& why) {
        if (writeAll(fd, output)) return true;
        why = "write failed";
        return false;
    });
}

// The options every command takes.
const std::vector<std::string_view> kCommonOptions = {
    "--settings", "--from", "--date", "--flux",  "--utc-offset", "--kind",
    "-o",         "-h",     "-C",     "--cache", "--stale-ok",   "--now"};

// A command: its name, the options it takes besides the common ones (any
// other option is refused for it), its synopsis and paragraph in --help, and
// what it does.
struct Command {
    std::string_view name;
    std::vector<std::string_view> options;
    std::string_view synopsis;
    std::string_view paragraph;
    void (*run)(const ParsedArgs& args);
};

const std::vector<Command> kCommands = {
    {"path",
     {"--to", "--step", "--time", "--csv", "--json", "--start", "--hours", "--bands", "--miles",
      "--to-utc-offset", "--long-path"},
     R"(tarvel-predict path --to PLACE [options])",
     R"(path   HPF, MUF and FOT in MHz from your location to --to, hour by hour (UTC)
       from the current hour (or --start, --time, or all of --date), with the
       great-circle distance, the bearings and the hops of the path, and a
       mark (*) for each band that is open: below the --kind figure, strictly;
       the far end's time and the sunrise and sunset at both ends
)",
     [](const ParsedArgs& a) { writeOutput(a, runPath(a)); }},
    {"openings",
     {"--to", "--csv", "--json", "--band", "--world", "--to-utc-offset", "--long-path"},
     R"(tarvel-predict openings [--band MHZ] [--to PLACE ...] [options])",
     R"(openings  the hours of one day a band is open from your location to each
       --to place (default one place per continent), or with --world the
       share of the map's 741 cells it reaches each hour
)",
     [](const ParsedArgs& a) { writeOutput(a, runOpenings(a)); }},
    {"grid",
     {"--time", "--cutoffs", "--csv", "--json", "--geojson"},
     R"(tarvel-predict grid --date MM/DD --time HHMM [options])",
     R"(grid   the 19 x 39 cells of one map (latitude, longitude, frequency, band)
)",
     [](const ParsedArgs& a) { writeOutput(a, runGrid(a)); }},
    {"map",
     {"--step", "--time", "--cutoffs", "--until", "--pictures", "--mode", "--until-date",
      "--step-days", "--until-flux", "--step-flux", "--jobs"},
     R"(tarvel-predict map --date MM/DD --time HHMM -o NAME.MAP [options])",
     R"(map    draw that map over the world picture and save it as the program does
       (NAME.MAP); a movie NAME.MOV, NAME.1, NAME.2, ... with --until (time),
       --until-date (date) or --until-flux (flux)
)",
     runMap},
};

bool takes(const Command& command, std::string_view option) {
    return std::ranges::find(kCommonOptions, option) != kCommonOptions.end() ||
           std::ranges::find(command.options, option) != command.options.end();
}

// The --help text: the commands' synopses and paragraphs in their places.
const std::string& usageText() {
    static const std::string text = [] {
        std::string t;
        for (const Command& c : kCommands)
            t += std::string(t.empty() ? "usage: " : "       ") + std::string(c.synopsis) + "\n";
        t.pop_back();
        t += kUsageIntro;
        for (const Command& c : kCommands) t += c.paragraph;
        return t + kUsageRest;
    }();
    return text;
}

// "path, openings, grid or map"
std::string commandNames() {
    std::string names;
    for (std::size_t i = 0; i < kCommands.size(); ++i)
        names += std::string(i == 0                      ? ""
                             : i + 1 == kCommands.size() ? " or "
                                                         : ", ") +
                 std::string(kCommands[i].name);
    return names;
}

int run(const std::vector<std::string>& argv) {
    const std::string& name = argv.front();
    const auto command = std::ranges::find(kCommands, name, &Command::name);
    if (command == kCommands.end())
        throw UsageError{"unknown command '" + name + "' (" + commandNames() + ")"};
    std::vector<std::string> rest(argv.begin() + 1, argv.end());
    ParsedArgs args = parseArguments(rest, kOptions);
    if (args.has("-h")) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (!args.positional.empty())
        throw UsageError{"unexpected argument '" + args.positional[0] + "'"};
    for (const auto& [option, value] : args.values)
        if (!takes(*command, option)) throw UsageError{option + " does not apply to " + name};
    command->run(args);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    tarvel::setLockWaitNotice([](const std::filesystem::path& folder) {
        std::fprintf(stderr, "tarvel-predict: waiting for another program saving in '%s'\n",
                     folder.c_str());
    });
    return runTool("tarvel-predict", usageText().c_str(), argc, argv, run);
}
