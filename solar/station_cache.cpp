// Station files in the cache folder.
#include <algorithm>

#include "files/whole_file.h"
#include "solar/station_measurements.h"

namespace tarvel::solar {

// An export is named after its first row's code, so "BC840" gives "stations-BC840.txt". Anything
// but ASCII letters and digits becomes "_", which keeps path separators out of the name.
std::string stationFileName(const StationList& stations, bool json) {
    if (json || stations.empty()) return "stations.json";
    std::string code;
    for (char c : stations.front().code) {
        const bool plain =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        code += plain ? c : '_';
    }
    return "stations-" + code + ".txt";
}

bool isStationFileName(std::string_view name) {
    return name == "stations.json" || (name.starts_with("stations-") && name.ends_with(".txt"));
}

StationCache loadStations(const std::filesystem::path& folder) {
    StationCache cache;
    std::error_code error;
    std::vector<std::filesystem::path> files;
    // With the error code, a missing folder gives an empty walk and thus an empty cache instead of
    // an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file(error) && isStationFileName(entry.path().filename().string()))
            files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting makes the order of measurements and problems
    // repeatable.
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        const std::string name = path.filename().string();
        auto bytes = readFileBytes(path, kLargestStationFile + 1);
        if (!bytes) {
            cache.problems.push_back(name + ": cannot be read");
            continue;
        }
        Reading<StationList> r = readStationFile(*bytes);
        if (!r.bulletin) {
            // A refused file is named and passed over, and the others still load.
            cache.problems.push_back(name + ": " + r.refusal);
            continue;
        }
        // Nothing is merged: a station present in both the list and an export appears from both.
        cache.measurements.insert(cache.measurements.end(), r.bulletin->begin(), r.bulletin->end());
    }
    return cache;
}

bool storeStationFile(const std::filesystem::path& folder, const std::string& name,
                      std::string_view bytes) {
    std::error_code error;
    // A folder that already exists is no error here.
    std::filesystem::create_directories(folder, error);
    if (error) return false;
    return writeFileWhole(folder / name, bytes);
}

}  // namespace tarvel::solar
