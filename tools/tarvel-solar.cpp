// tarvel-solar: the solar flux and geomagnetic indices of the public
// space-weather bulletins, fetched or imported into the user's cache, shown,
// and written into the settings' solar flux on request.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "console/version.h"
#include "files/folder_lock.h"
#include "files/whole_file.h"
#include "settings/settings_file.h"
#include "solar/solar_cache.h"
#include "solar/solar_fetch.h"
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

const char* const kUsage = R"(Usage: tarvel-solar [show] [--json] [--cache DIR]
       tarvel-solar fetch [--source URL] [--timeout S] [--cache DIR] [--set-default]
       tarvel-solar import FILE... [--cache DIR] [--set-default]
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
  import FILE...      take bulletins got another way, with the same checks

Options:
  --json              show as JSON
  --cache DIR         the cache folder (default $XDG_CACHE_HOME/tarvel2/solar,
                      else ~/.cache/tarvel2/solar)
  --source URL        fetch URL + each file's name (default
                      https://services.swpc.noaa.gov/text/)
  --timeout S         seconds to connect and for each whole file, 1 to 3600
                      (default 30)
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

const std::vector<OptionSpec> kOptions = {
    {"--json", false},    {"--cache", true},        {"--source", true},
    {"--timeout", true},  {"--set-default", false}, {"-C", true, "--folder"},
    {"--settings", true}, {"-h", false, "--help"},  {"--now", true},
};

solar::Date todayUtc(const ParsedArgs& args) {
    UtcMoment now = currentUtc(args);
    return {now.year, now.month, now.day};
}

std::string showText(const solar::SolarCache& cache, const solar::Date& today) {
    std::string out;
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
    for (const std::string& p : cache.problems) out += "Not read: " + p + "\n";
    return out;
}

std::string showJson(const solar::SolarCache& cache, const solar::Date& today) {
    using nlohmann::ordered_json;
    ordered_json j = ordered_json::object();
    ordered_json observed = ordered_json::array();
    if (cache.daily) {
        for (const solar::ObservedDay& d : cache.daily->days) {
            ordered_json day = {{"date", solar::isoDate(d.date)}, {"flux", nullptr}};
            if (d.flux) day["flux"] = *d.flux;
            observed.push_back(day);
        }
    }
    j["observed"] = observed;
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

// Each file of `names` checked and stored; false when one failed.
bool importFiles(const std::vector<std::string>& names, const fs::path& cache) {
    bool allGood = true;
    for (const std::string& name : names) {
        auto bytes = readFileBytes(name, solar::kLargestBulletin + 1);
        std::optional<solar::Product> product;
        if (bytes) product = solar::productOfText(*bytes);
        std::string why;
        if (!bytes) {
            why = "cannot be read";
        } else if (product) {
            why = solar::checkProduct(*product, *bytes);
            if (why.empty() && !solar::storeProduct(cache, *product, *bytes)) {
                why = "cannot be written to '" +
                      (cache / solar::productFileName(*product)).string() + "'";
            }
        } else {
            // Why it is none of them: too long, a web page, cut short, or simply another text.
            why = solar::checkProduct(solar::Product::DailyIndices, *bytes);
            if (why.starts_with("not a \"")) why = "not one of the four bulletins";
        }
        if (!why.empty()) {
            std::fprintf(stderr, "tarvel-solar: %s: %s; the cached copy stays\n", name.c_str(),
                         why.c_str());
            allGood = false;
            continue;
        }
        std::printf("%s: imported as %s\n", name.c_str(), solar::productFileName(*product));
    }
    return allGood;
}

bool fetchFiles(const ParsedArgs& args, const fs::path& cache) {
    solar::FetchOptions options;
    if (auto v = args.value("--source")) {
        if (v->find("://") == std::string::npos) badValue("--source", *v, "is not a URL");
        options.source = *v;
    }
    if (auto v = args.value("--timeout"))
        options.timeoutSeconds = wholeValue("--timeout", *v, 1, 3600);
    options.userAgent = "tarvel-solar/" + std::string(kVersion);
    bool allGood = true;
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

void setDefaultFlux(const ParsedArgs& args, const fs::path& cache) {
    if (args.has("--settings") && args.has("-C"))
        throw UsageError{"--settings and -C cannot be used together"};
    std::optional<std::string> file = args.value("--settings");
    if (!file) file = programSettingsFile(args.value("-C"));
    if (!file) throw FileError{"no settings file found; give -C DIR or --settings FILE"};
    solar::SolarCache loaded = solar::loadCache(cache);
    auto latest = solar::latestObservedFlux(loaded);
    if (!latest) throw FileError{"no observed flux in '" + cache.string() + "' to set"};
    if (latest->flux < 65) {
        throw FileError{"the observed flux " + std::to_string(latest->flux) +
                        " is below 65, which the settings do not take"};
    }
    Settings settings = readSettingsFile(*file);
    settings.solarFlux = static_cast<float>(latest->flux);
    const fs::path path = resolvedTarget(fs::absolute(*file));
    auto lock = lockFolder(path.parent_path(), true);
    if (!lock || !saveSettingsAt(settings, path)) {
        throw FileError{"cannot write '" + *file + "'; the old file stays"};
    }
    std::printf("Solar flux %d (observed on %s) set in '%s'\n", latest->flux,
                solar::isoDate(latest->date).c_str(), file->c_str());
}

int run(const std::vector<std::string>& argv) {
    std::vector<std::string> rest = argv;
    std::string command = "show";
    if (!rest.empty() && !rest.front().starts_with("-")) {
        command = rest.front();
        rest.erase(rest.begin());
    }
    if (command != "show" && command != "fetch" && command != "import")
        throw UsageError{"unknown command '" + command + "' (show, fetch or import)"};
    ParsedArgs args = parseArguments(rest, kOptions);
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
    if (args.has("--json") && command != "show") throw UsageError{"--json applies to show only"};
    if ((args.has("-C") || args.has("--settings")) && !args.has("--set-default"))
        throw UsageError{"-C and --settings go with --set-default"};
    const solar::Date today = todayUtc(args);
    const fs::path cache = solarCacheFolder(args.value("--cache"));
    bool good = true;
    if (command == "fetch") good = fetchFiles(args, cache);
    if (command == "import") good = importFiles(args.positional, cache);
    if (args.has("--set-default")) {
        if (!good) throw FileError{"the settings file is left as it was, as not every file came"};
        setDefaultFlux(args, cache);
        return 0;
    }
    if (command == "show") {
        solar::SolarCache loaded = solar::loadCache(cache);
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
    tarvel::setLockWaitNotice([](const std::filesystem::path& folder) {
        std::fprintf(stderr, "tarvel-solar: waiting for another program saving in '%s'\n",
                     folder.c_str());
    });
    // Without a command, show.
    char show[] = "show";
    char* alone[] = {argv[0], show, nullptr};
    if (argc == 1) return runTool("tarvel-solar", kUsage, 2, alone, run);
    return runTool("tarvel-solar", kUsage, argc, argv, run);
}
