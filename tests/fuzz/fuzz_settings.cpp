// The settings reader on any file text (the input is scrambled first, so the
// fuzzer works on the lines): nothing infinite is let in, and what it reads
// writes back to a file it reads again.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "settings/scrambler.h"
#include "settings/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarvel;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    scrambleText(bytes, "TARVELII.DAT");
    Settings s;
    if (!settingsFromFileBytes(bytes, s)) return 0;
    for (float v : {s.messageSeconds, s.displayMode, s.utcOffset, s.latitude, s.longitude,
                    s.cutoff1, s.cutoff2, s.cutoff3, s.solarFlux, s.frameSeconds, s.mapBackground,
                    s.mapPalette, s.dataColours.fg, s.footerColours.bg})
        if (!std::isfinite(v)) __builtin_trap();
    std::string text = settingsFileText(s);
    scrambleText(text, "TARVELII.DAT");
    Settings again;
    if (!settingsFromFileBytes(text, again)) __builtin_trap();
    return 0;
}
