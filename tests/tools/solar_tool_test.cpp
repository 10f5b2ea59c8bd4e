// tarvel-solar against a local HTTP server serving the bulletin fixtures and
// faults, its import, show and --set-default; and --flux today / outlook in
// tarvel-predict, which must give the figures of --flux N with N read from
// the fixtures by hand.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "settings/settings.h"
#include "settings/settings_file.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/tools_testing.h"

namespace tarvel {
namespace {

using testing::runTool;
using testing::ToolRun;
namespace fs = std::filesystem;

// The path is built from a compile-time macro, so the fixtures are found whatever folder a test
// runs in. The tests both serve these files and read them directly, which lets a cached copy be
// compared byte for byte with its source.
const std::string kFixtures = std::string(TARVEL_SOURCE_DIR) + "/tests/solar/fixtures";
// These are the names the tool stores the bulletins under, and also the names of the fixtures. The
// fault test expects exactly four error lines, one for each entry, so a name added here needs that
// count changed too.
const char* const kFiles[] = {"daily-solar-indices.txt", "27-day-outlook.txt",
                              "45-day-ap-forecast.txt", "wwv.txt"};
// No proxy may stand between the tests and their server.
const std::string kEnvironment = "no_proxy='*' NO_PROXY='*'";
// The day after the fixtures.
const std::string kNow = " --now 2025-01-06T12:00";

// tests/tools/bulletin_server.py on a free port of 127.0.0.1, stopped with the test.
class BulletinServer {
  public:
    // Starts the script as a child process and learns its port from the first number it prints.
    // The constructor cannot report a failure itself: when the pipe, the fork or the start of
    // Python fails, port_ stays or becomes 0, and each test asserts that the port is not 0 before
    // it asks for anything.
    explicit BulletinServer(const fs::path& log) : log_(log) {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            // The write end becomes the child's standard output, so what the script prints arrives
            // at the parent. The two original descriptors are then closed, because the child needs
            // only descriptor 1.
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            std::string script = std::string(TARVEL_SOURCE_DIR) + "/tests/tools/bulletin_server.py";
            execlp("python3", "python3", script.c_str(), kFixtures.c_str(), log.c_str(), nullptr);
            // Reached only when execlp fails. _exit skips the exit handlers and stdio buffers
            // copied from the test process, which would otherwise run or be flushed a second time.
            // The pipe then closes without a number and the parent ends with port 0.
            _exit(127);
        }
        // The parent has to give up its own write end before it reads. While it stayed open, a
        // child that died without printing would never cause an end of file, and the read below
        // would wait for ever.
        close(out[1]);
        FILE* from = fdopen(out[0], "r");
        // This waits until the script has printed its port, so no request is sent before then. %d
        // stops only at a character after the digits or at end of file, so the script has to
        // follow the number with something such as a line end, and flush it.
        if (from != nullptr && std::fscanf(from, "%d", &port_) != 1) port_ = 0;
        if (from != nullptr) std::fclose(from);
    }
    // The guard matters: pid_ is -1 when no child was started, and kill with -1 would signal every
    // process the user may signal. waitpid then reaps the child, so it has stopped writing its log
    // before the fixture's temporary folder, which outlives this local object, goes away.
    ~BulletinServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    int port() const { return port_; }
    std::string base(const std::string& mode) const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/" + mode + "/";
    }
    // Read afresh on each call, so a test sees the requests logged up to that moment.
    std::string log() const { return fileBytes(log_); }

  private:
    fs::path log_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// A snapshot of a folder for comparing before and after. Keyed by name, it does not depend on the
// order in which the folder is listed, and a leftover temporary file shows up as an extra entry. A
// folder that does not exist gives an empty map instead of an exception, and file times are not
// part of the comparison.
std::map<std::string, std::string> folderBytes(const fs::path& dir) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        files[e.path().filename().string()] = fileBytes(e.path());
    return files;
}

// Counts line ends, not pieces of text: "a\nb" gives 1. An error message whose last line lacks its
// line end therefore comes out one short and fails the test.
std::size_t lineCount(const std::string& text) {
    std::size_t n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

// Each test gets a new object and so a temporary folder of its own; no cache carries over from one
// test to the next.
class SolarTool : public ::testing::Test {
  protected:
    // The command comes first and the cache folder and fixed clock after it, so a test writes only
    // what it is about. Without the fixed clock the ages would grow with the real date: here the
    // last observed day, 2025-01-05, is one day old in every run.
    ToolRun solar(const std::string& args) {
        return runTool("tarvel-solar", args + " --cache '" + cache().string() + "'" + kNow,
                       dir.path(), kEnvironment);
    }
    // Only forms the path. The folder is not created, so a first fetch or import in a test also
    // shows that the tool can start without a cache.
    fs::path cache() const { return dir / "cache"; }
    TempDir dir;
};

TEST_F(SolarTool, FetchStoresEveryGoodFileAndAsksAgainOnlyIfModifiedSince) {
    BulletinServer server(dir / "requests.log");
    ASSERT_NE(server.port(), 0);
    ToolRun run = solar("fetch --source " + server.base("good"));
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* name : kFiles)
        EXPECT_EQ(fileBytes(cache() / name), fileBytes(kFixtures + "/" + name)) << name;
    EXPECT_NE(run.out.find("wwv.txt: fetched"), std::string::npos) << run.out;
    // The copies take the server's time; the next fetch asks only for newer files.
    ToolRun again = solar("fetch --source " + server.base("good"));
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("27-day-outlook.txt: not changed since the cached copy"),
              std::string::npos)
        << again.out;
    // The log pairs the path asked for with the date sent along with it. The first fetch had no
    // cached copy to take a date from, so this entry shows that the second one sent the time
    // stored with the copy.
    EXPECT_NE(server.log().find("/good/wwv.txt Mon, 06 Jan 2025 08:30:00 GMT"), std::string::npos)
        << server.log();
    // An answer of "not modified" carries no body, so this makes sure the cached copy was not
    // replaced with an empty file.
    EXPECT_EQ(fileBytes(cache() / "wwv.txt"), fileBytes(kFixtures + "/wwv.txt"));
}

// Each fault: a one-line reason per file naming it, exit 1, and the cache byte
// for byte as it was; a good fetch afterwards works.
TEST_F(SolarTool, EveryFaultKeepsTheCacheAndNamesTheFileAndTheReason) {
    BulletinServer server(dir / "requests.log");
    ASSERT_NE(server.port(), 0);
    // An older cache: the fixtures with a line more, of a time before the server's copies.
    for (const char* name : kFiles) {
        // The added "#" line makes the cached copy differ from what the server holds. Without it,
        // a copy wrongly overwritten with the fixture would look untouched, and the good fetch at
        // the end would prove nothing.
        dir.write(std::string("cache/") + name, fileBytes(kFixtures + "/" + name) + "#\n");
        // A file just written would be newer than the server's copies of January 2025, and the
        // closing good fetch would be told that nothing had changed. Moving the time back about
        // ten years makes the server's copies the newer ones.
        fs::last_write_time(cache() / name,
                            fs::last_write_time(cache() / name) - std::chrono::days(3650));
    }
    const auto before = folderBytes(cache());
    struct Fault {
        // extra holds further options for the run. Only "hang" uses it, to wait one second for
        // each answer instead of the tool's own limit.
        std::string mode, reason, extra;
    };
    const Fault faults[] = {
        {"404", "the server answered with status 404", ""},
        {"500", "the server answered with status 500", ""},
        {"html", "an HTML page, not the bulletin", ""},
        {"cut", "cut short: the last line has no line end", ""},
        {"hang", "timed out", " --timeout 1"},
        {"loop", "too many redirects", ""},
        {"big", "over 1 MB, not a bulletin", ""},
        {"bigstream", "over 1 MB, not a bulletin", ""},
    };
    for (const Fault& f : faults) {
        ToolRun run = solar("fetch --source " + server.base(f.mode) + f.extra);
        EXPECT_EQ(run.status, 1) << f.mode;
        // Together with the search for each name below, the count of four proves that each file
        // has one line and that nothing else is printed, such as a summary or a second reason.
        EXPECT_EQ(lineCount(run.err), 4u) << f.mode << ": " << run.err;
        for (const char* name : kFiles) {
            // The text searched for runs from the program's name to the line end, so it pins the
            // whole line; a reason with words added before or after it would not match.
            EXPECT_NE(run.err.find(std::string("tarvel-solar: ") + name + ": " + f.reason +
                                   "; the cached copy stays\n"),
                      std::string::npos)
                << f.mode << ": " << run.err;
        }
        EXPECT_EQ(folderBytes(cache()), before) << f.mode;
    }
    // Nothing listens: the same.
    ToolRun closed = solar("fetch --source http://127.0.0.1:1/");
    EXPECT_EQ(closed.status, 1);
    EXPECT_NE(closed.err.find("wwv.txt: cannot connect to the server"), std::string::npos)
        << closed.err;
    EXPECT_EQ(folderBytes(cache()), before);
    // This also shows that the faults left nothing behind that blocks a later fetch. Since the old
    // copies had the extra line, equality with the fixtures means that each one was really
    // replaced.
    ToolRun good = solar("fetch --source " + server.base("good"));
    ASSERT_EQ(good.status, 0) << good.err;
    for (const char* name : kFiles)
        EXPECT_EQ(fileBytes(cache() / name), fileBytes(kFixtures + "/" + name)) << name;
}

TEST_F(SolarTool, FilesThatCameAreKeptWhenOthersFail) {
    BulletinServer server(dir / "requests.log");
    ASSERT_NE(server.port(), 0);
    ToolRun run = solar("fetch --source " + server.base("some"));
    EXPECT_EQ(run.status, 1);
    // The whole error text is compared, so the two files that came must not be mentioned, and the
    // failures must follow the order of kFiles. The status is 1 although half of the fetch
    // succeeded.
    EXPECT_EQ(run.err,
              "tarvel-solar: daily-solar-indices.txt: the server answered with status 404; the "
              "cached copy stays\n"
              "tarvel-solar: 45-day-ap-forecast.txt: the server answered with status 404; the "
              "cached copy stays\n");
    auto files = folderBytes(cache());
    // The cache began empty, so a size of two means that the failed files left neither empty nor
    // partial copies. The size is checked before operator[] is used, because that would add a
    // missing name to the map.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files["wwv.txt"], fileBytes(kFixtures + "/wwv.txt"));
    EXPECT_EQ(files["27-day-outlook.txt"], fileBytes(kFixtures + "/27-day-outlook.txt"));
}

TEST_F(SolarTool, ImportChecksEachFileAndShowGivesTheLatestFluxItsAgeAndTheOutlook) {
    dir.write("page.txt", "<html><body>Not Found</body></html>\n");
    dir.write("note.txt", "just a note\n");
    std::string args = "import";
    for (const char* name : kFiles) args += " '" + kFixtures + "/" + name + "'";
    // Four good files and two bad ones go into one run. The bad ones must not undo the imports
    // before them, yet they still make the status 1. Their names are relative and are found
    // because the tool runs in the temporary folder.
    ToolRun bad = solar(args + " page.txt note.txt");
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err,
              "tarvel-solar: page.txt: an HTML page, not the bulletin; the cached copy stays\n"
              "tarvel-solar: note.txt: not one of the four bulletins; the cached copy stays\n");
    for (const char* name : kFiles)
        EXPECT_EQ(fileBytes(cache() / name), fileBytes(kFixtures + "/" + name)) << name;

    // With no command at all the tool does what show does; the run below names it in full.
    ToolRun show = solar("");
    ASSERT_EQ(show.status, 0) << show.err;
    EXPECT_NE(show.out.find("Observed solar flux 182 on 2025-01-05, 1 day old "
                            "(daily-solar-indices.txt issued 2025-01-06 08:25 UTC)\n"),
              std::string::npos)
        << show.out;
    EXPECT_NE(show.out.find("Planetary K index 2.33 at 2025-01-06 06:00 UTC; A index 14 on "
                            "2025-01-05"),
              std::string::npos)
        << show.out;
    EXPECT_NE(show.out.find("2025-01-06    172   22    5\n"), std::string::npos) << show.out;
    EXPECT_NE(show.out.find("2025-02-01    170    8    3\n"), std::string::npos) << show.out;

    ToolRun json = solar("show --json");
    ASSERT_EQ(json.status, 0) << json.err;
    nlohmann::json j = nlohmann::json::parse(json.out);
    // One entry for each day from 2024-12-07 to 2025-01-05: 25 in December and 5 in January.
    ASSERT_EQ(j["observed"].size(), 30u);
    EXPECT_EQ(j["observed"][0]["date"].get<std::string>(), "2024-12-07");
    EXPECT_EQ(j["observed"][0]["flux"].get<double>(), 165);
    // Index 18 is 18 days after 2024-12-07, which is 2024-12-25. A day without a flux keeps its
    // place in the list with null, so it is neither dropped nor given as a number.
    EXPECT_TRUE(j["observed"][18]["flux"].is_null());
    EXPECT_EQ(j["latest"]["date"].get<std::string>(), "2025-01-05");
    EXPECT_EQ(j["latest"]["flux"].get<double>(), 182);
    EXPECT_EQ(j["latest"]["ageDays"].get<double>(), 1);
    EXPECT_EQ(j["k"]["time"].get<std::string>(), "2025-01-06T06:00Z");
    EXPECT_EQ(j["k"]["value"].get<double>(), 2.33);
    // Both ends count: 26 days from 01-06 to 01-31, and then 02-01.
    ASSERT_EQ(j["outlook"].size(), 27u);
    EXPECT_EQ(j["outlook"][0]["date"].get<std::string>(), "2025-01-06");
    EXPECT_EQ(j["outlook"][0]["flux"].get<double>(), 172);
    EXPECT_EQ(j["outlook"][0]["a"].get<double>(), 22);
    EXPECT_EQ(j["outlook"][0]["kp"].get<double>(), 5);
}

TEST_F(SolarTool, SetDefaultWritesTheLatestFluxThroughTheSettingsFile) {
    fs::copy_file(std::string(TARVEL_SOURCE_DIR) + "/install/TARVELII.DAT", dir / "TARVELII.DAT");
    Settings before;
    // Read before the first run of the tool, so a change made by the refused run to any setting
    // but the flux would show in the comparison at the end.
    ASSERT_TRUE(settingsFromFileBytes(dir.read("TARVELII.DAT"), before));
    // The cache is still empty here, so there is no figure to write. The next run imports one and
    // sets it in the same call, which shows that the import is done before the default is looked
    // up.
    ToolRun none = solar("--set-default -C .");
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("no observed flux"), std::string::npos) << none.err;
    ToolRun run = solar("import '" + kFixtures + "/daily-solar-indices.txt' --set-default -C .");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Solar flux 182 (observed on 2025-01-05) set in './TARVELII.DAT'"),
              std::string::npos)
        << run.out;
    Settings after;
    ASSERT_TRUE(settingsFromFileBytes(dir.read("TARVELII.DAT"), after));
    EXPECT_EQ(after.solarFlux, 182);
    // Nothing else changed: the file is what Set Defaults would write.
    Settings expected = before;
    expected.solarFlux = 182;
    // Comparing the texts covers each setting the file stores, without a list of fields here that
    // would have to grow with Settings.
    std::string text = settingsFileText(expected);
    EXPECT_EQ(settingsFileText(after), text);
}

}  // namespace
}  // namespace tarvel

namespace tarvel {
namespace {

// tarvel-predict with the fixtures in a cache, on the day after them; the
// flux figures below are read by hand from the fixtures: the last observed
// day, 2025-01-05, has 182; the outlook gives 01/06 172, 01/07 165, 01/25 200
// and 01/31 175.
class PredictFromCache : public ::testing::Test {
  protected:
    // The cache is filled directly, not by running tarvel-solar, so a failure here points to
    // tarvel-predict alone.
    void SetUp() override {
        for (const char* name : kFiles)
            dir.write(std::string("cache/") + name, fileBytes(kFixtures + "/" + name));
    }
    // XDG_CACHE_HOME points to a folder that does not exist, so a run without --cache cannot pick
    // up figures from the cache of whoever runs the tests. The clock is a parameter because the
    // tests of stale figures have to move it.
    ToolRun predict(const std::string& args, const std::string& now = "2025-01-06T12:00") {
        return runTool("tarvel-predict", args + " --now " + now, dir.path(),
                       "XDG_CACHE_HOME=/nonexistent");
    }
    // Begins with a space because it is appended straight to the arguments. Runs given a flux as a
    // number leave it out and so work without any cache.
    std::string cached() const { return " --cache '" + (dir / "cache").string() + "'"; }
    TempDir dir;
};

// The text without the line that states the flux's source.
std::string withoutSourceLine(std::string text) {
    std::size_t at = text.find("Solar flux: ");
    // A function that returns a value cannot use ASSERT, so a missing line is recorded as a
    // failure here and the text is then returned unchanged.
    EXPECT_NE(at, std::string::npos) << text;
    // The line goes together with its line end, hence the + 1: in "Solar flux: X\n" the line end
    // is at 13 and 14 characters are erased. Otherwise an empty line would remain and the
    // comparison with a plain run would fail.
    if (at != std::string::npos) text.erase(at, text.find('\n', at) + 1 - at);
    return text;
}

// CSV rows without their last three cells (flux, flux_source, flux_date), and those cells.
std::string withoutFluxColumns(const std::string& csv,
                               std::vector<std::string>* sources = nullptr) {
    std::string out;
    std::size_t at = 0;
    while (at < csv.size()) {
        std::size_t end = csv.find('\n', at);
        std::string line = csv.substr(at, end - at);
        std::size_t cut = line.size();
        // Steps back over three commas, each search starting one place before the comma found last
        // so that it is not found again. In "6,9,182,observed,2025-01-05" cut goes from 27 to 16,
        // 7 and 3, which leaves "6,9" and puts "182,observed,2025-01-05" in sources. Each line
        // needs at least three commas.
        for (int i = 0; i < 3; ++i) cut = line.rfind(',', cut - 1);
        // The heading line is stored as well, so sources[0] holds the column names and sources[1]
        // belongs to the first row of figures.
        if (sources) sources->push_back(line.substr(cut + 1));
        out += line.substr(0, cut) + "\n";
        at = end + 1;
    }
    return out;
}

TEST_F(PredictFromCache, FluxTodayGivesTheFiguresOfTheObservedFluxAndSaysWhichItIs) {
    const std::string path = "path --from FN42 --to IO91 --date 01/06 --hours 6";
    ToolRun today = predict(path + " --flux today" + cached());
    ToolRun given = predict(path + " --flux 182");
    ASSERT_EQ(today.status, 0) << today.err;
    ASSERT_EQ(given.status, 0) << given.err;
    EXPECT_NE(today.out.find("Solar flux: observed 182 on 2025-01-05 (daily-solar-indices.txt "
                             "issued 2025-01-06 08:25 UTC)\n"),
              std::string::npos)
        << today.out;
    // Apart from the line about its source, a flux looked up must give exactly the output of the
    // same number typed in, so the lookup cannot affect the forecast in any other way.
    EXPECT_EQ(withoutSourceLine(today.out), given.out);

    std::vector<std::string> sources;
    ToolRun csv = predict(path + " --csv --flux today" + cached());
    ToolRun csvGiven = predict(path + " --csv --flux 182");
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(withoutFluxColumns(csv.out, &sources), csvGiven.out);
    // The heading and six hours, so index 6 is the last row.
    ASSERT_EQ(sources.size(), 7u);
    EXPECT_EQ(sources[0], "flux,flux_source,flux_date");
    EXPECT_EQ(sources[6], "182,observed,2025-01-05");

    const std::string grid =
        "grid --from FN42 --date 01/06 --time 1200 --kind MUF --cutoffs 7,14,21 --json";
    ToolRun json = predict(grid + " --flux today" + cached());
    ToolRun jsonGiven = predict(grid + " --flux 182");
    ASSERT_EQ(json.status, 0) << json.err;
    nlohmann::json j = nlohmann::json::parse(json.out), g = nlohmann::json::parse(jsonGiven.out);
    EXPECT_EQ(j["fluxSource"], "observed");
    EXPECT_EQ(j["fluxDate"], "2025-01-05");
    EXPECT_EQ(j["fluxIssued"], "2025-01-06T08:25Z");
    // Only the members that tell where the flux came from may differ. With them removed, the two
    // documents must be equal as a whole, the flux itself included.
    for (const char* member : {"fluxSource", "fluxDate", "fluxIssued"}) j.erase(member);
    EXPECT_EQ(j, g);
}

TEST_F(PredictFromCache, FluxOutlookGivesEachDateItsOwnForecastFlux) {
    // A table over midnight: the rows of 01/06 at 172, those of 01/07 at 165.
    const std::string path = "path --from FN42 --to IO91 --date 01/06 --start 21 --hours 6 --csv";
    ToolRun outlook = predict(path + " --flux outlook" + cached());
    ASSERT_EQ(outlook.status, 0) << outlook.err;
    std::vector<std::string> sources;
    std::string rows = withoutFluxColumns(outlook.out, &sources);
    // Computes all six hours at 172, but only the first three rows are used; the hours after
    // midnight belong to the next date and come from the second run.
    ToolRun first = predict(path + " --flux 172");
    ToolRun second =
        predict("path --from FN42 --to IO91 --date 01/07 --start 0 --hours 3 --csv --flux 165");
    ASSERT_EQ(first.status, 0);
    ASSERT_EQ(second.status, 0);
    // Rows 1-3 (21:00 to 23:00 of 01/06) from the first, rows 4-6 from the second.
    auto lines = [](const std::string& text) {
        std::vector<std::string> out;
        std::size_t at = 0;
        while (at < text.size()) {
            std::size_t end = text.find('\n', at);
            out.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        return out;
    };
    std::vector<std::string> got = lines(rows), a = lines(first.out), b = lines(second.out);
    ASSERT_EQ(got.size(), 7u);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(got[i], a[i]) << i;
    // Row 4 is 00:00 of 01/07 and is compared with b[1], since b[0] is that run's heading.
    for (int i = 4; i <= 6; ++i) EXPECT_EQ(got[i], b[i - 3]) << i;
    // The date given is the day the forecast is for, not the day the outlook was issued, so it
    // changes at midnight together with the flux.
    EXPECT_EQ(sources[1], "172,outlook,2025-01-06");
    EXPECT_EQ(sources[6], "165,outlook,2025-01-07");

    // Starting at 23:00 puts the second hour on 01/07. The printed table has no flux column, so it
    // has to state the new date and flux where they change.
    ToolRun text = predict(
        "path --from FN42 --to IO91 --date 01/06 --start 23 --hours 2 --flux outlook" + cached());
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("Date 01/07, solar flux 165\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Solar flux: 27-day outlook issued 2025-01-06 02:42 UTC"),
              std::string::npos);

    ToolRun openings =
        predict("openings --from FN42 --date 01/25 --world --flux outlook" + cached());
    ToolRun openingsGiven = predict("openings --from FN42 --date 01/25 --world --flux 200");
    ASSERT_EQ(openings.status, 0) << openings.err;
    EXPECT_EQ(withoutSourceLine(openings.out), openingsGiven.out);
}

TEST_F(PredictFromCache, AnOutlookDateMovieDrawsEachFrameAtItsDatesFlux) {
    const std::string map =
        "map --from FN42 --time 1200 --kind MUF --cutoffs 7,14,21 --mode 1 --pictures '" +
        std::string(TARVEL_SOURCE_DIR) + "/install'";
    ToolRun movie =
        predict(map + " --date 01/06 --until-date 02/01 --step-days 1 --flux outlook -o SUN.MOV" +
                cached());
    ASSERT_EQ(movie.status, 0) << movie.err;
    // The program's day numbers give 01/06 to 01/31 in 26 steps of a day.
    EXPECT_NE(movie.err.find("26 frames"), std::string::npos) << movie.err;
    // The comparison covers the line end and the last byte too. \x1A has to stay at the end of the
    // literal, because a hex digit written after it would be read as part of the escape.
    EXPECT_EQ(dir.read("SUN.DES"), "Flux: 27-day outlook of 2025-01-06, each date's own\r\n\x1A");
    struct Frame {
        std::string file, date, flux;
    };
    // The first frame has the extension MOV and the later ones a number that counts the days since
    // 01/06: SUN.19 is 6 + 19, so 01/25, and SUN.25 is 01/31, the last of the 26. These three
    // dates have different fluxes, so a movie drawn at one flux throughout would fail.
    for (const Frame& f : {Frame{"SUN.MOV", "01/06", "172"}, Frame{"SUN.19", "01/25", "200"},
                           Frame{"SUN.25", "01/31", "175"}}) {
        ToolRun one = predict(map + " --date " + f.date + " --flux " + f.flux + " -o ONE.MAP");
        ASSERT_EQ(one.status, 0) << one.err;
        EXPECT_EQ(dir.read(f.file), dir.read("ONE.MAP")) << f.file;
    }
    // One map takes the flux of the date asked for, though the program labels
    // 02/01 (its day number 31.4) as 1/31.
    ToolRun last = predict(map + " --date 02/01 --flux outlook -o LAST.MAP" + cached());
    // 170 is the outlook's own figure for 02/01, the last day it covers.
    ToolRun lastGiven = predict(map + " --date 02/01 --flux 170 -o GIVEN.MAP");
    ASSERT_EQ(last.status, 0) << last.err;
    ASSERT_EQ(lastGiven.status, 0) << lastGiven.err;
    EXPECT_EQ(dir.read("LAST.MAP"), dir.read("GIVEN.MAP"));
    ToolRun today = predict(map + " --date 01/06 --flux today -o NOW.MAP" + cached());
    ASSERT_EQ(today.status, 0) << today.err;
    EXPECT_EQ(dir.read("NOW.DES"), "Flux 182 observed 2025-01-05 (NOAA SWPC)\r\n\x1A");
}

TEST_F(PredictFromCache, StaleOrMissingFiguresAreRefusedNamingTheirDates) {
    const std::string path = "path --from FN42 --to IO91 --date 01/09 --hours 1";
    // Age is counted in calendar days: 01-05 to 01-09 is 4, over the limit of 3, though it is only
    // one in the morning. The run below, at 23:00 on 01-08, is still 3 days and is accepted.
    ToolRun stale = predict(path + " --flux today" + cached(), "2025-01-09T01:00");
    EXPECT_EQ(stale.status, 1);
    EXPECT_EQ(
        stale.err,
        "tarvel-predict: --flux today: the latest observed flux, 182 on 2025-01-05, is 4 days "
        "old (more than 3); run tarvel-solar fetch, or give --stale-ok to use it\n");
    ToolRun fresh = predict(path + " --flux today" + cached(), "2025-01-08T23:00");
    EXPECT_EQ(fresh.status, 0) << fresh.err;
    ToolRun ok = predict(path + " --flux today --stale-ok" + cached(), "2025-01-09T01:00");
    EXPECT_EQ(ok.status, 0) << ok.err;

    ToolRun outside =
        predict("path --from FN42 --to IO91 --date 02/02 --hours 1 --flux outlook" + cached());
    // A date the outlook does not cover is an error in the request and gives 2. Figures that are
    // too old or absent give 1, as in the runs above and below. Scripts can tell the two apart by
    // this.
    EXPECT_EQ(outside.status, 2);
    EXPECT_NE(outside.err.find("--flux outlook: 02/02 is outside the 27-day outlook, 2025-01-06 to "
                               "2025-02-01"),
              std::string::npos)
        << outside.err;
    ToolRun before =
        predict("path --from FN42 --to IO91 --date 01/05 --hours 1 --flux outlook" + cached());
    EXPECT_EQ(before.status, 2);

    // Removed only now, since the two runs above need the outlook to be there in order to be
    // refused for their dates.
    fs::remove(dir / "cache/27-day-outlook.txt");
    ToolRun none =
        predict("path --from FN42 --to IO91 --date 01/06 --hours 1 --flux outlook" + cached());
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("no 27-day outlook in"), std::string::npos) << none.err;
    ToolRun lone = predict(path + " --flux 150 --stale-ok");
    EXPECT_EQ(lone.status, 2);
    EXPECT_NE(lone.err.find("--stale-ok goes with --flux today, --flux outlook or --flux nowcast"),
              std::string::npos);
}

// The station fixtures: stations.json holds 25 stations, those of 12:00 to
// 12:15 on 2025-01-06 made from the model at flux 150 with noise (Sopron
// reads 35.0, far off; Tromso has confidence 0, Austin -1, Guam no MUF;
// two report at 11:30); didbase-RO041.txt is Rome's series to 12:00.
class Nowcast : public SolarTool {
  protected:
    // The stations are what the fit uses. The daily indices are there for the error before the
    // fit, which is measured at today's observed flux when no --flux is given.
    void SetUp() override {
        dir.write("cache/stations.json", fileBytes(kFixtures + "/stations.json"));
        dir.write("cache/daily-solar-indices.txt",
                  fileBytes(kFixtures + "/daily-solar-indices.txt"));
    }
};

TEST_F(Nowcast, FitsTheLatestHourAndGivesEachStationsResidual) {
    ToolRun run = solar("nowcast");
    ASSERT_EQ(run.status, 0) << run.err;
    // The counts follow from the fixture: of 25 stations, two report at 11:30 and Guam has no MUF,
    // which leaves 22. Tromso and Austin are below the confidence limit, so 20 take part in the
    // fit.
    EXPECT_TRUE(run.out.starts_with(
        "Now-cast for 2025-01-06 12:00 UTC from 20 of 22 stations (confidence at least 50)\n"
        "Effective sunspot number 105.1, solar flux 150.6\n"
        "rms error 3.32 MHz before (flux 182, today's observed flux), 2.74 MHz after\n"))
        << run.out;
    EXPECT_NE(run.out.find("TR169    Tromso               69.6    19.2  12:05     0       9.10  "
                           "left out: confidence 0, below 50\n"),
              std::string::npos)
        << run.out;
    // The figures are the measured value, the model before and after the fit, and the residual
    // after it: 35.00 - 22.89 = 12.11. Sopron's confidence of 60 passes the limit, so its wild
    // reading is shown with the others and not marked as left out.
    EXPECT_NE(run.out.find("SO148    Sopron               47.6    16.7  12:00    60      35.00   "
                           "25.08  22.89    +12.11\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("PA836"), std::string::npos);  // 11:30: another hour

    ToolRun json = solar("nowcast --json --flux 120");
    ASSERT_EQ(json.status, 0) << json.err;
    nlohmann::json j = nlohmann::json::parse(json.out);
    EXPECT_EQ(j["time"], "2025-01-06T12:00Z");
    EXPECT_EQ(j["flux"], 150.6);
    EXPECT_EQ(j["sunspot"], 105.1);
    EXPECT_EQ(j["stations"], 20);
    // A flux given on the command line takes the place of today's observed one as the starting
    // point; the fitted flux stays at 150.6 as in the run above.
    EXPECT_EQ(j["fluxBefore"], 120.0);
    EXPECT_GT(j["rmsBefore"].get<double>(), j["rmsAfter"].get<double>());
    ASSERT_EQ(j["residuals"].size(), 22u);
    const nlohmann::json& boulder = j["residuals"][3];
    EXPECT_EQ(boulder["code"], "BC840");
    EXPECT_EQ(boulder["longitude"], -105.3);
    EXPECT_NEAR(boulder["residual"].get<double>(),
                boulder["mufd"].get<double>() - boulder["model"].get<double>(), 1e-3);
    EXPECT_EQ(j["residuals"][20]["skipped"], "confidence 0, below 50");

    // Another hour: Rome's export alone at 05:00 (its 05:00 sounding has none).
    dir.write("cache/stations-RO041.txt", fileBytes(kFixtures + "/didbase-RO041.txt"));
    // An hour takes the soundings from its start up to the next hour, not those nearest to it:
    // 05:45 counts for 05:00, just as 11:30 does not count for 12:00.
    ToolRun early = solar("nowcast --time 2025-01-06T05 --json");
    ASSERT_EQ(early.status, 0) << early.err;
    nlohmann::json e = nlohmann::json::parse(early.out);
    EXPECT_EQ(e["time"], "2025-01-06T05:00Z");
    EXPECT_EQ(e["stations"], 1);
    EXPECT_EQ(e["residuals"][0]["time"], "2025-01-06T05:45Z");
    EXPECT_NEAR(e["rmsAfter"].get<double>(), 0, 0.01);  // one station: fitted exactly
    // Stricter confidence leaves fewer stations.
    ToolRun strict = solar("nowcast --min-confidence 95 --json");
    ASSERT_EQ(strict.status, 0) << strict.err;
    EXPECT_EQ(nlohmann::json::parse(strict.out)["stations"],
              6);  // BC840 CB53N EA036 JI91J JR055 PQ052
}

TEST_F(Nowcast, ValidationLeavesEachStationOut) {
    ToolRun run = solar("nowcast --validate --json --flux 120");
    ASSERT_EQ(run.status, 0) << run.err;
    nlohmann::json j = nlohmann::json::parse(run.out);
    EXPECT_EQ(j["stations"], 20);
    // Only the order of the three errors is tested here: the fit has to beat today's flux even at
    // stations it has not seen, and today's flux has to beat the 120 given.
    const double given = j["rms"]["given"], today = j["rms"]["today"], fit = j["rms"]["fit"];
    EXPECT_LT(fit, today);
    EXPECT_LT(today, given);
    ToolRun text = solar("nowcast --validate --flux 120");
    ASSERT_EQ(text.status, 0) << text.err;
    // The error of today's flux, 3.32, is the one the plain now-cast prints before its fit. A
    // fixed flux does not depend on which station is left out, so the two must agree.
    EXPECT_TRUE(
        text.out.starts_with("Held-out rms error at each of 20 stations of 2025-01-06 "
                             "12:00 UTC left out in turn (MHz)\n\n"
                             "Flux given, 120 (--flux)                 4.07\n"
                             "Today's observed flux, 182               3.32\n"))
        << text.out;
    // No flux given and no settings file to take one from.
    ToolRun none = solar("nowcast --validate");
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("--validate: no flux given; give --flux F or -C DIR"),
              std::string::npos)
        << none.err;
}

TEST_F(Nowcast, RefusesWhatItCannotFit) {
    struct Case {
        std::string args;
        int status;
        std::string message;
    };
    // Status 2 is for arguments that are wrong in themselves and 1 for good arguments without data
    // to answer them. The import case names a file that does not exist, yet the complaint must be
    // about the option, so options are checked before files are opened.
    const Case cases[] = {
        {"nowcast --time 2025-01-06T03", 1, "no measurements of 2025-01-06 03:00 UTC in"},
        {"nowcast --time noon", 2, "--time"},
        {"nowcast --min-confidence 101", 2, "--min-confidence"},
        {"nowcast --flux 20", 2, "--flux"},
        {"show --validate", 2, "--validate applies to nowcast only"},
        {"import x --stations http://127.0.0.1:1/", 2, "--stations applies to fetch only"},
        {"fetch --stations stations.json", 2, "--stations"},
    };
    for (const Case& c : cases) {
        ToolRun run = solar(c.args);
        EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << "\n" << run.err;
    }
    // Done after the table, whose first case needs the file: measurements that lack the hour asked
    // for and a cache without any measurements are different errors.
    fs::remove(cache() / "stations.json");
    ToolRun empty = solar("nowcast");
    EXPECT_EQ(empty.status, 1);
    EXPECT_NE(empty.err.find("no ionosonde measurements in"), std::string::npos) << empty.err;
}

TEST_F(SolarTool, FetchStationsStoresAGoodFileAndKeepsTheCacheOnFaults) {
    BulletinServer server(dir / "requests.log");
    ASSERT_NE(server.port(), 0);
    ToolRun good = solar("fetch --stations " + server.base("good") + "stations.json");
    ASSERT_EQ(good.status, 0) << good.err;
    EXPECT_NE(good.out.find("fetched as stations.json (25 measurements)"), std::string::npos)
        << good.out;
    EXPECT_EQ(fileBytes(cache() / "stations.json"), fileBytes(kFixtures + "/stations.json"));
    // The cached name comes from the station's code and not from the address, so didbase-RO041.txt
    // is stored as stations-RO041.txt, beside stations.json and without replacing it.
    ToolRun rome = solar("fetch --stations " + server.base("good") + "didbase-RO041.txt");
    ASSERT_EQ(rome.status, 0) << rome.err;
    EXPECT_NE(rome.out.find("fetched as stations-RO041.txt (49 measurements)"), std::string::npos)
        << rome.out;
    const auto before = folderBytes(cache());
    // The reasons differ from those for the bulletins: a station file may be up to 4 MB, and one
    // cut short is recognised because it no longer parses as JSON.
    const std::pair<const char*, const char*> faults[] = {
        {"404", "the server answered with status 404"},
        {"html", "an HTML page, not a station file"},
        {"cut", "not JSON"},
        {"big", "over 4 MB, not a station file"},
        {"loop", "too many redirects"},
    };
    for (const auto& [mode, reason] : faults) {
        ToolRun run = solar("fetch --stations " + server.base(mode) + "stations.json");
        EXPECT_EQ(run.status, 1) << mode;
        EXPECT_NE(run.err.find(std::string(reason) + "; the cached copy stays"), std::string::npos)
            << mode << "\n"
            << run.err;
        // One address was asked for, so there is one line, not one for each bulletin.
        EXPECT_EQ(lineCount(run.err), 1u) << run.err;
        EXPECT_EQ(folderBytes(cache()), before) << mode;
    }
}

TEST_F(SolarTool, ImportTakesStationFilesWithTheSameChecks) {
    // Valid JSON with an empty station, so it passes the first check and fails on its content. The
    // message counts stations from 1.
    dir.write("broken.json", "[{\"station\": {}}]\n");
    ToolRun run = solar("import '" + kFixtures + "/stations.json' '" + kFixtures +
                        "/didbase-RO041.txt' broken.json");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("stations.json: imported as stations.json (25 measurements)"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("didbase-RO041.txt: imported as stations-RO041.txt (49 measurements)"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.err.find("broken.json: station 1: the station has neither a name nor a code; "
                           "the cached copy stays"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(fileBytes(cache() / "stations-RO041.txt"),
              fileBytes(kFixtures + "/didbase-RO041.txt"));
}

TEST_F(PredictFromCache, FluxNowcastGivesTheFiguresOfTheFittedFluxAndSaysSo) {
    dir.write("cache/stations.json", fileBytes(kFixtures + "/stations.json"));
    const std::string path = "path --from FN42 --to IO91 --date 01/06 --hours 6";
    ToolRun nowcast = predict(path + " --flux nowcast" + cached());
    ToolRun given = predict(path + " --flux 151");  // 150.6, rounded
    ASSERT_EQ(nowcast.status, 0) << nowcast.err;
    ASSERT_EQ(given.status, 0) << given.err;
    EXPECT_NE(nowcast.out.find("Solar flux: now-cast 151 (sunspot number 105.1) fitted to 20 "
                               "ionosondes at 2025-01-06 12:00 UTC, rms 2.74 MHz\n"),
              std::string::npos)
        << nowcast.out;
    // The table is computed with the rounded flux, 151, and not with 150.6; otherwise its figures
    // could differ from those of the run it is compared with.
    EXPECT_EQ(withoutSourceLine(nowcast.out), given.out);

    const std::string grid =
        "grid --from FN42 --date 01/06 --time 1200 --kind MUF --cutoffs 7,14,21 --json";
    ToolRun json = predict(grid + " --flux nowcast" + cached());
    ToolRun jsonGiven = predict(grid + " --flux 151");
    ASSERT_EQ(json.status, 0) << json.err;
    nlohmann::json j = nlohmann::json::parse(json.out), g = nlohmann::json::parse(jsonGiven.out);
    EXPECT_EQ(j["fluxSource"], "nowcast");
    EXPECT_EQ(j["fluxIssued"], "2025-01-06T12:00Z");
    EXPECT_EQ(j["fluxStations"], 20);
    EXPECT_EQ(j["fluxRms"], 2.741);
    // Erasing a member that is absent does nothing, so this list can name fluxDate, which is not
    // checked above.
    for (const char* m : {"fluxSource", "fluxDate", "fluxIssued", "fluxStations", "fluxRms"})
        j.erase(m);
    EXPECT_EQ(j, g);

    // From 12:00 on 01-06 to 13:00 on 01-07 is 25 hours. Unlike the observed flux, whose age
    // counts in days, a now-cast ages by the hour.
    ToolRun stale = predict(path + " --flux nowcast" + cached(), "2025-01-07T13:00");
    EXPECT_EQ(stale.status, 1);
    EXPECT_NE(stale.err.find("are 25 hours old (more than 24)"), std::string::npos) << stale.err;
    // The output must equal that of the fresh run to the last byte: --stale-ok lifts the refusal
    // but changes neither the figures nor the line about their source.
    EXPECT_EQ(predict(path + " --flux nowcast --stale-ok" + cached(), "2025-01-07T13:00").out,
              nowcast.out);
}

}  // namespace
}  // namespace tarvel
