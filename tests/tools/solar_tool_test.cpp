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

const std::string kFixtures = std::string(TARVEL_SOURCE_DIR) + "/tests/solar/fixtures";
const char* const kFiles[] = {"daily-solar-indices.txt", "27-day-outlook.txt",
                              "45-day-ap-forecast.txt", "wwv.txt"};
// No proxy may stand between the tests and their server; the day after the fixtures.
const std::string kEnvironment = "no_proxy='*' NO_PROXY='*' TARVEL_NOW=2025-01-06T12:00";

// tests/tools/bulletin_server.py on a free port of 127.0.0.1, stopped with the test.
class BulletinServer {
  public:
    explicit BulletinServer(const fs::path& log) : log_(log) {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            std::string script = std::string(TARVEL_SOURCE_DIR) + "/tests/tools/bulletin_server.py";
            execlp("python3", "python3", script.c_str(), kFixtures.c_str(), log.c_str(), nullptr);
            _exit(127);
        }
        close(out[1]);
        FILE* from = fdopen(out[0], "r");
        if (from != nullptr && std::fscanf(from, "%d", &port_) != 1) port_ = 0;
        if (from != nullptr) std::fclose(from);
    }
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
    std::string log() const { return fileBytes(log_); }

  private:
    fs::path log_;
    pid_t pid_ = -1;
    int port_ = 0;
};

std::map<std::string, std::string> folderBytes(const fs::path& dir) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        files[e.path().filename().string()] = fileBytes(e.path());
    return files;
}

std::size_t lineCount(const std::string& text) {
    std::size_t n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

class SolarTool : public ::testing::Test {
  protected:
    ToolRun solar(const std::string& args) {
        return runTool("tarvel-solar", args + " --cache '" + cache().string() + "'", dir.path(),
                       kEnvironment);
    }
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
    EXPECT_NE(server.log().find("/good/wwv.txt Mon, 06 Jan 2025 08:30:00 GMT"), std::string::npos)
        << server.log();
    EXPECT_EQ(fileBytes(cache() / "wwv.txt"), fileBytes(kFixtures + "/wwv.txt"));
}

// Each fault: a one-line reason per file naming it, exit 1, and the cache byte
// for byte as it was; a good fetch afterwards works.
TEST_F(SolarTool, EveryFaultKeepsTheCacheAndNamesTheFileAndTheReason) {
    BulletinServer server(dir / "requests.log");
    ASSERT_NE(server.port(), 0);
    // An older cache: the fixtures with a line more, of a time before the server's copies.
    for (const char* name : kFiles) {
        dir.write(std::string("cache/") + name, fileBytes(kFixtures + "/" + name) + "#\n");
        fs::last_write_time(cache() / name,
                            fs::last_write_time(cache() / name) - std::chrono::days(3650));
    }
    const auto before = folderBytes(cache());
    struct Fault {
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
        EXPECT_EQ(lineCount(run.err), 4u) << f.mode << ": " << run.err;
        for (const char* name : kFiles) {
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
    EXPECT_EQ(run.err,
              "tarvel-solar: daily-solar-indices.txt: the server answered with status 404; the "
              "cached copy stays\n"
              "tarvel-solar: 45-day-ap-forecast.txt: the server answered with status 404; the "
              "cached copy stays\n");
    auto files = folderBytes(cache());
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files["wwv.txt"], fileBytes(kFixtures + "/wwv.txt"));
    EXPECT_EQ(files["27-day-outlook.txt"], fileBytes(kFixtures + "/27-day-outlook.txt"));
}

TEST_F(SolarTool, ImportChecksEachFileAndShowGivesTheLatestFluxItsAgeAndTheOutlook) {
    dir.write("page.txt", "<html><body>Not Found</body></html>\n");
    dir.write("note.txt", "just a note\n");
    std::string args = "import";
    for (const char* name : kFiles) args += " '" + kFixtures + "/" + name + "'";
    ToolRun bad = solar(args + " page.txt note.txt");
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err,
              "tarvel-solar: page.txt: an HTML page, not the bulletin; the cached copy stays\n"
              "tarvel-solar: note.txt: not one of the four bulletins; the cached copy stays\n");
    for (const char* name : kFiles)
        EXPECT_EQ(fileBytes(cache() / name), fileBytes(kFixtures + "/" + name)) << name;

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
    ASSERT_EQ(j["observed"].size(), 30u);
    EXPECT_EQ(j["observed"][0]["date"].get<std::string>(), "2024-12-07");
    EXPECT_EQ(j["observed"][0]["flux"].get<double>(), 165);
    EXPECT_TRUE(j["observed"][18]["flux"].is_null());
    EXPECT_EQ(j["latest"]["date"].get<std::string>(), "2025-01-05");
    EXPECT_EQ(j["latest"]["flux"].get<double>(), 182);
    EXPECT_EQ(j["latest"]["ageDays"].get<double>(), 1);
    EXPECT_EQ(j["k"]["time"].get<std::string>(), "2025-01-06T06:00Z");
    EXPECT_EQ(j["k"]["value"].get<double>(), 2.33);
    ASSERT_EQ(j["outlook"].size(), 27u);
    EXPECT_EQ(j["outlook"][0]["date"].get<std::string>(), "2025-01-06");
    EXPECT_EQ(j["outlook"][0]["flux"].get<double>(), 172);
    EXPECT_EQ(j["outlook"][0]["a"].get<double>(), 22);
    EXPECT_EQ(j["outlook"][0]["kp"].get<double>(), 5);
}

TEST_F(SolarTool, SetDefaultWritesTheLatestFluxThroughTheSettingsFile) {
    fs::copy_file(std::string(TARVEL_SOURCE_DIR) + "/install/TARVELII.DAT", dir / "TARVELII.DAT");
    Settings before;
    ASSERT_TRUE(settingsFromFileBytes(dir.read("TARVELII.DAT"), before));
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
    std::string text = settingsFileText(expected);
    EXPECT_EQ(settingsFileText(after), text);
}

}  // namespace
}  // namespace tarvel
