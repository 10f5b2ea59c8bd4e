// Fetching the bulletins over HTTP(S) with libcurl into the cache folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "solar/solar_cache.h"

namespace tarvel::solar {

inline constexpr const char* kDefaultSource = "https://services.swpc.noaa.gov/text/";
inline constexpr int kDefaultTimeoutSeconds = 30;

struct FetchOptions {
    std::string source = kDefaultSource;           // the base URL; each file's name goes after it
    long timeoutSeconds = kDefaultTimeoutSeconds;  // to connect, and for the whole transfer
    std::string userAgent;
};

// What became of one file: stored anew, unchanged since the cached copy
// (the server said so), or failed with the reason (the cached copy as it was).
struct FetchOutcome {
    Product product = Product::DailyIndices;
    enum Result { Stored, Unchanged, Failed } result = Failed;
    std::string reason;
};

// Fetches every product from `options.source` + its file name. HTTPS is
// checked against the system's certificates; the proxy comes from the usual
// environment (http_proxy, https_proxy, no_proxy); a copy in the cache makes
// the request conditional (If-Modified-Since the copy's time). A good file
// replaces the cached copy whole and takes the server's time.
std::vector<FetchOutcome> fetchProducts(const std::filesystem::path& cacheFolder,
                                        const FetchOptions& options);

// Fetches a station file (the maps' JSON list, or a database export) from
// `url` into the cache, checked as one, with the same care as the bulletins.
struct StationFetch {
    FetchOutcome::Result result = FetchOutcome::Failed;
    std::string reason;
    std::string file;          // the cache file it went to
    std::size_t stations = 0;  // measurements in it
};
StationFetch fetchStations(const std::filesystem::path& cacheFolder, const std::string& url,
                           const FetchOptions& options);

}  // namespace tarvel::solar
