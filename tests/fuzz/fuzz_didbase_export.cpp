// The database export reader on any bytes: one station's soundings in time
// order, each with a real time and values in range; a refusal says why.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "solar/station_measurements.h"
#include "tests/fuzz/station_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarvel::solar;
    auto r = readDidbaseExport(std::string_view(reinterpret_cast<const char*>(data), size));
    if (r.bulletin.has_value() == !r.refusal.empty()) __builtin_trap();
    if (r.bulletin) checkStations(*r.bulletin, true);
    return 0;
}
