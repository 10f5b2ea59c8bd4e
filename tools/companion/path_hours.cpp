// Path rows across midnight with the model's figures for each row's date.
#include "tools/companion/path_hours.h"

#include "model/conversions.h"
#include "model/prediction.h"
#include "tools/companion/current_time.h"

namespace tarvel::tools {

// Each row's hour is worked out from its index rather than by adding the step on, so rounding does
// not build up over a long table. A running hour that reaches midnight rolls the UTC date forward
// and is brought back under 24 before the prediction.
std::vector<DatedPathRow> pathRowsFrom(const PathInputs& in, int startYear, float startUtc,
                                       float hours) {
    const float sunspot = fluxToSunspot(in.flux);
    const float lat1 = in.fromLatitude * degreesToRadians;
    const float lon1 = in.fromLongitude * degreesToRadians;
    const float lat2 = in.toLatitude * degreesToRadians;
    const float lon2 = in.toLongitude * degreesToRadians;
    int year = startYear, month = in.month, day = in.day;
    int wraps = 0;
    std::vector<DatedPathRow> rows;
    for (int i = 0;; ++i) {
        const float after = static_cast<float>(i) * in.stepHours;
        if (!(after < hours)) break;
        float utc = startUtc + after;
        // `wraps` counts the midnights already passed, so each moves the date once: from 22 with a
        // step of 1, i = 2 gives 24, one nextDay, and 0 UTC.
        while (utc >= 24.0f * static_cast<float>(wraps + 1)) {
            ++wraps;
            nextDay(year, month, day);
        }
        utc -= 24.0f * static_cast<float>(wraps);
        float local = utc + in.utcOffset;
        if (local < 0) local += 24;
        if (local >= 24) local -= 24;
        const float dayNumber = dateToDayNumber(static_cast<float>(month), static_cast<float>(day));
        auto predict = [&](const char* kind) {
            return predictFrequency(lat1, lon1, lat2, lon2, sunspot, dayNumber, utc, kind);
        };
        rows.push_back(
            {month, day, year, {utc, local, predict("HPF"), predict("MUF"), predict("FOT")}});
    }
    return rows;
}

}  // namespace tarvel::tools
