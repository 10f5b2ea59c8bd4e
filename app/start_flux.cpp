#include "app/start_flux.h"

#include <cstdlib>
#include <ctime>

#include "solar/solar_cache.h"

namespace tarvel {

solar::Date todayForStartFlux() {
    const char* now = std::getenv("TARVEL_NOW");
    if (now != nullptr) {
        if (auto date = solar::dateOfIso(std::string_view(now).substr(0, 10))) return *date;
    }
    std::time_t t = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&t, &utc);
    return {utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday};
}

StartFlux startFlux(const CommandLine& line, const solar::Date& today) {
    StartFlux out;
    if (!line.flux) return out;
    std::optional<std::filesystem::path> folder =
        line.cache ? std::optional<std::filesystem::path>(*line.cache)
                   : solar::defaultCacheFolder();
    if (!folder) {
        out.problem = "--flux today: no cache folder (neither XDG_CACHE_HOME nor HOME is set)";
        return out;
    }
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
