/*
 * Generates a tone's samples by stepping a phase through each period, high in the first half and
 * low in the second.
 */
#include "frontends/window/window_sound.h"

#include <algorithm>
#include <cmath>

namespace tarvel {

std::vector<std::int16_t> squareWave(double hertz, double seconds, int rate) {
    // The negated comparison also rejects NaN.
    if (!(seconds > 0) || rate <= 0) return {};
    const auto count = static_cast<std::size_t>(std::llround(std::min(seconds, 3600.0) * rate));
    std::vector<std::int16_t> samples(count, 0);
    if (!(hertz > 0) || hertz > rate / 2.0) return samples;
    constexpr std::int16_t kLevel = 6000;  // a quarter of full scale: not harsh
    // Periods per sample: 441 Hz at 44100 gives 0.01, about 50 samples high, then 50 low.
    const double step = hertz / rate;
    double phase = 0;
    for (std::int16_t& s : samples) {
        s = phase < 0.5 ? kLevel : static_cast<std::int16_t>(-kLevel);
        phase += step;
        phase -= std::floor(phase);
    }
    return samples;
}

}  // namespace tarvel
