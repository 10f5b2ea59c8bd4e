// tarvel-solar: the solar flux and geomagnetic indices of the public
// space-weather bulletins, fetched or imported into the user's cache, shown,
// and written into the settings' solar flux on request.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "console/version.h"
#include "files/folder_lock.h"
#include "files/replace_rights.h"
#include "files/whole_file.h"
#include "settings/settings_file.h"
#include "solar/nowcast_fit.h"
#include "solar/solar_cache.h"
#include "solar/solar_fetch.h"
#include "solar/station_measurements.h"
#include "tools/companion/arguments.h"
#include "tools/companion/current_time.h"
#include "tools/companion/settings_at_path.h"
#include "tools/companion/settings_search.h"
#include "tools/companion/solar_flux.h"
#include "tools/companion/tool_errors.h"

namespace {

using namespace tarvel;
using namespace tarvel::tools;
namespace fs = std::filesystem;

// Both the -h answer in run and the text main hands to runTool. The ranges and limits quoted here
// are plain words, so they have to be kept in step by hand with the numbers in the code, such as 1
// to 3600 in fetchFiles, 0 to 100 in nowcast and 65 to 999 in givenFlux.
const char* const kUsage = R"(Usage: tarvel-solar [show] [--json] [--cache DIR]
       tarvel-solar fetch [--source URL] [--timeout S] [--cache DIR] [--set-default]
       tarvel-solar fetch --stations URL [--timeout S] [--cache DIR]
       tarvel-solar import FILE... [--cache DIR] [--set-default]
       tarvel-solar nowcast [--time T] [--flux F] [--min-confidence N] [--validate]
                    [--json] [--cache DIR] [-C DIR | --settings FILE]
       tarvel-solar --set-default [-C DIR | --settings FILE]

The solar flux and the geomagnetic indices from the public text bulletins of
the US space weather prediction center (NOAA SWPC): the daily solar indices
(observed 10.7 cm flux of the last 30 days), the 27-day outlook, the 45-day
forecast and the geophysical alert message (the latest K index).

Commands:
  show                the latest observed flux with its date and age, the
                      latest K and A index and the 27-day outlook (the default)
  fetch               fetch the four bulletins into the cache; a copy that
                      fails keeps the cached one as it was
  import FILE...      take bulletins or station files got another way, with
                      the same checks
  nowcast             fit the flux to the cached ionosonde measurements of one
                      hour: the effective sunspot number and flux for which
                      the model's MUF of a 3,000 km path centred on each
                      station best matches its MUF(3000)F2; the rms error
                      before and after, and each station's residual

Options:
  --json              show as JSON
  --cache DIR         the cache folder (default $XDG_CACHE_HOME/tarvel2/solar,
                      else ~/.cache/tarvel2/solar)
  --source URL        fetch URL + each file's name (default
                      https://services.swpc.noaa.gov/text/)
  --timeout S         seconds to connect and for each whole file, 1 to 3600
                      (default 30)
  --stations URL      fetch a station file instead: the live maps' JSON list
                      of stations or a text export of the ionosonde database
                      (no default: name the service you may use)
  --time T            nowcast: the hour of T (YYYY-MM-DDTHH[:MM], UTC), else
                      the latest hour measured
  --flux F            nowcast: the flux before, 65 to 999 (else today's
                      observed flux, else the settings file's)
  --min-confidence N  nowcast: leave out stations of lower confidence, 0 to
                      100 (default 50)
  --validate          nowcast: leave each station out in turn and give the
                      held-out rms error of the flux given (--flux, else the
                      settings'), today's observed flux and the fit
  --set-default       write the latest observed flux into the settings file's
                      solar flux, as Set Defaults saves it
  -C, --folder DIR    the settings file TARVELII.DAT of folder DIR
  --settings FILE     the settings file FILE
  --now MOMENT        take YYYY-MM-DDTHH:MM (UTC) as today instead of the
                      system clock's date, for runs that can be repeated

Proxies come from http_proxy, https_proxy and no_proxy, as for curl.

Exit status: 0 done, 1 a file could not be fetched, read or written, 2 a bad
argument.
)";

// The flag says whether the option takes a value, and a third entry is a second spelling of the
// same option. The rest of the tool asks by the first name, so has("-C") also stands for --folder.
// A new option needs its own check in run as well, or it is accepted with whatever command is
// given, as --cache and --now are.
const std::vector<OptionSpec> kOptions = {
    {"--json", false},     {"--cache", true},        {"--source", true},
    {"--timeout", true},   {"--set-default", false}, {"-C", true, "--folder"},
    {"--settings", true},  {"-h", false, "--help"},  {"--stations", true},
    {"--time", true},      {"--flux", true},         {"--min-confidence", true},
    {"--validate", false}, {"--now", true},
};

// The date against which showText and showJson count the age of the latest flux. It comes through
// currentUtc with the parsed arguments, so that --now can replace the clock and make the output
// repeatable.
solar::Date todayUtc(const ParsedArgs& args) {
    UtcMoment now = currentUtc(args);
    return {now.year, now.month, now.day};
}

// Builds the whole answer as a string and prints nothing itself; run writes it out. A bulletin
// that is absent from the cache gives a sentence saying so rather than an error, so a cache with
// one bulletin still shows what it has.
std::string showText(const solar::SolarCache& cache, const solar::Date& today) {
    std::string out;
    // Reused for one line after another. snprintf cuts a longer line at 199 characters and still
    // ends it, so a wider format loses its tail, newline included, unless this grows with it.
    char line[200];
    if (auto latest = solar::latestObservedFlux(cache)) {
        const int age = solar::daysBetween(latest->date, today);
        std::snprintf(line, sizeof line, "Observed solar flux %d on %s, %d %s old (%s issued %s)\n",
                      latest->flux, solar::isoDate(latest->date).c_str(), age,
                      age == 1 ? "day" : "days", solar::productFileName(latest->source),
                      issueText(latest->issued).c_str());
        out += line;
    } else {
        out += "No observed solar flux in the cache\n";
    }
    if (cache.alert) {
        const solar::AlertMessage& a = *cache.alert;
        std::snprintf(line, sizeof line,
                      "Planetary K index %.2f at %s %02d:%02d UTC; A index %d on %s (wwv.txt "
                      "issued %s)\n",
                      a.k, solar::isoDate(a.kTime.date).c_str(), a.kTime.hour, a.kTime.minute, a.a,
                      solar::isoDate(a.indicesDate).c_str(), issueText(a.issued).c_str());
        out += line;
    } else {
        out += "No K index in the cache (wwv.txt)\n";
    }
    if (cache.outlook) {
        out += "\n27-day outlook issued " + issueText(cache.outlook->issued) + "\n";
        out += "Date          Flux    A   Kp\n";
        for (const solar::OutlookDay& d : cache.outlook->days) {
            std::snprintf(line, sizeof line, "%s    %3d  %3d  %3d\n",
                          solar::isoDate(d.date).c_str(), d.flux, d.a, d.kp);
            out += line;
        }
    } else {
        out += "\nNo 27-day outlook in the cache\n";
    }
    // The reasons for cached files that could not be used come last, so that a "No ... in the
    // cache" line above can be told from a file that is there but was refused.
    for (const std::string& p : cache.problems) out += "Not read: " + p + "\n";
    return out;
}

// The same cache as showText, with the 45-day forecast and the single observed days added. The
// top-level keys are present whatever the cache holds: a missing bulletin leaves null or an empty
// array, so a reader need not test for the key. ordered_json keeps the keys in the order they are
// set here.
std::string showJson(const solar::SolarCache& cache, const solar::Date& today) {
    using nlohmann::ordered_json;
    ordered_json j = ordered_json::object();
    ordered_json observed = ordered_json::array();
    if (cache.daily) {
        for (const solar::ObservedDay& d : cache.daily->days) {
            // A list of pairs that each start with a string becomes a JSON object, here with flux
            // null at first. A day without an observed value therefore stays in the list as null
            // instead of dropping out or turning into 0.
            ordered_json day = {{"date", solar::isoDate(d.date)}, {"flux", nullptr}};
            if (d.flux) day["flux"] = *d.flux;
            observed.push_back(day);
        }
    }
    j["observed"] = observed;
    // Set to null before the test, which also fixes the key's place in the output; the assignment
    // below replaces the value and not the position.
    j["latest"] = nullptr;
    if (auto latest = solar::latestObservedFlux(cache)) {
        j["latest"] = {{"date", solar::isoDate(latest->date)},
                       {"flux", latest->flux},
                       {"ageDays", solar::daysBetween(latest->date, today)},
                       {"source", solar::productFileName(latest->source)},
                       {"issued", solar::isoTime(latest->issued)}};
    }
    j["k"] = nullptr;
    j["a"] = nullptr;
    if (cache.alert) {
        const solar::AlertMessage& a = *cache.alert;
        // Rounded to the two decimals that showText prints, so that the JSON does not carry a long
        // binary tail: 2.3333 becomes 233.33, then 233, then 2.33.
        j["k"] = {{"time", solar::isoTime(a.kTime)}, {"value", std::round(a.k * 100) / 100}};
        j["a"] = {{"date", solar::isoDate(a.indicesDate)}, {"value", a.a}};
    }
    ordered_json outlook = ordered_json::array();
    if (cache.outlook) {
        for (const solar::OutlookDay& d : cache.outlook->days) {
            outlook.push_back(
                {{"date", solar::isoDate(d.date)}, {"flux", d.flux}, {"a", d.a}, {"kp", d.kp}});
        }
    }
    j["outlook"] = outlook;
    ordered_json forecast = ordered_json::array();
    if (cache.fortyFiveDay) {
        for (const solar::ForecastDay& d : cache.fortyFiveDay->days) {
            forecast.push_back({{"date", solar::isoDate(d.date)}, {"flux", d.flux}});
        }
    }
    j["fortyFiveDay"] = forecast;
    // Unlike the top-level keys, a bulletin that is not cached has no key here at all, so an empty
    // object means that none of the four was loaded.
    ordered_json issued = ordered_json::object();
    if (cache.daily) issued["daily-solar-indices.txt"] = solar::isoTime(cache.daily->issued);
    if (cache.outlook) issued["27-day-outlook.txt"] = solar::isoTime(cache.outlook->issued);
    if (cache.fortyFiveDay)
        issued["45-day-ap-forecast.txt"] = solar::isoTime(cache.fortyFiveDay->issued);
    if (cache.alert) issued["wwv.txt"] = solar::isoTime(cache.alert->issued);
    j["issued"] = issued;
    j["problems"] = cache.problems;
    return j.dump(2) + "\n";
}

// A station file rather than a bulletin: the JSON list, or an export's "#" lines.
bool isStationText(const std::string& bytes) {
    // A loose test, as a leading "#" alone is enough. importFiles asks it only after productOfText
    // has found no bulletin, and the real check is left to readStationFile.
    return solar::isJsonText(bytes) || bytes.starts_with("#");
}

// Checks and stores a station file, saying so; the reason when it was not.
std::string importStationFile(const std::string& name, const std::string& bytes,
                              const fs::path& cache) {
    // Parsed in full before anything is stored, so a refused file leaves the cached one untouched.
    // An empty return means success, and the success line has then already been printed here.
    solar::Reading<solar::StationList> r = solar::readStationFile(bytes);
    if (!r.bulletin) return r.refusal;
    // The cache name follows from the measurements and from whether the text is JSON, not from the
    // name the user gave, which appears only in the messages.
    const std::string file = solar::stationFileName(*r.bulletin, solar::isJsonText(bytes));
    if (!solar::storeStationFile(cache, file, bytes))
        return "cannot be written to '" + (cache / file).string() + "'";
    std::printf("%s: imported as %s (%zu measurements)\n", name.c_str(), file.c_str(),
                r.bulletin->size());
    return "";
}

// Each file of `names` checked and stored; false when one failed.
bool importFiles(const std::vector<std::string>& names, const fs::path& cache) {
    bool allGood = true;
    for (const std::string& name : names) {
        // The cap is one byte above the largest station file, so a file of exactly that size still
        // lies below it. It is used for bulletins too, because the kind of file is not known until
        // its bytes have been read.
        auto bytes = readFileBytes(name, solar::kLargestStationFile + 1);
        std::optional<solar::Product> product;
        // The kind is judged by content and not by file name, so a bulletin saved under another
        // name is still taken. Bulletins are tried first; the station test below is reached only
        // when none matches.
        if (bytes) product = solar::productOfText(*bytes);
        std::string why;
        if (!bytes) {
            why = "cannot be read";
        } else if (!product && isStationText(*bytes)) {
            why = importStationFile(name, *bytes, cache);
            // importStationFile has printed its own line, and product is empty on this path, so
            // falling through to the last printf would read an empty optional.
            if (why.empty()) continue;
        } else if (product) {
            // The store is tried only when the check gave no reason against the text, so a damaged
            // bulletin cannot replace the cached one.
            why = solar::checkProduct(*product, *bytes);
            if (why.empty() && !solar::storeProduct(cache, *product, *bytes)) {
                why = "cannot be written to '" +
                      (cache / solar::productFileName(*product)).string() + "'";
            }
        } else {
            // Why it is none of them: too long, a web page, cut short, or simply another text.
            why = solar::checkProduct(solar::Product::DailyIndices, *bytes);
            // The text was checked as daily indices merely to obtain a reason. A reason that it is
            // not that one product would mislead someone who meant another bulletin, so it is
            // replaced by a general one; other reasons pass through unchanged.
            if (why.starts_with("not a \"")) why = "not one of the four bulletins";
        }
        if (!why.empty()) {
            std::fprintf(stderr, "tarvel-solar: %s: %s; the cached copy stays\n", name.c_str(),
                         why.c_str());
            // One bad file does not stop the rest: later names are still imported, and those
            // already stored stay. The false result makes run refuse --set-default, or else end
            // with the file error status.
            allGood = false;
            continue;
        }
        std::printf("%s: imported as %s\n", name.c_str(), solar::productFileName(*product));
    }
    return allGood;
}

// Two separate fetches behind one command. With --stations a single station file is fetched and
// the function returns early; otherwise the bulletins are fetched together and reported one by
// one. The result is false when something failed, even if other files were stored.
bool fetchFiles(const ParsedArgs& args, const fs::path& cache) {
    solar::FetchOptions options;
    if (auto url = args.value("--stations")) {
        if (args.has("--source"))
            throw UsageError{"--stations and --source cannot be used together"};
        // Only the missing scheme is caught here, as a bad argument with the option's name.
        // Anything else wrong with the address shows up as a failed fetch.
        if (url->find("://") == std::string::npos) badValue("--stations", *url, "is not a URL");
        if (auto v = args.value("--timeout"))
            options.timeoutSeconds = wholeValue("--timeout", *v, 1, 3600);
        options.userAgent = "tarvel-solar/" + std::string(kVersion);
        solar::StationFetch f = solar::fetchStations(cache, *url, options);
        if (f.result == solar::FetchOutcome::Failed) {
            std::fprintf(stderr, "tarvel-solar: %s: %s; the cached copy stays\n", url->c_str(),
                         f.reason.c_str());
            return false;
        }
        std::printf("%s: fetched as %s (%zu measurements)\n", url->c_str(), f.file.c_str(),
                    f.stations);
        return true;
    }
    if (auto v = args.value("--source")) {
        if (v->find("://") == std::string::npos) badValue("--source", *v, "is not a URL");
        // Without --source or --timeout the fields keep the values FetchOptions gives them, so the
        // defaults are not repeated in this function.
        options.source = *v;
    }
    if (auto v = args.value("--timeout"))
        options.timeoutSeconds = wholeValue("--timeout", *v, 1, 3600);
    options.userAgent = "tarvel-solar/" + std::string(kVersion);
    bool allGood = true;
    // The loop runs over all outcomes even after a failure, so the user sees what became of each
    // file. A bulletin not changed since the cached copy counts as good and does not block
    // --set-default.
    for (const solar::FetchOutcome& o : solar::fetchProducts(cache, options)) {
        const char* name = solar::productFileName(o.product);
        if (o.result == solar::FetchOutcome::Failed) {
            std::fprintf(stderr, "tarvel-solar: %s: %s; the cached copy stays\n", name,
                         o.reason.c_str());
            allGood = false;
        } else {
            std::printf("%s: %s\n", name,
                        o.result == solar::FetchOutcome::Stored
                            ? "fetched"
                            : "not changed since the cached copy");
        }
    }
    return allGood;
}

// Reads the flux from the cache on disk, so run calls it after fetch or import has stored its
// files. Each problem is thrown as an error before the save, which leaves the settings file as it
// was.
void setDefaultFlux(const ParsedArgs& args, const fs::path& cache) {
    if (args.has("--settings") && args.has("-C"))
        throw UsageError{"--settings and -C cannot be used together"};
    std::optional<std::string> file = args.value("--settings");
    // --settings names the file itself, while -C gives programSettingsFile a folder to look in.
    // With neither, the search runs without a folder, and finding nothing is an error here because
    // there would be nothing to write to.
    if (!file) file = programSettingsFile(args.value("-C"));
    if (!file) throw FileError{"no settings file found; give -C DIR or --settings FILE"};
    solar::SolarCache loaded = solar::loadCache(cache);
    auto latest = solar::latestObservedFlux(loaded);
    if (!latest) throw FileError{"no observed flux in '" + cache.string() + "' to set"};
    // A limit of the settings and not of the bulletin: 65 is written, 64 is refused and stays
    // usable in the cache for show.
    if (latest->flux < 65) {
        throw FileError{"the observed flux " + std::to_string(latest->flux) +
                        " is below 65, which the settings do not take"};
    }
    // The whole file is read and one field changed, so the user's other settings go back as they
    // were read.
    Settings settings = readSettingsFile(*file);
    settings.solarFlux = static_cast<float>(latest->flux);
    // The lock and the save both use the path that followedTarget gives, not the one the user
    // typed. Where the two differ, it is the folder of the real target that has to be locked.
    const std::optional<fs::path> path = followedTarget(fs::absolute(*file));
    // Held in a local until the function returns, so it covers the save below. An empty path gives
    // a null lock, and the test of lock first keeps *path from being read in that case.
    auto lock = path ? lockFolder(path->parent_path(), true) : nullptr;
    if (!lock || !saveSettingsAt(settings, *path)) {
        throw FileError{"cannot write '" + *file + "': " + std::strerror(errno) +
                        "; the old file stays"};
    }
    std::printf("Solar flux %d (observed on %s) set in '%s'\n", latest->flux,
                solar::isoDate(latest->date).c_str(), file->c_str());
}

// The flux before the fit, and what it is: --flux F, today's observed flux,
// or the settings file's.
struct FluxBefore {
    float flux = 0;
    // Goes into the text output and also into the JSON as fluxBeforeSource, so rewording one of
    // these strings changes what programs read.
    std::string what;
};

// Takes the latest observed flux in the cache whatever its date. A missing value and one below
// kLowestModelFlux give the same empty answer, which sends nowcast on to the settings and leaves
// the comparison in --validate blank.
std::optional<float> todaysFlux(const fs::path& cache) {
    auto latest = solar::latestObservedFlux(solar::loadCache(cache));
    if (!latest || latest->flux < kLowestModelFlux) return std::nullopt;
    return static_cast<float>(latest->flux);
}

// In contrast to setDefaultFlux, finding no settings file is no error here, just an empty answer:
// the flux is only read, and the caller knows better which options to suggest.
std::optional<FluxBefore> settingsFlux(const ParsedArgs& args) {
    if (args.has("--settings") && args.has("-C"))
        throw UsageError{"--settings and -C cannot be used together"};
    std::optional<std::string> file = args.value("--settings");
    if (!file) file = programSettingsFile(args.value("-C"));
    if (!file) return std::nullopt;
    Settings settings = readSettingsFile(*file);
    if (settings.solarFlux < kLowestModelFlux) return std::nullopt;
    return FluxBefore{settings.solarFlux, "the settings' flux"};
}

// --flux wins, and the settings file is then not looked for at all. The observed flux is
// deliberately absent from this choice, because --validate shows it on a line of its own.
std::optional<FluxBefore> givenFlux(const ParsedArgs& args) {
    if (auto v = args.value("--flux"))
        return FluxBefore{numberValue("--flux", *v, 65, 999), "--flux"};
    return settingsFlux(args);
}

std::string number(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Hours and minutes alone, which is enough in the station table since the heading already names
// the hour. Two digits each and a colon take 5 of the 8 bytes, plus the closing null.
std::string clockOf(const solar::IssueTime& t) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", t.hour, t.minute);
    return text;
}

// The count of residuals includes stations that were left out, while fit.stations is the number
// the fit used. "12 of 15 stations" thus goes with 15 rows, 3 of them giving a reason instead of
// model values.
std::string nowcastText(const solar::NowcastFit& fit, const FluxBefore& before, int minConfidence) {
    std::string out;
    char line[240];
    std::snprintf(
        line, sizeof line, "Now-cast for %s from %d of %zu stations (confidence at least %d)\n",
        solar::hourText(fit.hour).c_str(), fit.stations, fit.residuals.size(), minConfidence);
    out += line;
    std::snprintf(line, sizeof line, "Effective sunspot number %.1f, solar flux %.1f\n",
                  fit.sunspot, fit.flux);
    out += line;
    std::snprintf(line, sizeof line, "rms error %.2f MHz before (flux %s, %s), %.2f MHz after\n\n",
                  fit.rmsBefore, number(before.flux, 0).c_str(), before.what.c_str(), fit.rmsAfter);
    out += line;
    out +=
        "Station  Name                  Lat    Long  Time    CS   MUF(3000)  Before  After  "
        "Residual\n";
    for (const solar::StationResidual& r : fit.residuals) {
        const solar::StationMeasurement& m = r.station;
        // Each row is made in two halves: these columns are common to all stations, and the second
        // half depends on whether the station was used. The precision in %-18.18s cuts long names,
        // as a width alone would let them push the later columns out of line.
        std::snprintf(line, sizeof line, "%-8s %-18.18s %6.1f %7.1f  %s  %4d", m.code.c_str(),
                      m.name.c_str(), m.latitude, m.longitude, clockOf(m.time).c_str(),
                      m.confidence);
        out += line;
        if (r.used) {
            // Reading *m.mufd without a test relies on a used station having a measured value. The
            // residual is measured minus fitted, so 20.0 measured against 18.5 from the model
            // prints +1.50: a positive sign means that the model is too low.
            std::snprintf(line, sizeof line, "  %9.2f  %6.2f  %5.2f  %+8.2f\n", *m.mufd,
                          r.modelBefore, r.modelAfter, *m.mufd - r.modelAfter);
        } else {
            std::snprintf(line, sizeof line, "  %9s  left out: %s\n",
                          m.mufd ? number(*m.mufd, 2).c_str() : "-", r.skipped.c_str());
        }
        out += line;
    }
    out +=
        "\nMUF(3000): the station's measured MUF(3000)F2; Before, After: the model's MUF of\n"
        "the 3,000 km east-west path centred on the station at the flux before and the\n"
        "fitted flux. MHz; longitudes east.\n";
    return out;
}

// Gives a number for the JSON output, where number gives text for the tables. With 3 decimals
// 2.34567 is scaled to 2345.67, rounded to 2346 and divided back to 2.346; halves go away from
// zero.
double rounded(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

std::string nowcastJson(const solar::NowcastFit& fit, const FluxBefore& before, int minConfidence) {
    using nlohmann::ordered_json;
    ordered_json j = {
        {"time", solar::isoTime(fit.hour)},    {"flux", rounded(fit.flux, 1)},
        {"sunspot", rounded(fit.sunspot, 1)},  {"stations", fit.stations},
        {"minConfidence", minConfidence},      {"fluxBefore", rounded(before.flux, 1)},
        {"fluxBeforeSource", before.what},     {"rmsBefore", rounded(fit.rmsBefore, 3)},
        {"rmsAfter", rounded(fit.rmsAfter, 3)}};
    ordered_json residuals = ordered_json::array();
    for (const solar::StationResidual& r : fit.residuals) {
        const solar::StationMeasurement& m = r.station;
        ordered_json e = {{"code", m.code},
                          {"name", m.name},
                          {"latitude", rounded(m.latitude, 4)},
                          {"longitude", rounded(m.longitude, 4)},
                          {"time", solar::isoTime(m.time)},
                          {"cs", m.confidence},
                          {"mufd", m.mufd ? ordered_json(*m.mufd) : ordered_json(nullptr)},
                          {"used", r.used}};
        // The keys differ by case: a used station has modelBefore, model and residual, one left
        // out has skipped instead. Readers should look at "used" before asking for either.
        if (r.used) {
            e["modelBefore"] = rounded(r.modelBefore, 3);
            e["model"] = rounded(r.modelAfter, 3);
            e["residual"] = rounded(*m.mufd - r.modelAfter, 3);
        } else {
            e["skipped"] = r.skipped;
        }
        residuals.push_back(e);
    }
    j["residuals"] = residuals;
    return j.dump(2) + "\n";
}

std::string validationText(const solar::Validation& v, const solar::IssueTime& hour,
                           const FluxBefore& given, std::optional<float> today) {
    std::string out = "Held-out rms error at each of " + std::to_string(v.stations) +
                      " stations of " + solar::hourText(hour) + " left out in turn (MHz)\n\n";
    char line[160];
    std::snprintf(line, sizeof line, "%-38s %6.2f\n",
                  ("Flux given, " + number(given.flux, 0) + " (" + given.what + ")").c_str(),
                  v.given);
    out += line;
    // *today is read on the strength of v.today, so validateNowcast must fill that field only when
    // it was given a flux for today; nowcast passes the same optional to both.
    if (v.today) {
        std::snprintf(line, sizeof line, "%-38s %6.2f\n",
                      ("Today's observed flux, " + number(*today, 0)).c_str(), *v.today);
    } else {
        std::snprintf(line, sizeof line, "%-38s %6s\n", "Today's observed flux (none)", "-");
    }
    out += line;
    std::snprintf(line, sizeof line, "%-38s %6.2f\n", "Now-cast fit of the others", v.fit);
    out += line;
    return out;
}

std::string validationJson(const solar::Validation& v, const solar::IssueTime& hour,
                           const FluxBefore& given, std::optional<float> today) {
    using nlohmann::ordered_json;
    // A default ordered_json is null, so "today" is present in both objects even when no observed
    // flux was cached. The "rms" object holds the errors in MHz, and "flux" the fluxes that the
    // first two belong to.
    ordered_json rms = {{"given", rounded(v.given, 3)},
                        {"today", v.today ? ordered_json(rounded(*v.today, 3)) : ordered_json()},
                        {"fit", rounded(v.fit, 3)}};
    ordered_json flux = {{"given", rounded(given.flux, 1)},
                         {"today", today ? ordered_json(*today) : ordered_json()}};
    ordered_json j = {
        {"time", solar::isoTime(hour)}, {"stations", v.stations}, {"rms", rms}, {"flux", flux}};
    return j.dump(2) + "\n";
}

// Settles the hour first, then the flux to compare with, then runs either the validation or the
// fit. Failures are thrown before anything goes to stdout, so a partial answer is not printed.
int nowcast(const ParsedArgs& args, const fs::path& cache) {
    int minConfidence = solar::kDefaultMinConfidence;
    if (auto v = args.value("--min-confidence"))
        minConfidence = wholeValue("--min-confidence", *v, 0, 100);
    std::optional<solar::IssueTime> hour;
    if (auto v = args.value("--time")) {
        std::string text = *v;
        // YYYY-MM-DDTHH is 13 characters long, and timeOfIso is given minutes in either form.
        // Clearing the minute afterwards makes 2024-05-01T12:40 and 2024-05-01T12 both ask for the
        // hour 12:00.
        if (text.size() == 13) text += ":00";
        hour = solar::timeOfIso(text);
        if (!hour) badValue("--time", *v, "is not a UTC time YYYY-MM-DDTHH[:MM]");
        hour->minute = 0;
    }
    solar::StationCache stations = solar::loadStations(cache);
    // Sent to stderr so that the JSON on stdout stays readable by programs. A file that could not
    // be read does not end the run while other measurements remain.
    for (const std::string& p : stations.problems)
        std::fprintf(stderr, "tarvel-solar: not read: %s\n", p.c_str());
    if (stations.measurements.empty()) {
        throw FileError{"no ionosonde measurements in '" + cache.string() +
                        "'; tarvel-solar fetch --stations URL or import gets them"};
    }
    // Reached without --time only. Measurements may exist and still give no hour, which is why the
    // message below differs from the one for an empty cache.
    if (!hour) hour = solar::latestHour(stations.measurements);
    if (!hour) throw FileError{"no measurement in '" + cache.string() + "' gives a MUF(3000)F2"};
    solar::StationList ofHour = solar::measurementsOfHour(stations.measurements, *hour);
    if (ofHour.empty())
        throw FileError{"no measurements of " + solar::hourText(*hour) + " in '" + cache.string() +
                        "'"};
    const std::optional<float> today = todaysFlux(cache);
    const bool json = args.has("--json");
    if (args.has("--validate")) {
        // Today's flux is not accepted as the given one, since the two would then be the same line
        // twice. Without --flux the settings must supply it.
        std::optional<FluxBefore> given = givenFlux(args);
        if (!given) throw FileError{"--validate: no flux given; give --flux F or -C DIR"};
        auto v = solar::validateNowcast(ofHour, given->flux, today, minConfidence);
        if (!v) {
            throw FileError{"--validate: fewer than two stations of " + solar::hourText(*hour) +
                            " to leave out in turn"};
        }
        std::string out = json ? validationJson(*v, *hour, *given, today)
                               : validationText(*v, *hour, *given, today);
        std::fputs(out.c_str(), stdout);
        return 0;
    }
    std::optional<FluxBefore> before;
    // The guard matters: givenFlux falls back to the settings, and calling it without --flux would
    // put them ahead of the observed flux. The order is --flux, the cached observed flux, then the
    // settings file.
    if (args.has("--flux")) before = givenFlux(args);
    if (!before && today) before = FluxBefore{*today, "today's observed flux"};
    if (!before) before = settingsFlux(args);
    if (!before) {
        throw FileError{
            "no flux to compare with: no observed flux cached and no settings file; "
            "give --flux F"};
    }
    solar::FitAnswer a = solar::fitNowcast(ofHour, *hour, before->flux, minConfidence);
    if (!a.fit) throw FileError{a.refusal};
    std::string out = json ? nowcastJson(*a.fit, *before, minConfidence)
                           : nowcastText(*a.fit, *before, minConfidence);
    std::fputs(out.c_str(), stdout);
    return 0;
}

// Checks that the options fit the command before it touches the cache or the network. The errors
// thrown here are not caught in this function but pass out to runTool.
int run(const std::vector<std::string>& argv) {
    std::vector<std::string> rest = argv;
    std::string command = "show";
    // The command is recognised in first place only. With "--json show" it stays at the default,
    // and the word show is left over as an unexpected argument.
    if (!rest.empty() && !rest.front().starts_with("-")) {
        command = rest.front();
        rest.erase(rest.begin());
    }
    if (command != "show" && command != "fetch" && command != "import" && command != "nowcast")
        throw UsageError{"unknown command '" + command + "' (show, fetch, import or nowcast)"};
    ParsedArgs args = parseArguments(rest, kOptions);
    // Asked before the checks on combinations, so -h works beside options that do not belong
    // together, though an unknown command has already been refused.
    if (args.has("-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (command == "import" && args.positional.empty()) throw UsageError{"import: no FILE given"};
    if (command != "import" && !args.positional.empty())
        throw UsageError{"unexpected argument '" + args.positional[0] + "'"};
    for (const char* o : {"--source", "--timeout"})
        if (args.has(o) && command != "fetch")
            throw UsageError{std::string(o) + " applies to fetch only"};
    if (args.has("--stations") && command != "fetch")
        throw UsageError{"--stations applies to fetch only"};
    if (args.has("--stations") && args.has("--set-default"))
        throw UsageError{"--set-default takes the bulletins' flux, not a station file's"};
    for (const char* o : {"--time", "--flux", "--min-confidence", "--validate"})
        if (args.has(o) && command != "nowcast")
            throw UsageError{std::string(o) + " applies to nowcast only"};
    if (args.has("--json") && command != "show" && command != "nowcast")
        throw UsageError{"--json applies to show and nowcast only"};
    if ((args.has("-C") || args.has("--settings")) && !args.has("--set-default") &&
        command != "nowcast")
        throw UsageError{"-C and --settings go with --set-default or nowcast"};
    if (command == "nowcast" && args.has("--set-default"))
        throw UsageError{"--set-default does not go with nowcast"};
    const solar::Date today = todayUtc(args);
    const fs::path cache = solarCacheFolder(args.value("--cache"));
    if (command == "nowcast") return nowcast(args, cache);
    bool good = true;
    if (command == "fetch") good = fetchFiles(args, cache);
    if (command == "import") good = importFiles(args.positional, cache);
    if (args.has("--set-default")) {
        // Files that did arrive remain in the cache; only the settings are held back, so that they
        // are not set from a cache that was just partly renewed.
        if (!good) throw FileError{"the settings file is left as it was, as not every file came"};
        setDefaultFlux(args, cache);
        // Returns before the show branch, so --set-default without a command, which runs as show,
        // writes the settings and prints no bulletin data.
        return 0;
    }
    if (command == "show") {
        solar::SolarCache loaded = solar::loadCache(cache);
        // An error only when there is nothing whatever to say. If files were found but refused,
        // the problems list is not empty and the normal output reports them.
        if (!loaded.daily && !loaded.outlook && !loaded.fortyFiveDay && !loaded.alert &&
            loaded.problems.empty())
            throw FileError{"no bulletins in '" + cache.string() +
                            "'; tarvel-solar fetch or import gets them"};
        std::string out = args.has("--json") ? showJson(loaded, today) : showText(loaded, today);
        std::fputs(out.c_str(), stdout);
        return 0;
    }
    return good ? 0 : kExitFileError;
}

}  // namespace

int main(int argc, char** argv) {
    // Installed before runTool, so it is in place by the time setDefaultFlux takes the folder
    // lock. It writes to stderr, which tells the user why the tool seems to stand still.
    tarvel::setLockWaitNotice([](const std::filesystem::path& folder) {
        std::fprintf(stderr, "tarvel-solar: waiting for another program saving in '%s'\n",
                     folder.c_str());
    });
    // Without a command, show.
    char show[] = "show";
    // Imitates a real argument list: program name, command, closing null, with a count of 2 that
    // leaves out the null. The word is a char array because argv holds pointers to writable
    // characters, which a string literal does not give.
    char* alone[] = {argv[0], show, nullptr};
    if (argc == 1) return runTool("tarvel-solar", kUsage, 2, alone, run);
    return runTool("tarvel-solar", kUsage, argc, argv, run);
}
