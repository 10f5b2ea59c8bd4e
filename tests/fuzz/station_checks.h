// What the station readers promise of every list they accept.
#pragma once

#include "solar/station_measurements.h"

namespace tarvel::solar {

// Traps on the first station that breaks a reader's promise, so a fuzz run stops at the offending
// input. An empty list traps too: a reader must refuse instead. With oneSeries set, times must
// strictly rise, so two equal times also trap.
inline void checkStations(const StationList& list, bool oneSeries) {
    if (list.empty()) __builtin_trap();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const StationMeasurement& m = list[i];
        if (!isRealDate(m.time.date) || m.time.hour < 0 || m.time.hour > 23 || m.time.minute < 0 ||
            m.time.minute > 59)
            __builtin_trap();
        // Negating the whole range test also catches NaN, for which every one of these comparisons
        // is false.
        if (!(m.latitude >= -90 && m.latitude <= 90 && m.longitude >= -180 && m.longitude <= 180))
            __builtin_trap();
        if (m.name.empty() && m.code.empty()) __builtin_trap();
        if (m.confidence < -1 || m.confidence > 100) __builtin_trap();
        if (m.mufd && !(*m.mufd > 0 && *m.mufd <= 10 * 30)) __builtin_trap();
        if (m.fof2 && !(*m.fof2 > 0 && *m.fof2 <= 30)) __builtin_trap();
        if (m.md && !(*m.md > 0 && *m.md <= 10)) __builtin_trap();
        if (oneSeries && i > 0 && !(list[i - 1].time < m.time)) __builtin_trap();
    }
}

}  // namespace tarvel::solar
