// The flux a forecast may take from the cache, for the tools' and the
// program's --flux today and --flux nowcast alike: the latest observed value
// or the latest now-cast fit, refused (with the reason, as the user reads it)
// when there is none or it is too old.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "solar/nowcast_fit.h"
#include "solar/solar_cache.h"

namespace tarvel::solar {

// A forecast takes an observed flux at most this many days old unless asked to.
inline constexpr int kStaleObservedDays = 3;

struct FreshObserved {
    std::optional<ObservedFlux> flux;
    std::string refusal;  // "--flux today: ..." when there is no flux
    bool stale = false;   // refused for its age (else: none in the cache)
};
// The latest observed flux of `cache` (read from `folder`), refused when there
// is none or, unless `staleOk`, when older than kStaleObservedDays before `today`.
FreshObserved freshObservedFlux(const SolarCache& cache, const std::filesystem::path& folder,
                                const Date& today, bool staleOk);

// The latest now-cast fit of the station files in `folder`, refused when there
// is none or, unless `staleOk`, when more than kStaleNowcastHours before `now`.
FitAnswer freshNowcast(const std::filesystem::path& folder, const IssueTime& now, bool staleOk);

}  // namespace tarvel::solar
