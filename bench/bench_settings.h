// The settings the map benchmarks draw with: a station at 40 N 75 W, cutoffs
// of 7, 14 and 21 MHz, in either picture mode.
#pragma once

#include "settings/settings.h"

namespace tarvel {

inline Settings benchSettings(float displayMode) {
    Settings s;
    s.displayMode = displayMode;
    s.latitude = 40;
    s.longitude = 75;
    s.utcOffset = -5;
    s.cutoff1 = 7;
    s.cutoff2 = 14;
    s.cutoff3 = 21;
    s.chartKind = "MUF";
    s.location = "Bench";
    s.timeZone = "EST";
    return s;
}

}  // namespace tarvel
