// The Settings record: the user's defaults, loaded from the scrambled settings
// file at start and saved on two explicit requests.
#pragma once

#include <string>

namespace tarvel {

struct ColourPair {
    float fg = 0;
    float bg = 0;
};

struct Settings {
    float messageSeconds = 0;
    float displayMode = 1;
    double mflux = static_cast<double>(9.001f);
    std::string timeZone;
    float utcOffset = 0;
    std::string location;
    float latitude = 0;
    float longitude = 0;
    float cutoff1 = 0;
    float cutoff2 = 0;
    float cutoff3 = 0;
    float solarFlux = 0;
    std::string beepWhenDone;
    std::string chartKind;
    float frameSeconds = 2;
    float mapBackground = 0;
    float mapPalette = 0;
    std::string mapPath;
    ColourPair dataColours{12, 2};
    ColourPair promptColours{7, 0};
    ColourPair textColours{14, 4};
    ColourPair headerColours{15, 7};
    ColourPair footerColours{7, 9};
};

inline constexpr const char* kSettingsFileName = "TARVELII.DAT";

}  // namespace tarvel
