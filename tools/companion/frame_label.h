// The date and local time a map frame was drawn for, read back from its label
// line on the page: the line is written in the program's own font, so each
// character cell is matched against the font's glyphs.
#pragma once

#include <optional>
#include <string>

namespace tarvel::tools {

struct FrameLabel {
    int month, day;
    float localHours;  // as labelled: 0 to 24
};

// The text of character row `row` (1-based) of a screen image on a page of
// `mode`, as graphicsRowText reads it. Empty when the bytes are not a screen
// image.
std::string pageTextRow(const std::string& bytes, int mode, int row);

// The label of a map frame, or nullopt when its label line holds none.
std::optional<FrameLabel> frameLabel(const std::string& bytes, int mode);

}  // namespace tarvel::tools
