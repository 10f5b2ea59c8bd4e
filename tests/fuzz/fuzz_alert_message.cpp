// The alert message reader on any bytes: a message it gives has real dates on
// or before its issue date, a real K time and every index in range.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "solar/bulletins.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarvel::solar;
    auto r = readAlertMessage(std::string_view(reinterpret_cast<const char*>(data), size));
    if (r.bulletin.has_value() == !r.refusal.empty()) __builtin_trap();
    if (!r.bulletin) return 0;
    const AlertMessage& a = *r.bulletin;
    if (!isRealDate(a.indicesDate) || a.indicesDate > a.issued.date) __builtin_trap();
    if (!isRealDate(a.kTime.date) || a.kTime.date > a.issued.date) __builtin_trap();
    if (a.kTime.hour > 23 || a.kTime.minute > 59) __builtin_trap();
    if (a.flux <= 0 || a.flux > kHighestFlux || a.a < 0 || a.a > 400 || !(a.k >= 0 && a.k <= 9)) {
        __builtin_trap();
    }
    return 0;
}
