// Ionosonde measurements: each station's MUF(3000)F2, foF2 and M(3000)F2 at
// a time, with the autoscaler's confidence, read from the two published
// forms: the JSON list of stations the live ionosonde maps publish, and the
// text export of the global ionosonde database (one station's time series).
// A text that does not read is refused whole, with the reason.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "solar/bulletins.h"
#include "solar/solar_date.h"

namespace tarvel::solar {

// A station file longer than this is not one.
inline constexpr std::size_t kLargestStationFile = 4 * 1024 * 1024;

struct StationMeasurement {
    std::string name;
    std::string code;            // URSI code, e.g. BC840
    double latitude = 0;         // degrees, north positive
    double longitude = 0;        // degrees east, -180 to 180
    IssueTime time;              // UTC, to the minute
    std::optional<double> mufd;  // MUF(3000)F2, MHz
    std::optional<double> fof2;  // MHz
    std::optional<double> md;    // M(3000)F2
    int confidence = -1;         // 0 to 100; -1 unknown; manual scaling counts as 100
    std::string source;
};

using StationList = std::vector<StationMeasurement>;

// The live maps' list: a JSON array of objects, each with "time", "cs",
// "mufd", "fof2", "md", "source" and a "station" object with "name", "code",
// "latitude" and "longitude" (numbers or numbers written as strings,
// longitude east 0 to 360 or -180 to 180). A value may be null.
Reading<StationList> readStationsJson(std::string_view text);

// The database's text export: "#" lines, among them "# Location: GEO 40.0N
// 254.7E, URSI-Code BC840 BOULDER" and the column heading "#Time CS MUFD QD
// ...", then one row per sounding (ISO time, CS, each value followed by its
// qualifier; "---" for none). MUF(3000)F2 is the MUFD column, or foF2 x MD.
Reading<StationList> readDidbaseExport(std::string_view text);

// True when the first byte that is not blank is '[' (the JSON list).
bool isJsonText(std::string_view text);
// Either form, told apart by the first byte that is not blank ('[' for JSON).
Reading<StationList> readStationFile(std::string_view text);

// The cache holds station files beside the bulletins: "stations.json" (the
// latest list fetched or imported) and "stations-CODE.txt" (an export).
std::string stationFileName(const StationList& stations, bool json);
bool isStationFileName(std::string_view name);
struct StationCache {
    StationList measurements;
    std::vector<std::string> problems;  // "stations.json: ..."
};
StationCache loadStations(const std::filesystem::path& folder);
// The checked bytes stored whole under `name`; false when they could not be.
bool storeStationFile(const std::filesystem::path& folder, const std::string& name,
                      std::string_view bytes);

}  // namespace tarvel::solar
