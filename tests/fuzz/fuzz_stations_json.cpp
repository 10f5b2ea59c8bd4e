// The station list reader on any bytes: every station it gives has a real
// time, a position on the globe and values in range; a refusal says why.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "solar/station_measurements.h"
#include "tests/fuzz/station_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarvel::solar;
    auto r = readStationsJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (r.bulletin.has_value() == !r.refusal.empty()) __builtin_trap();
    if (r.bulletin) checkStations(*r.bulletin, false);
    return 0;
}
