// The flux `tarvel --flux today` starts with, from a cache of the fixtures.
#include "app/start_flux.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"

namespace tarvel {
namespace {

// Calls startFlux with a hand-built CommandLine and a fixed current time, so the results depend on
// neither the parser nor the clock. Both tests copy fixtures into a temporary cache, then ask at
// the greatest age still accepted, one step past it, past it again with staleOk, and with a cache
// folder that does not exist. A refusal shows as an empty flux with the reason in problem.
CommandLine todayFrom(const std::string& cache, bool staleOk = false) {
    CommandLine line;
    line.flux = "today";
    line.cache = cache;
    line.staleOk = staleOk;
    return line;
}

TEST(StartFlux, TheLatestObservedFluxUnlessTooOldOrMissing) {
    TempDir dir;
    const std::string fixtures = std::string(TARVEL_SOURCE_DIR) + "/tests/solar/fixtures/";
    dir.write("cache/daily-solar-indices.txt", fileBytes(fixtures + "daily-solar-indices.txt"));
    const std::string cache = (dir / "cache").string();

    // Without a flux option there is no flux to start with, and no cache is named either.
    EXPECT_FALSE(startFlux(CommandLine{}, {2025, 1, 6}).flux);
    // From 2025-01-05 to 2025-01-08 is 3 days, which is not more than 3, so the value is still
    // used; the 9th makes it 4 and is refused.
    StartFlux today = startFlux(todayFrom(cache), {2025, 1, 8});
    EXPECT_EQ(today.flux, 182.0f);  // 2025-01-05 in the fixture
    EXPECT_EQ(today.problem, "");

    StartFlux stale = startFlux(todayFrom(cache), {2025, 1, 9});
    EXPECT_FALSE(stale.flux);
    EXPECT_EQ(stale.problem,
              "--flux today: the latest observed flux, 182 on 2025-01-05, is 4 days old (more than "
              "3); run tarvel-solar fetch, or give --stale-ok to use it");
    EXPECT_EQ(startFlux(todayFrom(cache, true), {2025, 1, 9}).flux, 182.0f);

    StartFlux none = startFlux(todayFrom((dir / "nothing").string()), {2025, 1, 6});
    EXPECT_FALSE(none.flux);
    EXPECT_NE(none.problem.find("no observed flux in"), std::string::npos) << none.problem;
}

TEST(StartFlux, TheNowcastIsTheFitOfTheLatestHourUnlessTooOldOrMissing) {
    TempDir dir;
    const std::string fixtures = std::string(TARVEL_SOURCE_DIR) + "/tests/solar/fixtures/";
    dir.write("cache/stations.json", fileBytes(fixtures + "stations.json"));
    dir.write("cache/daily-solar-indices.txt", fileBytes(fixtures + "daily-solar-indices.txt"));
    const std::string cache = (dir / "cache").string();
    CommandLine line = todayFrom(cache);
    line.flux = "nowcast";
    // The stations of 2025-01-06 12:00 were made from the model at flux 150;
    // tarvel-solar nowcast fits 150.6 to them.
    StartFlux fit = startFlux(line, {{2025, 1, 7}, 12, 0});
    EXPECT_EQ(fit.problem, "");
    // The fit of 150.6 comes back as a whole number.
    EXPECT_EQ(fit.flux, 151.0f);
    StartFlux stale = startFlux(line, {{2025, 1, 7}, 13, 0});
    EXPECT_FALSE(stale.flux);
    EXPECT_EQ(stale.problem,
              "--flux nowcast: the latest measurements, of 2025-01-06 12:00 UTC, are 25 hours old "
              "(more than 24); run tarvel-solar fetch --stations URL, or give --stale-ok to use "
              "them");
    line.staleOk = true;
    EXPECT_EQ(startFlux(line, {{2025, 1, 7}, 13, 0}).flux, 151.0f);
    line.cache = (dir / "nothing").string();
    // staleOk is still true from the step above, so this also shows that it excuses old
    // measurements but not absent ones.
    StartFlux none = startFlux(line, {{2025, 1, 6}, 12, 0});
    EXPECT_FALSE(none.flux);
    EXPECT_TRUE(
        none.problem.starts_with("--flux nowcast: no ionosonde measurements with a "
                                 "MUF(3000)F2 in"))
        << none.problem;
}

}  // namespace
}  // namespace tarvel
