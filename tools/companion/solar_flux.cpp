#include "tools/companion/solar_flux.h"

#include <cstdio>

#include "tools/companion/tool_errors.h"

namespace tarvel::tools {

std::filesystem::path solarCacheFolder(const std::optional<std::string>& option) {
    if (option) {
        if (option->empty()) throw UsageError{"--cache: no folder given"};
        return *option;
    }
    auto folder = solar::defaultCacheFolder();
    if (!folder)
        throw FileError{
            "no cache folder: neither XDG_CACHE_HOME nor HOME is set; give --cache DIR"};
    return *folder;
}

FluxSource fluxSourceOf(std::string_view text) {
    if (text == "today") return FluxSource::Today;
    if (text == "outlook") return FluxSource::Outlook;
    return FluxSource::Given;
}

std::string issueText(const solar::IssueTime& time) {
    char text[40];
    std::snprintf(text, sizeof text, "%s %02d:%02d UTC", solar::isoDate(time.date).c_str(),
                  time.hour, time.minute);
    return text;
}

namespace {

std::string problemsText(const solar::SolarCache& cache) {
    std::string text;
    for (const std::string& p : cache.problems) text += "; " + p;
    return text;
}

}  // namespace

SolarFlux::SolarFlux(FluxSource source, const std::filesystem::path& cache,
                     const solar::Date& today, bool staleOk)
    : source_(source) {
    solar::SolarCache loaded = solar::loadCache(cache);
    if (source == FluxSource::Outlook) {
        if (!loaded.outlook) {
            throw FileError{"--flux outlook: no 27-day outlook in '" + cache.string() +
                            "' (tarvel-solar fetch or import gets one)" + problemsText(loaded)};
        }
        outlook_ = loaded.outlook;
        return;
    }
    observed_ = solar::latestObservedFlux(loaded);
    if (!observed_) {
        throw FileError{"--flux today: no observed flux in '" + cache.string() +
                        "' (tarvel-solar fetch or import gets one)" + problemsText(loaded)};
    }
    const int age = solar::daysBetween(observed_->date, today);
    if (age > kStaleFluxDays && !staleOk) {
        throw FileError{"--flux today: the latest observed flux, " +
                        std::to_string(observed_->flux) + " on " + solar::isoDate(observed_->date) +
                        ", is " + std::to_string(age) + " days old (more than " +
                        std::to_string(kStaleFluxDays) +
                        "); run tarvel-solar fetch, or give --stale-ok to use it"};
    }
}

const solar::OutlookDay& SolarFlux::outlookDay(int year, int month, int day) const {
    const auto& days = outlook_->days;
    for (int y : {year, year - 1, year + 1}) {
        for (const solar::OutlookDay& d : days) {
            if (d.date == solar::Date{y, month, day}) return d;
        }
    }
    char asked[8];
    std::snprintf(asked, sizeof asked, "%02d/%02d", month, day);
    throw UsageError{"--flux outlook: " + std::string(asked) + " is outside the 27-day outlook, " +
                     solar::isoDate(days.front().date) + " to " + solar::isoDate(days.back().date)};
}

int SolarFlux::fluxFor(int year, int month, int day) const {
    if (source_ == FluxSource::Outlook) return outlookDay(year, month, day).flux;
    return observed_->flux;
}

std::string SolarFlux::dateFor(int year, int month, int day) const {
    if (source_ == FluxSource::Outlook) return solar::isoDate(outlookDay(year, month, day).date);
    return solar::isoDate(observed_->date);
}

const char* SolarFlux::name() const {
    return source_ == FluxSource::Outlook ? "outlook" : "observed";
}

std::string SolarFlux::sourceText() const {
    if (source_ == FluxSource::Outlook) {
        return "27-day outlook issued " + issueText(outlook_->issued) +
               ", each date's own forecast flux";
    }
    return "observed " + std::to_string(observed_->flux) + " on " +
           solar::isoDate(observed_->date) + " (" + solar::productFileName(observed_->source) +
           " issued " + issueText(observed_->issued) + ")";
}

}  // namespace tarvel::tools
