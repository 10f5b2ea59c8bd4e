// The single-line field editor behind every fill-in field.
#pragma once

#include <string>

#include "console/console.h"
#include "settings/settings.h"

namespace tarvel {

enum class FieldExit {
    None = 0,
    NextField = 1,
    Escape = 2,
    F10 = 3,
    PreviousField = 4,
    PageUp = 5,
    PageDown = 6,
    F6 = 7,
};

// Edits `content` in place at (row, column), `width` wide, in the data colours.
FieldExit editField(Console& con, const Settings& settings, std::string& content, int row,
                    int column, int width);

}  // namespace tarvel
