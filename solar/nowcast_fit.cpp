/*
 * Finds the sunspot number at which the propagation model best agrees with one hour of ionosonde
 * measurements. The latest hour is picked from the cached stations, reduced to one measurement a
 * station, and each is marked as used or skipped with a reason. The used ones become weighted
 * points, and a one-dimensional search runs the model over them until the loss is least. The
 * errors before and after the fit are then worked out with the same model function, and validation
 * repeats the search with one station left out at a time. Points refer to the station entries by
 * address, so those entries must outlive them.
 */
#include "solar/nowcast_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "model/conversions.h"
#include "model/prediction.h"
#include "solar/solar_cache.h"

namespace tarvel::solar {

namespace {

constexpr double kEarthRadiusKm = 6371.0;
constexpr double kHalfPathKm = 1500.0;
// Above this the model could not sample the path.
constexpr float kUnsampled = 80.0f;

// The key under which measurements count as the same station; the name stands in when there is no
// code.
std::string stationKey(const StationMeasurement& m) {
    return m.code.empty() ? m.name : m.code;
}

// The point `distance` radians from (lat, lon) east (+1) or west (-1) along
// the great circle that heads due east there; radians, longitude east.
void alongEast(double lat, double lon, double distance, double side, double& outLat,
               double& outLon) {
    // The latitude does not depend on the side, so the two ends of a path lie equally far north
    // and mirror each other in longitude. From the equator the latitude stays 0 and the longitude
    // changes by just the distance.
    outLat = std::asin(std::sin(lat) * std::cos(distance));
    outLon = lon + side * std::atan2(std::sin(distance) * std::cos(lat),
                                     std::cos(distance) - std::sin(lat) * std::sin(outLat));
}

// West-positive radians of -pi to pi, as the model takes them.
float westRadians(double eastRadians) {
    // The sign turns with the direction, then whole turns bring the value above -pi and up to pi:
    // 190 degrees east becomes -190, then 170 degrees west.
    double west = -eastRadians;
    while (west > M_PI) west -= 2 * M_PI;
    while (west <= -M_PI) west += 2 * M_PI;
    return static_cast<float>(west);
}

double huber(double r) {
    const double a = std::fabs(r);
    // The two branches meet at the limit, where both give 0.5. Beyond it the growth is linear: a
    // residual of 3 MHz costs 2.5, where the square would cost 4.5.
    return a <= kHuberMhz ? 0.5 * r * r : kHuberMhz * (a - 0.5 * kHuberMhz);
}

// Holds no copy of the measurement: m points into the vector given to pointsOf, which must stay
// alive and keep its size while the points are in use.
struct Point {
    const StationMeasurement* m;
    double weight;
};

double loss(const std::vector<Point>& points, float sunspot) {
    double sum = 0;
    for (const Point& p : points) {
        const double model = modelMuf3000(p.m->latitude, p.m->longitude, p.m->time, sunspot);
        // mufd is read without a test, because pointsOf passes on only used stations and sorted
        // marks none as used without one.
        sum += p.weight * huber(*p.m->mufd - model);
    }
    return sum;
}

// The sunspot number of least loss: the loss is convex in it (the model's
// MUF grows steadily with it), so a golden-section search finds it.
float bestSunspot(const std::vector<Point>& points) {
    double lo = 0, hi = fluxToSunspot(kHighestFitFlux);
    // About 0.618, the ratio whose square is 1 - g. Thanks to that, one inner point of the old
    // interval falls on an inner point of the new one, and each round needs one new loss instead
    // of two.
    const double g = (std::sqrt(5.0) - 1) / 2;
    double a = hi - g * (hi - lo), b = lo + g * (hi - lo);
    double fa = loss(points, static_cast<float>(a)), fb = loss(points, static_cast<float>(b));
    // Each round keeps 0.618 of the interval, so from about 290 down to 0.01 takes some 22 rounds,
    // each running the model once for each point.
    while (hi - lo > 0.01) {
        // With a convex loss the minimum cannot lie above b here, so the upper end is cut off. The
        // old a must move to b, with its loss, before a new a is set. The other branch is the
        // mirror image.
        if (fa <= fb) {
            hi = b;
            b = a;
            fb = fa;
            a = hi - g * (hi - lo);
            fa = loss(points, static_cast<float>(a));
        } else {
            lo = a;
            a = b;
            fa = fb;
            b = lo + g * (hi - lo);
            fb = loss(points, static_cast<float>(b));
        }
    }
    return static_cast<float>((lo + hi) / 2);
}

double rms(const std::vector<double>& residuals) {
    if (residuals.empty()) return 0;
    double sum = 0;
    for (double r : residuals) sum += r * r;
    return std::sqrt(sum / static_cast<double>(residuals.size()));
}

// Which stations the fit takes, and why the others are left out.
std::vector<StationResidual> sorted(const StationList& hour, int minConfidence) {
    // The order of the input is kept and skipped stations stay in the list with their reason, so
    // that they can still be reported.
    std::vector<StationResidual> out;
    const float low = 0, high = fluxToSunspot(kHighestFitFlux);
    for (const StationMeasurement& m : hour) {
        StationResidual r;
        r.station = m;
        char why[160] = "";
        // The missing MUF must be ruled out first, since the last branch reads *m.mufd.
        if (!m.mufd) {
            std::snprintf(why, sizeof why, "no MUF(3000)F2");
        } else if (m.confidence < minConfidence) {
            if (m.confidence < 0)
                std::snprintf(why, sizeof why, "confidence unknown");
            else
                std::snprintf(why, sizeof why, "confidence %d, below %d", m.confidence,
                              minConfidence);
        } else {
            // The MUF grows with the sunspot number, so its values at the two ends of the search
            // bound what the fit can reach. If they are 8 and 35 MHz, a measured 36 MHz has no
            // matching sunspot number and would only pull the fit to its upper end.
            const float a = modelMuf3000(m.latitude, m.longitude, m.time, low);
            const float b = modelMuf3000(m.latitude, m.longitude, m.time, high);
            if (a > kUnsampled || b > kUnsampled) {
                std::snprintf(why, sizeof why, "the model cannot sample a path here");
            } else if (*m.mufd < a || *m.mufd > b) {
                std::snprintf(why, sizeof why,
                              "MUF(3000)F2 %.1f MHz is outside what the model gives here "
                              "(%.1f to %.1f)",
                              *m.mufd, a, b);
            }
        }
        r.skipped = why;
        // Derived from the reason, so a station is used exactly when no reason was written.
        r.used = r.skipped.empty();
        out.push_back(std::move(r));
    }
    return out;
}

// The default for leftOut is the largest size_t, which no index reaches, so nothing is left out.
std::vector<Point> pointsOf(const std::vector<StationResidual>& stations,
                            std::size_t leftOut = static_cast<std::size_t>(-1)) {
    std::vector<Point> points;
    for (std::size_t i = 0; i < stations.size(); ++i) {
        if (!stations[i].used || i == leftOut) continue;
        // Confidence in percent becomes the weight: 80 counts as 0.8.
        points.push_back({&stations[i].station, stations[i].station.confidence / 100.0});
    }
    return points;
}

// Positive where the station measured more than the model gives. The measurement must have a mufd.
double residualAt(const StationMeasurement& m, float sunspot) {
    return *m.mufd - modelMuf3000(m.latitude, m.longitude, m.time, sunspot);
}

}  // namespace

std::optional<IssueTime> latestHour(const StationList& all) {
    std::optional<IssueTime> latest;
    for (const StationMeasurement& m : all) {
        if (m.mufd && (!latest || *latest < m.time)) latest = m.time;
    }
    // Cut to the start of the hour, so a latest measurement at 12:45 selects the window that
    // begins at 12:00.
    if (latest) latest->minute = 0;
    return latest;
}

StationList measurementsOfHour(const StationList& all, const IssueTime& hour) {
    std::map<std::string, StationMeasurement> latest;
    for (const StationMeasurement& m : all) {
        if (!m.mufd) continue;
        const long after = minutesBetween(hour, m.time);
        // The window includes its start but not its end: for 12:00, a measurement at 12:59 belongs
        // to it and one at 13:00 does not.
        if (after < 0 || after >= 60) continue;
        auto [at, added] = latest.try_emplace(stationKey(m), m);
        // Only a strictly later time replaces the stored one; of two measurements with equal times
        // the first stays.
        if (!added && at->second.time < m.time) at->second = m;
    }
    StationList out;
    for (auto& [key, m] : latest) out.push_back(std::move(m));
    return out;
}

float modelMuf3000(double latitude, double eastLongitude, const IssueTime& time, float sunspot) {
    // Half the path as an angle at the Earth's centre: 1500 / 6371 is about 0.235 radians, or 13.5
    // degrees.
    const double d = kHalfPathKm / kEarthRadiusKm;
    const double lat = latitude * M_PI / 180, lon = eastLongitude * M_PI / 180;
    double lat1 = 0, lon1 = 0, lat2 = 0, lon2 = 0;
    alongEast(lat, lon, d, -1, lat1, lon1);
    alongEast(lat, lon, d, +1, lat2, lon2);
    const float dayNumber =
        dateToDayNumber(static_cast<float>(time.date.month), static_cast<float>(time.date.day));
    // Minutes become a fraction of the hour: 12:45 is 12.75.
    const float utc = static_cast<float>(time.hour) + static_cast<float>(time.minute) / 60.0f;
    const float hpf =
        predictFrequency(static_cast<float>(lat1), westRadians(lon1), static_cast<float>(lat2),
                         westRadians(lon2), sunspot, dayNumber, utc, "HPF");
    return hpf / 1.1f;
}

FitAnswer fitNowcast(const StationList& hour, const IssueTime& when, float fluxBefore,
                     int minConfidence) {
    FitAnswer answer;
    NowcastFit fit;
    fit.hour = when;
    fit.fluxBefore = fluxBefore;
    fit.residuals = sorted(hour, minConfidence);
    // These points hold addresses inside fit.residuals, so no entry may be added or removed there
    // until the search is done.
    std::vector<Point> points = pointsOf(fit.residuals);
    if (points.empty()) {
        answer.refusal = "no station of " + hourText(when) + " with a confidence of at least " +
                         std::to_string(minConfidence) + " and a MUF(3000)F2 the model can give";
        return answer;
    }
    fit.sunspot = bestSunspot(points);
    fit.flux = sunspotToFlux(fit.sunspot);
    fit.stations = static_cast<int>(points.size());
    const float before = fluxToSunspot(fluxBefore);
    std::vector<double> rb, ra;
    for (StationResidual& r : fit.residuals) {
        const StationMeasurement& m = r.station;
        // Stations skipped for another reason still get their model values for display, but the
        // rms below counts only the used ones.
        if (!m.mufd) continue;
        r.modelBefore = modelMuf3000(m.latitude, m.longitude, m.time, before);
        r.modelAfter = modelMuf3000(m.latitude, m.longitude, m.time, fit.sunspot);
        if (!r.used) continue;
        rb.push_back(*m.mufd - r.modelBefore);
        ra.push_back(*m.mufd - r.modelAfter);
    }
    fit.rmsBefore = rms(rb);
    fit.rmsAfter = rms(ra);
    answer.fit = std::move(fit);
    return answer;
}

std::optional<Validation> validateNowcast(const StationList& hour, float givenFlux,
                                          std::optional<float> todayFlux, int minConfidence) {
    std::vector<StationResidual> stations = sorted(hour, minConfidence);
    std::vector<double> given, today, fitted;
    for (std::size_t i = 0; i < stations.size(); ++i) {
        if (!stations[i].used) continue;
        std::vector<Point> others = pointsOf(stations, i);
        // With a single used station there is nothing to fit without it, and the result is
        // nullopt.
        if (others.empty()) continue;
        const StationMeasurement& m = stations[i].station;
        given.push_back(residualAt(m, fluxToSunspot(givenFlux)));
        if (todayFlux) today.push_back(residualAt(m, fluxToSunspot(*todayFlux)));
        // The station judged has no part in the fit it is judged by. The errors are gathered at
        // the same stations, so their rms values can be compared.
        fitted.push_back(residualAt(m, bestSunspot(others)));
    }
    if (fitted.empty()) return std::nullopt;
    Validation v;
    v.stations = static_cast<int>(fitted.size());
    v.given = rms(given);
    if (todayFlux) v.today = rms(today);
    v.fit = rms(fitted);
    return v;
}

FitAnswer latestNowcast(const std::filesystem::path& folder, int minConfidence) {
    FitAnswer answer;
    StationCache stations = loadStations(folder);
    std::string problems;
    for (const std::string& p : stations.problems) problems += "; " + p;
    auto hour = latestHour(stations.measurements);
    if (!hour) {
        answer.refusal = "no ionosonde measurements with a MUF(3000)F2 in '" + folder.string() +
                         "' (tarvel-solar fetch --stations URL or import gets them)" + problems;
        return answer;
    }
    const StationList ofHour = measurementsOfHour(stations.measurements, *hour);
    auto observed = latestObservedFlux(loadCache(folder));
    // A flux below the lowest fit flux is raised to it: 63 is taken as 65. The same value serves
    // when nothing was observed.
    float before = observed && static_cast<float>(observed->flux) >= kLowestFitFlux
                       ? static_cast<float>(observed->flux)
                       : kLowestFitFlux;
    answer = fitNowcast(ofHour, *hour, before, minConfidence);
    // The flux before has no influence on the search, so the second call finds the same sunspot
    // number and changes only the figures for before.
    if (answer.fit && !observed) {
        // Nothing to compare with: "before" is the fit itself.
        answer = fitNowcast(ofHour, *hour, answer.fit->flux, minConfidence);
    }
    return answer;
}

long nowcastAgeHours(const NowcastFit& fit, const IssueTime& now) {
    const long minutes = minutesBetween(fit.hour, now);
    // The age counts from the start of the fit's hour, not from the measurement itself. An hour
    // later than now gives 0 instead of a negative age.
    return minutes < 0 ? 0 : minutes / 60;
}

std::string hourText(const IssueTime& hour) {
    char text[40];
    std::snprintf(text, sizeof text, "%s %02d:%02d UTC", isoDate(hour.date).c_str(), hour.hour,
                  hour.minute);
    return text;
}

}  // namespace tarvel::solar
