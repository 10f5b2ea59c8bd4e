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
#include "frontends/headless/temp_dir.h"
#include "model/conversions.h"
#include "model/prediction.h"
#include "render/band_sprites.h"
#include "render/map_generator.h"
#include "render/screen_image.h"
#include "settings/settings_file.h"
#include "tools_testing.h"

namespace tarvel {
namespace {

using testing::runTool;
using testing::ToolRun;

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

float asFloat(const std::string& text) {
    return std::strtof(text.c_str(), nullptr);
}

struct Path {
    float lat1, lon1, lat2, lon2;
};

float predictPath(const Path& p, float flux, int month, int day, float utc, const char* kind) {
    return predictFrequency(
        p.lat1 * degreesToRadians, p.lon1 * degreesToRadians, p.lat2 * degreesToRadians,
        p.lon2 * degreesToRadians, fluxToSunspot(flux),
        dateToDayNumber(static_cast<float>(month), static_cast<float>(day)), utc, kind);
}

TEST(PredictPath, CsvRowsAreTheModelsFiguresHourByHour) {
    TempDir dir;
    const Path boston{42.4f, 71.1f, -33.9f, -151.2f};
    ToolRun run = runTool("tarvel-predict",
                          "path --from 42.4,71.1 --to -33.9,-151.2 --date 12/01 --flux 150 "
                          "--utc-offset -5 --csv",
                          dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    auto rows = csvRows(run.out);
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"utc", "local", "utc_hours", "hpf_mhz", "muf_mhz",
                                                 "fot_mhz"}));
    for (int h = 0; h < 24; ++h) {
        const auto& r = rows[static_cast<std::size_t>(h + 1)];
        ASSERT_EQ(r.size(), 6u);
        char utc[8], local[8];
        std::snprintf(utc, sizeof utc, "%02d:00", h);
        std::snprintf(local, sizeof local, "%02d:00", (h + 19) % 24);
        EXPECT_EQ(r[0], utc);
        EXPECT_EQ(r[1], local);
        const float t = static_cast<float>(h);
        EXPECT_EQ(asFloat(r[3]), predictPath(boston, 150, 12, 1, t, "HPF")) << "hour " << h;
        EXPECT_EQ(asFloat(r[4]), predictPath(boston, 150, 12, 1, t, "MUF")) << "hour " << h;
        EXPECT_EQ(asFloat(r[5]), predictPath(boston, 150, 12, 1, t, "FOT")) << "hour " << h;
    }
}

TEST(PredictPath, SettingsFileSuppliesLocationFluxAndOffset) {
    TempDir dir;
    Settings s;
    s.latitude = 35.5f;
    s.longitude = -139.75f;  // east of Greenwich
    s.utcOffset = 9;
    s.solarFlux = 88;
    ASSERT_TRUE(saveSettings(s));
    const Path tokyo{35.5f, -139.75f, 51.5f, 0.1f};

    // JSON with a step that does not divide a day evenly: 0, 2.5, ..., 22.5.
    ToolRun json = runTool(
        "tarvel-predict",
        "path --settings TARVELII.DAT --to 51.5,0.1 --date 3/15 --step 2.5 --json", dir.path());
    ASSERT_EQ(json.status, 0) << json.err;
    std::regex row(
        R"re(\{"utc": "([0-9:]+)", "local": "([0-9:]+)", "utcHours": ([-0-9.e]+), "hpf": ([-0-9.e]+), "muf": ([-0-9.e]+), "fot": ([-0-9.e]+)\})re");
    std::vector<std::smatch> found;
    for (auto it = std::sregex_iterator(json.out.begin(), json.out.end(), row);
         it != std::sregex_iterator(); ++it)
        found.push_back(*it);
    ASSERT_EQ(found.size(), 10u);
    for (std::size_t i = 0; i < found.size(); ++i) {
        float utc = static_cast<float>(i) * 2.5f;
        EXPECT_EQ(asFloat(found[i][3]), utc);
        EXPECT_EQ(asFloat(found[i][5]), predictPath(tokyo, 88, 3, 15, utc, "MUF")) << i;
    }
    EXPECT_EQ(found[1][1].str(), "02:30");
    EXPECT_EQ(found[1][2].str(), "11:30");
    EXPECT_EQ(found[6][2].str(), "00:00");  // 15:00 UTC + 9 wraps to midnight

    // The text table: one fixed-width line per hour, figures to 0.1 MHz.
    ToolRun text = runTool("tarvel-predict",
                           "path --settings TARVELII.DAT --to 51.5,0.1 --date 3/15", dir.path());
    ASSERT_EQ(text.status, 0) << text.err;
    char expected[80];
    std::snprintf(expected, sizeof expected, "07:00  16:00  %6.1f %6.1f %6.1f\n",
                  static_cast<double>(predictPath(tokyo, 88, 3, 15, 7, "HPF")),
                  static_cast<double>(predictPath(tokyo, 88, 3, 15, 7, "MUF")),
                  static_cast<double>(predictPath(tokyo, 88, 3, 15, 7, "FOT")));
    EXPECT_NE(text.out.find(expected), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("  UTC   Local     HPF    MUF    FOT\n"), std::string::npos);
}

// Which band each cell of a saved map shows, over a blank world picture: the
// count of lit pixels tells the sprite (solid, quarter or eighth dots, four dots).
std::vector<int> bandsOfSavedMap(const std::string& file, int mode) {
    HeadlessFrontEnd front;
    Console con(front);
    graphicsMode(con, mode);
    EXPECT_EQ(loadScreenImage(con, file), LoadOutcome::Loaded);
    std::vector<int> bands;
    const int width = mode == 1 ? 8 : 16;
    for (int y = 20; y <= 164; y += 8) {
        for (int x = 12; x <= 620; x += 16) {
            int px = mode == 1 ? x / 2 - 3 : x - 3, py = y - 4, lit = 0;
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < width; ++c) lit += pixelAt(con, px + c, py + r) != 0;
            int band = lit == 0 ? 0 : lit == 4 ? 1 : lit == 16 ? 2 : lit == 8 * width ? 3 : -1;
            EXPECT_NE(band, -1) << "cell at " << x << "," << y << " has " << lit << " lit pixels";
            bands.push_back(band);
        }
    }
    return bands;
}

TEST(PredictGrid, BandsAreTheCellsOfTheGeneratorsMap) {
    for (int mode : {1, 2}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        TempDir dir;
        std::string blank = testing::screenImageFile(std::vector<std::uint8_t>(16384, 0));
        dir.write("WORLD1.PIC", blank);
        dir.write("WORLD2.PIC", blank);
        Settings s;
        s.displayMode = static_cast<float>(mode);
        s.latitude = 42.4f;
        s.longitude = 71.1f;
        s.utcOffset = -5;
        s.cutoff1 = 10;
        s.cutoff2 = 17;
        s.cutoff3 = 24;
        s.chartKind = "MUF";
        s.solarFlux = 150;
        ASSERT_TRUE(saveSettings(s));

        // Local 21:00 at UTC - 5 is 02:00 UTC the next morning.
        HeadlessFrontEnd front;
        Console con(front);
        BandSprites sprites = buildBandSprites(con, s);
        MapRun run;
        run.fluxFrom = run.fluxTo = 150;
        run.monthFrom = run.monthTo = 6;
        run.dayFrom = run.dayTo = 21;
        run.hourFrom = run.hourTo = hhmmToHours(2100);
        run.saveName = "GRID.MAP";
        ASSERT_EQ(generateMaps(con, s, sprites, run).end, RunEnd::Completed);
        std::vector<int> mapBands = bandsOfSavedMap("GRID.MAP", mode);

        ToolRun grid = runTool("tarvel-predict",
                               "grid --settings TARVELII.DAT --date 06/21 --time 2100", dir.path());
        ASSERT_EQ(grid.status, 0) << grid.err;
        auto rows = csvRows(grid.out);
        ASSERT_EQ(rows.size(), 742u);
        EXPECT_EQ(rows[0],
                  (std::vector<std::string>{"y", "x", "latitude", "longitude", "mhz", "band"}));
        std::set<int> seen;
        for (std::size_t i = 0; i < 741; ++i) {
            const auto& r = rows[i + 1];
            ASSERT_EQ(r.size(), 6u);
            int y = std::atoi(r[0].c_str()), x = std::atoi(r[1].c_str());
            EXPECT_EQ(y, 20 + static_cast<int>(i / 39) * 8);
            EXPECT_EQ(x, 12 + static_cast<int>(i % 39) * 16);
            EXPECT_EQ(asFloat(r[2]), rowToLatitude(static_cast<float>(y)));
            EXPECT_EQ(asFloat(r[3]), columnToLongitude(static_cast<float>(x)));
            float f = predictFrequency(42.4f * degreesToRadians, 71.1f * degreesToRadians,
                                       rowToLatitude(static_cast<float>(y)) * degreesToRadians,
                                       columnToLongitude(static_cast<float>(x)) * degreesToRadians,
                                       fluxToSunspot(150), dateToDayNumber(6, 21), 2.0f, "MUF");
            EXPECT_NEAR(asFloat(r[4]), f, 0.002f) << "cell " << x << "," << y;  // the frame's lanes
            int band = std::atoi(r[5].c_str());
            EXPECT_EQ(band, mapBands[i]) << "cell " << x << "," << y << " at " << r[4] << " MHz";
            seen.insert(band);
        }
        EXPECT_EQ(seen.size(), 4u) << "the inputs should give every band somewhere";

        // The map command draws the same map, byte for byte.
        ToolRun map =
            runTool("tarvel-predict",
                    "map --settings TARVELII.DAT --date 06/21 --time 2100 -o TOOL.MAP", dir.path());
        ASSERT_EQ(map.status, 0) << map.err;
        EXPECT_EQ(dir.read("TOOL.MAP"), dir.read("GRID.MAP"));
    }
}

TEST(PredictMap, TimeMovieFramesReplaceAnOlderMovie) {
    TempDir dir;
    std::string blank = testing::screenImageFile(std::vector<std::uint8_t>(16384, 0));
    dir.write("WORLD2.PIC", blank);
    dir.write("T.4", "older frame");
    dir.write("T.5", "older frame");
    ToolRun run = runTool("tarvel-predict",
                          "map --from 42,71 --flux 120 --date 3/1 --time 0000 --until 0300 "
                          "--kind MUF --cutoffs 7,14,21 --mode 2 -o T.MOV",
                          dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(testing::fileNames(dir.path()),
              (std::set<std::string>{"WORLD2.PIC", "T.MOV", "T.1", "T.2", "T.3"}));
    EXPECT_EQ(dir.read("T.3").size(), 16391u);
    EXPECT_NE(dir.read("T.MOV"), dir.read("T.3"));
}

TEST(PredictGrid, JsonCarriesTheSameCellsAsCsv) {
    TempDir dir;
    const std::string inputs =
        "grid --from 10,-20 --flux 200 --date 1/31 --time 0730 --kind fot --cutoffs 5,9,15";
    ToolRun csv = runTool("tarvel-predict", inputs, dir.path());
    ToolRun json = runTool("tarvel-predict", inputs + " --json", dir.path());
    ASSERT_EQ(csv.status, 0) << csv.err;
    ASSERT_EQ(json.status, 0) << json.err;
    auto rows = csvRows(csv.out);
    std::regex cell(
        R"re(\{"y": (\d+), "x": (\d+), "latitude": ([-0-9.e]+), "longitude": ([-0-9.e]+), "mhz": ([-0-9.e]+), "band": (\d)\})re");
    std::size_t i = 1;
    for (auto it = std::sregex_iterator(json.out.begin(), json.out.end(), cell);
         it != std::sregex_iterator(); ++it, ++i) {
        ASSERT_LT(i, rows.size());
        for (std::size_t k = 0; k < 6; ++k)
            EXPECT_EQ((*it)[k + 1].str(), rows[i][k]) << "row " << i;
    }
    EXPECT_EQ(i, 742u);
    EXPECT_NE(json.out.find("\"kind\": \"FOT\""), std::string::npos);
    EXPECT_NE(json.out.find("\"cutoffs\": [5, 9, 15]"), std::string::npos);
}

TEST(PredictErrors, EachBadInputIsNamedWithItsStatusAndNothingIsWritten) {
    TempDir dir;
    dir.write("SHORT.DAT", "only\r\nthree\r\nlines\r\n");
    const std::string ok = " --from 42,71 --to 51,0 --date 6/21 --flux 150";
    struct Case {
        std::string args;
        int status;
        std::string message;
    } cases[] = {
        {"", 2, "usage: tarvel-predict path"},
        {"forecast", 2, "unknown command 'forecast'"},
        {"path --to 51,0 --date 6/21 --flux 150", 2, "missing --from LAT,LON"},
        {"path --from 42,71 --date 6/21 --flux 150", 2, "missing --to LAT,LON"},
        {"path" + ok + " --bogus", 2, "unknown option '--bogus'"},
        {"path --from 42,71 --to 51,0 --date 6/21 --flux 40", 2,
         "--flux: '40' is out of range (65 to 999)"},
        {"path --from 42,71 --to 51,0 --date 2/30 --flux 150", 2,
         "--date: '2/30' has no such day in its month"},
        {"path --from 95,71 --to 51,0 --date 6/21 --flux 150", 2,
         "--from: '95,71' has a latitude outside -90 to 90"},
        {"path" + ok + " --step 0", 2, "--step: '0' is out of range"},
        {"path" + ok + " --flux 100", 2, "--flux given more than once"},
        {"path" + ok + " --time 1200", 2, "--time does not apply to path"},
        {"path" + ok + " --csv --json", 2, "--csv and --json cannot be used together"},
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
    };
    const auto before = testing::fileNames(dir.path());
    for (const Case& c : cases) {
        ToolRun run = runTool("tarvel-predict", c.args, dir.path());
        EXPECT_EQ(run.status, c.status) << c.args;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << "\n" << run.err;
        EXPECT_EQ(run.out, "") << c.args;
        EXPECT_EQ(testing::fileNames(dir.path()), before) << c.args;
    }
}

TEST(PredictOutput, WritesTheFileOnlyWhenAsked) {
    TempDir dir;
    const std::string args = "path --from 42,71 --to 51,0 --date 6/21 --flux 150 --csv";
    ToolRun toStdout = runTool("tarvel-predict", args, dir.path());
    ToolRun toFile = runTool("tarvel-predict", args + " -o table.csv", dir.path());
    ASSERT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_EQ(toFile.out, "");
    EXPECT_EQ(dir.read("table.csv"), toStdout.out);
    EXPECT_EQ(testing::fileNames(dir.path()), (std::set<std::string>{"table.csv"}));
}

}  // namespace
}  // namespace tarvel
