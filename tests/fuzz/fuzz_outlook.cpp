// The 27-day outlook reader on any bytes: a table it gives runs day after day
// with every index in range; a refusal says why.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "solar/bulletins.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarvel::solar;
    auto r = readOutlook(std::string_view(reinterpret_cast<const char*>(data), size));
    if (r.bulletin.has_value() == !r.refusal.empty()) __builtin_trap();
    if (!r.bulletin) return 0;
    if (r.bulletin->days.empty()) __builtin_trap();
    for (std::size_t i = 0; i < r.bulletin->days.size(); ++i) {
        const OutlookDay& d = r.bulletin->days[i];
        if (!isRealDate(d.date)) __builtin_trap();
        if (i > 0 && daysBetween(r.bulletin->days[i - 1].date, d.date) != 1) __builtin_trap();
        if (d.flux <= 0 || d.flux > kHighestFlux || d.a < 0 || d.a > 400 || d.kp < 0 || d.kp > 9) {
            __builtin_trap();
        }
    }
    return 0;
}
