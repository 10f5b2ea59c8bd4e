// The cache of bulletins: one folder holding the latest good copy of each
// under its published name, and what the forecasts take from them.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "solar/bulletins.h"

namespace tarvel::solar {

enum class Product { DailyIndices, Outlook, FortyFiveDay, Alert };

inline constexpr std::array<Product, 4> kProducts{Product::DailyIndices, Product::Outlook,
                                                  Product::FortyFiveDay, Product::Alert};

// The published file name: daily-solar-indices.txt, 27-day-outlook.txt,
// 45-day-ap-forecast.txt, wwv.txt.
const char* productFileName(Product product);

// Empty when `bytes` read as the product; else the reason they do not.
std::string checkProduct(Product product, std::string_view bytes);
// The product whose ":Product:" line the bytes carry, if any.
std::optional<Product> productOfText(std::string_view bytes);

// $XDG_CACHE_HOME/tarvel2/solar, else $HOME/.cache/tarvel2/solar; nullopt with
// neither set.
std::optional<std::filesystem::path> defaultCacheFolder();

// Whatever good copies the folder holds; a copy that is missing leaves its
// member empty, one that does not read is named in `problems`.
struct SolarCache {
    std::optional<DailyIndices> daily;
    std::optional<Outlook> outlook;
    std::optional<FortyFiveDayForecast> fortyFiveDay;
    std::optional<AlertMessage> alert;
    std::vector<std::string> problems;  // "wwv.txt: cut short: ..."
};
SolarCache loadCache(const std::filesystem::path& folder);

// Puts checked bytes in the folder (made when missing) whole or not at all;
// false, the old copy as it was, when they could not be written.
bool storeProduct(const std::filesystem::path& folder, Product product, std::string_view bytes);

// The newest observed flux: the daily indices' last day with one, or the
// alert message's when its day is later.
struct ObservedFlux {
    Date date;
    int flux = 0;
    IssueTime issued;  // of the bulletin it came from
    Product source = Product::DailyIndices;
};
std::optional<ObservedFlux> latestObservedFlux(const SolarCache& cache);

// The forecast flux for one day: the 27-day outlook's.
std::optional<int> outlookFlux(const Outlook& outlook, const Date& date);

}  // namespace tarvel::solar
