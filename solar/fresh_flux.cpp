/*
 * Takes the latest observed flux or now-cast fit and lets it through when it is young enough or
 * the user accepts its age. Both functions look for a value first, then hold its age against a
 * limit, and answer with the value or with a refusal worded for the command line. For the observed
 * flux the folder serves only to be named in the message.
 */
#include "solar/fresh_flux.h"

namespace tarvel::solar {

FreshObserved freshObservedFlux(const SolarCache& cache, const std::filesystem::path& folder,
                                const Date& today, bool staleOk) {
    FreshObserved out;
    std::optional<ObservedFlux> latest = latestObservedFlux(cache);
    if (!latest) {
        out.refusal = "--flux today: no observed flux in '" + folder.string() +
                      "' (tarvel-solar fetch or import gets one)";
        return out;
    }
    const int age = daysBetween(latest->date, today);
    if (age > kStaleObservedDays && !staleOk) {
        out.refusal = "--flux today: the latest observed flux, " + std::to_string(latest->flux) +
                      " on " + isoDate(latest->date) + ", is " + std::to_string(age) +
                      " days old (more than " + std::to_string(kStaleObservedDays) +
                      "); run tarvel-solar fetch, or give --stale-ok to use it";
        out.stale = true;
        return out;
    }
    out.flux = latest;
    return out;
}

FitAnswer freshNowcast(const std::filesystem::path& folder, const IssueTime& now, bool staleOk) {
    FitAnswer a = latestNowcast(folder);
    if (!a.fit) {
        a.refusal = "--flux nowcast: " + a.refusal;
        return a;
    }
    const long age = nowcastAgeHours(*a.fit, now);
    // Hours are rounded down, so a fit 24 hours and 59 minutes old still passes and one of 25
    // hours does not.
    if (age > kStaleNowcastHours && !staleOk) {
        // A new answer leaves the old fit behind, so this refusal never carries a fit that a
        // caller could take by mistake.
        FitAnswer stale;
        stale.refusal = "--flux nowcast: the latest measurements, of " + hourText(a.fit->hour) +
                        ", are " + std::to_string(age) + " hours old (more than " +
                        std::to_string(kStaleNowcastHours) +
                        "); run tarvel-solar fetch --stations URL, or give --stale-ok to use them";
        return stale;
    }
    return a;
}

}  // namespace tarvel::solar
