// Map runs the tests share.
#pragma once

#include "render/map_run.h"

namespace tarvel {

// One map: the flux, the date and the local time each take one value.
inline MapRun oneMap(float flux, float month, float day, float hour) {
    return MapRun{.fluxFrom = flux,
                  .fluxTo = flux,
                  .monthFrom = month,
                  .dayFrom = day,
                  .monthTo = month,
                  .dayTo = day,
                  .hourFrom = hour,
                  .hourTo = hour};
}

}  // namespace tarvel
