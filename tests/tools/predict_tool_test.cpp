// tarvel-predict through its executable: path tables whose figures are the
// model's own for the same inputs, a map grid whose bands are the cells of a
// map drawn by the generator, and the command-line errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "frontends/headless/headless.h"
#include "model/conversions.h"
#include "model/prediction.h"
#include "render/band_sprites.h"
#include "render/map_generator.h"
#include "render/screen_image.h"
#include "settings/settings_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_settings.h"
#include "tools_testing.h"

namespace tarvel {
namespace {

using testing::runTool;
using testing::ToolRun;

// Splits on bare commas with no notion of quoting. An empty field in the middle of a line is kept,
// as the home cell's frequency needs, but one after a final comma is dropped, so a row's field
// count depends on its last column having text.
std::vector<std::vector<std::string>> csvRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, ',')) fields.push_back(cell);
        rows.push_back(fields);
    }
    return rows;
}

// Text that does not start with a number gives 0. Regex groups can be passed too, since they
// convert to std::string.
float asFloat(const std::string& text) {
    return std::strtof(text.c_str(), nullptr);
}

// Degrees, with north and west positive as on the tool's command line; 151.2 E is stored as
// -151.2.
struct Path {
    float lat1, lon1, lat2, lon2;
};

// Gives the expected figure straight from the model. It takes the units a user types and converts
// them as the model wants them: degrees to radians, flux to a sunspot number, month and day to a
// day number. The hour is UTC.
float predictPath(const Path& p, float flux, int month, int day, float utc, const char* kind) {
    return predictFrequency(
        p.lat1 * degreesToRadians, p.lon1 * degreesToRadians, p.lat2 * degreesToRadians,
        p.lon2 * degreesToRadians, fluxToSunspot(flux),
        dateToDayNumber(static_cast<float>(month), static_cast<float>(day)), utc, kind);
}

// Every input is on the command line, so the expected figures depend on no settings file.
TEST(PredictPath, CsvRowsAreTheModelsFiguresHourByHour) {
    TempDir dir;
    const Path boston{42.4f, 71.1f, -33.9f, -151.2f};
    ToolRun run = runTool("tarvel-predict",
                          "path --from 42.4,71.1 --to -33.9,-151.2 --date 12/01 --flux 150 "
                          "--utc-offset -5 --csv",
                          dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    auto rows = csvRows(run.out);
    // One header line and 24 hours. This must hold before the loop indexes rows by hour.
    ASSERT_EQ(rows.size(), 25u);
    // The order matters as much as the names, because the loop below reads the fields by position.
    EXPECT_EQ(
        rows[0],
        (std::vector<std::string>{
            "from_lat",  "from_lon_west", "from_lon_east", "to_lat",   "to_lon_west", "to_lon_east",
            "utc",       "local",         "utc_hours",     "hpf_mhz",  "muf_mhz",     "fot_mhz",
            "date",      "kind",          "open_1.8",      "open_3.5", "open_5.3",    "open_7",
            "open_10.1", "open_14",       "open_18.1",     "open_21",  "open_24.9",   "open_28",
            "open_50",   "time",          "far_local"}));
    for (int h = 0; h < 24; ++h) {
        const auto& r = rows[static_cast<std::size_t>(h) + 1];
        ASSERT_EQ(r.size(), 27u);
        // Both places come back in each row, with the longitude once west positive and once
        // negated as east positive.
        EXPECT_EQ(std::vector<std::string>(r.begin(), r.begin() + 6),
                  (std::vector<std::string>{"42.4", "71.1", "-71.1", "-33.9", "-151.2", "151.2"}));
        char utc[8], local[8];
        std::snprintf(utc, sizeof utc, "%02d:00", h);
        // Adding 19 is the same as subtracting 5 modulo 24 but never goes negative: 00:00 UTC
        // gives 19:00, and 05:00 gives 00:00.
        std::snprintf(local, sizeof local, "%02d:00", (h + 19) % 24);
        EXPECT_EQ(r[6], utc);
        EXPECT_EQ(r[7], local);
        // The year is this year's; 151.2 E keeps UTC + 10 by its mean solar time.
        EXPECT_EQ(r[25].substr(4), std::string("-12-01T") + utc + "Z");
        // The far end is ten hours ahead, so 14:00 UTC shows 00:00 there. The buffer is used again
        // once the home time has been checked.
        std::snprintf(local, sizeof local, "%02d:00", (h + 10) % 24);
        EXPECT_EQ(r[26], local);
        const float t = static_cast<float>(h);
        // Exact float equality: the printed figure needs enough digits to read back as the very
        // value the model returned.
        EXPECT_EQ(asFloat(r[9]), predictPath(boston, 150, 12, 1, t, "HPF")) << "hour " << h;
        EXPECT_EQ(asFloat(r[10]), predictPath(boston, 150, 12, 1, t, "MUF")) << "hour " << h;
        EXPECT_EQ(asFloat(r[11]), predictPath(boston, 150, 12, 1, t, "FOT")) << "hour " << h;
    }
}

// The place, flux and offset come from a saved settings file, and the JSON and text tables are
// both checked against the model for them. The last part looks at when the settings' location name
// is used.
TEST(PredictPath, SettingsFileSuppliesLocationFluxAndOffset) {
    TempDir dir;
    // 139.75 E: east of Greenwich.
    Settings s =
        testSettings({.utcOffset = 9, .latitude = 35.5f, .longitude = -139.75f, .solarFlux = 88});
    // The file is written as TARVELII.DAT, the name the runs below pass to --settings.
    ASSERT_TRUE(saveSettings(s));
    const Path tokyo{35.5f, -139.75f, 51.5f, 0.1f};

    // JSON with a step that does not divide a day evenly: 0, 2.5, ..., 22.5.
    ToolRun json = runTool(
        "tarvel-predict",
        "path --settings TARVELII.DAT --to 51.5,0.1 --date 3/15 --step 2.5 --json", dir.path());
    ASSERT_EQ(json.status, 0) << json.err;
    // Groups in order: 1 UTC clock, 2 local clock, 3 UTC hours, 4 HPF, 5 MUF, 6 FOT, 7 time stamp,
    // 8 far local clock. The "open" object is matched but not captured. Key order and spacing are
    // part of the pattern, so a change to the JSON layout has to be made here too.
    std::regex row(
        R"re(\{"date": "03/15", "utc": "([0-9:]+)", "local": "([0-9:]+)", "utcHours": ([-0-9.e]+), "hpf": ([-0-9.e]+), "muf": ([-0-9.e]+), "fot": ([-0-9.e]+), "open": \{[^}]*\}, "time": "([-0-9T:Z]+)", "farLocal": "([0-9:]+)"\})re");
    std::vector<std::smatch> found;
    for (auto it = std::sregex_iterator(json.out.begin(), json.out.end(), row);
         it != std::sregex_iterator(); ++it)
        found.push_back(*it);
    // Ten steps fit, 0 to 22.5; the next would be 25, past the end of the day. A row of any other
    // shape is not matched and shows up here as a short count.
    ASSERT_EQ(found.size(), 10u);
    for (std::size_t i = 0; i < found.size(); ++i) {
        // Multiples of 2.5 are exact in binary, so the hours can be compared for equality.
        float utc = static_cast<float>(i) * 2.5f;
        EXPECT_EQ(asFloat(found[i][3]), utc);
        EXPECT_EQ(asFloat(found[i][5]), predictPath(tokyo, 88, 3, 15, utc, "MUF")) << i;
    }
    EXPECT_EQ(found[1][1].str(), "02:30");
    // The first four characters are the year, which changes with the day the test is run.
    EXPECT_EQ(found[1][7].str().substr(4), "-03-15T02:30Z");
    EXPECT_EQ(found[1][8].str(), "02:30");  // 0.1 W: UTC
    EXPECT_EQ(found[1][2].str(), "11:30");
    EXPECT_EQ(found[6][2].str(), "00:00");  // 15:00 UTC + 9 wraps to midnight

    // The text table: one fixed-width line per hour, figures to 0.1 MHz.
    ToolRun text = runTool("tarvel-predict",
                           "path --settings TARVELII.DAT --to 51.5,0.1 --date 3/15", dir.path());
    ASSERT_EQ(text.status, 0) << text.err;
    char expected[80];
    // 07:00 UTC is 16:00 at UTC + 9 and still 07:00 at the far end, 0.1 W. The leading newline
    // ties the match to the start of a line.
    std::snprintf(expected, sizeof expected, "\n07:00  16:00    07:00    %6.1f %6.1f %6.1f",
                  static_cast<double>(predictPath(tokyo, 88, 3, 15, 7, "HPF")),
                  static_cast<double>(predictPath(tokyo, 88, 3, 15, 7, "MUF")),
                  static_cast<double>(predictPath(tokyo, 88, 3, 15, 7, "FOT")));
    EXPECT_NE(text.out.find(expected), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("  UTC   Local    Far         HPF    MUF    FOT  1.8"),
              std::string::npos);
    // From 15:00 UTC the local date is the next day's.
    EXPECT_NE(text.out.find("\n14:00  23:00    "), std::string::npos);
    EXPECT_NE(text.out.find("\n15:00  00:00+1  "), std::string::npos);
    EXPECT_NE(text.out.find("Date 03/15 (UTC)"), std::string::npos);
    EXPECT_NE(text.out.find("-1, +1: local time on the day before or after"), std::string::npos);

    // The settings' location name heads the table only when the place is the settings'.
    s.location = "Tokyo";
    // Saved again over the same file, now with a name; the runs above used the settings without
    // this one.
    ASSERT_TRUE(saveSettings(s));
    ToolRun named = runTool("tarvel-predict",
                            "path --settings TARVELII.DAT --to 51.5,0.1 --date 3/15", dir.path());
    // --from overrides only the place. The flux is not given, so it still comes from the settings
    // file, but the name must not be put on another location.
    ToolRun elsewhere = runTool(
        "tarvel-predict", "path --settings TARVELII.DAT --from 42.4,71.1 --to 51.5,0.1 --date 3/15",
        dir.path());
    ASSERT_EQ(named.status, 0) << named.err;
    ASSERT_EQ(elsewhere.status, 0) << elsewhere.err;
    // rfind with position 0 can match only at the very start, so this checks that the table begins
    // with the name.
    EXPECT_EQ(named.out.rfind("From Tokyo (", 0), 0u) << named.out;
    EXPECT_EQ(elsewhere.out.find("Tokyo"), std::string::npos) << elsewhere.out;
}

// Which band each cell of a saved map shows, over a blank world picture: the
// count of lit pixels tells the sprite (solid, quarter or eighth dots, four dots).
std::vector<int> bandsOfSavedMap(const std::string& file, int mode) {
    // The picture is loaded into a console of its own, so nothing left on the generator's screen
    // can affect the count.
    HeadlessFrontEnd front;
    Console con(front);
    // The mode is set before the load and must be the one the map was drawn in, since the pixel
    // positions below depend on it.
    graphicsMode(con, mode);
    EXPECT_EQ(loadScreenImage(con, file), LoadOutcome::Loaded);
    std::vector<int> bands;
    // A cell is 8 pixels wide in mode 1 and 16 in mode 2, and 8 high in both.
    const int width = mode == 1 ? 8 : 16;
    // Rows 20 to 164 by 8 are 19, and columns 12 to 620 by 16 are 39, which makes 741 cells. They
    // are stored row by row, the order in which the grid command lists them.
    for (int y = 20; y <= 164; y += 8) {
        for (int x = 12; x <= 620; x += 16) {
            // x and y are in mode 2 pixels, so mode 1 halves x. The first cell, 12,20, has its top
            // left corner at 3,16 in mode 1 and at 9,16 in mode 2.
            int px = mode == 1 ? x / 2 - 3 : x - 3, py = y - 4, lit = 0;
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < width; ++c) lit += pixelAt(con, px + c, py + r) != 0;
            // A solid cell has 64 lit pixels in mode 1 and 128 in mode 2. Sixteen lit pixels are a
            // quarter of the first and an eighth of the second, so one count serves both modes.
            // Any other count becomes -1 and is reported with its cell.
            int band = lit == 0 ? 0 : lit == 4 ? 1 : lit == 16 ? 2 : lit == 8 * width ? 3 : -1;
            EXPECT_NE(band, -1) << "cell at " << x << "," << y << " has " << lit << " lit pixels";
            bands.push_back(band);
        }
    }
    return bands;
}

// Three results are set against each other for every cell: the grid's CSV, the model's own figure
// and the band read back from the pixels of a map the generator drew. It is done in both graphics
// modes because their sprites differ.
TEST(PredictGrid, BandsAreTheCellsOfTheGeneratorsMap) {
    for (int mode : {1, 2}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        TempDir dir;
        // An all-zero page leaves the sprites as the only source of lit pixels. A real world
        // picture would spoil the counts in bandsOfSavedMap.
        std::string blank = testing::screenImageFile(std::vector<std::uint8_t>(16384, 0));
        dir.write("WORLD1.PIC", blank);
        dir.write("WORLD2.PIC", blank);
        // The cutoffs 10, 17 and 24 were given with this flux and hour so that all four bands
        // occur; the check on the number of bands seen fails if changed inputs lose one.
        const Settings s = testSettings({.displayMode = static_cast<float>(mode),
                                         .utcOffset = -5,
                                         .latitude = 42.4f,
                                         .longitude = 71.1f,
                                         .cutoff1 = 10,
                                         .cutoff2 = 17,
                                         .cutoff3 = 24,
                                         .solarFlux = 150});
        ASSERT_TRUE(saveSettings(s));

        // Local 21:00 at UTC - 5 is 02:00 UTC the next morning.
        HeadlessFrontEnd front;
        Console con(front);
        BandSprites sprites = buildBandSprites(con, s);
        // From and to are equal for flux, date and hour, so the run draws a single map. The hour
        // is local time, as it is for the tool's --time.
        const MapRun run{.fluxFrom = 150,
                         .fluxTo = 150,
                         .monthFrom = 6,
                         .dayFrom = 21,
                         .monthTo = 6,
                         .dayTo = 21,
                         .hourFrom = hhmmToHours(2100),
                         .hourTo = hhmmToHours(2100),
                         .saveName = "GRID.MAP"};
        ASSERT_EQ(generateMaps(con, s, sprites, run).end, RunEnd::Completed);
        std::vector<int> mapBands = bandsOfSavedMap("GRID.MAP", mode);

        ToolRun grid = runTool("tarvel-predict",
                               "grid --settings TARVELII.DAT --date 06/21 --time 2100", dir.path());
        ASSERT_EQ(grid.status, 0) << grid.err;
        auto rows = csvRows(grid.out);
        // One header line and 19 x 39 = 741 cells.
        ASSERT_EQ(rows.size(), 742u);
        EXPECT_EQ(rows[0], (std::vector<std::string>{"y", "x", "lat", "lon_west", "lon_east", "mhz",
                                                     "band", "home"}));
        std::set<int> seen;
        int homes = 0;
        for (std::size_t i = 0; i < 741; ++i) {
            const auto& r = rows[i + 1];
            ASSERT_EQ(r.size(), 8u);
            int y = std::atoi(r[0].c_str()), x = std::atoi(r[1].c_str());
            // Index 40, for example, is row 1 and column 1: y = 20 + 8 = 28 and x = 12 + 16 = 28.
            EXPECT_EQ(y, 20 + static_cast<int>(i / 39) * 8);
            EXPECT_EQ(x, 12 + static_cast<int>(i % 39) * 16);
            EXPECT_EQ(asFloat(r[2]), rowToLatitude(static_cast<float>(y)));
            EXPECT_EQ(asFloat(r[3]), columnToLongitude(static_cast<float>(x)));
            EXPECT_EQ(asFloat(r[4]), -columnToLongitude(static_cast<float>(x)));
            // The hour is the UTC one, 2, while the day number stays that of the date given, 6/21,
            // although UTC has already passed midnight.
            float f = predictFrequency(42.4f * degreesToRadians, 71.1f * degreesToRadians,
                                       rowToLatitude(static_cast<float>(y)) * degreesToRadians,
                                       columnToLongitude(static_cast<float>(x)) * degreesToRadians,
                                       fluxToSunspot(150), dateToDayNumber(6, 21), 2.0f, "MUF");
            // The user's own cell (Boston's, 43.7 N 75.3 W) has no figure.
            const bool home = y == 92 && x == 188;
            EXPECT_EQ(r[7], home ? "true" : "false") << "cell " << x << "," << y;
            homes += home;
            if (home)
                EXPECT_EQ(r[5], "");
            else
                EXPECT_NEAR(asFloat(r[5]), f, 0.002f) << "cell " << x << "," << y;  // the lanes
            int band = std::atoi(r[6].c_str());
            // This runs for the home cell as well: it has no frequency in the CSV, but its band
            // must still agree with the map.
            EXPECT_EQ(band, mapBands[i]) << "cell " << x << "," << y << " at " << r[5] << " MHz";
            seen.insert(band);
        }
        // If every cell fell in one band, the comparison above would prove little.
        EXPECT_EQ(seen.size(), 4u) << "the inputs should give every band somewhere";
        // Counted apart from the check by position, so a second marked cell cannot go unnoticed.
        EXPECT_EQ(homes, 1);

        // The map command draws the same map, byte for byte.
        ToolRun map =
            runTool("tarvel-predict",
                    "map --settings TARVELII.DAT --date 06/21 --time 2100 -o TOOL.MAP", dir.path());
        ASSERT_EQ(map.status, 0) << map.err;
        // The sprites, the picture and the file format are all covered by this, not only the
        // bands.
        EXPECT_EQ(dir.read("TOOL.MAP"), dir.read("GRID.MAP"));
    }
}

// Covers a time movie made without a settings file, written where a longer movie of the same name
// has left frames behind.
TEST(PredictMap, TimeMovieFramesReplaceAnOlderMovie) {
    TempDir dir;
    std::string blank = testing::screenImageFile(std::vector<std::uint8_t>(16384, 0));
    // Only the mode 2 picture is supplied, so the run succeeds only if --mode 2 selects it.
    dir.write("WORLD2.PIC", blank);
    dir.write("T.4", "older frame");
    dir.write("T.5", "older frame");
    // With no step given, 0000 to 0300 is four frames an hour apart: T.MOV holds the first, and
    // T.1 to T.3 the rest.
    ToolRun run = runTool("tarvel-predict",
                          "map --from 42,71 --flux 120 --date 3/1 --time 0000 --until 0300 "
                          "--kind MUF --cutoffs 7,14,21 --mode 2 -o T.MOV",
                          dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    // The whole folder is compared, so the older T.4 and T.5 must be gone and no working file may
    // remain.
    EXPECT_EQ(testing::fileNames(dir.path()),
              (std::set<std::string>{"WORLD2.PIC", "T.MOV", "T.1", "T.2", "T.3"}));
    // 16391 bytes is the size of a screen image file: the 16384 bytes of the page and 7 more.
    EXPECT_EQ(dir.read("T.3").size(), 16391u);
    // A movie that repeated one hour would pass the checks on names and size, so the first and
    // last frames have to differ.
    EXPECT_NE(dir.read("T.MOV"), dir.read("T.3"));
}

// The frames of one run drawn by the program's generator, saved as BASE.MOV,
// BASE.1, ...; gives their number.
int generatorFrames(const Settings& s, MapRun run, const std::string& base) {
    HeadlessFrontEnd front;
    Console con(front);
    BandSprites sprites = buildBandSprites(con, s);
    // The run was passed by value, so setting the name leaves the caller's case as it was.
    run.saveName = base + ".MOV";
    RunResult result = generateMaps(con, s, sprites, run);
    EXPECT_EQ(result.end, RunEnd::Completed);
    // The .MOV file is counted too: a result of 3 means BASE.MOV, BASE.1 and BASE.2.
    return result.framesSaved;
}

// Each option string is paired with the run it should turn into. The generator draws that run as
// REF, the tool draws M from the options, and the two movies are compared file by file.
TEST(PredictMap, DateAndFluxMoviesAreTheGeneratorsFrames) {
    struct Case {
        std::string options;
        MapRun run;  // as the program's movie screen hands it to the generator
        int mode;
    };
    // The hour 21.5 is --time 2130, in hours with a decimal fraction. The flux is the same at both
    // ends, so only the date moves.
    const MapRun date{.fluxFrom = 120,
                      .fluxTo = 120,
                      .monthFrom = 1,
                      .dayFrom = 15,
                      .monthTo = 3,
                      .dayTo = 1,
                      .dayStep = 20,
                      .hourFrom = 21.5f,
                      .hourTo = 21.5f};
    // The date and hour stand still here while the flux goes from 75 to 225 in steps of 25.
    const MapRun flux{.fluxFrom = 75,
                      .fluxTo = 225,
                      .fluxStep = 25,
                      .monthFrom = 7,
                      .dayFrom = 4,
                      .monthTo = 7,
                      .dayTo = 4,
                      .hourFrom = 6,
                      .hourTo = 6};
    // Keeps the step of 25, and its options leave out --step-flux, so this case fixes the tool's
    // default. The fluxes up to 130 are 75, 100 and 125.
    MapRun fluxDefaultStep = flux;
    fluxDefaultStep.fluxTo = 130;
    MapRun dateDefaultStep = date;
    // Its options have no --step-days, so the 30 here is the default the tool has to use.
    dateDefaultStep.monthTo = 4, dateDefaultStep.dayTo = 20, dateDefaultStep.dayStep = 30;
    const Case cases[] = {
        {"--flux 120 --date 01/15 --time 2130 --until-date 03/01 --step-days 20", date, 1},
        {"--flux 120 --date 01/15 --time 2130 --until-date 04/20", dateDefaultStep, 2},
        {"--flux 75 --date 07/04 --time 0600 --until-flux 225 --step-flux 25", flux, 2},
        {"--flux 75 --date 07/04 --time 0600 --until-flux 130", fluxDefaultStep, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        // A new folder for each case keeps one movie's frames from being taken for another's.
        TempDir dir;
        // Patterned pictures, unlike blank ones, would reveal a frame drawn over the wrong
        // background, and each mode gets its own pattern.
        dir.write("WORLD1.PIC", testing::screenImageFile(testing::patternPage(1)));
        dir.write("WORLD2.PIC", testing::screenImageFile(testing::patternPage(2)));
        const Settings s = testSettings({.displayMode = static_cast<float>(c.mode),
                                         .utcOffset = -5,
                                         .location = "Boston",
                                         .latitude = 42.4f,
                                         .longitude = 71.1f,
                                         .cutoff1 = 9});
        ASSERT_TRUE(saveSettings(s));
        const int frames = generatorFrames(s, c.run, "REF");
        // With at least three frames the step counts for something: a movie of only its two ends
        // could match by accident.
        ASSERT_GE(frames, 3);
        // An older, longer movie of the same name loses its extra frames.
        for (int k = frames; k < frames + 2; ++k) dir.write("M." + std::to_string(k), "older");

        ToolRun run = runTool("tarvel-predict",
                              "map --settings TARVELII.DAT " + c.options + " -o M.MOV", dir.path());
        ASSERT_EQ(run.status, 0) << run.err;
        // The whole of stderr is compared, so a successful movie reports its frame count there and
        // says nothing else.
        EXPECT_EQ(run.err,
                  "tarvel-predict: " + std::to_string(frames) + " frames written to 'M.MOV'\n");
        EXPECT_EQ(dir.read("M.MOV"), dir.read("REF.MOV"));
        // Frames that were all alike would match the reference without showing that the date or
        // flux moves.
        EXPECT_NE(dir.read("M.MOV"), dir.read("M.1"));
        for (int k = 1; k < frames; ++k)
            EXPECT_EQ(dir.read("M." + std::to_string(k)), dir.read("REF." + std::to_string(k)))
                << "frame " << k;
        // These are the two files planted before the run, the first numbers past the new movie's
        // last frame.
        EXPECT_FALSE(dir.exists("M." + std::to_string(frames)));
        EXPECT_FALSE(dir.exists("M." + std::to_string(frames + 1)));
    }
}

// Both formats are made from the same inputs and compared as text, so even the number of digits
// must agree.
TEST(PredictGrid, JsonCarriesTheSameCellsAsCsv) {
    TempDir dir;
    // The kind is given in lower case on purpose; the JSON is expected to name it in capitals.
    const std::string inputs =
        "grid --from 10,-20 --flux 200 --date 1/31 --time 0730 --kind fot --cutoffs 5,9,15";
    ToolRun csv = runTool("tarvel-predict", inputs, dir.path());
    ToolRun json = runTool("tarvel-predict", inputs + " --json", dir.path());
    ASSERT_EQ(csv.status, 0) << csv.err;
    ASSERT_EQ(json.status, 0) << json.err;
    auto rows = csvRows(csv.out);
    // The groups follow the order of the CSV columns, so group k + 1 belongs to field k. The
    // frequency may be null, which stands for the empty CSV field of the home cell.
    std::regex cell(
        R"re(\{"y": (\d+), "x": (\d+), "latitude": ([-0-9.e]+), "longitudeWest": ([-0-9.e]+), "longitudeEast": ([-0-9.e]+), "mhz": ([-0-9.]+|null), "band": (\d), "home": (true|false)\})re");
    // Starts at 1 to step over the CSV header.
    std::size_t i = 1;
    for (auto it = std::sregex_iterator(json.out.begin(), json.out.end(), cell);
         it != std::sregex_iterator(); ++it, ++i) {
        // Guards the index into rows if the JSON has more cells than the CSV.
        ASSERT_LT(i, rows.size());
        for (std::size_t k = 0; k < 8; ++k)
            EXPECT_EQ((*it)[k + 1].str() == "null" ? "" : (*it)[k + 1].str(), rows[i][k])
                << "row " << i;
    }
    // The count began at 1, so 742 means 741 cells matched. A cell the pattern did not recognise
    // would leave it short.
    EXPECT_EQ(i, 742u);
    EXPECT_NE(json.out.find("\"kind\": \"FOT\""), std::string::npos);
    EXPECT_NE(json.out.find("\"cutoffs\": [5, 9, 15]"), std::string::npos);
}

// All the cases share one folder, which works because none of them may add or remove a file.
// Status 2 stands for a command that cannot be carried out as given, status 1 for a file that
// cannot be found, read as its kind or written.
TEST(PredictErrors, EachBadInputIsNamedWithItsStatusAndNothingIsWritten) {
    TempDir dir;
    dir.write("SHORT.DAT", "only\r\nthree\r\nlines\r\n");
    std::filesystem::create_directory("long");
    // Two bytes too long, which gives the 16393 that the message for this picture quotes.
    dir.write("long/WORLD1.PIC", std::string(kScreenImageFileBytes + 2, '\0'));
    // The first cutoff lies above the second. The third is left to testSettings and appears as 21
    // in the expected message.
    Settings s = testSettings({.cutoff1 = 14, .cutoff2 = 7, .solarFlux = 150});
    ASSERT_TRUE(saveSettings(s));
    // saveSettings uses the same name each time, so this file must be moved away before the
    // corrected one is saved.
    std::filesystem::rename("TARVELII.DAT", "BADCUT.DAT");
    s.cutoff1 = 7;
    s.cutoff2 = 14;
    ASSERT_TRUE(saveSettings(s));
    // Named, so that no settings file is found without --settings.
    std::filesystem::rename("TARVELII.DAT", "GOOD.DAT");
    const std::string ok = " --from 42,71 --to 51,0 --date 6/21 --flux 150";
    // The shared beginnings each lack something: grid has no --cutoffs, map no -o and path no
    // --to. A case adds the missing part, usually with the fault it is about, so that the
    // complaint is not about a missing option.
    const std::string grid = "grid --from 42,71 --date 6/21 --flux 150 --time 1200 --kind MUF";
    const std::string map = "map --settings GOOD.DAT --date 6/21 --time 1200";
    const std::string path = "path --from 42,71 --date 6/21 --flux 150";
    struct Case {
        std::string args;
        int status;
        // Looked for anywhere in stderr. Where the text ends in a newline, nothing may follow it
        // on that line, such as a further missing option.
        std::string message;
    } cases[] = {
        {"", 2, "usage: tarvel-predict path"},
        {"forecast", 2, "unknown command 'forecast'"},
        {"path --to 51,0 --date 6/21 --flux 150", 2, "missing --from PLACE (or --settings FILE)"},
        {"path --from 42,71 --date 6/21 --flux 150", 2, "missing --to PLACE\n"},
        {"path", 2,
         "missing --to PLACE, --from PLACE and --flux F (or --settings FILE for --from, --flux)"},
        {"grid --date 6/21", 2,
         "missing --time HHMM, --from PLACE, --flux F, --kind HPF|MUF|FOT and --cutoffs A,B,C "
         "(or --settings FILE for --from, --flux, --kind, --cutoffs)"},
        {"map --settings GOOD.DAT --time 1200", 2, "missing --date MM/DD and -o NAME.MAP\n"},
        {"map --settings GOOD.DAT --time 1200 --until-flux 200", 2,
         "missing --date MM/DD and -o NAME.MOV\n"},
        {"path" + ok + " --bogus", 2, "unknown option '--bogus'"},
        {"path --from 42,71 --to 51,0 --date 6/21 --flux 40", 2,
         "--flux: '40' is out of range (65 to 999)"},
        {"path --from 42,71 --to 51,0 --date 2/30 --flux 150", 2,
         "--date: '2/30' has no such day in its month"},
        {"path --from 95,71 --to 51,0 --date 6/21 --flux 150", 2,
         "--from: '95,71' has a latitude outside -90 to 90"},
        {"path" + ok + " --step 0", 2, "--step: '0' is out of range"},
        {"path" + ok + " --flux 100", 2, "--flux given more than once"},
        {"path" + ok + " --cutoffs 7,14,21", 2, "--cutoffs does not apply to path"},
        {"path" + ok + " --csv --json", 2, "--csv and --json cannot be used together"},
        {grid + " --cutoffs 7,14,21 --json --geojson", 2,
         "--json and --geojson cannot be used together"},
        {path + " --to 1,1 --geojson", 2, "--geojson does not apply to path"},
        {"path" + ok + " -o", 2, "-o needs a value"},
        {"grid --from 42,71 --date 6/21 --flux 150 --time 2460 --kind MUF --cutoffs 7,14,21", 2,
         "--time: '2460' is not a time of day"},
        {"grid --from 42,71 --date 6/21 --flux 150 --time 1200 --kind LUF --cutoffs 7,14,21", 2,
         "--kind: 'LUF' is not HPF, MUF or FOT"},
        {"grid --from 42,71 --date 6/21 --flux 150 --time 1200 --kind MUF", 2,
         "missing --cutoffs A,B,C"},
        {"path --settings NOSUCH.DAT --to 51,0 --date 6/21", 1,
         "settings file 'NOSUCH.DAT' not found"},
        {"path --settings SHORT.DAT --to 51,0 --date 6/21", 1,
         "'SHORT.DAT' is not a settings file"},
        {"path" + ok + " -o no/such/dir/table.txt", 1, "cannot write 'no/such/dir/table.txt'"},
        {"map --from 42,71 --date 6/21 --flux 150 --time 1200 --kind MUF --cutoffs 7,14,21", 2,
         "missing -o NAME.MAP"},
        {"map --from 42,71 --date 6/21 --flux 150 --time 1200 --kind MUF --cutoffs 7,14,21 "
         "--until 1400 -o X.MAP",
         2, "-o: a movie is saved as NAME.MOV"},
        {"map --from 42,71 --date 6/21 --flux 150 --time 1200 --kind MUF --cutoffs 7,14,21 "
         "-o X.MAP",
         1, "'./WORLD1.PIC' not found"},
        {"map --from 42,71 --date 6/21 --flux 150 --time 1200 --kind MUF --cutoffs 7,14,21 "
         "--pictures long -o X.MAP",
         1, "'long/WORLD1.PIC' is not a screen image: 16393 bytes, where a screen image has 16391"},
        {grid + " --cutoffs 14,7,21", 2,
         "--cutoffs: '14,7,21' does not increase: the 1st, 2nd and 3rd cutoff frequencies must "
         "increase in frequency"},
        {grid + " --cutoffs 7,14,14", 2, "--cutoffs: '7,14,14' does not increase"},
        {grid + " --cutoffs 7,14,120", 2, "--cutoffs: '7,14,120' has a cutoff outside 0 to 99"},
        {"grid --settings BADCUT.DAT --date 6/21 --time 1200", 2,
         "the settings file's cutoffs 14, 7, 21 do not increase; give --cutoffs"},
        {path + " --to 91N,0E", 2, "--to: '91N,0E' has a latitude above 90"},
        {path + " --to 10N,181W", 2, "--to: '10N,181W' has a longitude above 180"},
        {path + " --to -10N,5W", 2, "--to: '-10N,5W' is not LAT,LON"},
        {path + " --to 'N +10,E5'", 2, "--to: 'N +10,E5' is not LAT,LON"},
        {path + " --to 10N,5", 2, "--to: '10N,5' has a hemisphere letter on one number only"},
        {path + " --to 10N,5S", 2, "--to: '10N,5S' needs one of N or S and one of E or W"},
        {path + " --to 10W,5E", 2, "--to: '10W,5E' needs one of N or S and one of E or W"},
        {path + " --to 1,2,3", 2, "--to: '1,2,3' is not LAT,LON"},
        {path + " --to 12.5", 2, "--to: '12.5' is not LAT,LON"},
        {path + " --to SS00", 2, "--to: 'SS00' is not a Maidenhead locator"},
        {path + " --to FN4", 2, "--to: 'FN4' is not a Maidenhead locator"},
        {path + " --to FN42l", 2, "--to: 'FN42l' is not a Maidenhead locator"},
        {path + " --to FN42yy", 2, "--to: 'FN42yy' is not a Maidenhead locator"},
        {"path --from 42,181 --to 1,1 --date 6/21 --flux 150", 2,
         "--from: '42,181' has a longitude outside -180 to 180"},
        {map + " --until 1400 --until-flux 200 -o X.MOV", 2,
         "only one of --until, --until-date and --until-flux can be used"},
        {map + " --step-days 7 -o X.MOV", 2, "--step-days needs --until-date (a date movie)"},
        {map + " --step-flux 10 -o X.MOV", 2, "--step-flux needs --until-flux (a flux movie)"},
        {map + " --until-date 6/30 --step-days 0 -o X.MOV", 2,
         "--step-days: '0' is out of range (1 to 999)"},
        {map + " --until-date 6/30 -o X.MAP", 2, "-o: a movie is saved as NAME.MOV"},
        {map + " --until-date 01/05 -o X.MOV", 2, "--until-date: '01/05' is before --date 06/21"},
        {map + " --until 1100 -o X.MOV", 2, "--until: '1100' is before --time 1200; a time movie"},
        {map + " --flux 150 --until-flux 100 -o X.MOV", 2,
         "--until-flux: '100' is below the flux 150"},
    };
    // Taken after the input files are in place, so they are part of what must stay unchanged.
    const auto before = testing::fileNames(dir.path());
    for (const Case& c : cases) {
        ToolRun run = runTool("tarvel-predict", c.args, dir.path());
        EXPECT_EQ(run.status, c.status) << c.args;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << "\n" << run.err;
        // Errors go to stderr alone, so output sent to a file or another program never holds a
        // message in place of data.
        EXPECT_EQ(run.out, "") << c.args;
        EXPECT_EQ(testing::fileNames(dir.path()), before) << c.args;
    }
}

// The same command runs with and without -o, and the file must hold exactly what would have gone
// to stdout.
TEST(PredictOutput, WritesTheFileOnlyWhenAsked) {
    TempDir dir;
    const std::string args = "path --from 42,71 --to 51,0 --date 6/21 --flux 150 --csv";
    ToolRun toStdout = runTool("tarvel-predict", args, dir.path());
    ToolRun toFile = runTool("tarvel-predict", args + " -o table.csv", dir.path());
    ASSERT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_EQ(toFile.out, "");
    EXPECT_EQ(dir.read("table.csv"), toStdout.out);
    // The only file is the one named, so the run without -o wrote nothing to the folder either.
    EXPECT_EQ(testing::fileNames(dir.path()), (std::set<std::string>{"table.csv"}));
}

}  // namespace
}  // namespace tarvel

namespace tarvel {
namespace {

// Over the pole, both bearings are north: 0, never 360 nor a rounding error
// in exponent notation.
TEST(PredictPath, BearingsStayWithinAFullTurnWithoutExponents) {
    TempDir dir;
    // Both places are 0.01 degrees from the pole on opposite meridians, so the shortest way runs
    // over it and leaves each end due north. There a tiny rounding error could show as nearly 360
    // or as something like 1e-06.
    const std::string args = "path --from 89.99,0 --to 89.99,180 --date 06/21 --flux 100";
    ToolRun text = runTool("tarvel-predict", args, dir.path());
    ToolRun json = runTool("tarvel-predict", args + " --json", dir.path());
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("bearing 0.0 degrees (back 0.0)"), std::string::npos) << text.out;
    // The comma right after each 0 rules out further digits, and the line break and indent fix the
    // order of the two members.
    EXPECT_NE(json.out.find("\"bearing\": 0,\n  \"backBearing\": 0,"), std::string::npos)
        << json.out;
    // Searches the whole JSON for a digit, an e or E, an optional sign and a digit, so an exponent
    // in any figure fails, not only in the bearings.
    EXPECT_FALSE(std::regex_search(json.out, std::regex("[0-9][eE][-+]?[0-9]"))) << json.out;
}

}  // namespace
}  // namespace tarvel

namespace tarvel {
namespace {

// Without --settings the program's own file is read: -C DIR's, else the
// current folder's, else the user's folder's.
TEST(PredictSettings, TheProgramsSettingsFileIsFoundWithoutBeingNamed) {
    TempDir dir;
    // Saves the settings under their usual name in the current folder and then moves them to the
    // folder asked for. The flux differs for each place, so the flux in a table's heading tells
    // which file was read.
    auto settingsAt = [](const std::filesystem::path& folder, float flux) {
        const Settings s =
            testSettings({.latitude = 35.5f, .longitude = -139.75f, .solarFlux = flux});
        ASSERT_TRUE(saveSettings(s));
        std::filesystem::create_directories(folder);
        std::filesystem::rename("TARVELII.DAT", folder / "TARVELII.DAT");
    };
    const std::string args = "path --to 51.5,0.1 --date 3/15";
    // Run before any settings file exists, to show that the search then ends in the ordinary
    // message about missing options.
    ToolRun none = runTool("tarvel-predict", args, dir.path());
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("missing --from PLACE and --flux F"), std::string::npos) << none.err;
    EXPECT_EQ(testing::fileNames(dir.path()), std::set<std::string>{})
        << "no user's folder made with nothing to put in it";

    // The folder the tool takes for the user's own lies inside the temporary one, so real settings
    // play no part.
    settingsAt(dir.path() / ".local/share/tarvel2", 101);
    settingsAt(dir.path() / "other", 102);
    struct Case {
        std::string options;
        std::string flux;
    } cases[] = {{"", "101"}, {"-C other", "102"}, {"--folder other", "102"}};
    for (const Case& c : cases) {
        ToolRun run = runTool("tarvel-predict", args + " " + c.options, dir.path());
        EXPECT_EQ(run.status, 0) << c.options << run.err;
        // The space after the number stops 101 from matching the start of a longer figure.
        EXPECT_NE(run.out.find("solar flux " + c.flux + " "), std::string::npos) << c.options;
    }
    // Added only after the cases above, because it hides the user's file: the heading must now
    // show 103 while the file with 101 is still there.
    settingsAt(dir.path(), 103);
    ToolRun here = runTool("tarvel-predict", args, dir.path());
    EXPECT_NE(here.out.find("solar flux 103 "), std::string::npos) << here.out;

    // Refused even though both options lead to the same file here.
    ToolRun both =
        runTool("tarvel-predict", args + " -C other --settings other/TARVELII.DAT", dir.path());
    EXPECT_EQ(both.status, 2);
    EXPECT_NE(both.err.find("--settings and -C cannot be used together"), std::string::npos);
    // The folder .local exists but holds no settings file directly. A folder that was named is the
    // only one searched: the files with 103 and 101 could both be found otherwise, yet the run
    // fails with status 1.
    ToolRun missing = runTool("tarvel-predict", args + " -C .local", dir.path());
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("'.local/TARVELII.DAT' not found"), std::string::npos)
        << missing.err;
}

}  // namespace
}  // namespace tarvel
