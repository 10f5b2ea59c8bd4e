/*
 * Finds the solar flux to start with from the cache on disk and reports either a flux or a
 * problem, not both. Without --flux both stay empty, which callers take as nothing to do. The
 * moment from nowForStartFlux is passed in, so a fixed --now gives the same judgement of age on
 * each run.
 */
#include "app/start_flux.h"

#include <cmath>
#include <ctime>

#include "solar/fresh_flux.h"

namespace tarvel {

solar::IssueTime nowForStartFlux(const CommandLine& line) {
    if (line.now) {
        if (auto time = solar::timeOfIso(*line.now)) return *time;
    }
    std::time_t t = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&t, &utc);
    // tm_year counts from 1900 and tm_mon from 0, so June 2021 arrives as 121 and 5.
    return {{utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday}, utc.tm_hour, utc.tm_min};
}

StartFlux startFlux(const CommandLine& line, const solar::IssueTime& now) {
    StartFlux out;
    if (!line.flux) return out;
    std::optional<std::filesystem::path> folder =
        line.cache ? std::optional<std::filesystem::path>(*line.cache)
                   : solar::defaultCacheFolder();
    if (!folder) {
        out.problem =
            "--flux " + *line.flux + ": no cache folder (neither XDG_CACHE_HOME nor HOME is set)";
        return out;
    }
    if (*line.flux == "nowcast") {
        solar::FitAnswer a = solar::freshNowcast(*folder, now, line.staleOk);
        if (a.fit)
            out.flux = std::round(a.fit->flux);
        else
            out.problem = a.refusal;
        return out;
    }
    // Only the date goes in here, so age is judged by days; the nowcast above gets the hour and
    // minute too.
    const solar::FreshObserved observed =
        solar::freshObservedFlux(solar::loadCache(*folder), *folder, now.date, line.staleOk);
    if (!observed.flux) {
        out.problem = observed.refusal;
        return out;
    }
    const solar::ObservedFlux& latest = *observed.flux;
    const std::string what = std::to_string(latest.flux) + " on " + solar::isoDate(latest.date);
    // 65 itself passes. This limit is tested for the observed flux only.
    if (latest.flux < 65) {
        out.problem =
            "--flux today: the observed flux " + what + " is below 65, the lowest the model takes";
        return out;
    }
    out.flux = static_cast<float>(latest.flux);
    return out;
}

}  // namespace tarvel
