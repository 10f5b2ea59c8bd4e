// The frame every full screen draws: the boxed header on rows 1 to 3 and the
// rule and key-hint line on rows 24 and 25.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "settings/settings.h"

namespace tarvel {

// The 80-character title line: "║ Velmorantworks", the title at `titleColumn`,
// "Tarvel II ║" in columns 70 to 80.
std::string titleLine(std::string_view title, int titleColumn);

// Draws rows 1-3 in headerColours and rows 24-25 in footerColours (the page is
// cleared by the caller first).
void drawScreenFrame(Console& con, const Settings& settings, std::string_view title,
                     int titleColumn, std::string_view hints);

// Colours of a stored pair, as whole numbers.
void setPairColours(Console& con, const ColourPair& pair);
void setReversedPairColours(Console& con, const ColourPair& pair);

}  // namespace tarvel
