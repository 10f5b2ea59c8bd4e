// The global ionosonde database's text export of one station's time series.
#include <optional>
#include <string>

#include "solar/bulletin_text.h"
#include "solar/station_measurements.h"
#include "solar/station_text.h"

namespace tarvel::solar {

namespace {

// "40.0N" as 40, "105.3W" as -105.3 (hemisphere letters `plus` and `minus`).
std::optional<double> signedCoordinate(std::string_view word, char plus, char minus) {
    // The position's second word carries the comma of the sentence, as in "254.7E,".
    if (!word.empty() && word.back() == ',') word.remove_suffix(1);
    if (word.size() < 2) return std::nullopt;
    const char hemisphere = word.back();
    if (hemisphere != plus && hemisphere != minus) return std::nullopt;
    auto value = decimalNumber(word.substr(0, word.size() - 1));
    // The letter alone gives the sign, so "-40.0S" is refused rather than turned into a northern
    // latitude.
    if (!value || *value < 0) return std::nullopt;
    return hemisphere == plus ? *value : -*value;
}

struct Location {
    double latitude = 0, longitude = 0;
    std::string code, name;
};

// "# Location: GEO 40.0N 254.7E, URSI-Code BC840 BOULDER"
std::optional<Location> locationOf(std::string_view line, std::string& why) {
    // The caller has already found "Location:" in the line; the 9 skips that word and its colon.
    std::vector<std::string_view> w = words(line.substr(line.find("Location:") + 9));
    if (w.size() < 3 || w[0] != "GEO") {
        why = "its Location line gives no GEO position";
        return std::nullopt;
    }
    auto lat = signedCoordinate(w[1], 'N', 'S');
    auto lon = signedCoordinate(w[2], 'E', 'W');
    if (!lat || !lon) {
        why = "its Location line gives no GEO position";
        return std::nullopt;
    }
    // The position is checked as written, before eastLongitude converts the longitude. An empty
    // `why` means it passed.
    why = positionRefusal(*lat, *lon);
    if (!why.empty()) return std::nullopt;
    Location l{*lat, eastLongitude(*lon), "", ""};
    // Stopping one word early guarantees a word after "URSI-Code"; if that is the last word, the
    // code stays empty and the line is refused below. In the example line the code is "BC840", and
    // the words after it, joined by single blanks, make the name "BOULDER".
    for (std::size_t i = 3; i + 1 < w.size(); ++i) {
        if (w[i] != "URSI-Code") continue;
        l.code = std::string(w[i + 1]);
        for (std::size_t j = i + 2; j < w.size(); ++j)
            l.name += (l.name.empty() ? "" : " ") + std::string(w[j]);
        break;
    }
    if (l.code.empty()) {
        why = "its Location line gives no URSI-Code";
        return std::nullopt;
    }
    return l;
}

}  // namespace

// Goes through the lines once, carrying the station's position and the column names from the "#"
// lines to the soundings below them. Both must be known before the first sounding. Any refusal
// returns at once with `bulletin` unset, so rows already read are dropped.
Reading<StationList> readDidbaseExport(std::string_view text) {
    Reading<StationList> reading;
    reading.refusal = stationTextRefusal(text);
    if (!reading.refusal.empty()) return reading;
    std::vector<std::string_view> lines = textLines(text);
    std::optional<Location> location;
    std::vector<std::string_view> columns;  // the heading's names after Time and CS
    StationList rows;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
        if (line.starts_with('#')) {
            std::vector<std::string_view> w = words(line.substr(1));
            // Only the first Location line and the first column heading count; later ones are
            // passed over like other "#" lines.
            if (line.find("Location:") != std::string_view::npos && !location) {
                std::string why;
                location = locationOf(line, why);
                if (!location) {
                    reading.refusal = lineRefusal(i, why);
                    return reading;
                }
            } else if (!w.empty() && w[0] == "Time" && columns.empty()) {
                // Names come in pairs after Time and CS, so the count is even and at least 4:
                // "Time CS foF2 QD MD QD" has 6 words and leaves the columns foF2 and MD.
                if (w.size() < 4 || w[1] != "CS" || w.size() % 2 != 0) {
                    reading.refusal = lineRefusal(i,
                                                  "a column heading other than Time, CS, "
                                                  "then each characteristic and QD");
                    return reading;
                }
                for (std::size_t c = 2; c < w.size(); c += 2) {
                    if (w[c + 1] != "QD") {
                        reading.refusal = lineRefusal(i, "a characteristic without its QD column");
                        return reading;
                    }
                    columns.push_back(w[c]);
                }
            }
            continue;
        }
        if (!location) {
            reading.refusal = lineRefusal(i, "a sounding before the \"# Location:\" line");
            return reading;
        }
        if (columns.empty()) {
            reading.refusal = lineRefusal(i, "a sounding before the \"#Time CS ...\" heading");
            return reading;
        }
        std::vector<std::string_view> w = words(line);
        // Two columns need 2 + 2 * 2 = 6 words. This check also makes the indexing by column below
        // stay inside the row.
        if (w.size() != 2 + 2 * columns.size()) {
            reading.refusal = lineRefusal(i, "not one value and qualifier for each column");
            return reading;
        }
        // The values are matched to the fields by position, so this list must follow the order of
        // StationMeasurement. The time, confidence and characteristics are filled in below.
        StationMeasurement m{location->name,
                             location->code,
                             location->latitude,
                             location->longitude,
                             {},
                             {},
                             {},
                             {},
                             -1,
                             "didbase"};
        auto time = timeOfIso(w[0]);
        if (!time) {
            reading.refusal = lineRefusal(i, "the time is not a real UTC time");
            return reading;
        }
        m.time = *time;
        auto cs = wholeNumber(w[1]);
        auto confidence = cs ? confidenceOf(*cs) : std::nullopt;
        if (!confidence) {
            reading.refusal = lineRefusal(i, "CS is not a confidence (0 to 100, -1 or 999)");
            return reading;
        }
        m.confidence = *confidence;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            // Column 0 has its value in w[2] and its qualifier in w[3], column 1 in w[4] and w[5].
            // The qualifiers are not read.
            std::string_view word = w[2 + 2 * c];
            if (word == "---") continue;
            auto value = decimalNumber(word);
            std::string name = columns[c] == "MUFD"   ? "mufd"
                               : columns[c] == "foF2" ? "fof2"
                               : columns[c] == "MD"   ? "md"
                                                      : "";
            // Checked before the name, so a column that is not kept must still hold a number or
            // "---".
            if (!value) {
                reading.refusal = lineRefusal(i, std::string(columns[c]) + " is not a number");
                return reading;
            }
            if (name.empty()) continue;
            std::string bad = characteristicRefusal(name, *value);
            if (!bad.empty()) {
                reading.refusal = lineRefusal(i, bad);
                return reading;
            }
            // A zero that passes characteristicRefusal is treated like "---": the field stays
            // empty.
            if (*value == 0) continue;
            (name == "mufd" ? m.mufd : name == "fof2" ? m.fof2 : m.md) = *value;
        }
        // The product stands in only where the row has no MUFD of its own: foF2 7.0 and MD 3.0
        // give 21.0. With either missing, the row is kept without a mufd.
        if (!m.mufd && m.fof2 && m.md) m.mufd = *m.fof2 * *m.md;
        // Times must rise strictly; a repeated time is refused, not merged, and rows are not
        // sorted.
        if (!rows.empty() && !(rows.back().time < m.time)) {
            reading.refusal = lineRefusal(i, "a sounding not after the one before");
            return reading;
        }
        rows.push_back(std::move(m));
    }
    if (!location) {
        reading.refusal = "no \"# Location:\" line with the station's position";
        return reading;
    }
    if (rows.empty()) {
        reading.refusal = "no soundings";
        return reading;
    }
    // Looks at the heading, not the rows: a MUFD column is enough even if some of its values are
    // missing. Without it both foF2 and MD are needed, since the product takes the two.
    bool muf = false;
    for (std::string_view c : columns) muf = muf || c == "MUFD";
    bool fofMd = false, md = false;
    for (std::string_view c : columns) {
        fofMd = fofMd || c == "foF2";
        md = md || c == "MD";
    }
    if (!muf && !(fofMd && md)) {
        reading.refusal = "no MUFD column (nor foF2 and MD): no MUF(3000)F2 to fit";
        return reading;
    }
    reading.refusal.clear();
    reading.bulletin = std::move(rows);
    return reading;
}

// Only the first character that is not blank is looked at, so a text starting with '{' does not
// count as JSON here.
bool isJsonText(std::string_view text) {
    std::size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && text[first] == '[';
}

// Whatever does not start with '[' goes to the export reader, so its refusal is the one reported
// for a file of neither kind.
Reading<StationList> readStationFile(std::string_view text) {
    if (isJsonText(text)) return readStationsJson(text);
    return readDidbaseExport(text);
}

}  // namespace tarvel::solar
