// Openings tables: '#' for an hour the band is open, '.' for one it is not.
#include "tools/companion/openings_output.h"

#include <cstdio>

#include "console/cp437.h"
#include "model/conversions.h"
#include "model/frame_prediction.h"
#include "tools/companion/current_time.h"
#include "tools/companion/far_end_time.h"
#include "tools/companion/grid_geojson.h"
#include "tools/companion/locator.h"
#include "tools/companion/long_path.h"
#include "tools/companion/number_format.h"
#include "tools/companion/positions.h"
#include "tools/companion/sun_times.h"

namespace tarvel::tools {
namespace {

// Renders the openings of one band in two families, per place and for the whole map, each as text,
// CSV and JSON. The computed rows and flags come in ready; what is added here is local clocks, sun
// times, locators and long-path measures. The three forms of a family draw on the same helpers for
// local hours, far-end offsets and sun times, so a change to one of these shows in each form that
// uses it. This width, counted in bytes, is that of the name column, and the hour digits line up
// with the marks below them only while both use it.
constexpr int kNameWidth = 28;

// Cuts a longer text as well as filling a shorter one, so the result is exactly `width` bytes and
// later columns cannot shift.
std::string padded(std::string text, std::size_t width) {
    if (text.size() > width) text.resize(width);
    return text + std::string(width - text.size(), ' ');
}

// Wraps by one day at most, which suffices for offsets within 24 hours either way: 2 UTC at -5
// gives 21, and 22 UTC at +5.5 gives 3.5.
float localHour(const OpeningsInputs& in, int utc) {
    float local = static_cast<float>(utc) + in.utcOffset;
    if (local < 0) local += 24;
    // Tested after the addition above, because a tiny negative value plus 24 can round to exactly
    // 24 in single precision and must then become 0.
    if (local >= 24) local -= 24;
    return local;
}

// The sign is written apart from the number, so -5 reads "UTC - 5" and 5.5 reads "UTC + 5.5".
std::string offsetText(float offset) {
    return offset < 0 ? "UTC - " + exactText(-offset) : "UTC + " + exactText(offset);
}

std::string headingText(const OpeningsHeading& h, const OpeningsInputs& in) {
    std::string from = maidenheadLocator(in.latitude, in.longitude);
    // The settings' name is in code page 437 and is converted for the UTF-8 output; without a name
    // the locator stands alone.
    if (!h.fromName.empty()) from = cp437ToUtf8(h.fromName) + " (" + from + ")";
    std::string out = exactText(in.bandMhz) + " MHz from " + from + " on " + h.dateText +
                      ", solar flux " + exactText(in.flux) +
                      ": open where the band lies below the " + in.kind + "\n";
    return out;
}

// Two header lines of hour digits, tens above units, for UTC or local hours.
std::string hourDigits(const OpeningsInputs& in, bool local, const std::string& label) {
    std::string tens = padded(label, kNameWidth), units(kNameWidth, ' ');
    for (int h = 0; h < 24; ++h) {
        // The cast drops the fraction, so with an offset of 5.5 the column for 22 UTC is headed
        // 03, although its local time is 03:30.
        int hour = local ? static_cast<int>(localHour(in, h)) : h;
        tens += static_cast<char>('0' + hour / 10);
        units += static_cast<char>('0' + hour % 10);
    }
    return tens + "\n" + units + "\n";
}

// One offset given by the user applies to every place; without it each place gets its own, from
// its longitude.
float farOffset(const OpeningsInputs& in, const NamedPlace& p) {
    return in.farUtcOffset.value_or(meanSolarOffset(p.at.longitude));
}

std::string sunClock(const std::optional<double>& t) {
    return t ? clockText(static_cast<float>(*t)) : "--:--";
}

// "12:13-21:25", "--:-- polar night"
std::string sunSpan(const SunTimes& t) {
    // With neither sunrise nor sunset to show, the state is named instead of a pair of clocks;
    // polar day is looked at first.
    if (t.polarDay || t.polarNight) return t.polarDay ? "polar day" : "polar night";
    return sunClock(t.sunrise) + "-" + sunClock(t.sunset);
}

SunTimes sunAt(const OpeningsInputs& in, const LatLon& at) {
    return sunTimes(in.month, in.day, at.latitude, at.longitude);
}

// A percentage with one decimal, for the text table only; the CSV and JSON forms give the share as
// a fraction.
std::string shareText(int open) {
    return fixedText(100.0f * static_cast<float>(open) / kFrameCells, 1);
}

}  // namespace

std::string openingsText(const OpeningsHeading& h, const OpeningsInputs& in,
                         const std::vector<PlaceOpenings>& places) {
    std::string out = headingText(h, in);
    out += "Sunrise-sunset here (UTC): " + sunSpan(sunAt(in, {in.latitude, in.longitude})) + "\n";
    out += "\n" + hourDigits(in, false, "UTC");
    // The second pair of digit lines would repeat the first at offset 0, so it is left out.
    if (in.utcOffset != 0) out += hourDigits(in, true, "Local (" + offsetText(in.utcOffset) + ")");
    for (const PlaceOpenings& p : places) {
        // One byte less than the column plus a fixed blank, so that even a name cut at the edge
        // stays apart from the first mark.
        std::string line = padded(p.place.name, kNameWidth - 1) + " ";
        for (bool open : p.open) line += open ? '#' : '.';
        const float offset = farOffset(in, p.place);
        out += line + "  " + maidenheadLocator(p.place.at.latitude, p.place.at.longitude) + "  " +
               (offset == 0 ? "UTC" : offsetText(offset)) + ", sun " +
               sunSpan(sunAt(in, p.place.at)) + "\n";
        // The long-path marks stand under the short-path ones in the same columns, with a label
        // where the name would be.
        if (in.longPath) {
            line = padded("  long path", kNameWidth - 1) + " ";
            for (bool open : p.longOpen) line += open ? '#' : '.';
            out += line + "\n";
        }
    }
    out += "\n# open, . not open, hour by hour from the top of the hour.\n";
    out += "Each place's time: " +
           (in.farUtcOffset ? "as given" : std::string("its mean solar time, to the hour")) +
           "; its sunrise-sunset in UTC.\n";
    if (in.longPath)
        out += "Long path: the model's steps carried past the short path they were made for.\n";
    return out;
}

// Writes one row per place and hour, with times in UTC, at the sending end and at the far end.
std::string openingsCsv(const OpeningsInputs& in, const std::vector<PlaceOpenings>& places) {
    std::string out =
        "place,locator,lat,lon_west,lon_east,utc,local,band_mhz,kind,mhz,open,time,far_local";
    // These two columns must appear under the same condition as the two values at the end of each
    // row, or header and rows would differ in length.
    out += in.longPath ? ",lp_mhz,lp_open\n" : "\n";
    for (const PlaceOpenings& p : places) {
        std::string name = p.place.name;
        // A name with a comma or a quote is put in quotes and its own quotes are doubled: Bergen
        // "B" becomes "Bergen ""B""".
        if (name.find_first_of(",\"") != std::string::npos) {
            std::string q = "\"";
            for (char ch : name) q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
            name = q + "\"";
        }
        // The fields that are the same for each hour of a place are built once, ending in the
        // comma before the first time.
        const std::string ends =
            name + "," + maidenheadLocator(p.place.at.latitude, p.place.at.longitude) + "," +
            exactText(p.place.at.latitude) + "," + exactText(p.place.at.longitude) + "," +
            exactText(eastLongitude(p.place.at.longitude)) + ",";
        // The rows and the open flags are parallel, as are the long-path rows and flags when asked
        // for: index i must mean the same hour in all of them.
        for (std::size_t i = 0; i < p.rows.size(); ++i)
            out += ends + clockText(p.rows[i].utcHours) + "," + clockText(p.rows[i].localHours) +
                   "," + exactText(in.bandMhz) + "," + in.kind + "," +
                   exactText(rowFigure(p.rows[i], in.kind)) + "," + (p.open[i] ? "true" : "false") +
                   "," + isoUtcText(in.year, in.month, in.day, p.rows[i].utcHours) + "," +
                   clockText(clockAt(p.rows[i].utcHours, farOffset(in, p.place)).hours) +
                   (in.longPath ? "," + exactText(rowFigure(p.longRows[i], in.kind)) + "," +
                                      (p.longOpen[i] ? "true" : "false")
                                : std::string()) +
                   "\n";
    }
    return out;
}

// Nests the hours within their place, so the place's own data appears once rather than on each row
// as in the CSV.
std::string openingsJson(const OpeningsHeading& h, const OpeningsInputs& in,
                         const std::vector<PlaceOpenings>& places) {
    JsonDoc from = placeJson(in.latitude, in.longitude);
    from["locator"] = maidenheadLocator(in.latitude, in.longitude);
    addSunTimes(from, sunAt(in, {in.latitude, in.longitude}));
    JsonDoc doc{{"from", from},          {"date", h.dateText},
                {"flux", in.flux},       {"utcOffset", in.utcOffset},
                {"bandMhz", in.bandMhz}, {"kind", in.kind}};
    // A reference into the document: places appended to it below land in `doc` itself.
    JsonDoc& rows = doc["places"] = JsonDoc::array();
    for (const PlaceOpenings& p : places) {
        JsonDoc place{{"name", p.place.name},
                      {"locator", maidenheadLocator(p.place.at.latitude, p.place.at.longitude)}};
        // Merges the coordinates into the place object, beside its name and locator, instead of
        // nesting them.
        place.update(placeJson(p.place.at.latitude, p.place.at.longitude));
        addSunTimes(place, sunAt(in, p.place.at));
        place["farUtcOffset"] = farOffset(in, p.place);
        if (in.longPath) {
            // The long path is derived from the measures of the short one, so those are worked out
            // first.
            const PathMeasures m = pathMeasures({in.latitude, in.longitude}, p.place.at);
            const LongPathMeasures lp = longPathMeasures(m);
            place["longPath"] = JsonDoc{{"km", static_cast<float>(lp.distanceKm)},
                                        {"bearing", static_cast<float>(lp.bearing)},
                                        {"backBearing", static_cast<float>(lp.backBearing)}};
        }
        JsonDoc& hours = place["hours"] = JsonDoc::array();
        for (std::size_t i = 0; i < p.rows.size(); ++i) {
            JsonDoc hour{
                {"utc", clockText(p.rows[i].utcHours)},
                {"local", clockText(p.rows[i].localHours)},
                {"mhz", rowFigure(p.rows[i], in.kind)},
                {"open", static_cast<bool>(p.open[i])},
                {"time", isoUtcText(in.year, in.month, in.day, p.rows[i].utcHours)},
                {"farLocal", clockText(clockAt(p.rows[i].utcHours, farOffset(in, p.place)).hours)}};
            // The key is present only when the long path was asked for, as with the place's own
            // "longPath" above.
            if (in.longPath)
                hour["longPath"] = JsonDoc{{"mhz", rowFigure(p.longRows[i], in.kind)},
                                           {"open", static_cast<bool>(p.longOpen[i])}};
            hours.push_back(std::move(hour));
        }
        rows.push_back(std::move(place));
    }
    return jsonText(doc, {"places", "hours"});
}

// Prints one line per element of `openCells`, whose index is the UTC hour and whose value is the
// number of open cells.
std::string worldText(const OpeningsHeading& h, const OpeningsInputs& in,
                      const std::vector<int>& openCells) {
    std::string out = headingText(h, in) + "\n";
    // Decides both the header and the column below it, which have to agree.
    const bool local = in.utcOffset != 0;
    out += local ? "  UTC   Local   cells   share\n" : "  UTC   cells   share\n";
    for (int hour = 0; hour < static_cast<int>(openCells.size()); ++hour) {
        char cells[16];
        std::snprintf(cells, sizeof cells, "%3d/%d", openCells[static_cast<std::size_t>(hour)],
                      kFrameCells);
        std::string share = shareText(openCells[static_cast<std::size_t>(hour)]);
        // The share is filled on the left to five characters, the width of "100.0", so "7.5" gets
        // two blanks and the decimal points align.
        out += clockText(static_cast<float>(hour)) + "  " +
               (local ? clockText(localHour(in, hour)) + "  " : "") + cells + "  " +
               std::string(share.size() < 5 ? 5 - share.size() : 0, ' ') + share + " %\n";
    }
    return out + "\nThe share of the map's " + std::to_string(kFrameCells) +
           " cells open on the band at each hour.\n";
}

// Keeps the local column even at offset 0, unlike the text table, so the columns are the same for
// each run.
std::string worldCsv(const OpeningsInputs& in, const std::vector<int>& openCells) {
    std::string out = "utc,local,band_mhz,kind,open_cells,cells,share,time\n";
    for (int hour = 0; hour < static_cast<int>(openCells.size()); ++hour) {
        int open = openCells[static_cast<std::size_t>(hour)];
        out += clockText(static_cast<float>(hour)) + "," + clockText(localHour(in, hour)) + "," +
               exactText(in.bandMhz) + "," + in.kind + "," + std::to_string(open) + "," +
               std::to_string(kFrameCells) + "," +
               exactText(static_cast<float>(open) / static_cast<float>(kFrameCells)) + "," +
               isoUtcText(in.year, in.month, in.day, static_cast<float>(hour)) + "\n";
    }
    return out;
}

// The counts are given with the total in "cells", so a reader can work out the share without the
// rounding of the float.
std::string worldJson(const OpeningsHeading& h, const OpeningsInputs& in,
                      const std::vector<int>& openCells) {
    JsonDoc doc{{"from", placeJson(in.latitude, in.longitude)},
                {"date", h.dateText},
                {"flux", in.flux},
                {"utcOffset", in.utcOffset},
                {"bandMhz", in.bandMhz},
                {"kind", in.kind},
                {"cells", kFrameCells}};
    JsonDoc& hours = doc["hours"] = JsonDoc::array();
    for (int hour = 0; hour < static_cast<int>(openCells.size()); ++hour) {
        int open = openCells[static_cast<std::size_t>(hour)];
        hours.push_back(
            JsonDoc{{"utc", clockText(static_cast<float>(hour))},
                    {"local", clockText(localHour(in, hour))},
                    {"openCells", open},
                    {"share", static_cast<float>(open) / static_cast<float>(kFrameCells)},
                    {"time", isoUtcText(in.year, in.month, in.day, static_cast<float>(hour))}});
    }
    return jsonText(doc, {"hours"});
}

}  // namespace tarvel::tools
