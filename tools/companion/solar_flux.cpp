/*
 * Turns the words today, outlook and nowcast of --flux into a figure from the cached solar data,
 * and writes that figure's origin into a tool's output. solarFluxOption checks the options, finds
 * the cache folder and the time, and builds a SolarFlux, whose constructor either fills the one
 * optional that belongs to its source or throws. The later methods branch on source_ and
 * dereference that optional unchecked, so a new source needs a branch in each of them.
 * withFluxStated and fluxDescription work on a finished object through its public methods, and
 * errors from its date lookup pass through them to the caller.
 */
#include "tools/companion/solar_flux.h"

#include <cmath>
#include <cstdio>

#include "tools/companion/arguments.h"
#include "tools/companion/current_time.h"
#include "tools/companion/number_format.h"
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

// The match is exact and case matters. Anything else, a number or a misspelt word alike, comes
// back as Given, so the text is not validated here.
FluxSource fluxSourceOf(std::string_view text) {
    if (text == "today") return FluxSource::Today;
    if (text == "outlook") return FluxSource::Outlook;
    if (text == "nowcast") return FluxSource::Nowcast;
    return FluxSource::Given;
}

std::string issueText(const solar::IssueTime& time) {
    return solar::hourText(time);
}

namespace {

// Each problem brings its own leading separator, so the result can be appended to a message as it
// is and adds nothing when there are no problems.
std::string problemsText(const solar::SolarCache& cache) {
    std::string text;
    for (const std::string& p : cache.problems) text += "; " + p;
    return text;
}

}  // namespace

SolarFlux::SolarFlux(FluxSource source, const std::filesystem::path& cache,
                     const solar::IssueTime& now, bool staleOk)
    : source_(source), today_(now.date) {
    // The now-cast returns before loadCache, because freshNowcast works from the cache folder
    // itself.
    if (source == FluxSource::Nowcast) {
        solar::FitAnswer a = solar::freshNowcast(cache, now, staleOk);
        if (!a.fit) throw FileError{a.refusal};
        nowcast_ = std::move(a.fit);
        return;
    }
    solar::SolarCache loaded = solar::loadCache(cache);
    // staleOk plays no part for the outlook, which is why solarFluxOption refuses --stale-ok with
    // it.
    if (source == FluxSource::Outlook) {
        if (!loaded.outlook) {
            throw FileError{"--flux outlook: no 27-day outlook in '" + cache.string() +
                            "' (tarvel-solar fetch or import gets one)" + problemsText(loaded)};
        }
        outlook_ = loaded.outlook;
        return;
    }
    solar::FreshObserved fresh = solar::freshObservedFlux(loaded, cache, today_, staleOk);
    // A cache without a flux says which of its files did not read.
    if (!fresh.flux) throw FileError{fresh.refusal + (fresh.stale ? "" : problemsText(loaded))};
    observed_ = fresh.flux;
}

// The caller gives no year, so this year is tried first, then the next, then the last. With today
// 2025-12-20, day 1/5 is not found in 2025 and matches 2026-01-05; with today 2025-01-02, day
// 12/30 can match 2024-12-30. The reference returned points into outlook_ and lives only as long
// as this object.
const solar::OutlookDay& SolarFlux::outlookDay(int month, int day) const {
    const auto& days = outlook_->days;
    for (int y : {today_.year, today_.year + 1, today_.year - 1}) {
        for (const solar::OutlookDay& d : days) {
            if (d.date == solar::Date{y, month, day}) return d;
        }
    }
    throw UsageError{"--flux outlook: " + dateText(month, day) +
                     " is outside the 27-day outlook, " + solar::isoDate(days.front().date) +
                     " to " + solar::isoDate(days.back().date)};
}

int SolarFlux::fluxFor(int month, int day) const {
    // A now-cast is one figure for all dates, so month and day are ignored; the fitted value is
    // rounded to the nearest whole number, 151.6 to 152.
    if (source_ == FluxSource::Nowcast) return static_cast<int>(std::lround(nowcast_->flux));
    const int flux = source_ == FluxSource::Outlook ? outlookDay(month, day).flux : observed_->flux;
    // The limit itself is accepted: 65 passes and 64 raises the error, which names the date the
    // flux belongs to, not the one asked for.
    if (flux < kLowestModelFlux) {
        throw UsageError{
            std::string("--flux ") + (source_ == FluxSource::Outlook ? "outlook" : "today") +
            ": the flux " + std::to_string(flux) + " of " + dateFor(month, day) + " is below " +
            std::to_string(kLowestModelFlux) + ", the lowest the model takes; give --flux"};
    }
    return flux;
}

std::string SolarFlux::dateFor(int month, int day) const {
    if (source_ == FluxSource::Nowcast) return solar::isoDate(nowcast_->hour.date);
    if (source_ == FluxSource::Outlook) return solar::isoDate(outlookDay(month, day).date);
    return solar::isoDate(observed_->date);
}

const char* SolarFlux::name() const {
    if (source_ == FluxSource::Nowcast) return "nowcast";
    return source_ == FluxSource::Outlook ? "outlook" : "observed";
}

std::string SolarFlux::sourceText() const {
    if (source_ == FluxSource::Nowcast) {
        char text[200];
        // The zeros stand in for a date, which fluxFor does not look at for a now-cast.
        std::snprintf(text, sizeof text,
                      "now-cast %d (sunspot number %.1f) fitted to %d ionosondes at %s, rms "
                      "%.2f MHz",
                      fluxFor(0, 0), nowcast_->sunspot, nowcast_->stations,
                      solar::hourText(nowcast_->hour).c_str(), nowcast_->rmsAfter);
        return text;
    }
    if (source_ == FluxSource::Outlook) {
        return "27-day outlook issued " + issueText(outlook_->issued) +
               ", each date's own forecast flux";
    }
    return "observed " + std::to_string(observed_->flux) + " on " +
           solar::isoDate(observed_->date) + " (" + solar::productFileName(observed_->source) +
           " issued " + issueText(observed_->issued) + ")";
}

}  // namespace tarvel::tools

namespace tarvel::tools {

std::optional<SolarFlux> solarFluxOption(const ParsedArgs& args) {
    auto text = args.value("--flux");
    FluxSource source = text ? fluxSourceOf(*text) : FluxSource::Given;
    if (source == FluxSource::Given) {
        // Without a cached source these options would have no effect, so they are refused rather
        // than silently ignored.
        for (const char* o : {"--cache", "--stale-ok"})
            if (args.has(o))
                throw UsageError{std::string(o) +
                                 " goes with --flux today, --flux outlook or --flux nowcast"};
        return std::nullopt;
    }
    if (args.has("--stale-ok") && source == FluxSource::Outlook)
        throw UsageError{"--stale-ok goes with --flux today or --flux nowcast"};
    UtcMoment now = currentUtc(args);
    // The fraction of a minute is cut off, not rounded: 14.76 hours is 885.6 minutes, taken as
    // 885, which gives 14:45.
    const int minutes = static_cast<int>(now.hours * 60);
    return SolarFlux(source, solarCacheFolder(args.value("--cache")),
                     {{now.year, now.month, now.day}, minutes / 60, minutes % 60},
                     args.has("--stale-ok"));
}

}  // namespace tarvel::tools

namespace tarvel::tools {

std::string SolarFlux::issued() const {
    if (source_ == FluxSource::Nowcast) return solar::isoTime(nowcast_->hour);
    return solar::isoTime(source_ == FluxSource::Outlook ? outlook_->issued : observed_->issued);
}

namespace {

// Splits at every comma and knows no quoting. Empty cells are kept, so "a,,b" gives three, and an
// empty line gives one empty cell; column numbers therefore agree between header and rows.
std::vector<std::string> csvCells(const std::string& line) {
    std::vector<std::string> cells(1);
    for (char c : line) {
        if (c == ',') {
            cells.emplace_back();
        } else {
            cells.back() += c;
        }
    }
    return cells;
}

// The first line is taken as the header and fixes the date column for all rows below it. Each row
// is looked up on its own, so a single date outside the outlook raises UsageError for the whole
// output.
std::string statedCsv(const SolarFlux& solar, const std::string& csv, int month, int day) {
    std::string out;
    std::size_t at = 0;
    std::optional<std::size_t> dateColumn;
    bool header = true;
    while (at < csv.size()) {
        std::size_t end = csv.find('\n', at);
        // A last line without a newline is still handled, and gets one in the result.
        if (end == std::string::npos) end = csv.size();
        std::string line = csv.substr(at, end - at);
        at = end + 1;
        std::vector<std::string> cells = csvCells(line);
        if (header) {
            for (std::size_t i = 0; i < cells.size(); ++i)
                if (cells[i] == "date") dateColumn = i;
            out += line + ",flux,flux_source,flux_date\n";
            header = false;
            continue;
        }
        // The defaults stay in place when the cell does not begin with a number. A cell such as
        // "3/15" replaces both, giving month 3 and day 15.
        int m = month, d = day;
        if (dateColumn && *dateColumn < cells.size())
            std::sscanf(cells[*dateColumn].c_str(), "%d/%d", &m, &d);
        out += line + "," + std::to_string(solar.fluxFor(m, d)) + "," + solar.name() + "," +
               solar.dateFor(m, d) + "\n";
    }
    return out;
}

}  // namespace

std::string withFluxStated(const SolarFlux& solar, std::string output, OutputForm form, int month,
                           int day) {
    switch (form) {
        case OutputForm::Text: {
            std::size_t end = output.find('\n');
            if (end == std::string::npos) return output;
            std::string line = "Solar flux: " + solar.sourceText() + "\n";
            return output.insert(end + 1, line);
        }
        case OutputForm::Json: {
            // The search includes the blank after the colon, so JSON written without it is
            // returned unchanged. The value ends at the first comma, newline or closing brace, and
            // the new members go in right there, ahead of that character.
            std::size_t at = output.find("\"flux\": ");
            if (at == std::string::npos) return output;
            std::size_t end = output.find_first_of(",\n}", at);
            std::string members = ", \"fluxSource\": \"" + std::string(solar.name()) +
                                  "\", \"fluxDate\": \"" + solar.dateFor(month, day) +
                                  "\", \"fluxIssued\": \"" + solar.issued() + "\"";
            std::string fit;  // the now-cast's stations and rms error
            if (const solar::NowcastFit* n = solar.nowcast()) {
                char text[80];
                std::snprintf(text, sizeof text, "\"fluxStations\": %d, \"fluxRms\": %.3f",
                              n->stations, n->rmsAfter);
                fit = text;
                members += ", " + fit;
            }
            if (end != std::string::npos && output[end] == ',' && output[end + 1] == '\n') {
                // One member a line: the same layout.
                std::size_t indent = at - output.rfind('\n', at) - 1;
                // The indent is the distance from the last newline to the opening quote: newline
                // at 10 and quote at 13 give 2. With no newline before it, npos wraps round in the
                // unsigned sum and the indent is the quote's own position.
                std::string pad(indent, ' ');
                members = ",\n" + pad + "\"fluxSource\": \"" + solar.name() + "\",\n" + pad +
                          "\"fluxDate\": \"" + solar.dateFor(month, day) + "\",\n" + pad +
                          "\"fluxIssued\": \"" + solar.issued() + "\"";
                // The now-cast text holds two members joined by a comma and a blank; it is cut
                // there, skipping both characters, to give each member its own line.
                if (!fit.empty()) {
                    const std::size_t comma = fit.find(", ");
                    members +=
                        ",\n" + pad + fit.substr(0, comma) + ",\n" + pad + fit.substr(comma + 2);
                }
            }
            return end == std::string::npos ? output : output.insert(end, members);
        }
        case OutputForm::Csv:
            return statedCsv(solar, output, month, day);
    }
    return output;
}

std::string fluxDescription(const SolarFlux& solar, int month, int day) {
    // Slicing relies on the layout of isoTime: the date in the first ten characters, one
    // separator, then hours and minutes in the next five.
    if (solar.source() == FluxSource::Nowcast) {
        return "Flux " + std::to_string(solar.fluxFor(month, day)) + " now-cast " +
               solar.issued().substr(0, 10) + " " + solar.issued().substr(11, 5) + " UTC";
    }
    // No fluxFor call here, as there is no single figure to quote; a date outside the outlook
    // therefore raises nothing.
    if (solar.source() == FluxSource::Outlook)
        return "Flux: 27-day outlook of " + solar.issued().substr(0, 10) + ", each date's own";
    return "Flux " + std::to_string(solar.fluxFor(month, day)) + " observed " +
           solar.dateFor(month, day) + " (NOAA SWPC)";
}

}  // namespace tarvel::tools
