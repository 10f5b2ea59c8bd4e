// The 45-day forecast reader on any bytes: a flux block it gives runs day
// after day with each flux in range; a refusal says why.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "solar/bulletins.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarvel::solar;
    auto r = readFortyFiveDayForecast(std::string_view(reinterpret_cast<const char*>(data), size));
    if (r.bulletin.has_value() == !r.refusal.empty()) __builtin_trap();
    if (!r.bulletin) return 0;
    if (r.bulletin->days.empty()) __builtin_trap();
    for (std::size_t i = 0; i < r.bulletin->days.size(); ++i) {
        const ForecastDay& d = r.bulletin->days[i];
        if (!isRealDate(d.date) || d.flux <= 0 || d.flux > kHighestFlux) __builtin_trap();
        if (i > 0 && daysBetween(r.bulletin->days[i - 1].date, d.date) != 1) __builtin_trap();
    }
    return 0;
}
