// The common screen frame.
#include "screens/screen_frame.h"

namespace tarvel {

std::string titleLine(std::string_view title, int titleColumn) {
    std::string line(80, ' ');
    line[0] = static_cast<char>(186);
    line.replace(2, 14, "Velmorantworks");
    // A title that would run into the program name at column 70 is left out, not cut. MAKE A
    // TARVEL at column 34 gives 33 + 13 = 46, well within 69.
    if (titleColumn >= 1 && titleColumn - 1 + title.size() <= 69)
        line.replace(static_cast<std::size_t>(titleColumn - 1), title.size(), title);
    // Nine characters replace nine, so the line stays 80 long and the right border keeps its
    // place.
    line.replace(69, 9, "Tarvel II");
    line[79] = static_cast<char>(186);
    return line;
}

void drawScreenFrame(Console& con, const Settings& settings, std::string_view title,
                     int titleColumn, std::string_view hints) {
    setPairColours(con, settings.headerColours);
    locate(con, 1, 1);
    printText(con, "\xC9" + std::string(78, '\xCD') + "\xBB", true);
    printText(con, titleLine(title, titleColumn), true);
    printText(con, "\xC8" + std::string(78, '\xCD') + "\xBC", true);
    setPairColours(con, settings.footerColours);
    locate(con, 24, 1);
    // Both lower rows stop at column 79, and longer hints are cut there.
    printText(con, std::string(79, '\xC4'), false);
    locate(con, 25, 1);
    printText(con, hints.substr(0, 79), false);
}

void setPairColours(Console& con, const ColourPair& pair) {
    setColours(con, wholeNumber(pair.fg), wholeNumber(pair.bg));
}

void setReversedPairColours(Console& con, const ColourPair& pair) {
    setColours(con, wholeNumber(pair.bg), wholeNumber(pair.fg));
}

}  // namespace tarvel
