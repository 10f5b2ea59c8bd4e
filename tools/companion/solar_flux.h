// The solar flux a forecast takes from the bulletins cached by tarvel-solar:
// "--flux today" (the latest observed value) or "--flux outlook" (each
// date's own forecast value from the 27-day outlook).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "solar/fresh_flux.h"

namespace tarvel::tools {

// The lowest flux the forecasts take, as for --flux N.
inline constexpr int kLowestModelFlux = 65;

// The cache folder: --cache DIR, else the user's cache folder; raises
// FileError when there is neither a HOME nor an XDG_CACHE_HOME.
std::filesystem::path solarCacheFolder(const std::optional<std::string>& option);

// Which flux a --flux value asks for.
enum class FluxSource { Given, Today, Outlook, Nowcast };
FluxSource fluxSourceOf(std::string_view text);  // "today", "outlook", "nowcast", else Given

// The flux of the bulletins for a tool's --flux today or --flux outlook.
class SolarFlux {
  public:
    // Reads the cache for `source` (Today, Outlook or Nowcast); raises FileError
    // when it holds no such value, for Today one older than solar::kStaleObservedDays
    // before `today` and for Nowcast a fit of more than kStaleNowcastHours
    // before `now`, unless `staleOk`.
    SolarFlux(FluxSource source, const std::filesystem::path& cache, const solar::IssueTime& now,
              bool staleOk);

    FluxSource source() const { return source_; }
    // The flux for a tool's date (month and day, of the year around today that
    // puts it in the outlook); for Today the one observed value. Raises
    // UsageError naming the outlook's first and last date for a day outside it.
    int fluxFor(int month, int day) const;
    // The date that flux belongs to (ISO): the observed day, or the outlook's.
    std::string dateFor(int month, int day) const;
    // "observed", "outlook" or "nowcast".
    const char* name() const;
    // The issue time of the bulletin the figures come from (ISO).
    std::string issued() const;
    // A short line saying where the figures come from, for headings and
    // descriptions: "observed 182 on 2025-01-05 (daily-solar-indices.txt
    // issued 2025-01-06 08:25 UTC)" or "27-day outlook issued 2025-01-06
    // 02:42 UTC, each date's own forecast flux".
    std::string sourceText() const;
    // The fit behind --flux nowcast; nullptr for the others.
    const solar::NowcastFit* nowcast() const { return nowcast_ ? &*nowcast_ : nullptr; }

  private:
    const solar::OutlookDay& outlookDay(int month, int day) const;

    FluxSource source_;
    solar::Date today_;
    std::optional<solar::ObservedFlux> observed_;
    std::optional<solar::Outlook> outlook_;
    std::optional<solar::NowcastFit> nowcast_;
};

struct ParsedArgs;
// The flux of "--flux today" or "--flux outlook" with "--cache DIR" and
// "--stale-ok"; nullopt for a number. Raises UsageError for --cache or
// --stale-ok without them.
std::optional<SolarFlux> solarFluxOption(const ParsedArgs& args);

// "2025-01-06 02:42 UTC"
std::string issueText(const solar::IssueTime& time);

}  // namespace tarvel::tools

namespace tarvel::tools {

// A forecast's output with the flux of `solar` stated. Text: a line
// "Solar flux: ..." after its first line. JSON: "fluxSource", "fluxDate" and
// "fluxIssued" after its first "flux" member. CSV: the columns flux,
// flux_source and flux_date, each row's date from its own "date" column when
// it has one, else `month`/`day`.
enum class OutputForm { Text, Csv, Json };
std::string withFluxStated(const SolarFlux& solar, std::string output, OutputForm form, int month,
                           int day);
// The description of a map or movie drawn with it (at most 60 characters).
std::string fluxDescription(const SolarFlux& solar, int month, int day);

}  // namespace tarvel::tools
