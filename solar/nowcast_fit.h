// The now-cast: the effective sunspot number for which the model's own F2 MUF
// of a 3,000 km path centred on each ionosonde best matches the station's
// measured MUF(3000)F2 in one hour.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "solar/solar_date.h"
#include "solar/station_measurements.h"

namespace tarvel::solar {

inline constexpr int kDefaultMinConfidence = 50;
// The fit looks for the flux between these (the sunspot numbers 0 to about 290).
inline constexpr float kLowestFitFlux = 65;
inline constexpr float kHighestFitFlux = 400;
// Residuals beyond this many MHz count linearly (the Huber loss), so that one
// bad station cannot pull the fit far.
inline constexpr double kHuberMhz = 1.0;

// The hour (minute 0) of the latest measurement with a MUF(3000)F2.
std::optional<IssueTime> latestHour(const StationList& all);
// Each station's latest measurement with a MUF(3000)F2 from `hour` to the
// next hour, in the order of their codes.
StationList measurementsOfHour(const StationList& all, const IssueTime& hour);

// The model's MUF of the east-west path of 3,000 km centred on the point
// (HPF / 1.1: the lowest control-point MUF, here the one mid-path control
// point) at the time of `time` and the sunspot number.
float modelMuf3000(double latitude, double eastLongitude, const IssueTime& time, float sunspot);

struct StationResidual {
    StationMeasurement station;
    bool used = false;
    std::string skipped;     // why not, when not used
    double modelBefore = 0;  // the model's MUF at the flux before
    double modelAfter = 0;   // at the fitted flux
};

struct NowcastFit {
    IssueTime hour;
    float sunspot = 0;
    float flux = 0;
    float fluxBefore = 0;
    int stations = 0;                    // used
    double rmsBefore = 0, rmsAfter = 0;  // MHz, over the stations used
    std::vector<StationResidual> residuals;
};

struct FitAnswer {
    std::optional<NowcastFit> fit;
    std::string refusal;
};

// Fits the measurements of one hour (from measurementsOfHour); `fluxBefore` is
// the flux the forecast took. Refused when no station is left to fit.
FitAnswer fitNowcast(const StationList& hour, const IssueTime& when, float fluxBefore,
                     int minConfidence = kDefaultMinConfidence);

// Each used station left out in turn: the rms error at it of the flux given,
// of today's observed flux (when known) and of the fit of the others.
struct Validation {
    int stations = 0;
    double given = 0;
    std::optional<double> today;
    double fit = 0;
};
std::optional<Validation> validateNowcast(const StationList& hour, float givenFlux,
                                          std::optional<float> todayFlux,
                                          int minConfidence = kDefaultMinConfidence);

// The fit of the latest hour of the station files cached in `folder`, the
// flux before being today's observed flux (the fitted one when none is
// cached). Refused, with the reason, without measurements or a fit.
FitAnswer latestNowcast(const std::filesystem::path& folder,
                        int minConfidence = kDefaultMinConfidence);

// A forecast takes a fit at most this many hours old unless asked to.
inline constexpr int kStaleNowcastHours = 24;
// Hours from the fit's hour to `now`, rounded down.
long nowcastAgeHours(const NowcastFit& fit, const IssueTime& now);

// "2025-01-06 12:00 UTC": any time to the minute, as the bulletins' issue times too.
std::string hourText(const IssueTime& hour);

}  // namespace tarvel::solar
