// Characters found on the graphics page: every 8 x 8 character cell whose
// pixels are exactly a glyph of the program's font in one value on another.
// Found from the pixels, so maps read back from files show their text too.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "console/console.h"

namespace tarvel {

struct PageChar {
    std::uint8_t ch = 0;
    int fg = 0, bg = 0;  // pixel values
    friend bool operator==(const PageChar&, const PageChar&) = default;
};

// The character cells of the page (25 rows of 40 in mode 1, 80 in mode 2),
// row after row; nothing where a cell holds no glyph.
std::vector<std::optional<PageChar>> findPageText(const PageBytes& page, int mode);

}  // namespace tarvel
