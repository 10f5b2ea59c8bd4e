// Local clocks from UTC and an offset.
#include "tools/companion/far_end_time.h"

#include <cmath>

namespace tarvel::tools {

float meanSolarOffset(float longitudeWest) {
    const float hours = std::round(-longitudeWest / 15.0f);
    return hours == 0 ? 0.0f : hours;  // no -0
}

ClockAt clockAt(float utcHours, float offset) {
    const float raw = utcHours + offset;
    if (raw < 0) return {raw + 24, -1};
    if (raw >= 24) return {raw - 24, 1};
    return {raw, 0};
}

}  // namespace tarvel::tools
