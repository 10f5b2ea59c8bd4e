#include "app/start_flux.h"

#include <cmath>
#include <ctime>

#include "solar/nowcast_fit.h"
#include "solar/solar_cache.h"

namespace tarvel {

solar::IssueTime nowForStartFlux(const CommandLine& line) {
    if (line.now) {
        if (auto time = solar::timeOfIso(*line.now)) return *time;
    }
    std::time_t t = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&t, &utc);
    return {{utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday}, utc.tm_hour, utc.tm_min};
}

namespace {

StartFlux nowcastFlux(const std::filesystem::path& folder, const solar::IssueTime& now,
                      bool staleOk) {
    StartFlux out;
    solar::FitAnswer a = solar::latestNowcast(folder);
    if (!a.fit) {
        out.problem = "--flux nowcast: " + a.refusal;
        return out;
    }
    const long age = solar::nowcastAgeHours(*a.fit, now);
    if (age > solar::kStaleNowcastHours && !staleOk) {
        out.problem = "--flux nowcast: the latest measurements, of " +
                      solar::hourText(a.fit->hour) + ", are " + std::to_string(age) +
                      " hours old (more than " + std::to_string(solar::kStaleNowcastHours) +
                      "); run tarvel-solar fetch --stations URL, or give --stale-ok to use them";
        return out;
    }
    out.flux = std::round(a.fit->flux);
    return out;
}

}  // namespace

StartFlux startFlux(const CommandLine& line, const solar::IssueTime& now) {
    StartFlux out;
    if (!line.flux) return out;
    const solar::Date& today = now.date;
    std::optional<std::filesystem::path> folder =
        line.cache ? std::optional<std::filesystem::path>(*line.cache)
                   : solar::defaultCacheFolder();
    if (!folder) {
        out.problem =
            "--flux " + *line.flux + ": no cache folder (neither XDG_CACHE_HOME nor HOME is set)";
        return out;
    }
    if (*line.flux == "nowcast") return nowcastFlux(*folder, now, line.staleOk);
    auto latest = solar::latestObservedFlux(solar::loadCache(*folder));
    if (!latest) {
        out.problem = "--flux today: no observed flux in '" + folder->string() +
                      "' (tarvel-solar fetch or import gets one)";
        return out;
    }
    const int age = solar::daysBetween(latest->date, today);
    const std::string what = std::to_string(latest->flux) + " on " + solar::isoDate(latest->date);
    if (age > kStaleStartFluxDays && !line.staleOk) {
        out.problem = "--flux today: the latest observed flux, " + what + ", is " +
                      std::to_string(age) + " days old (more than " +
                      std::to_string(kStaleStartFluxDays) +
                      "); run tarvel-solar fetch, or give --stale-ok to use it";
        return out;
    }
    if (latest->flux < 65) {
        out.problem =
            "--flux today: the observed flux " + what + " is below 65, the lowest the model takes";
        return out;
    }
    out.flux = static_cast<float>(latest->flux);
    return out;
}

}  // namespace tarvel
