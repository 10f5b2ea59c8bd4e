/*
 * Keeps the solar bulletins as files in one folder, one fixed name for each kind, and reads them
 * back into a SolarCache. Text can be recognised by its product line, checked with the reader for
 * its kind, and stored; loading runs the same readers again. A file that cannot be read or is
 * refused leaves its part of the cache empty and adds a line to the problems, while the others
 * still load. The flux lookups then work on the loaded bulletins without touching the disk.
 */
#include "solar/solar_cache.h"

#include <cstdlib>

#include "files/whole_file.h"

namespace tarvel::solar {

const char* productFileName(Product product) {
    switch (product) {
        case Product::DailyIndices:
            return "daily-solar-indices.txt";
        case Product::Outlook:
            return "27-day-outlook.txt";
        case Product::FortyFiveDay:
            return "45-day-ap-forecast.txt";
        case Product::Alert:
            return "wwv.txt";
    }
    // Reached only by a value outside the enumerators; the switch has no default.
    return "";
}

std::string checkProduct(Product product, std::string_view bytes) {
    switch (product) {
        case Product::DailyIndices:
            return readDailyIndices(bytes).refusal;
        case Product::Outlook:
            return readOutlook(bytes).refusal;
        case Product::FortyFiveDay:
            return readFortyFiveDayForecast(bytes).refusal;
        case Product::Alert:
            return readAlertMessage(bytes).refusal;
    }
    return "no such bulletin";
}

std::optional<Product> productOfText(std::string_view bytes) {
    std::size_t at = bytes.find(":Product:");
    if (at == std::string_view::npos) return std::nullopt;
    // Only the rest of the product line is searched, so the same words further down cannot decide
    // the kind. When no newline follows, find gives npos and substr stops at the end of the text.
    std::string_view line = bytes.substr(at, bytes.find('\n', at) - at);
    if (line.find("Daily Solar Data") != std::string_view::npos) return Product::DailyIndices;
    if (line.find("27-day Space Weather Outlook Table") != std::string_view::npos) {
        return Product::Outlook;
    }
    if (line.find("45 Day AP Forecast") != std::string_view::npos) return Product::FortyFiveDay;
    if (line.find("Geophysical Alert Message") != std::string_view::npos) return Product::Alert;
    return std::nullopt;
}

std::optional<std::filesystem::path> defaultCacheFolder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    // An unset, empty or relative XDG_CACHE_HOME is ignored and HOME is tried, so the cache does
    // not depend on the directory the program was started in.
    if (cache != nullptr && cache[0] == '/')
        return std::filesystem::path(cache) / "tarvel2" / "solar";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        return std::filesystem::path(home) / ".cache" / "tarvel2" / "solar";
    }
    return std::nullopt;
}

namespace {

template <typename Bulletin>
void loadOne(const std::filesystem::path& folder, Product product,
             Reading<Bulletin> (*reader)(std::string_view), std::optional<Bulletin>& into,
             std::vector<std::string>& problems) {
    const std::filesystem::path path = folder / productFileName(product);
    std::error_code error;
    // A file that was never fetched is no problem to report. With the error code, a failing lookup
    // does not throw but counts as a missing file.
    if (!std::filesystem::exists(path, error)) return;
    auto bytes = readFileBytes(path, kLargestBulletin + 1);
    if (!bytes) {
        problems.push_back(std::string(productFileName(product)) + ": cannot be read");
        return;
    }
    Reading<Bulletin> reading = reader(*bytes);
    if (!reading.bulletin) {
        problems.push_back(std::string(productFileName(product)) + ": " + reading.refusal);
        return;
    }
    into = std::move(reading.bulletin);
}

}  // namespace

SolarCache loadCache(const std::filesystem::path& folder) {
    SolarCache cache;
    loadOne(folder, Product::DailyIndices, readDailyIndices, cache.daily, cache.problems);
    loadOne(folder, Product::Outlook, readOutlook, cache.outlook, cache.problems);
    loadOne(folder, Product::FortyFiveDay, readFortyFiveDayForecast, cache.fortyFiveDay,
            cache.problems);
    loadOne(folder, Product::Alert, readAlertMessage, cache.alert, cache.problems);
    return cache;
}

// The bytes are written without being checked here; text that its reader refuses will show up
// among the problems of loadCache. An existing folder is not an error, and an existing file of
// this kind is replaced.
bool storeProduct(const std::filesystem::path& folder, Product product, std::string_view bytes) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return false;
    return writeFileWhole(folder / productFileName(product), bytes);
}

std::optional<ObservedFlux> latestObservedFlux(const SolarCache& cache) {
    std::optional<ObservedFlux> latest;
    if (cache.daily) {
        // Goes backwards from the last day, since the newest days may have no flux yet, and stops
        // at the first that has one.
        for (auto day = cache.daily->days.rbegin(); day != cache.daily->days.rend(); ++day) {
            if (day->flux) {
                latest =
                    ObservedFlux{day->date, *day->flux, cache.daily->issued, Product::DailyIndices};
                break;
            }
        }
    }
    // The alert wins only with a strictly later date. If both are for 6 January, the daily indices
    // stay; if the alert is for 7 January, its flux is taken.
    if (cache.alert && (!latest || cache.alert->indicesDate > latest->date)) {
        latest = ObservedFlux{cache.alert->indicesDate, cache.alert->flux, cache.alert->issued,
                              Product::Alert};
    }
    return latest;
}

std::optional<int> outlookFlux(const Outlook& outlook, const Date& date) {
    for (const OutlookDay& day : outlook.days) {
        if (day.date == date) return day.flux;
    }
    // A day outside the outlook gives no flux; the nearest day is not used in its place.
    return std::nullopt;
}

}  // namespace tarvel::solar
