/*
 * Downloads bulletins and station files with libcurl and puts those that pass their check in the
 * cache folder. Both public functions send their requests through transfer and hand it a callback
 * that checks and stores the body. The body is gathered in memory and reaches the callback only
 * after a complete answer with status 200, so a failure before that leaves the cached copy alone.
 * A bulletin's file time carries state between runs: it is set from the server's time after
 * storing and sent back as the condition of the next request.
 */
#include "solar/solar_fetch.h"

#include <curl/curl.h>
#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <memory>

#include "solar/bulletins.h"
#include "solar/station_measurements.h"

namespace tarvel::solar {

namespace {

struct Body {
    std::string bytes;
    std::size_t largest = kLargestBulletin;
    // Lets transfer tell a stop for size from other write failures, which libcurl reports with the
    // same code.
    bool tooLong = false;
};

// libcurl calls this for each piece of the body and aborts when the returned count differs from
// the one it offered. The total is tested before appending, so the buffer never grows past the
// limit.
std::size_t keep(char* data, std::size_t size, std::size_t count, void* user) {
    auto* body = static_cast<Body*>(user);
    std::size_t n = size * count;
    if (body->bytes.size() + n > body->largest) {
        body->tooLong = true;
        return 0;  // ends the transfer
    }
    body->bytes.append(data, n);
    return n;
}

std::string withSlash(std::string base) {
    // A base ending in "/text" becomes "/text/", ready for a file name; an empty base stays empty.
    if (!base.empty() && base.back() != '/') base += '/';
    return base;
}

// The cached copy's modification time, or -1 without one.
long cachedTime(const std::filesystem::path& path) {
    // fetchStations passes an empty path, which makes its request unconditional.
    if (path.empty()) return -1;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return static_cast<long>(info.st_mtime);
}

std::string curlReason(CURLcode code, const char* detail) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return "timed out";
        case CURLE_TOO_MANY_REDIRECTS:
            return "too many redirects";
        case CURLE_COULDNT_RESOLVE_HOST:
            return "cannot find the server's address";
        case CURLE_COULDNT_CONNECT:
            return "cannot connect to the server";
        case CURLE_FILESIZE_EXCEEDED:
            return "over 1 MB, not a bulletin";
        default:
            break;
    }
    // libcurl's own message for this transfer is more specific, but may be empty; then the general
    // text for the code serves.
    return detail != nullptr && detail[0] != '\0' ? std::string(detail) : curl_easy_strerror(code);
}

// One transfer of `url`, conditional on the cached copy at `cached`; the good
// body goes through `store` (which gives the reason it was not stored, or
// nothing) and the copy then takes the server's time.
template <typename Store>
FetchOutcome::Result transfer(CURL* curl, const std::string& url,
                              const std::filesystem::path& cached, const FetchOptions& options,
                              std::size_t largest, const char* tooLong, std::string& reason,
                              Store store) {
    Body body;
    body.largest = largest;
    char error[CURL_ERROR_SIZE] = "";
    // The handle is shared by successive bulletins, and without a reset one file's time condition
    // would carry over to the next that has no cached copy. Open connections survive the reset.
    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Holds redirects to the same two schemes as the first request.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, options.timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, options.timeoutSeconds);
    // Keeps libcurl from using signals for timeouts, which would disturb a program with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Stops early when the server announces its size; keep enforces the same limit on the bytes
    // that arrive, for answers that announce none.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(largest));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keep);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_FILETIME, 1L);
    if (!options.userAgent.empty())
        curl_easy_setopt(curl, CURLOPT_USERAGENT, options.userAgent.c_str());
    const long since = cachedTime(cached);
    if (since >= 0) {
        curl_easy_setopt(curl, CURLOPT_TIMECONDITION, static_cast<long>(CURL_TIMECOND_IFMODSINCE));
        curl_easy_setopt(curl, CURLOPT_TIMEVALUE, since);
    }
    CURLcode code = curl_easy_perform(curl);
    // Tested before the general errors, because a stop by keep arrives as a plain write error.
    if (body.tooLong || code == CURLE_FILESIZE_EXCEEDED) {
        reason = tooLong;
        return FetchOutcome::Failed;
    }
    if (code != CURLE_OK) {
        reason = curlReason(code, error);
        return FetchOutcome::Failed;
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    long unmet = 0;
    curl_easy_getinfo(curl, CURLINFO_CONDITION_UNMET, &unmet);
    // Besides a 304, libcurl compares the document's time itself when a server ignores the
    // condition, and then delivers no body. Going on would hand an empty text to the check.
    if (status == 304 || (since >= 0 && unmet != 0)) return FetchOutcome::Unchanged;
    // HTTP error pages count as successful transfers for libcurl, so they are turned away here.
    if (status != 200) {
        reason = "the server answered with status " + std::to_string(status);
        return FetchOutcome::Failed;
    }
    // Must run before the file time is set: it writes the file, and for stations it also fills in
    // the path that `cached` refers to.
    reason = store(body.bytes);
    if (!reason.empty()) return FetchOutcome::Failed;
    curl_off_t fileTime = -1;
    // Stays -1 when the server gives no time; the file then keeps the time of its writing, and the
    // next condition uses that.
    curl_easy_getinfo(curl, CURLINFO_FILETIME_T, &fileTime);
    if (fileTime >= 0) {
        struct utimbuf times {
            static_cast<std::time_t>(fileTime), static_cast<std::time_t>(fileTime)
        };
        ::utime(cached.c_str(), &times);
    }
    return FetchOutcome::Stored;
}

// The same published name ends both the URL and the cache path. The check comes before the store,
// so bytes that do not read as this product never replace a good copy.
FetchOutcome fetchOne(CURL* curl, const std::filesystem::path& folder, Product product,
                      const FetchOptions& options) {
    FetchOutcome outcome;
    outcome.product = product;
    const std::filesystem::path cached = folder / productFileName(product);
    outcome.result = transfer(curl, withSlash(options.source) + productFileName(product), cached,
                              options, kLargestBulletin, "over 1 MB, not a bulletin",
                              outcome.reason, [&](const std::string& bytes) -> std::string {
                                  std::string refusal = checkProduct(product, bytes);
                                  if (!refusal.empty()) return refusal;
                                  if (!storeProduct(folder, product, bytes))
                                      return "cannot be written to " + cached.string();
                                  return "";
                              });
    return outcome;
}

}  // namespace

std::vector<FetchOutcome> fetchProducts(const std::filesystem::path& cacheFolder,
                                        const FetchOptions& options) {
    std::vector<FetchOutcome> outcomes;
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // One handle for all the products lets libcurl reuse its connection to the server.
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    for (Product product : kProducts) {
        // Without a handle each product still gets an entry, so the result has one per product, in
        // the order of kProducts.
        if (!curl) {
            outcomes.push_back({product, FetchOutcome::Failed, "libcurl cannot start"});
            continue;
        }
        outcomes.push_back(fetchOne(curl.get(), cacheFolder, product, options));
    }
    return outcomes;
}

StationFetch fetchStations(const std::filesystem::path& cacheFolder, const std::string& url,
                           const FetchOptions& options) {
    StationFetch out;
    curl_global_init(CURL_GLOBAL_DEFAULT);
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        out.reason = "libcurl cannot start";
        return out;
    }
    // Each fetch is whole: the file it goes to is known only from its bytes.
    std::filesystem::path target;
    out.result = transfer(curl.get(), url, target, options, kLargestStationFile,
                          "over 4 MB, not a station file", out.reason,
                          [&](const std::string& bytes) -> std::string {
                              Reading<StationList> r = readStationFile(bytes);
                              if (!r.bulletin) return r.refusal;
                              // The name and count are set before the store, so they are filled in
                              // even when writing fails.
                              out.file = stationFileName(*r.bulletin, isJsonText(bytes));
                              out.stations = r.bulletin->size();
                              // transfer holds this path by reference, so its final step sets the
                              // time of the file just written.
                              target = cacheFolder / out.file;
                              if (!storeStationFile(cacheFolder, out.file, bytes))
                                  return "cannot be written to " + target.string();
                              return "";
                          });
    return out;
}

}  // namespace tarvel::solar
