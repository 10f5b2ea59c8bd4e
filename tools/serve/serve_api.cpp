// The API: the query read with the companion tools' own value readers (each
// error names the parameter), the figures from the tools' own functions.
#include "tools/serve/serve_api.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <set>
#include <vector>

#include "console/version.h"
#include "model/conversions.h"
#include "render/map_frame.h"
#include "render/screen_image.h"
#include "tools/companion/arguments.h"
#include "tools/companion/band_openings.h"
#include "tools/companion/batch_frontend.h"
#include "tools/companion/current_time.h"
#include "tools/companion/forecasts.h"
#include "tools/companion/greyline.h"
#include "tools/companion/grid_geojson.h"
#include "tools/companion/locator.h"
#include "tools/companion/number_format.h"
#include "tools/companion/path_hours.h"
#include "tools/companion/picture_files.h"
#include "tools/companion/positions.h"
#include "tools/companion/solar_flux.h"
#include "tools/companion/tool_errors.h"

namespace tarvel::tools {
namespace {

// The parameters of one request, each looked up once; unknown or repeated
// ones are refused.
class Query {
  public:
    // Refuses a bad request before anything is computed: a name in neither list, or a second value
    // for a name that is not repeatable. The UsageError thrown here becomes a 400 reply in
    // apiReply.
    Query(const QueryParams& params, std::initializer_list<const char*> known,
          std::initializer_list<const char*> repeatable = {})
        : params_(params) {
        std::set<std::string> names(known.begin(), known.end());
        std::set<std::string> many(repeatable.begin(), repeatable.end());
        // upper_bound jumps past the remaining entries of the same name, so three "to" values are
        // looked at once and counted with params.count.
        for (auto it = params.begin(); it != params.end(); it = params.upper_bound(it->first)) {
            if (!names.count(it->first) && !many.count(it->first))
                throw UsageError{"unknown parameter '" + it->first + "'"};
            if (!many.count(it->first) && params.count(it->first) > 1)
                throw UsageError{it->first + " given more than once"};
        }
    }
    std::optional<std::string> value(const char* name) const {
        auto it = params_.find(name);
        if (it == params_.end()) return std::nullopt;
        return it->second;
    }
    // For the repeatable names. An absent name gives an empty list, not an error, and openingsJson
    // takes that as a request for its default places.
    std::vector<std::string> all(const char* name) const {
        std::vector<std::string> out;
        auto [first, last] = params_.equal_range(name);
        for (auto it = first; it != last; ++it) out.push_back(it->second);
        return out;
    }

  private:
    // Held by reference, so the parameters must outlive the Query. The temporaries apiReply builds
    // end within the call that owns them.
    const QueryParams& params_;
};

struct Place {
    float latitude, longitude;
};

Place fromPlace(const Query& q, const ServeInputs& in) {
    if (auto v = q.value("from")) {
        LatLon p = latLonValue("from", *v);
        return {p.latitude, p.longitude};
    }
    return {in.latitude, in.longitude};
}

// The flux a request takes when it gives none: the latest observed one in
// the solar cache when it is at most solar::kStaleObservedDays old, else the settings'.
struct DefaultFlux {
    // Empty when neither the cache nor the settings hold a usable figure: fluxOf then refuses the
    // request, while configJson prints null.
    std::optional<float> flux;
    std::optional<solar::ObservedFlux> observed;  // the cache's latest, however old
    bool fromCache = false;
};

// Loads the cache on each call and keeps nothing between requests. Without a configured cache the
// result is an empty one, so callers need no separate case for it.
solar::SolarCache cacheOf(const ServeInputs& in) {
    return in.solarCache ? solar::loadCache(*in.solarCache) : solar::SolarCache{};
}

DefaultFlux defaultFlux(const ServeInputs& in, const solar::SolarCache& cache) {
    DefaultFlux d;
    const UtcMoment now = in.now ? *in.now : clockUtc();
    d.observed = solar::latestObservedFlux(cache);
    // An observed flux below 65 is passed over just like one that is too old. It stays in
    // d.observed all the same, so that solarJson can report it with its age and say it is not the
    // default.
    if (d.observed && d.observed->flux >= 65 &&
        solar::daysBetween(d.observed->date, {now.year, now.month, now.day}) <=
            solar::kStaleObservedDays) {
        d.flux = static_cast<float>(d.observed->flux);
        d.fromCache = true;
    } else if (in.flux >= 65 && in.flux <= 999) {
        d.flux = in.flux;
    }
    return d;
}

// A flux in the query wins and spares loading the cache. Otherwise defaultFlux chooses, and the
// request fails if that finds nothing between 65 and 999.
float fluxOf(const Query& q, const ServeInputs& in) {
    if (auto v = q.value("flux")) return numberValue("flux", *v, 65, 999);
    const DefaultFlux d = defaultFlux(in, cacheOf(in));
    if (!d.flux)
        throw UsageError{"flux: no recent observed flux and the settings file's solar flux " +
                         exactText(in.flux) + " is not 65 to 999; give flux"};
    return *d.flux;
}

std::string kindOf(const Query& q, const ServeInputs& in) {
    if (auto v = q.value("kind")) return kindValue("kind", *v);
    return in.kind;
}

// A date carries month and day but no year. The default is the current UTC day, which frameOf may
// still move to the neighbouring local day.
CalendarDate dateOf(const Query& q, const UtcMoment& now) {
    if (auto v = q.value("date")) return dateValue("date", *v);
    return {now.month, now.day};
}

// One map's inputs: date and local time (time=HHMM), or the UTC time
// (utc=HHMM) on the UTC date given, turned into the local date and time the
// map is drawn for; neither is the current UTC hour.
struct Frame {
    // Its month and day are copied from date once any shift to the local day is done, so the two
    // agree.
    MapInputs in;
    CalendarDate date;
};

// Shared by the JSON frame, the GeoJSON grid and the map picture, so one query string is accepted
// by the three of them.
constexpr std::initializer_list<const char*> kFrameParams = {"date", "time", "utc",    "flux",
                                                             "kind", "from", "cutoffs"};

// Resolves a query into one complete set of map inputs, each value taken from the query first and
// from the server's inputs or the clock otherwise. Its three callers then work from the same Frame
// rules, so the picture and the figures for one query describe the same map.
Frame frameOf(const Query& q, const ServeInputs& in) {
    const UtcMoment now = in.now ? *in.now : clockUtc();
    Frame f;
    const Place from = fromPlace(q, in);
    f.in.latitude = from.latitude;
    f.in.longitude = from.longitude;
    f.in.utcOffset = in.utcOffset;
    f.in.flux = fluxOf(q, in);
    f.in.kind = kindOf(q, in);
    // Cutoffs from the settings that do not increase are an error just when the request depends on
    // them; a request with its own cutoffs still works.
    std::array<float, 3> cutoffs = in.cutoffs;
    if (auto v = q.value("cutoffs"))
        cutoffs = cutoffsValue("cutoffs", *v);
    else if (!in.cutoffsUsable)
        throw UsageError{"cutoffs: the settings file's cutoffs do not increase; give cutoffs"};
    f.in.cutoff1 = cutoffs[0];
    f.in.cutoff2 = cutoffs[1];
    f.in.cutoff3 = cutoffs[2];
    f.date = dateOf(q, now);
    auto time = q.value("time");
    auto utc = q.value("utc");
    if (time && utc) throw UsageError{"time and utc cannot be used together"};
    if (time) {
        // With time the date given is already the local one, so neither the date nor the hour is
        // shifted.
        f.in.localHours = hhmmToHours(clockValue("time", *time));
    } else {
        // Without time or utc the clock is cut to the whole hour: 14.7 gives the map for 1400 UTC.
        float hours = utc ? hhmmToHours(clockValue("utc", *utc)) : std::floor(now.hours);
        // Turns UTC into local time and carries the date along. At offset -5, 0200 UTC gives -3,
        // which becomes 2100 on the day before; at offset 9, 2000 UTC gives 29, which becomes 0500
        // on the day after. A sum of exactly 24 is left as 24 on the same date.
        float local = hours + in.utcOffset;
        // The year comes from the clock, since the date given has none. It serves the two day
        // steps and is not kept in the Frame.
        int year = now.year;
        if (local < 0) {
            local += 24;
            previousDay(year, f.date.month, f.date.day);
        } else if (local > 24) {
            local -= 24;
            nextDay(year, f.date.month, f.date.day);
        }
        f.in.localHours = local;
    }
    f.in.month = f.date.month;
    f.in.day = f.date.day;
    return f;
}

// The "mhz" and "band" arrays run parallel, one entry per cell in the order of mapCells, and
// "home" is an index into both. A reader must therefore not drop the null entries, or the later
// cells would shift.
std::string frameJson(const Frame& f) {
    const std::vector<MapCell> cells = mapCells(f.in);
    std::string out;
    out.reserve(16384);
    out += "{" + mapInputMembers(f.in, dateText(f.date.month, f.date.day)) + ", \"mhz\": [";
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i) out += ',';
        out += cells[i].hasFigure() ? exactText(cells[i].mhz) : "null";
    }
    out += "], \"band\": [";
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i) out += ',';
        // Writes the band as a single character, which holds for bands 0 to 9; a larger number
        // would need to_string.
        out += static_cast<char>('0' + cells[i].band);
    }
    out += "], \"home\": ";
    // The index of the first cell marked as home, or null when no cell carries the mark.
    auto home = std::find_if(cells.begin(), cells.end(), [](const MapCell& c) { return c.home; });
    out += home == cells.end() ? "null" : std::to_string(home - cells.begin());
    return out + "}\n";
}

// The place is named as the settings name it only when it is the settings' own.
std::string gridGeoJsonOf(const Frame& f, const Query& q, const ServeInputs& in) {
    const bool named = !q.value("from") && !in.locationName.empty();
    return gridGeoJson(f.in, dateText(f.date.month, f.date.day), mapCells(f.in),
                       named ? in.locationName : "your location");
}

// The map the program draws for the frame, as tarvel-export png shows it.
std::string mapPng(const Frame& f, const ServeInputs& in) {
    // Works on a copy, because the server's settings are shared between requests. What the frame
    // resolved replaces the place, chart kind and cutoffs; the remaining settings stay as they
    // are.
    Settings s = in.settings;
    s.latitude = f.in.latitude;
    s.longitude = f.in.longitude;
    s.chartKind = f.in.kind;
    s.cutoff1 = f.in.cutoff1;
    s.cutoff2 = f.in.cutoff2;
    s.cutoff3 = f.in.cutoff3;
    // Drawing and the later conversion to a picture must use the same display mode, so it is taken
    // from the colours and not from the settings.
    s.displayMode = static_cast<float>(in.colours.mode);
    MapRun run;
    // Equal from and to values describe a run of a single frame. forEachFrame turns it into the
    // FrameTime that drawMapFrame needs.
    run.fluxFrom = run.fluxTo = f.in.flux;
    run.monthFrom = run.monthTo = static_cast<float>(f.in.month);
    run.dayFrom = run.dayTo = static_cast<float>(f.in.day);
    run.hourFrom = run.hourTo = f.in.localHours;
    std::optional<FrameTime> time;
    forEachFrame(s, run, [&](const FrameTime& t) {
        time = t;
        return false;
    });
    // Still empty if the callback was not called; the check must come before *time is read below.
    if (!time) throw UsageError{"time: these inputs make no map"};
    BatchFrontEnd front;
    Console con(front);
    drawMapFrame(con, s, in.sprites, in.world, *time);
    // The drawn screen is first taken as screen image bytes, then turned into an indexed picture
    // with the server's colours, and last encoded as PNG.
    IndexedPicture picture = screenImagePicture(screenImageBytes(con), "map", in.colours, 1);
    std::string software = versionLine("tarvel-serve");
    // Drops the newline that ends the version line, which is meant for printing, before the text
    // goes into the picture's metadata.
    software.pop_back();
    return pngBytes(picture, {"map.png", picture.labels, software});
}

// The world picture, with the night side shaded and the terminator drawn for
// the UTC date and time given (both or neither), as tarvel-export --greyline draws them.
std::string worldPng(const Query& q, const ServeInputs& in) {
    auto date = q.value("date");
    auto utc = q.value("utc");
    // The plain world picture is already encoded, so a request without parameters costs no
    // drawing.
    if (!date && !utc) return in.worldPng;
    if (!date) throw UsageError{"date: missing (the night side needs date and utc)"};
    if (!utc) throw UsageError{"utc: missing (the night side needs date and utc)"};
    const CalendarDate d = dateValue("date", *date);
    const float hours = hhmmToHours(clockValue("utc", *utc));
    // A copy, since the overlay is drawn into the picture itself and would otherwise show up in
    // later replies.
    IndexedPicture picture = in.worldPicture;
    MapOverlay overlay;
    overlay.sun = subSolarPoint(d.month, d.day, static_cast<double>(hours));
    drawMapOverlay(picture, overlay);
    return pngBytes(picture, {"WORLD.PIC", {}, "tarvel-serve"});
}

// placeMembers gives members without braces, so that openingsJson can put them among its own; here
// they are wrapped into an object and the locator is added.
std::string placeJson(float latitude, float longitude) {
    return "{" + placeMembers(latitude, longitude) +
           ", \"locator\": " + jsonString(maidenheadLocator(latitude, longitude)) + "}";
}

// -1 or 1 when local time falls on the day before or after the row's UTC date.
int localDay(float utcHours, float utcOffset) {
    // At offset -5, 3 UTC gives -2 and so -1; at offset 9, 20 UTC gives 29 and so 1. A sum of
    // exactly 24 already counts as the next day, unlike in frameOf.
    const float raw = utcHours + utcOffset;
    return raw < 0 ? -1 : raw >= 24 ? 1 : 0;
}

// Checks the query, fills the PathInputs, then writes the path's measures followed by one row per
// computed time. Both start and time are UTC here, whereas time in a frame request is local.
std::string pathJson(const Query& q, const ServeInputs& in) {
    const UtcMoment now = in.now ? *in.now : clockUtc();
    auto toText = q.value("to");
    if (!toText) throw UsageError{"to: missing (a place: LAT,LON or a locator)"};
    const LatLon to = latLonValue("to", *toText);
    float hours = 24;
    std::optional<float> start, time;
    if (auto v = q.value("start")) start = static_cast<float>(wholeValue("start", *v, 0, 23));
    if (auto v = q.value("time")) time = hhmmToHours(clockValue("time", *v));
    if (auto v = q.value("hours")) hours = static_cast<float>(wholeValue("hours", *v, 1, 240));
    if (start && time) throw UsageError{"start and time cannot be used together"};
    // 2400 reads as 24 hours and is a valid clock value elsewhere, so it has to be refused here.
    if (time && *time >= 24) throw UsageError{"time: a path starts before 2400"};
    std::vector<float> bands = kAmateurBands;
    if (auto v = q.value("bands")) bands = bandListValue("bands", *v);
    const Place from = fromPlace(q, in);
    PathInputs p;
    p.fromLatitude = from.latitude;
    p.fromLongitude = from.longitude;
    p.toLatitude = to.latitude;
    p.toLongitude = to.longitude;
    p.utcOffset = in.utcOffset;
    p.flux = fluxOf(q, in);
    const std::string kind = kindOf(q, in);
    auto dateGiven = q.value("date");
    const CalendarDate date = dateOf(q, now);
    p.month = date.month;
    p.day = date.day;
    // The start is the hour asked for, else midnight UTC if a date was given, else the current
    // whole UTC hour. A date alone thus shows that day from its beginning, and no parameters show
    // the hours from now on.
    const float first = start ? *start : time ? *time : dateGiven ? 0.0f : std::floor(now.hours);
    // A path can cover up to 240 hours, so the rows pass midnight and each brings its own month
    // and day for the output.
    const std::vector<DatedPathRow> rows = pathRowsFrom(p, now.year, first, hours);
    const PathMeasures m = pathMeasures({from.latitude, from.longitude}, to);
    std::string out =
        "{\"from\": " + placeJson(from.latitude, from.longitude) +
        ", \"to\": " + placeJson(to.latitude, to.longitude) +
        ", \"distanceKm\": " + exactText(static_cast<float>(m.distanceKm)) +
        ", \"distanceText\": " + jsonString(fixedText(static_cast<float>(m.distanceKm), 0)) +
        ", \"bearingText\": " + jsonString(bearingText(m.bearing)) +
        ", \"backBearingText\": " + jsonString(bearingText(m.backBearing)) +
        ", \"hops\": " + exactText(m.hops) +
        ", \"date\": " + jsonString(dateText(date.month, date.day)) +
        ", \"flux\": " + exactText(p.flux) + ", \"sunspot\": " + exactText(fluxToSunspot(p.flux)) +
        ", \"utcOffset\": " + exactText(p.utcOffset) + ", \"kind\": " + jsonString(kind) +
        ", \"bands\": [";
    for (std::size_t i = 0; i < bands.size(); ++i) out += (i ? ", " : "") + exactText(bands[i]);
    out += "], \"rows\": [\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PathRow& r = rows[i].row;
        // The figures appear twice: exact numbers for calculation, and under "text" the table's
        // wording in the order hpf, muf, fot.
        out += "{\"date\": " + jsonString(dateText(rows[i].month, rows[i].day)) +
               ", \"utc\": " + jsonString(clockText(r.utcHours)) +
               ", \"local\": " + jsonString(clockText(r.localHours)) +
               ", \"localDay\": " + std::to_string(localDay(r.utcHours, p.utcOffset)) +
               ", \"hpf\": " + exactText(r.hpf) + ", \"muf\": " + exactText(r.muf) +
               ", \"fot\": " + exactText(r.fot) + ", \"text\": [" +
               jsonString(tableMhzText(r.hpf)) + ", " + jsonString(tableMhzText(r.muf)) + ", " +
               jsonString(tableMhzText(r.fot)) + "], \"open\": [";
        // Entry k belongs to bands[k] in the list above the rows. Whether a band is open is judged
        // by the figure that the requested kind selects from the row.
        for (std::size_t k = 0; k < bands.size(); ++k)
            out += std::string(k ? ", " : "") +
                   (bandOpen(bands[k], rowFigure(r, kind)) ? "true" : "false");
        out += std::string("]}") + (i + 1 < rows.size() ? ",\n" : "\n");
    }
    return out + "]}\n";
}

std::string openingsJson(const Query& q, const ServeInputs& in) {
    const UtcMoment now = in.now ? *in.now : clockUtc();
    OpeningsInputs o;
    // Without a band the default of OpeningsInputs stands, and the reply states the value that was
    // used.
    if (auto v = q.value("band")) o.bandMhz = numberValue("band", *v, 0.1f, 80);
    std::vector<NamedPlace> places;
    const std::vector<std::string> to = q.all("to");
    // Each place adds its own path computations, so the count is limited before any of them is
    // started.
    if (to.size() > 8) throw UsageError{"to: at most 8 places"};
    for (const std::string& text : to) {
        std::string name = trimmedText(text);
        // Shows a locator in capitals, so "fn42" is listed as "FN42", while other names keep their
        // spelling. The position is still read from the text as given.
        if (maidenheadCentre(name))
            for (char& ch : name)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        places.push_back({name, latLonValue("to", text)});
    }
    if (places.empty()) places = continentPlaces();
    const Place from = fromPlace(q, in);
    o.latitude = from.latitude;
    o.longitude = from.longitude;
    o.flux = fluxOf(q, in);
    o.utcOffset = in.utcOffset;
    o.kind = kindOf(q, in);
    const CalendarDate date = dateOf(q, now);
    o.month = date.month;
    o.day = date.day;
    std::string out = "{\"band\": " + exactText(o.bandMhz) + ", \"kind\": " + jsonString(o.kind) +
                      ", \"date\": " + jsonString(dateText(date.month, date.day)) +
                      ", \"flux\": " + exactText(o.flux) + ", \"places\": [\n";
    // Has to follow the filling of o: both this call and worldOpenCells below read the flux, date,
    // place and kind from it.
    const std::vector<PlaceOpenings> openings = placeOpenings(o, places);
    for (std::size_t i = 0; i < openings.size(); ++i) {
        const PlaceOpenings& p = openings[i];
        out += "{\"name\": " + jsonString(p.place.name) + ", " +
               placeMembers(p.place.at.latitude, p.place.at.longitude) + ", \"open\": [";
        for (std::size_t h = 0; h < p.open.size(); ++h)
            out += std::string(h ? "," : "") + (p.open[h] ? "true" : "false");
        out += std::string("]}") + (i + 1 < openings.size() ? ",\n" : "\n");
    }
    out += "], \"worldCells\": [";
    const std::vector<int> world = worldOpenCells(o);
    for (std::size_t h = 0; h < world.size(); ++h) out += (h ? "," : "") + std::to_string(world[h]);
    return out + "]}\n";
}

// Tells the page what a request without parameters would use, through the same defaultFlux that
// fluxOf calls, so the flux shown and the flux computed with agree.
std::string configJson(const ServeInputs& in) {
    const UtcMoment now = in.now ? *in.now : clockUtc();
    const DefaultFlux d = defaultFlux(in, cacheOf(in));
    std::string out = "{\"location\": " + jsonString(in.locationName) +
                      ", \"from\": " + placeJson(in.latitude, in.longitude) +
                      ", \"utcOffset\": " + exactText(in.utcOffset) + ", \"flux\": ";
    out += d.flux ? exactText(*d.flux) : "null";
    // fromCache is set only together with d.observed, which makes reading the date here valid.
    // "fluxSource" says "settings" in the other cases, even when "flux" is null.
    out +=
        ", \"fluxSource\": " + jsonString(d.fromCache ? "observed" : "settings") +
        ", \"fluxDate\": " + (d.fromCache ? jsonString(solar::isoDate(d.observed->date)) : "null") +
        ", \"kind\": " + jsonString(in.kind) + ", \"cutoffs\": [" + exactText(in.cutoffs[0]) +
        ", " + exactText(in.cutoffs[1]) + ", " + exactText(in.cutoffs[2]) +
        "], \"mode\": " + std::to_string(in.colours.mode) +
        ", \"year\": " + std::to_string(now.year) +
        ", \"today\": " + jsonString(dateText(now.month, now.day)) +
        ", \"utcHour\": " + std::to_string(static_cast<int>(now.hours)) + "}\n";
    return out;
}

// The cache's latest observed flux and the 27-day outlook, each with its
// dates and issue time.
std::optional<std::string> solarJson(const ServeInputs& in) {
    // One load serves both the default flux and the outlook, so the two parts of the reply come
    // from the same state of the cache.
    const solar::SolarCache cache = cacheOf(in);
    const DefaultFlux d = defaultFlux(in, cache);
    // With neither an observed flux nor an outlook there is no body, and apiReply answers 404. A
    // list of problems alone does not count as data.
    if (!d.observed && !cache.outlook) return std::nullopt;
    const UtcMoment now = in.now ? *in.now : clockUtc();
    std::string out = "{\"observed\": ";
    // Reported however old it is; "ageDays" and "usedByDefault" let the reader judge whether it
    // still applies.
    if (d.observed) {
        out +=
            "{\"flux\": " + std::to_string(d.observed->flux) +
            ", \"date\": " + jsonString(solar::isoDate(d.observed->date)) + ", \"ageDays\": " +
            std::to_string(solar::daysBetween(d.observed->date, {now.year, now.month, now.day})) +
            ", \"bulletin\": " + jsonString(solar::productFileName(d.observed->source)) +
            ", \"issued\": " + jsonString(issueText(d.observed->issued)) +
            ", \"usedByDefault\": " + (d.fromCache ? "true" : "false") + "}";
    } else {
        out += "null";
    }
    out += ", \"outlook\": ";
    if (cache.outlook) {
        out += "{\"issued\": " + jsonString(issueText(cache.outlook->issued)) + ", \"days\": [";
        for (std::size_t i = 0; i < cache.outlook->days.size(); ++i) {
            const solar::OutlookDay& day = cache.outlook->days[i];
            out += std::string(i ? ", " : "") +
                   "{\"date\": " + jsonString(solar::isoDate(day.date)) +
                   ", \"flux\": " + std::to_string(day.flux) + ", \"a\": " + std::to_string(day.a) +
                   ", \"kp\": " + std::to_string(day.kp) + "}";
        }
        out += "]}";
    } else {
        out += "null";
    }
    out += ", \"problems\": [";
    for (std::size_t i = 0; i < cache.problems.size(); ++i)
        out += (i ? ", " : "") + jsonString(cache.problems[i]);
    return out + "]}\n";
}

}  // namespace

// The one form of error body for the API. The message can contain text from the request, so it
// goes through jsonString to keep the JSON well formed.
Reply errorReply(int status, const std::string& message) {
    return {status, "application/json", "{\"error\": " + jsonString(message) + "}\n"};
}

// Matches the path exactly and builds a Query with the names that page accepts. A UsageError from
// any depth becomes 400 and a FileError 500; other exceptions pass on to the caller.
Reply apiReply(const std::string& path, const QueryParams& params, const ServeInputs& in) {
    try {
        if (path == "/api/frame")
            return {200, "application/json", frameJson(frameOf(Query(params, kFrameParams), in))};
        if (path == "/api/grid.geojson")
            return {200, "application/geo+json",
                    gridGeoJsonOf(frameOf(Query(params, kFrameParams), in),
                                  Query(params, kFrameParams), in)};
        if (path == "/map.png")
            return {200, "image/png", mapPng(frameOf(Query(params, kFrameParams), in), in)};
        if (path == "/api/path")
            return {200, "application/json",
                    pathJson(Query(params, {"to", "date", "time", "start", "hours", "flux", "kind",
                                            "from", "bands"}),
                             in)};
        if (path == "/api/openings")
            return {
                200, "application/json",
                openingsJson(Query(params, {"band", "date", "flux", "kind", "from"}, {"to"}), in)};
        if (path == "/api/cells") {
            // Built for its check alone: with an empty list of names, any parameter is refused.
            // The pages for config and solar do the same.
            Query(params, {});
            return {200, "application/geo+json", in.cellsJson};
        }
        if (path == "/api/config") {
            Query(params, {});
            return {200, "application/json", configJson(in)};
        }
        if (path == "/api/solar") {
            Query(params, {});
            if (auto body = solarJson(in)) return {200, "application/json", *body};
            return errorReply(404, "no solar data");
        }
        if (path == "/world.png")
            return {200, "image/png", worldPng(Query(params, {"date", "utc"}), in)};
    } catch (const UsageError& e) {
        return errorReply(400, e.message);
    } catch (const FileError& e) {
        return errorReply(500, e.message);
    }
    // Reached when no path above matched, since each matching branch returns or throws.
    return errorReply(404, "no such page: " + path);
}

}  // namespace tarvel::tools
