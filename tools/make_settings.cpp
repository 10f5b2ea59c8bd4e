// make_settings DIR: writes the installation's settings file TARVELII.DAT into
// DIR with the values a first run starts from, through saveSettings itself.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "settings/settings.h"
#include "settings/settings_file.h"

namespace {

tarvel::Settings firstRunSettings() {
    tarvel::Settings s;  // start values, among them mflux and the colours
    s.messageSeconds = 3;
    s.displayMode = 1;
    s.timeZone = "EST";
    s.utcOffset = -5;
    s.location = "Boston, MA";
    s.latitude = 42.4f;
    s.longitude = 71.1f;
    s.cutoff1 = 7;
    s.cutoff2 = 14;
    s.cutoff3 = 21;
    s.solarFlux = 150;
    s.beepWhenDone = "Y";
    s.chartKind = "MUF";
    s.frameSeconds = 2;
    s.mapBackground = 0;
    s.mapPalette = 0;
    s.mapPath = "";
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_settings DIRECTORY\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::current_path(argv[1], ec);
    if (ec) {
        std::fprintf(stderr, "make_settings: %s: %s\n", argv[1], ec.message().c_str());
        return 1;
    }
    if (!tarvel::saveSettings(firstRunSettings())) {
        std::fprintf(stderr, "make_settings: could not write %s in %s\n", tarvel::kSettingsFileName,
                     argv[1]);
        return 1;
    }
    return 0;
}
