// Band marks, the path from now and the openings of one band: marks against
// the path's own figures at the band edges, the openings grid against path
// for the same places, the whole map's share against grid, and the clock the
// tools read taken from --now.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tools/companion/locator.h"
#include "tools/companion/number_format.h"
#include "tools/companion/positions.h"
#include "tools_testing.h"

namespace tarvel {
namespace {

using testing::runTool;
using testing::ToolRun;

using Rows = std::vector<std::vector<std::string>>;

// Quote characters only switch the state and are dropped, so "a,b",c gives the two fields a,b and
// c. An empty line still gives a row of one empty field, and a final newline adds no row. Empty
// text gives no rows at all.
Rows csvRows(const std::string& text) {
    Rows rows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Fields split at commas outside double quotes ("a,b" is one field).
        std::vector<std::string> fields(1);
        // Reset on each line, so a quoted field has to end on the line where it began.
        bool quoted = false;
        for (char c : line) {
            if (c == '"')
                quoted = !quoted;
            else if (c == ',' && !quoted)
                fields.emplace_back();
            else
                fields.back() += c;
        }
        rows.push_back(fields);
    }
    return rows;
}

// Looks the name up in the header, row 0. With no rows at all, at(0) throws and the test fails
// there.
std::size_t column(const Rows& rows, const std::string& name) {
    for (std::size_t i = 0; i < rows.at(0).size(); ++i)
        if (rows[0][i] == name) return i;
    // ASSERT macros return void and cannot be used in a function with a result, so the miss is
    // recorded without stopping. Callers go on with column 0, and a comparison that fails after
    // this message may only be a consequence of it.
    ADD_FAILURE() << "no column " << name;
    return 0;
}

// Text that does not start with a number gives 0, which counts as closed in the comparisons with a
// band.
float asFloat(const std::string& text) {
    return std::strtof(text.c_str(), nullptr);
}

// Longitude is positive to the west, so 71.1 is 71.10 W. Tests append to these options, so an
// option already in here must not be added again: the tool refuses some repeated ones.
const std::string kBoston = "--from 42.4,71.1 --flux 150 --date 12/25";

// Open means strictly below the figure. The first run finds the 06:00 figure of the kind, and a
// second run takes that figure itself as a band, so the equal case is tested and not just values
// on either side.
TEST(PathBands, AreOpenOnlyBelowTheFigureOfTheChosenKind) {
    TempDir dir;
    for (const char* kind : {"HPF", "MUF", "FOT"}) {
        const std::string path = "path " + kBoston + " --to JO01 --csv --kind " + kind;
        ToolRun base = runTool("tarvel-predict", path, dir.path());
        ASSERT_EQ(base.status, 0) << base.err;
        Rows rows = csvRows(base.out);
        // kind is a const char*, so it is compared through std::string; a plain == would compare
        // addresses. HPF becomes the column hpf_mhz.
        std::string figureColumn = std::string(kind == std::string("HPF")   ? "hpf"
                                               : kind == std::string("MUF") ? "muf"
                                                                            : "fot") +
                                   "_mhz";
        // Bands exactly at row 6's figure and one step of a float below it.
        const float figure = asFloat(rows.at(7).at(column(rows, figureColumn)));
        // This text must read back as the very same float, or the band would no longer lie on the
        // boundary. It also has to match the tool's own spelling, since it names the column open_
        // followed by the band.
        const std::string at = tools::exactText(figure);
        // The nearest smaller float, as the figure is positive. No band closer to the limit can be
        // written, so the pair pins the comparison to strict.
        const std::string below = tools::exactText(std::nextafter(figure, 0.0f));
        ToolRun edge = runTool("tarvel-predict", path + " --bands " + at + "," + below, dir.path());
        ASSERT_EQ(edge.status, 0) << edge.err;
        Rows marked = csvRows(edge.out);
        // The header and 24 hours. Row 7 is therefore 06:00, as row 1 is 00:00.
        ASSERT_EQ(marked.size(), 25u);
        EXPECT_EQ(marked[7][column(marked, "open_" + at)], "false") << kind << " at " << at;
        EXPECT_EQ(marked[7][column(marked, "open_" + below)], "true") << kind << " below " << at;
        // The same band is checked at the other hours against each hour's own figure. An hour that
        // happens to have an equal figure must be closed too.
        for (std::size_t r = 1; r < marked.size(); ++r) {
            const float f = asFloat(marked[r][column(marked, figureColumn)]);
            EXPECT_EQ(marked[r][column(marked, "kind")], kind);
            EXPECT_EQ(marked[r][column(marked, "open_" + at)], f > figure ? "true" : "false") << r;
        }
        // The text table marks the same hour under the lower band only.
        ToolRun text = runTool(
            "tarvel-predict",
            "path " + kBoston + " --to JO01 --kind " + kind + " --bands " + at + "," + below,
            dir.path());
        ASSERT_EQ(text.status, 0) << text.err;
        // The leading newline ties the match to the start of a line, so 06:00 in another column is
        // not taken for the row.
        std::size_t row = text.out.find("\n06:00 ");
        ASSERT_NE(row, std::string::npos) << text.out;
        std::string line = text.out.substr(row + 1, text.out.find('\n', row + 1) - row - 1);
        // The bands were given as at, then below, so the last character of the line is the mark of
        // the lower band.
        EXPECT_EQ(line.substr(line.size() - 10), "         *") << line;
    }
}

// The sender's locator is worked out from 42.4 N 71.1 W: 108.9 degrees east of 180 W gives F, 4
// and k, and 132.4 degrees north of the south pole gives N, 2 and j, hence FN42kj.
TEST(PathBands, JsonCarriesEachBandsBooleanAndTheHeadingItsEnds) {
    TempDir dir;
    ToolRun json =
        runTool("tarvel-predict", "path " + kBoston + " --to JO01 --bands 7,50 --hours 2 --json",
                dir.path());
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find("\"fromLocator\": \"FN42kj\""), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"bands\": [7, 50]"), std::string::npos) << json.out;
    // Found anywhere in the output, so one of the two hours with 7 MHz open and 50 MHz closed is
    // enough.
    EXPECT_NE(json.out.find("\"open\": {\"7\": true, \"50\": false}"), std::string::npos)
        << json.out;

    ToolRun text = runTool("tarvel-predict", "path " + kBoston + " --to JO01 --miles", dir.path());
    ASSERT_EQ(text.status, 0) << text.err;
    // JO01 covers 0 to 2 E and 51 to 52 N. A four-character locator stands for its centre, 51.5 N
    // 1 E, written here as -1 because west is positive.
    const tools::PathMeasures m = tools::pathMeasures({42.4f, 71.1f}, {51.5f, -1.0f});
    // Both figures are rounded from the unrounded distance, so the miles do not carry the rounding
    // of the kilometres.
    const std::string distance = tools::fixedText(static_cast<float>(m.distanceKm), 0) + " km (" +
                                 tools::fixedText(static_cast<float>(m.distanceKm / 1.609344), 0) +
                                 " miles)";
    EXPECT_NE(text.out.find("From FN42kj, 42.40 N 71.10 W to JO01mm, 51.50 N 1.00 E\n"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find(distance), std::string::npos) << text.out;
    // No --kind is given, so this also fixes MUF as the default.
    EXPECT_NE(text.out.find("below the MUF"), std::string::npos) << text.out;
}

TEST(PathFromNow, StartsAtTheCurrentHourAndCarriesTheDateOverMidnight) {
    TempDir dir;
    // Without --start, --time or --date the first row is the current hour with its minutes
    // dropped: 22:40 starts at 22:00. --start 5 keeps today's date although 05:00 has passed, and
    // --date alone starts at 00:00. 2028 is a leap year, so 02/28 runs into 02/29; in 2026 it runs
    // into 03/01.
    struct Case {
        std::string now, options;
        std::vector<std::string> dates, times;
    } cases[] = {
        {"2026-12-31T22:40", "--hours 3", {"12/31", "12/31", "01/01"}, {"22:00", "23:00", "00:00"}},
        {"2028-02-28T23:05", "--hours 2", {"02/28", "02/29"}, {"23:00", "00:00"}},
        {"2026-02-28T23:05", "--hours 2", {"02/28", "03/01"}, {"23:00", "00:00"}},
        {"2026-12-31T22:40", "--start 5 --hours 2", {"12/31", "12/31"}, {"05:00", "06:00"}},
        {"2026-12-31T22:40",
         "--time 0930 --hours 1 --step 0.5",
         {"12/31", "12/31"},
         {"09:30", "10:00"}},
        {"2026-12-31T22:40", "--date 6/21 --hours 2", {"06/21", "06/21"}, {"00:00", "01:00"}},
    };
    for (const Case& c : cases) {
        ToolRun run =
            runTool("tarvel-predict",
                    "path --from FN42 --to PM95 --flux 120 --csv --now " + c.now + " " + c.options,
                    dir.path());
        ASSERT_EQ(run.status, 0) << c.now << " " << c.options << ": " << run.err;
        Rows rows = csvRows(run.out);
        // Fatal on purpose, as the loop below indexes the rows by the expected dates. One hour in
        // steps of 0.5 gives two rows and the header, so 3.
        ASSERT_EQ(rows.size(), c.dates.size() + 1) << c.now << " " << c.options;
        for (std::size_t i = 0; i < c.dates.size(); ++i) {
            EXPECT_EQ(rows[i + 1][column(rows, "date")], c.dates[i]) << c.now << " " << c.options;
            EXPECT_EQ(rows[i + 1][column(rows, "utc")], c.times[i]) << c.now << " " << c.options;
        }
    }
    // The day after the first row's is the model's own day then.
    ToolRun late = runTool("tarvel-predict",
                           "path --from FN42 --to PM95 --flux 120 --csv --start 23 --hours 2 "
                           "--now 2026-06-21T10:00",
                           dir.path());
    // The first run starts at 23:00 on 21 June, so its second row is 00:00 on the 22nd. Here the
    // same hour is asked for directly by its full date.
    ToolRun next = runTool(
        "tarvel-predict", "path --from FN42 --to PM95 --flux 120 --csv --date 2026-06-22 --hours 1",
        dir.path());
    ASSERT_EQ(late.status, 0) << late.err;
    ASSERT_EQ(next.status, 0) << next.err;
    // Whole rows are compared, so a row past midnight that kept the figures of the 21st would fail
    // even with the right date printed.
    EXPECT_EQ(csvRows(late.out).at(2), csvRows(next.out).at(1));
}

// Each message is a fragment searched for in the error text, so the wording around it may change
// but the named option and value may not.
TEST(PredictOpeningsErrors, AreNamedWithStatusTwo) {
    TempDir dir;
    const std::string from = " --from FN42 --flux 150";
    struct Case {
        std::string args, environment, message;
    } cases[] = {
        {"path --to JO01 --start 5 --time 0600" + from, "", "--start and --time cannot"},
        {"path --to JO01 --start 24" + from, "", "--start: '24' is out of range"},
        {"path --to JO01 --hours 0" + from, "", "--hours: '0' is out of range"},
        {"path --to JO01 --bands 7,,14" + from, "", "--bands: '7,,14' is not frequencies"},
        {"path --to JO01 --bands 7,90" + from, "", "has a band outside 0.1 to 80 MHz"},
        {"path --to JO01 --to PM95" + from, "", "--to given more than once"},
        {"path --to JO01 --now 2026-13-01T00:00" + from, "", "--now: '2026-13-01T00:00'"},
        {"openings --world --to JO01" + from, "", "--world and --to cannot be used together"},
        {"openings --band 0" + from, "", "--band: '0' is out of range"},
        {"openings --to XX99" + from, "", "--to: 'XX99'"},
        {"openings --start 5" + from, "", "--start does not apply to openings"},
        {"grid --bands 7 --date 6/21 --time 1200" + from, "", "--bands does not apply to grid"},
    };
    for (const Case& c : cases) {
        ToolRun run = runTool("tarvel-predict", c.args, dir.path(), c.environment);
        EXPECT_EQ(run.status, 2) << c.args;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << "\n" << run.err;
        // A refused command must leave standard output empty, so a reader of the CSV never takes
        // part of a table for a result.
        EXPECT_EQ(run.out, "") << c.args;
    }
}

TEST(Openings, GridIsThePathTableOfEachPlace) {
    TempDir dir;
    const std::vector<std::string> places = {"JO01", "PM95", "-33.9,-151.2"};
    std::string to;
    for (const std::string& p : places) to += " --to " + p;
    // Kept the same as the options of the path runs below, apart from --band against --bands; a
    // difference in kind or offset would make the cells disagree.
    const std::string common = kBoston + " --band 14 --kind FOT --utc-offset -5";
    ToolRun csv = runTool("tarvel-predict", "openings" + to + " " + common + " --csv", dir.path());
    ToolRun text = runTool("tarvel-predict", "openings" + to + " " + common, dir.path());
    ASSERT_EQ(csv.status, 0) << csv.err;
    ASSERT_EQ(text.status, 0) << text.err;
    Rows grid = csvRows(csv.out);
    // Three places of 24 hours and the header make 73 rows.
    ASSERT_EQ(grid.size(), 1 + 24 * places.size());
    for (std::size_t k = 0; k < places.size(); ++k) {
        ToolRun path = runTool("tarvel-predict",
                               "path --to " + places[k] + " " + kBoston +
                                   " --bands 14 --kind FOT --utc-offset -5 --csv",
                               dir.path());
        ASSERT_EQ(path.status, 0) << path.err;
        Rows rows = csvRows(path.out);
        ASSERT_EQ(rows.size(), 25u);
        std::string marks;
        for (std::size_t h = 0; h < 24; ++h) {
            // Places follow each other in blocks of 24 hours after the header: PM95 (k = 1) at
            // 06:00 is row 1 + 24 + 6 = 31.
            const auto& g = grid[1 + k * 24 + h];
            const auto& p = rows[1 + h];
            EXPECT_EQ(g[column(grid, "utc")], p[column(rows, "utc")]);
            EXPECT_EQ(g[column(grid, "local")], p[column(rows, "local")]);
            // Compared as text, so both tables must also print the figure with the same digits.
            EXPECT_EQ(g[column(grid, "mhz")], p[column(rows, "fot_mhz")]) << places[k] << " " << h;
            EXPECT_EQ(g[column(grid, "open")], p[column(rows, "open_14")]) << places[k] << " " << h;
            marks += p[column(rows, "open_14")] == "true" ? '#' : '.';
        }
        // The timeline line of the place: its name, then one mark per UTC hour.
        const std::string& name = places[k];
        std::size_t at = text.out.find("\n" + name);
        ASSERT_NE(at, std::string::npos) << text.out;
        // at is the newline before the name. Skipping it, the 27 characters of the name column and
        // one separator leads to the mark of 00:00 UTC, and 24 marks follow.
        EXPECT_EQ(text.out.substr(at + 1 + 27 + 1, 24), marks) << places[k] << "\n" << text.out;
    }
    EXPECT_NE(text.out.find("Local (UTC - 5)"), std::string::npos) << text.out;
}

TEST(Openings, DefaultPlacesAreOnePerContinent) {
    TempDir dir;
    ToolRun run = runTool("tarvel-predict", "openings " + kBoston + " --csv", dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    Rows rows = csvRows(run.out);
    std::vector<std::string> names;
    // One name is taken from the first row of each block of 24, rows 1, 25, 49 and so on. An added
    // place would lengthen the list and fail the comparison, as would a changed order.
    for (std::size_t r = 1; r < rows.size(); r += 24) names.push_back(rows[r][0]);
    EXPECT_EQ(names,
              (std::vector<std::string>{"Europe (Frankfurt)", "Asia (Tokyo)", "Oceania (Sydney)",
                                        "Africa (Nairobi)", "South America (Sao Paulo)",
                                        "North America (Denver)", "Antarctica (McMurdo)"}));
    // No --band was given, so 14 MHz is the default.
    EXPECT_EQ(rows[1][column(rows, "band_mhz")], "14");
}

TEST(Openings, WorldShareIsTheGridsCellsAboveTheBand) {
    TempDir dir;
    ToolRun world =
        runTool("tarvel-predict", "openings --world " + kBoston + " --band 10.1 --csv", dir.path());
    ASSERT_EQ(world.status, 0) << world.err;
    Rows hours = csvRows(world.out);
    ASSERT_EQ(hours.size(), 25u);
    int someOpen = 0;
    for (int hour : {0, 7, 13, 18}) {
        char time[8];
        // Hour 7 becomes 0700, the HHMM form --time takes.
        std::snprintf(time, sizeof time, "%02d00", hour);
        // The offset of 0 keeps --time on the UTC hours that the openings rows count. Only the mhz
        // column is read below, so the cutoffs do not enter the count.
        ToolRun grid = runTool(
            "tarvel-predict",
            "grid " + kBoston + " --utc-offset 0 --kind MUF --cutoffs 1,2,3 " + "--time " + time,
            dir.path());
        ASSERT_EQ(grid.status, 0) << grid.err;
        Rows cells = csvRows(grid.out);
        // The header and 741 cells, the same total the cells column must give and the divisor of
        // the share.
        ASSERT_EQ(cells.size(), 742u);
        int open = 0;
        for (std::size_t c = 1; c < cells.size(); ++c) {
            float mhz = asFloat(cells[c][column(cells, "mhz")]);
            // Strictly above the band, as for the path marks, and a figure over 80 MHz does not
            // count as open. With 10.1 as a float, a cell of exactly 10.1 compares equal and stays
            // closed.
            open += mhz > 10.1f && mhz <= 80 ? 1 : 0;
        }
        const auto& h = hours[static_cast<std::size_t>(hour) + 1];
        EXPECT_EQ(h[column(hours, "open_cells")], std::to_string(open)) << hour;
        EXPECT_EQ(h[column(hours, "cells")], "741");
        // The cast comes before the division; two integers would give 0 for anything short of all
        // cells.
        EXPECT_FLOAT_EQ(asFloat(h[column(hours, "share")]), static_cast<float>(open) / 741) << hour;
        someOpen += open;
    }
    // Guards against an empty agreement: if no cell were open at any of the four hours, the counts
    // above would match at zero and prove little.
    EXPECT_GT(someOpen, 0);
}

// The poles and the 180th meridian are the edge cases: 90 N 180 E lies on the outer border and
// must fall in the last square, RR99xx, not in one past it, while 90 S 180 W opens the first,
// AA00aa.
TEST(Locator, IsTheSquareHoldingThePosition) {
    struct Case {
        float lat, lonWest;
        const char* locator;
    } cases[] = {
        {42.36f, 71.06f, "FN42li"},   {51.5f, 0.13f, "IO91wm"},   {-33.87f, -151.21f, "QF56od"},
        {35.68f, -139.77f, "PM95vq"}, {90.0f, -180.0f, "RR99xx"}, {-90.0f, 180.0f, "AA00aa"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tools::maidenheadLocator(c.lat, c.lonWest), c.locator)
            << c.lat << "," << c.lonWest;
        // The centre of the square gives the square back.
        auto centre = tools::maidenheadCentre(c.locator);
        // Must be fatal, since the next line dereferences the optional.
        ASSERT_TRUE(centre.has_value());
        // The centre lies half a square from each edge, so float rounding cannot carry it into a
        // neighbour. Its longitude is positive west like the argument, so it goes back in
        // unchanged.
        EXPECT_EQ(tools::maidenheadLocator(centre->latitude, centre->longitude), c.locator);
    }
}

}  // namespace
}  // namespace tarvel
