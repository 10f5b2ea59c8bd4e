// The solar flux a forecast takes from the bulletins cached by tarvel-solar:
// "--flux today" (the latest observed value) or "--flux outlook" (each
// date's own forecast value from the 27-day outlook).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "solar/solar_cache.h"

namespace tarvel::tools {

// Observed fluxes older than this many days are refused unless asked for.
inline constexpr int kStaleFluxDays = 3;

// The cache folder: --cache DIR, else the user's cache folder; raises
// FileError when there is neither a HOME nor an XDG_CACHE_HOME.
std::filesystem::path solarCacheFolder(const std::optional<std::string>& option);

// Which flux a --flux value asks for.
enum class FluxSource { Given, Today, Outlook };
FluxSource fluxSourceOf(std::string_view text);  // "today", "outlook", else Given

// The flux of the bulletins for a tool's --flux today or --flux outlook.
class SolarFlux {
  public:
    // Reads the cache for `source` (Today or Outlook); raises FileError when it
    // holds no such value, and for Today one older than kStaleFluxDays before
    // `today` unless `staleOk`.
    SolarFlux(FluxSource source, const std::filesystem::path& cache, const solar::Date& today,
              bool staleOk);

    FluxSource source() const { return source_; }
    // The flux for a UTC date of a year near the outlook (month and day of the
    // tool's date, the year chosen so that the day falls in the outlook); for
    // Today the one observed value. Raises UsageError naming the outlook's
    // first and last date for a day outside it.
    int fluxFor(int year, int month, int day) const;
    // The date the flux for that day belongs to (ISO): the observed day, or
    // the outlook's day.
    std::string dateFor(int year, int month, int day) const;
    // "observed" or "outlook".
    const char* name() const;
    // A short line saying where the figures come from, for headings and
    // descriptions: "observed 182 on 2025-01-05 (daily-solar-indices.txt
    // issued 2025-01-06 08:25 UTC)" or "27-day outlook issued 2025-01-06
    // 02:42 UTC, each date's own forecast flux".
    std::string sourceText() const;

  private:
    const solar::OutlookDay& outlookDay(int year, int month, int day) const;

    FluxSource source_;
    std::optional<solar::ObservedFlux> observed_;
    std::optional<solar::Outlook> outlook_;
};

// "2025-01-06 02:42 UTC"
std::string issueText(const solar::IssueTime& time);

}  // namespace tarvel::tools
