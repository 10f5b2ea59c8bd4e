// The hours of one path as a text table (the ends, the sun, the band marks),
// CSV rows and a JSON document.
#include "tools/companion/path_output.h"

#include <cmath>
#include <cstdio>

#include "console/cp437.h"
#include "model/conversions.h"
#include "tools/companion/band_openings.h"
#include "tools/companion/current_time.h"
#include "tools/companion/far_end_time.h"
#include "tools/companion/json_document.h"
#include "tools/companion/locator.h"
#include "tools/companion/number_format.h"

namespace tarvel::tools {

namespace {

// Turns the computed rows of one path into a text table, CSV lines or a JSON document. The three
// forms share the rows and one PathShow, whose long path rows are read by the same index as the
// main rows. The text form pads and marks its figures for reading and gathers flags along the way
// to choose its footnotes; the other two give the figures unpadded and a true or false for each
// band. Longitudes count west as positive throughout.
constexpr double kKmPerMile = 1.609344;

// "42.40 N  71.10 W"
std::string placeText(float latitude, float longitude) {
    // The sign becomes a letter, so a longitude of -13.4 prints as 13.40 E; zero takes N or W.
    char buffer[40];
    std::snprintf(
        buffer, sizeof buffer, "%.2f %c %.2f %c",
        static_cast<double>(latitude < 0 ? -latitude : latitude), latitude < 0 ? 'S' : 'N',
        static_cast<double>(longitude < 0 ? -longitude : longitude), longitude < 0 ? 'E' : 'W');
    return buffer;
}

// A frequency of the table: above 80 MHz the model gives no usable figure.
std::string tableFrequency(float mhz) {
    // Pads on the left to six characters so the columns line up; a longer text is kept whole, not
    // cut.
    std::string text = tableMhzText(mhz);
    return std::string(text.size() < 6 ? 6 - text.size() : 0, ' ') + text;
}

// A bearing in single precision, which can round up to 360: that is north.
float bearingValue(double degrees) {
    // For example 359.999999 is nearer to 360 than to the next float below it, about 359.99997, so
    // the cast gives 360 and the result is 0.
    float f = static_cast<float>(degrees);
    return f >= 360.0f ? 0.0f : f;
}

// "rises 12:13, sets 21:25", "no sunrise or sunset (polar night)"
std::string sunText(const SunTimes& t) {
    // The polar cases are tested first because they replace the whole phrase; below them either
    // event may be missing alone, so each is tested before it is read.
    if (t.polarDay) return "no sunrise or sunset (polar day)";
    if (t.polarNight) return "no sunrise or sunset (polar night)";
    return (t.sunrise ? "rises " + clockText(static_cast<float>(*t.sunrise)) : "no sunrise") +
           ", " + (t.sunset ? "sets " + clockText(static_cast<float>(*t.sunset)) : "no sunset");
}

// "UTC - 5", "UTC + 8", "UTC" for no offset.
std::string offsetText(float offset) {
    // The sign is written as a word of its own and the number without it, so -5 gives "UTC - 5".
    if (offset == 0) return "UTC";
    return offset < 0 ? "UTC - " + exactText(-offset) : "UTC + " + exactText(offset);
}

// Right-aligns a band in five columns, the width of the marks pathText writes under it. A text of
// five or more characters still gets one blank in front, so headings never run together.
std::string bandHeading(float mhz) {
    std::string text = exactText(mhz);
    return std::string(text.size() < 5 ? 5 - text.size() : 1, ' ') + text;
}

// The name arrives in code page 437 and is converted for the UTF-8 output. With an empty name, as
// pathText passes for the far end, the locator and coordinates stand without brackets.
std::string endText(const std::string& name, float latitude, float longitude) {
    std::string where =
        maidenheadLocator(latitude, longitude) + ", " + placeText(latitude, longitude);
    return name.empty() ? where : cp437ToUtf8(name) + " (" + where + ")";
}

}  // namespace

// Compares each row only with the last day added, so rows must come in date order to give one
// entry per date. The sun is worked out once per date, not per row. Empty rows give an empty list,
// which pathJson cannot take.
std::vector<DaySun> pathDays(const PathInputs& in, const std::vector<DatedPathRow>& rows) {
    std::vector<DaySun> days;
    for (const DatedPathRow& r : rows)
        if (days.empty() || days.back().month != r.month || days.back().day != r.day)
            days.push_back({r.month, r.day,
                            sunTimes(r.month, r.day, in.fromLatitude, in.fromLongitude),
                            sunTimes(r.month, r.day, in.toLatitude, in.toLongitude)});
    return days;
}

// Builds the heading, the column titles, the rows and then the footnotes the rows called for. With
// show.longPath set, show.longRows must hold at least one entry for each row.
std::string pathText(const PathHeading& h, const PathInputs& in, const PathMeasures& m,
                     const std::vector<DatedPathRow>& rows, const PathShow& show) {
    std::string out = "From " + endText(h.fromName, in.fromLatitude, in.fromLongitude) + " to " +
                      endText({}, in.toLatitude, in.toLongitude) + "\n";
    out += "Great circle " + fixedText(static_cast<float>(m.distanceKm), 0) + " km";
    if (show.miles)
        out += " (" + fixedText(static_cast<float>(m.distanceKm / kKmPerMile), 0) + " miles)";
    out += ", bearing " + bearingText(m.bearing) + " degrees (back " + bearingText(m.backBearing) +
           "), " + fixedText(m.hops, 2) + " hops (" + std::to_string(wholeF2Hops(m.hops)) + "F2)\n";
    if (show.longPath) {
        const LongPathMeasures& lp = *show.longPath;
        out += "Long path " + fixedText(static_cast<float>(lp.distanceKm), 0) + " km";
        if (show.miles)
            out += " (" + fixedText(static_cast<float>(lp.distanceKm / kKmPerMile), 0) + " miles)";
        out += ", bearing " + bearingText(lp.bearing) + " degrees (back " +
               bearingText(lp.backBearing) + "), " + fixedText(lp.hops, 2) + " hops (" +
               std::to_string(wholeF2Hops(lp.hops)) + "F2)\n";
    }
    // An offset of zero drops the Local column, the "(UTC)" labels and the local time clause
    // together, since local time would only repeat UTC.
    const bool local = in.utcOffset != 0;
    out += "Date " + dateText(h.date.month, h.date.day) + (local ? " (UTC)" : "") +
           ", solar flux " + exactText(in.flux) + " (sunspot number " +
           fixedText(fluxToSunspot(in.flux), 1) + ")";
    if (local)
        out += ", local time = UTC " + (in.utcOffset < 0 ? "- " + exactText(-in.utcOffset)
                                                         : "+ " + exactText(in.utcOffset));
    out += "\n";
    out += "Far end's time " + offsetText(show.farOffset) +
           (show.farGiven ? "" : " (its mean solar time, to the hour)") + "\n";
    for (const DaySun& d : show.days)
        out += "Sun on " + dateText(d.month, d.day) + " (UTC): here " + sunText(d.from) +
               "; far end " + sunText(d.to) + "\n";
    if (!show.bands.empty())
        out += "Bands marked * lie below the " + show.kind + " (no lowest usable frequency)" +
               (show.longPath ? "; L below the long path's only, + below both" : "") + "\n";
    out += "\n";
    // These titles are spaced by hand to match the pieces each row is joined from below; a change
    // to a column's width there needs the same change here.
    out += local ? "  UTC   Local    Far         HPF    MUF    FOT"
                 : "  UTC    Far        HPF    MUF    FOT";
    if (show.longPath) out += "  LP HPF LP MUF LP FOT";
    for (float band : show.bands) out += bandHeading(band);
    out += "\n";
    bool anyMissing = false, otherDay = false;
    // Starting from the date in the heading keeps a date line from appearing above the first row
    // unless that row falls on another date.
    int month = h.date.month, day = h.date.day;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const DatedPathRow& d = rows[i];
        const PathRow& r = d.row;
        if (d.month != month || d.day != day) {
            month = d.month;
            day = d.day;
            out += "Date " + dateText(month, day) + (local ? " (UTC)" : "");
            if (h.outlook != nullptr)
                out += ", solar flux " + std::to_string(h.outlook->fluxFor(month, day));
            out += "\n";
        }
        // The local date one day before or after the row's UTC date.
        const float raw = r.utcHours + in.utcOffset;
        // The mark needs the sum before wrapping, because localHours has already lost the day: 22
        // UTC with an offset of 8 gives 30, so "+1" beside 06:00. Every mark is two characters
        // wide, blanks included, to hold the columns.
        const char* mark = raw < 0 ? "-1" : raw >= 24 ? "+1" : "  ";
        const ClockAt far = clockAt(r.utcHours, show.farOffset);
        const char* farMark = far.dayShift < 0 ? "-1" : far.dayShift > 0 ? "+1" : "  ";
        // A mark starts with a blank only when the day is the same, so its first character is
        // enough to decide whether the footnote on days is needed.
        otherDay = otherDay || mark[0] != ' ' || farMark[0] != ' ';
        out += clockText(r.utcHours) + "  " + (local ? clockText(r.localHours) + mark + "  " : "") +
               clockText(far.hours) + farMark + "  " + tableFrequency(r.hpf) + " " +
               tableFrequency(r.muf) + " " + tableFrequency(r.fot);
        // Null without a long path; the tests of `lp` below rely on that to skip the long path's
        // figures and marks.
        const PathRow* lp = show.longPath ? &show.longRows[i] : nullptr;
        if (lp)
            out += "  " + tableFrequency(lp->hpf) + " " + tableFrequency(lp->muf) + " " +
                   tableFrequency(lp->fot);
        for (float band : show.bands) {
            const bool open = bandOpen(band, rowFigure(r, show.kind));
            const bool longOpen = lp && bandOpen(band, rowFigure(*lp, show.kind));
            // Each mark is five characters, as wide as a short band heading. Without a long path
            // longOpen is false, so only "*" or blanks can come out.
            out += open && longOpen ? "    +" : open ? "    *" : longOpen ? "    L" : "     ";
        }
        while (!out.empty() && out.back() == ' ') out.pop_back();
        out += "\n";
        // Written as a negated `<=` so that a NaN also counts as unusable; `> 80` would be false
        // for it.
        anyMissing = anyMissing || !(r.hpf <= 80.0f) || (lp && !(lp->hpf <= 80.0f));
    }
    out += "\nFrequencies in MHz. Bearings from true north; hops as the model counts them.";
    if (show.longPath)
        out +=
            "\nLP: the long path's, the model's steps carried past the short path they were "
            "made for.";
    if (otherDay) out += "\n-1, +1: local time on the day before or after the UTC date.";
    if (anyMissing) out += "\n-- : above 80 MHz, no usable figure (never plotted on a map).";
    return out + "\n";
}

// The titles and the row values are put together separately, so their order must be kept the same
// in both: fixed columns, bands, time and far clock, then the long path's columns under the same
// test in each.
std::string pathCsv(const PathInputs& in, const std::vector<DatedPathRow>& rows,
                    const PathShow& show) {
    std::string out =
        "from_lat,from_lon_west,from_lon_east,to_lat,to_lon_west,to_lon_east,"
        "utc,local,utc_hours,hpf_mhz,muf_mhz,fot_mhz,date,kind";
    for (float band : show.bands) out += ",open_" + exactText(band);
    out += ",time,far_local";
    if (show.longPath) {
        out += ",lp_hpf_mhz,lp_muf_mhz,lp_fot_mhz";
        for (float band : show.bands) out += ",lp_open_" + exactText(band);
    }
    out += "\n";
    // The path's ends are the same on every line, so their text is made once, with the comma that
    // leads into the hour.
    const std::string ends = csvPlace(in.fromLatitude, in.fromLongitude) + "," +
                             csvPlace(in.toLatitude, in.toLongitude) + ",";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const DatedPathRow& d = rows[i];
        const PathRow& r = d.row;
        // Figures go through exactText rather than tableFrequency, so the text table's padding
        // does not reach the CSV.
        out += ends + clockText(r.utcHours) + "," + clockText(r.localHours) + "," +
               exactText(r.utcHours) + "," + exactText(r.hpf) + "," + exactText(r.muf) + "," +
               exactText(r.fot) + "," + dateText(d.month, d.day) + "," + show.kind;
        for (float band : show.bands)
            out += bandOpen(band, rowFigure(r, show.kind)) ? ",true" : ",false";
        out += "," + isoUtcText(d.year, d.month, d.day, r.utcHours) + "," +
               clockText(clockAt(r.utcHours, show.farOffset).hours);
        if (show.longPath) {
            const PathRow& lp = show.longRows[i];
            out += "," + exactText(lp.hpf) + "," + exactText(lp.muf) + "," + exactText(lp.fot);
            for (float band : show.bands)
                out += bandOpen(band, rowFigure(lp, show.kind)) ? ",true" : ",false";
        }
        out += "\n";
    }
    return out;
}

namespace {

// {"7": true, ...}: the bands open by a row's figures.
JsonDoc openBands(const PathRow& r, const PathShow& show) {
    // Starting from an object keeps the value an empty object, not null, when no bands are asked
    // for. Keys are the band texts, so a band given twice appears once.
    JsonDoc open = JsonDoc::object();
    for (float band : show.bands) open[exactText(band)] = bandOpen(band, rowFigure(r, show.kind));
    return open;
}

// A place of the path's ends with its sunrise and sunset.
JsonDoc endJson(float latitude, float longitude, const SunTimes& sun) {
    JsonDoc end = placeJson(latitude, longitude);
    addSunTimes(end, sun);
    return end;
}

// Reads show.longPath without testing it, so it may be called only when that is set, as pathJson
// makes sure.
JsonDoc longPathJson(const PathShow& show) {
    const LongPathMeasures& lp = *show.longPath;
    JsonDoc points = JsonDoc::array();
    for (const PlacedPoint& p : show.longPoints) {
        float west = p.at.lonRadians / degreesToRadians;
        // Brings a longitude past the date line back to the signed form the other places use: 200
        // west becomes -160, which is 160 east.
        if (west > 180) west -= 360;
        JsonDoc point{{"fraction", p.fraction}};
        point.update(placeJson(p.at.latRadians / degreesToRadians, west));
        points.push_back(std::move(point));
    }
    return JsonDoc{{"km", static_cast<float>(lp.distanceKm)},
                   {"bearing", bearingValue(lp.bearing)},
                   {"backBearing", bearingValue(lp.backBearing)},
                   {"hops", lp.hops},
                   {"f2Hops", wholeF2Hops(lp.hops)},
                   {"controlPoints", std::move(points)}};
}

// A null longRow leaves the "longPath" key out altogether. The long path's bands are judged by the
// same kind of figure as the main row's.
JsonDoc pathRowJson(const PathHeading& h, const DatedPathRow& dated, const PathRow* longRow,
                    const PathShow& show) {
    const PathRow& r = dated.row;
    JsonDoc row{{"date", dateText(dated.month, dated.day)},
                {"utc", clockText(r.utcHours)},
                {"local", clockText(r.localHours)},
                {"utcHours", r.utcHours},
                {"hpf", r.hpf},
                {"muf", r.muf},
                {"fot", r.fot}};
    if (h.outlook != nullptr) row["flux"] = h.outlook->fluxFor(dated.month, dated.day);
    row["open"] = openBands(r, show);
    row["time"] = isoUtcText(dated.year, dated.month, dated.day, r.utcHours);
    row["farLocal"] = clockText(clockAt(r.utcHours, show.farOffset).hours);
    if (longRow != nullptr)
        row["longPath"] = JsonDoc{{"hpf", longRow->hpf},
                                  {"muf", longRow->muf},
                                  {"fot", longRow->fot},
                                  {"open", openBands(*longRow, show)}};
    return row;
}

}  // namespace

// Needs at least one entry in show.days, because front() of an empty vector is undefined; pathDays
// gives one whenever there are rows.
std::string pathJson(const PathHeading& h, const PathInputs& in, const PathMeasures& m,
                     const std::vector<DatedPathRow>& rows, const PathShow& show) {
    JsonDoc doc{{"from", endJson(in.fromLatitude, in.fromLongitude, show.days.front().from)},
                {"to", endJson(in.toLatitude, in.toLongitude, show.days.front().to)},
                {"fromLocator", maidenheadLocator(in.fromLatitude, in.fromLongitude)},
                {"toLocator", maidenheadLocator(in.toLatitude, in.toLongitude)},
                {"distanceKm", static_cast<float>(m.distanceKm)},
                {"distanceMiles", static_cast<float>(m.distanceKm / kKmPerMile)},
                {"bearing", bearingValue(m.bearing)},
                {"backBearing", bearingValue(m.backBearing)},
                {"hops", m.hops},
                {"f2Hops", wholeF2Hops(m.hops)}};
    if (show.longPath) doc["longPath"] = longPathJson(show);
    doc["date"] = dateText(h.date.month, h.date.day);
    doc["flux"] = in.flux;
    doc["sunspot"] = fluxToSunspot(in.flux);
    doc["utcOffset"] = in.utcOffset;
    doc["farUtcOffset"] = show.farOffset;
    // The first date's sun is already in "from" and "to", so the list is written only when the
    // table runs into a further date, and then holds every date, the first included.
    if (show.days.size() > 1) {
        JsonDoc days = JsonDoc::array();
        for (const DaySun& d : show.days) {
            JsonDoc day{{"date", dateText(d.month, d.day)},
                        {"from", JsonDoc::object()},
                        {"to", JsonDoc::object()}};
            addSunTimes(day["from"], d.from);
            addSunTimes(day["to"], d.to);
            days.push_back(std::move(day));
        }
        doc["days"] = std::move(days);
    }
    doc["kind"] = show.kind;
    doc["bands"] = show.bands;
    JsonDoc list = JsonDoc::array();
    // The long row is taken by the main row's index, and a null pointer tells pathRowJson there is
    // none.
    for (std::size_t i = 0; i < rows.size(); ++i)
        list.push_back(pathRowJson(h, rows[i], show.longPath ? &show.longRows[i] : nullptr, show));
    doc["rows"] = std::move(list);
    return jsonText(doc, {"rows"});
}

}  // namespace tarvel::tools
