// tarvel-predict: forecasts from the command line with the program's own
// model. "path" prints the HPF, MUF and FOT of one path hour by hour; "grid"
// prints the 19 x 39 cells of one map with the band each cell is marked with.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/conversions.h"
#include "settings/settings.h"
#include "shell/cp437.h"
#include "tools/companion/arguments.h"
#include "tools/companion/forecasts.h"
#include "tools/companion/map_files.h"
#include "tools/companion/number_format.h"
#include "tools/companion/output_file.h"
#include "tools/companion/settings_at_path.h"
#include "tools/companion/tool_errors.h"

namespace {

using namespace tarvel;
using namespace tarvel::tools;

constexpr const char* kUsage = R"(usage: tarvel-predict path --to LAT,LON --date MM/DD [options]
       tarvel-predict grid --date MM/DD --time HHMM [options]
       tarvel-predict map --date MM/DD --time HHMM -o NAME.MAP [options]

Forecasts with the Tarvel II propagation model. Latitudes are degrees north
(negative south), longitudes degrees WEST (negative east), as in the program.

path   HPF, MUF and FOT in MHz from your location to --to, hour by hour (UTC)
grid   the 19 x 39 cells of one map (latitude, longitude, frequency, band)
map    draw that map over the world picture and save it as the program does
       (NAME.MAP); with --until, a time movie NAME.MOV, NAME.1, NAME.2, ...

Options:
  --settings FILE     take location, flux, UTC offset, cutoffs and chart kind
                      from a settings file (TARVELII.DAT); options override it
  --from LAT,LON      your location
  --to LAT,LON        the other end of the path (path)
  --date MM/DD        the date
  --flux F            solar flux, 65 to 999
  --utc-offset H      hours added to UTC to give local time (EST is -5)
  --step H            hours between rows, 0.1 to 24 (path; default 1), or
                      between movie frames, 0.1 to 99 (map; default 1)
  --time HHMM         local time of the map, 0000 to 2400 (grid)
  --kind K            HPF, MUF or FOT: the frequency of each cell (grid, map)
  --cutoffs A,B,C     the three cutoff frequencies in MHz (grid, map)
  --until HHMM        last local time of a time movie (map)
  --mode 1|2          graphics mode of the map (map; default from settings, 1)
  --pictures DIR      where WORLD1.PIC and WORLD2.PIC are (map; default the
                      settings file's directory, else the current one)
  --jobs N            frames drawn at once (map; default: one per core)
  --csv               comma-separated values (the default for grid)
  --json              JSON
  -o, --output FILE   write to FILE instead of standard output
  -h, --help          this text

Examples:
  tarvel-predict path --from 42.4,71.1 --to 51.5,0.1 --date 06/21 --flux 150
  tarvel-predict path --settings install/TARVELII.DAT --to -33.9,-151.2 --date 12/01 --csv
  tarvel-predict grid --settings install/TARVELII.DAT --date 06/21 --time 1800 -o grid.csv
  tarvel-predict map --settings install/TARVELII.DAT --date 06/21 --time 1800 -o JUNE.MAP
  tarvel-predict map --settings install/TARVELII.DAT --date 06/21 --time 0000 \
                     --until 2400 --step 2 -o DAY.MOV

Exit status: 0 done, 1 a file could not be read or written, 2 a bad argument.
)";

const std::vector<OptionSpec> kOptions = {
    {"--settings", true},    {"--from", true},       {"--to", true},   {"--date", true},
    {"--flux", true},        {"--utc-offset", true}, {"--step", true}, {"--time", true},
    {"--kind", true},        {"--cutoffs", true},    {"--csv", false}, {"--json", false},
    {"--until", true},       {"--pictures", true},   {"--mode", true}, {"-o", true, "--output"},
    {"-h", false, "--help"}, {"--jobs", true},
};

// Which options each command takes besides the common ones.
bool allowedFor(const std::string& command, const std::string& option) {
    static const std::vector<std::string> notPath = {"--time",     "--kind", "--cutoffs", "--until",
                                                     "--pictures", "--mode", "--jobs"};
    static const std::vector<std::string> notGrid = {"--to",       "--step", "--until",
                                                     "--pictures", "--mode", "--jobs"};
    static const std::vector<std::string> notMap = {"--to", "--csv", "--json"};
    const auto& refused = command == "path" ? notPath : command == "grid" ? notGrid : notMap;
    for (const std::string& o : refused)
        if (o == option) return false;
    return true;
}

struct Common {
    std::optional<Settings> settings;
    float latitude = 0, longitude = 0, flux = 0, utcOffset = 0;
    CalendarDate date{1, 1};
    bool csv = false, json = false;
};

[[noreturn]] void missing(const std::string& option, const std::string& what) {
    throw UsageError{"missing " + option + " " + what + " (or --settings FILE)"};
}

Common commonInputs(const ParsedArgs& args) {
    Common c;
    // Values given are checked first, so a bad one is named before anything missing.
    std::optional<LatLon> from;
    std::optional<float> flux, offset;
    std::optional<CalendarDate> date;
    if (auto v = args.value("--from")) from = latLonValue("--from", *v);
    if (auto v = args.value("--flux")) flux = numberValue("--flux", *v, 65, 999);
    if (auto v = args.value("--utc-offset")) offset = numberValue("--utc-offset", *v, -24, 24);
    if (auto v = args.value("--date")) date = dateValue("--date", *v);
    c.csv = args.has("--csv");
    c.json = args.has("--json");
    if (c.csv && c.json) throw UsageError{"--csv and --json cannot be used together"};
    if (auto out = args.value("-o"); out && out->empty())
        throw UsageError{"-o: no file name given"};

    if (auto file = args.value("--settings")) c.settings = readSettingsFile(*file);
    if (from) {
        c.latitude = from->latitude;
        c.longitude = from->longitude;
    } else if (c.settings) {
        c.latitude = c.settings->latitude;
        c.longitude = c.settings->longitude;
    } else {
        missing("--from", "LAT,LON");
    }
    if (flux) {
        c.flux = *flux;
    } else if (c.settings) {
        c.flux = c.settings->solarFlux;
        if (!(c.flux >= 65 && c.flux <= 999))
            throw UsageError{"the settings file's solar flux " + exactText(c.flux) +
                             " is not 65 to 999; give --flux"};
    } else {
        missing("--flux", "F");
    }
    if (offset)
        c.utcOffset = *offset;
    else if (c.settings)
        c.utcOffset = c.settings->utcOffset;
    if (!date) throw UsageError{"missing --date MM/DD"};
    c.date = *date;
    return c;
}

std::string dateText(const CalendarDate& d) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02d/%02d", d.month, d.day);
    return buffer;
}

// "42.40 N  71.10 W"
std::string placeText(float latitude, float longitude) {
    char buffer[40];
    std::snprintf(
        buffer, sizeof buffer, "%.2f %c %.2f %c",
        static_cast<double>(latitude < 0 ? -latitude : latitude), latitude < 0 ? 'S' : 'N',
        static_cast<double>(longitude < 0 ? -longitude : longitude), longitude < 0 ? 'E' : 'W');
    return buffer;
}

// A frequency of the table: above 80 MHz the model gives no usable figure.
std::string tableFrequency(float mhz) {
    std::string text = mhz <= 80.0f ? fixedText(mhz, 1) : "--";
    return std::string(text.size() < 6 ? 6 - text.size() : 0, ' ') + text;
}

std::string pathText(const Common& c, const PathInputs& in, const std::vector<PathRow>& rows) {
    std::string out;
    if (c.settings && !c.settings->location.empty())
        out += "From " + cp437ToUtf8(c.settings->location) + " (" +
               placeText(in.fromLatitude, in.fromLongitude) + ")";
    else
        out += "From " + placeText(in.fromLatitude, in.fromLongitude);
    out += " to " + placeText(in.toLatitude, in.toLongitude) + "\n";
    out += "Date " + dateText(c.date) + ", solar flux " + exactText(in.flux) + " (sunspot number " +
           fixedText(fluxToSunspot(in.flux), 1) + "), local time = UTC " +
           (in.utcOffset < 0 ? "- " + exactText(-in.utcOffset) : "+ " + exactText(in.utcOffset)) +
           "\n\n";
    out += "  UTC   Local     HPF    MUF    FOT\n";
    bool anyMissing = false;
    for (const PathRow& r : rows) {
        out += clockText(r.utcHours) + "  " + clockText(r.localHours) + "  " +
               tableFrequency(r.hpf) + " " + tableFrequency(r.muf) + " " + tableFrequency(r.fot) +
               "\n";
        anyMissing = anyMissing || !(r.hpf <= 80.0f);
    }
    out += "\nFrequencies in MHz.";
    if (anyMissing) out += " -- : above 80 MHz, no usable figure (never plotted on a map).";
    return out + "\n";
}

std::string pathCsv(const std::vector<PathRow>& rows) {
    std::string out = "utc,local,utc_hours,hpf_mhz,muf_mhz,fot_mhz\n";
    for (const PathRow& r : rows)
        out += clockText(r.utcHours) + "," + clockText(r.localHours) + "," + exactText(r.utcHours) +
               "," + exactText(r.hpf) + "," + exactText(r.muf) + "," + exactText(r.fot) + "\n";
    return out;
}

std::string pathJson(const Common& c, const PathInputs& in, const std::vector<PathRow>& rows) {
    std::string out = "{\n";
    out += "  \"from\": {\"latitude\": " + exactText(in.fromLatitude) +
           ", \"longitude\": " + exactText(in.fromLongitude) + "},\n";
    out += "  \"to\": {\"latitude\": " + exactText(in.toLatitude) +
           ", \"longitude\": " + exactText(in.toLongitude) + "},\n";
    out += "  \"date\": " + jsonString(dateText(c.date)) + ",\n";
    out += "  \"flux\": " + exactText(in.flux) + ",\n";
    out += "  \"sunspot\": " + exactText(fluxToSunspot(in.flux)) + ",\n";
    out += "  \"utcOffset\": " + exactText(in.utcOffset) + ",\n";
    out += "  \"rows\": [\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PathRow& r = rows[i];
        out += "    {\"utc\": " + jsonString(clockText(r.utcHours)) +
               ", \"local\": " + jsonString(clockText(r.localHours)) +
               ", \"utcHours\": " + exactText(r.utcHours) + ", \"hpf\": " + exactText(r.hpf) +
               ", \"muf\": " + exactText(r.muf) + ", \"fot\": " + exactText(r.fot) + "}" +
               (i + 1 < rows.size() ? "," : "") + "\n";
    }
    return out + "  ]\n}\n";
}

std::string runPath(const ParsedArgs& args) {
    std::optional<LatLon> far;
    float step = 1;
    if (auto v = args.value("--to")) far = latLonValue("--to", *v);
    if (auto v = args.value("--step")) step = numberValue("--step", *v, 0.1f, 24);
    Common c = commonInputs(args);
    if (!far) throw UsageError{"missing --to LAT,LON"};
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
    std::vector<PathRow> rows = pathTable(in);
    if (c.json) return pathJson(c, in, rows);
    if (c.csv) return pathCsv(rows);
    return pathText(c, in, rows);
}

MapInputs mapInputs(const ParsedArgs& args, Common& c) {
    std::optional<float> hhmm;
    std::optional<std::string> kind;
    std::optional<std::vector<float>> cutoffs;
    if (auto v = args.value("--time")) hhmm = clockValue("--time", *v);
    if (auto v = args.value("--kind")) kind = kindValue("--kind", *v);
    if (auto v = args.value("--cutoffs")) cutoffs = numberListValue("--cutoffs", *v, 3);
    c = commonInputs(args);
    MapInputs in;
    in.latitude = c.latitude;
    in.longitude = c.longitude;
    in.utcOffset = c.utcOffset;
    in.flux = c.flux;
    in.month = c.date.month;
    in.day = c.date.day;
    if (!hhmm) throw UsageError{"missing --time HHMM"};
    in.localHours = hhmmToHours(*hhmm);
    if (kind)
        in.kind = *kind;
    else if (c.settings)
        in.kind = c.settings->chartKind;
    else
        missing("--kind", "HPF|MUF|FOT");
    if (cutoffs) {
        in.cutoff1 = (*cutoffs)[0];
        in.cutoff2 = (*cutoffs)[1];
        in.cutoff3 = (*cutoffs)[2];
    } else if (c.settings) {
        in.cutoff1 = c.settings->cutoff1;
        in.cutoff2 = c.settings->cutoff2;
        in.cutoff3 = c.settings->cutoff3;
    } else {
        missing("--cutoffs", "A,B,C");
    }
    return in;
}

std::string runGrid(const ParsedArgs& args) {
    Common c;
    MapInputs in = mapInputs(args, c);
    std::vector<MapCell> cells = mapCells(in);
    if (c.json) {
        std::string out = "{\n";
        out += "  \"from\": {\"latitude\": " + exactText(in.latitude) +
               ", \"longitude\": " + exactText(in.longitude) + "},\n";
        out += "  \"date\": " + jsonString(dateText(c.date)) + ",\n";
        out += "  \"localTime\": " + jsonString(clockText(in.localHours)) + ",\n";
        out += "  \"utcHours\": " + exactText(mapUtcHours(in)) + ",\n";
        out += "  \"flux\": " + exactText(in.flux) + ",\n";
        out += "  \"sunspot\": " + exactText(fluxToSunspot(in.flux)) + ",\n";
        out += "  \"kind\": " + jsonString(in.kind) + ",\n";
        out += "  \"cutoffs\": [" + exactText(in.cutoff1) + ", " + exactText(in.cutoff2) + ", " +
               exactText(in.cutoff3) + "],\n";
        out += "  \"cells\": [\n";
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const MapCell& m = cells[i];
            out += "    {\"y\": " + std::to_string(m.y) + ", \"x\": " + std::to_string(m.x) +
                   ", \"latitude\": " + exactText(m.latitude) +
                   ", \"longitude\": " + exactText(m.longitude) + ", \"mhz\": " + exactText(m.mhz) +
                   ", \"band\": " + std::to_string(m.band) + "}" +
                   (i + 1 < cells.size() ? "," : "") + "\n";
        }
        return out + "  ]\n}\n";
    }
    std::string out = "y,x,latitude,longitude,mhz,band\n";
    for (const MapCell& m : cells)
        out += std::to_string(m.y) + "," + std::to_string(m.x) + "," + exactText(m.latitude) + "," +
               exactText(m.longitude) + "," + exactText(m.mhz) + "," + std::to_string(m.band) +
               "\n";
    return out;
}

// Draws a map (or, with --until, a time movie) with the generator and saves it.
void runMap(const ParsedArgs& args) {
    std::optional<float> until, step;
    std::optional<int> mode;
    if (auto v = args.value("--until")) until = clockValue("--until", *v);
    if (auto v = args.value("--step")) step = numberValue("--step", *v, 0.1f, 99);
    if (auto v = args.value("--mode")) mode = wholeValue("--mode", *v, 1, 2);
    int jobs = 0;  // one per core
    if (auto v = args.value("--jobs")) jobs = wholeValue("--jobs", *v, 1, 1024);
    auto out = args.value("-o");
    Common c;
    MapInputs in = mapInputs(args, c);
    if (step && !until) throw UsageError{"--step needs --until (a time movie)"};
    if (!out) throw UsageError{"missing -o NAME.MAP (or -o NAME.MOV with --until)"};
    if (*out == "-") throw UsageError{"-o: a map is a file, not standard output"};
    std::string name = std::filesystem::path(*out).filename().string();
    std::string ext = name.find('.') == std::string::npos ? "" : name.substr(name.find('.'));
    for (char& ch : ext) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (until && ext != ".MOV") throw UsageError{"-o: a movie is saved as NAME.MOV"};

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
    if (until) {
        run.hourTo = hhmmToHours(*until);
        run.hourStep = step.value_or(1);
        run.saveName = "FRAME.MOV";
    }
    std::string pictures = ".";
    if (auto v = args.value("--pictures"))
        pictures = *v;
    else if (auto file = args.value("--settings"))
        pictures = std::filesystem::path(*file).parent_path().string();
    if (pictures.empty()) pictures = ".";
    int frames = writeMapFiles(s, run, pictures, *out, jobs);
    std::fprintf(stderr, "tarvel-predict: %d %s written to '%s'\n", frames,
                 frames == 1 ? "frame" : "frames", out->c_str());
}

int run(const std::vector<std::string>& argv) {
    const std::string& command = argv.front();
    if (command != "path" && command != "grid" && command != "map")
        throw UsageError{"unknown command '" + command + "' (path, grid or map)"};
    std::vector<std::string> rest(argv.begin() + 1, argv.end());
    ParsedArgs args = parseArguments(rest, kOptions);
    if (args.has("-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!args.positional.empty())
        throw UsageError{"unexpected argument '" + args.positional[0] + "'"};
    for (const auto& [option, value] : args.values)
        if (!allowedFor(command, option))
            throw UsageError{option + " does not apply to " + command};
    if (command == "map") {
        runMap(args);
        return 0;
    }
    std::string output = command == "path" ? runPath(args) : runGrid(args);
    std::string target = args.value("-o").value_or("-");
    writeOutputFile(target, [&](int fd, std::string& why) {
        if (writeAll(fd, output)) return true;
        why = "write failed";
        return false;
    });
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return runTool("tarvel-predict", kUsage, argc, argv, run);
}
