// The live ionosonde maps' JSON list of stations.
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "solar/station_measurements.h"
#include "solar/station_text.h"

namespace tarvel::solar {

namespace {

using nlohmann::json;

// A number, or a number written as a string ("40.0"), as the maps give
// coordinates; nullopt for anything else.
std::optional<double> numberOf(const json& value) {
    if (value.is_number()) return value.get<double>();
    // Text must be a full decimal number, so "40.0" reads and "40N" does not.
    if (value.is_string()) return decimalNumber(value.get_ref<const std::string&>());
    return std::nullopt;
}

// Reads one entry into `out`; the reason when it does not read.
std::string readEntry(const json& entry, StationMeasurement& out) {
    // Fills `out` field by field and stops at the first fault, so after a refusal it may be half
    // filled; the caller then drops it.
    if (!entry.is_object()) return "not an object";
    auto station = entry.find("station");
    if (station == entry.end() || !station->is_object()) return "no \"station\" object";
    for (const char* key : {"name", "code"}) {
        auto v = station->find(key);
        // Either the name or the code may be absent or null, but the test after the loop needs one
        // of them.
        if (v == station->end() || v->is_null()) continue;
        if (!v->is_string()) return std::string("the station's \"") + key + "\" is not text";
        (key[0] == 'n' ? out.name : out.code) = v->get<std::string>();
    }
    if (out.name.empty() && out.code.empty()) return "the station has neither a name nor a code";
    auto coordinate = [&](const char* key) -> std::optional<double> {
        auto v = station->find(key);
        if (v == station->end()) return std::nullopt;
        // A null coordinate gives nullopt and refuses the entry, unlike a null in the optional
        // values.
        return numberOf(*v);
    };
    auto lat = coordinate("latitude");
    auto lon = coordinate("longitude");
    if (!lat || !lon) return "the station has no latitude or longitude";
    // Checks the longitude as given, before eastLongitude folds it: 254.7 passes and is kept as
    // -105.3.
    std::string where = positionRefusal(*lat, *lon);
    if (!where.empty()) return where;
    out.latitude = *lat;
    out.longitude = eastLongitude(*lon);
    auto time = entry.find("time");
    if (time == entry.end() || !time->is_string()) return "no \"time\"";
    auto when = timeOfIso(time->get_ref<const std::string&>());
    if (!when) return "the time \"" + time->get<std::string>() + "\" is not a real UTC time";
    out.time = *when;
    auto cs = entry.find("cs");
    // Without a score the confidence stays at its default of -1, unknown.
    if (cs != entry.end() && !cs->is_null()) {
        if (!cs->is_number()) return "\"cs\" is not a number";
        auto confidence = confidenceOf(cs->get<double>());
        if (!confidence) return "\"cs\" is not a confidence (0 to 100, -1 or 999)";
        out.confidence = *confidence;
    }
    for (const char* key : {"mufd", "fof2", "md"}) {
        auto v = entry.find(key);
        if (v == entry.end() || v->is_null()) continue;
        if (!v->is_number()) return std::string("\"") + key + "\" is not a number";
        // The range test comes first and accepts 0; the zero is then skipped, so the member stays
        // empty instead of holding a false reading.
        std::string bad = characteristicRefusal(key, v->get<double>());
        if (!bad.empty()) return bad;
        if (v->get<double>() == 0) continue;  // the maps' "none"
        // The second letter separates "mufd" from "md".
        std::optional<double>& into =
            key[0] == 'm' ? (key[1] == 'u' ? out.mufd : out.md) : out.fof2;
        into = v->get<double>();
    }
    auto source = entry.find("source");
    // A source that is missing or not text leaves the "json" set by readStationsJson.
    if (source != entry.end() && source->is_string()) out.source = source->get<std::string>();
    return "";
}

}  // namespace

// One bad entry refuses the whole list, and `bulletin` is set only after every entry has read, so
// callers never get a partial list.
Reading<StationList> readStationsJson(std::string_view text) {
    Reading<StationList> reading;
    reading.refusal = stationTextRefusal(text);
    if (!reading.refusal.empty()) return reading;
    // The false turns off exceptions; malformed text comes back as a discarded value, tested next.
    json list = json::parse(text, nullptr, false);
    if (list.is_discarded()) {
        reading.refusal = "not JSON";
        return reading;
    }
    if (!list.is_array()) {
        reading.refusal = "not a list of stations (a JSON array)";
        return reading;
    }
    if (list.empty()) {
        reading.refusal = "no stations in the list";
        return reading;
    }
    StationList stations;
    for (std::size_t i = 0; i < list.size(); ++i) {
        StationMeasurement m;
        m.source = "json";
        std::string why = readEntry(list[i], m);
        if (!why.empty()) {
            // Counts from 1 for the reader: a fault in list[2] is reported as "station 3: ...".
            reading.refusal = "station " + std::to_string(i + 1) + ": " + why;
            return reading;
        }
        stations.push_back(std::move(m));
    }
    reading.refusal.clear();
    reading.bulletin = std::move(stations);
    return reading;
}

}  // namespace tarvel::solar
