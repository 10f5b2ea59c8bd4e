// The console's tones as samples: a square wave at the asked frequency.
#pragma once

#include <cstdint>
#include <vector>

namespace tarvel {

inline constexpr int kSampleRate = 44100;

// `seconds` of a square wave at `hertz`, signed 16-bit mono at `rate`; silence
// where the frequency cannot sound (not above 0, or above half the rate).
std::vector<std::int16_t> squareWave(double hertz, double seconds, int rate = kSampleRate);

}  // namespace tarvel
