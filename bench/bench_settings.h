// The settings the map benchmarks draw with: a station at 40 N 75 W, cutoffs
// of 7, 14 and 21 MHz, in either picture mode.
#pragma once

#include "settings/settings.h"
#include "tests/support/test_settings.h"

namespace tarvel {

inline Settings benchSettings(float displayMode) {
    return testSettings({.displayMode = displayMode, .utcOffset = -5, .location = "Bench"});
}

}  // namespace tarvel
