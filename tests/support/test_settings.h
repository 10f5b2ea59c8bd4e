// The settings the tests work with unless they say otherwise: a station at
// 40 N 75 W ("Testville", EST, UTC + 0), MUF charts, band cut-offs at 7, 14
// and 21 MHz, maps in the working directory; every other field as a new
// Settings record has it. A test names only what it changes:
//   testSettings({.displayMode = 2, .latitude = 42})
#pragma once

#include <optional>
#include <string>

#include "settings/settings.h"

namespace tarvel {

// Fields in the order of Settings, so that they can be named in a designated
// initializer.
struct SettingsChange {
    std::optional<float> messageSeconds = std::nullopt;
    std::optional<float> displayMode = std::nullopt;
    std::optional<double> mflux = std::nullopt;
    std::optional<std::string> timeZone = std::nullopt;
    std::optional<float> utcOffset = std::nullopt;
    std::optional<std::string> location = std::nullopt;
    std::optional<float> latitude = std::nullopt;
    std::optional<float> longitude = std::nullopt;
    std::optional<float> cutoff1 = std::nullopt;
    std::optional<float> cutoff2 = std::nullopt;
    std::optional<float> cutoff3 = std::nullopt;
    std::optional<float> solarFlux = std::nullopt;
    std::optional<std::string> beepWhenDone = std::nullopt;
    std::optional<std::string> chartKind = std::nullopt;
    std::optional<float> frameSeconds = std::nullopt;
    std::optional<float> mapBackground = std::nullopt;
    std::optional<float> mapPalette = std::nullopt;
    std::optional<std::string> mapPath = std::nullopt;
    std::optional<ColourPair> dataColours = std::nullopt;
    std::optional<ColourPair> promptColours = std::nullopt;
    std::optional<ColourPair> textColours = std::nullopt;
    std::optional<ColourPair> headerColours = std::nullopt;
    std::optional<ColourPair> footerColours = std::nullopt;
};

inline Settings testSettings(const SettingsChange& change = {}) {
    Settings s;
    s.timeZone = "EST";
    s.location = "Testville";
    s.latitude = 40;
    s.longitude = 75;
    s.cutoff1 = 7;
    s.cutoff2 = 14;
    s.cutoff3 = 21;
    s.chartKind = "MUF";
    auto take = [](auto& field, const auto& value) {
        if (value) field = *value;
    };
    take(s.messageSeconds, change.messageSeconds);
    take(s.displayMode, change.displayMode);
    take(s.mflux, change.mflux);
    take(s.timeZone, change.timeZone);
    take(s.utcOffset, change.utcOffset);
    take(s.location, change.location);
    take(s.latitude, change.latitude);
    take(s.longitude, change.longitude);
    take(s.cutoff1, change.cutoff1);
    take(s.cutoff2, change.cutoff2);
    take(s.cutoff3, change.cutoff3);
    take(s.solarFlux, change.solarFlux);
    take(s.beepWhenDone, change.beepWhenDone);
    take(s.chartKind, change.chartKind);
    take(s.frameSeconds, change.frameSeconds);
    take(s.mapBackground, change.mapBackground);
    take(s.mapPalette, change.mapPalette);
    take(s.mapPath, change.mapPath);
    take(s.dataColours, change.dataColours);
    take(s.promptColours, change.promptColours);
    take(s.textColours, change.textColours);
    take(s.headerColours, change.headerColours);
    take(s.footerColours, change.footerColours);
    return s;
}

}  // namespace tarvel
