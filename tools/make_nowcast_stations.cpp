// make_nowcast_stations FLUX STATIONS DATE [NOISE] [OUTLIERS] [SEED]: writes, on
// standard output, a station list in the live maps' JSON form whose values
// the model itself gives at FLUX: STATIONS stations spread over the world,
// one measurement each quarter hour of DATE (YYYY-MM-DD), each MUF(3000)F2
// with gaussian noise of NOISE MHz (default 0.3) and, for the first OUTLIERS
// stations (default 2), 8 MHz off (high and low in turn). A known answer for
// the now-cast fit.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "model/conversions.h"
#include "solar/nowcast_fit.h"

namespace {

int run(int argc, char** argv) {
    using namespace tarvel;
    if (argc < 4) {
        std::fputs("usage: make_nowcast_stations FLUX STATIONS DATE [NOISE] [OUTLIERS] [SEED]\n",
                   stderr);
        return 2;
    }
    const float flux = std::strtof(argv[1], nullptr);
    const int count = std::atoi(argv[2]);
    auto date = solar::dateOfIso(argv[3]);
    const double noise = argc > 4 ? std::strtod(argv[4], nullptr) : 0.3;
    const int outliers = argc > 5 ? std::atoi(argv[5]) : 2;
    const unsigned seed = argc > 6 ? static_cast<unsigned>(std::atoi(argv[6])) : 41;
    if (!(flux >= 65 && flux <= 400) || count < 1 || count > 500 || !date) {
        std::fputs("make_nowcast_stations: FLUX 65 to 400, STATIONS 1 to 500, DATE YYYY-MM-DD\n",
                   stderr);
        return 2;
    }
    std::mt19937 rng(seed);
    std::normal_distribution<double> error(0, noise);
    std::uniform_real_distribution<double> unit(0, 1);
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (int i = 0; i < count; ++i) {
        // Spread evenly in the sine of latitude, from 60 S to 70 N.
        const double lat =
            std::asin(std::sin(-60 * M_PI / 180) +
                      unit(rng) * (std::sin(70 * M_PI / 180) - std::sin(-60 * M_PI / 180))) *
            180 / M_PI;
        const double lon = unit(rng) * 360;
        const int confidence = 60 + static_cast<int>(unit(rng) * 40);
        char code[16];
        std::snprintf(code, sizeof code, "SY%03d", i);
        for (int quarter = 0; quarter < 96; ++quarter) {
            solar::IssueTime t{*date, quarter / 4, (quarter % 4) * 15};
            double muf =
                solar::modelMuf3000(lat, lon > 180 ? lon - 360 : lon, t, fluxToSunspot(flux)) +
                error(rng);
            if (i < outliers) muf += i % 2 == 0 ? 8 : -8;
            if (muf < 1) muf = 1;
            char time[32];
            std::snprintf(time, sizeof time, "%sT%02d:%02d:00", argv[3], t.hour, t.minute);
            list.push_back({{"time", time},
                            {"cs", confidence},
                            {"mufd", std::round(muf * 100) / 100},
                            {"fof2", std::round(muf / 3.0 * 1000) / 1000},
                            {"md", 3.0},
                            {"source", "synthetic"},
                            {"station",
                             {{"name", std::string("Synthetic ") + code},
                              {"code", code},
                              {"latitude", std::to_string(std::round(lat * 10) / 10)},
                              {"longitude", std::to_string(std::round(lon * 10) / 10)}}}});
        }
    }
    std::fputs((list.dump(1) + "\n").c_str(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_nowcast_stations: %s\n", e.what());
        return 1;
    }
}
