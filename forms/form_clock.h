// The date and time the forms start from: those of the settings' zone, that is
// the computer's clock in UTC plus the settings' offset from UTC.
#pragma once

#include <string>

#include "console/console.h"

namespace tarvel {

struct FormClock {
    std::string date;  // "mm-dd-yyyy"
    std::string time;  // "hh:mm:ss"
};

// `utcOffset` in hours; one that is not a number of hours a zone can have
// (beyond a day either way) leaves the clock in UTC.
FormClock formClock(Console& con, float utcOffset);

}  // namespace tarvel
