// The computer's clocks as the real front ends give them to the program.
#pragma once

#include <chrono>

#include "console/frontend.h"

namespace tarvel {

// The local date and time now, to the fraction of a second.
LocalTime wallClockNow();

// The steady clock `seconds` from now (at most about 115 days on).
std::chrono::steady_clock::time_point deadlineAfter(double seconds);

}  // namespace tarvel
