// Reading the map's label line: row 24, the location in columns 2 to 15, then
// " MM/DD " and the local time HHMM.
#include "tools/companion/frame_label.h"

#include <cctype>

#include "console/graphics_text.h"
#include "model/conversions.h"
#include "render/screen_image.h"
#include "tools/companion/batch_frontend.h"
#include "tools/companion/page_picture.h"

namespace tarvel::tools {
namespace {

// Blanks are skipped only before the first digit: " 7" is 7, while "7 " and an all-blank text give
// nullopt.
std::optional<int> digits(const std::string& text) {
    int value = 0, count = 0;
    for (char c : text) {
        if (c == ' ' && count == 0) continue;
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        value = value * 10 + (c - '0');
        ++count;
    }
    if (count == 0) return std::nullopt;
    return value;
}

}  // namespace

// Loads the image on a throwaway console whose front end shows nothing, then reads the row back
// from that page.
std::string pageTextRow(const std::string& bytes, int mode, int row) {
    BatchFrontEnd front;
    Console con(front);
    graphicsMode(con, mode);
    if (loadScreenImageBytes(con, bytes) != LoadOutcome::Loaded) return {};
    return graphicsRowText(con, mode, row);
}

std::optional<FrameLabel> frameLabel(const std::string& bytes, int mode) {
    const std::string line = pageTextRow(bytes, mode, 24);
    // Indexes count from 0, so line[15] is column 16. The length test covers the last index read,
    // 25, and also turns away the empty text of a failed load.
    if (line.size() < 26 || line[15] != ' ' || line[18] != '/' || line[21] != ' ')
        return std::nullopt;
    auto month = digits(line.substr(16, 2)), day = digits(line.substr(19, 2));
    auto hhmm = digits(line.substr(22, 4));
    // digits() lets leading blanks pass, which suits a month such as " 7", but the time must fill
    // all four places: " 930" is refused.
    if (!month || !day || !hhmm || line.substr(22, 4).find(' ') != std::string::npos)
        return std::nullopt;
    // The limits let through 60 minutes and 2400. The month is checked before it indexes the
    // table.
    if (*month < 1 || *month > 12 || *day < 1 ||
        *day > kMonthLengths[static_cast<std::size_t>(*month)] || *hhmm % 100 > 60 || *hhmm > 2400)
        return std::nullopt;
    return FrameLabel{*month, *day, hhmmToHours(static_cast<float>(*hhmm))};
}

}  // namespace tarvel::tools
