// Glyph recognition: a cell of two pixel values is looked up, one value as the
// ink, in a table of the font's glyph shapes.
#include "frontends/common/page_text.h"

#include <algorithm>
#include <unordered_map>

#include "console/graphics_text.h"
#include "frontends/common/block_picture.h"

namespace tarvel {

namespace {

std::uint64_t shapeKey(const std::array<std::uint8_t, 8>& rows) {
    std::uint64_t key = 0;
    for (std::uint8_t r : rows) key = key << 8 | r;
    return key;
}

// Glyph shapes to characters; blank cells are no text.
const std::unordered_map<std::uint64_t, std::uint8_t>& shapes() {
    static const std::unordered_map<std::uint64_t, std::uint8_t> table = [] {
        std::unordered_map<std::uint64_t, std::uint8_t> t;
        for (int ch = 255; ch >= 1; --ch) {  // the lowest code wins a shared shape
            std::uint64_t key = shapeKey(glyph(static_cast<std::uint8_t>(ch)));
            if (key != 0) t[key] = static_cast<std::uint8_t>(ch);
        }
        return t;
    }();
    return table;
}

std::optional<std::uint8_t> lookUp(const std::array<std::uint8_t, 8>& rows) {
    auto it = shapes().find(shapeKey(rows));
    if (it == shapes().end()) return std::nullopt;
    return it->second;
}

}  // namespace

std::vector<std::optional<PageChar>> findPageText(const PageBytes& page, int mode) {
    std::vector<std::optional<PageChar>> out;
    if (mode != 1 && mode != 2) return out;
    const int cols = mode == 2 ? 80 : 40;
    out.resize(static_cast<std::size_t>(cols) * kTextRows);
    for (int row = 0; row < kTextRows; ++row) {
        for (int col = 0; col < cols; ++col) {
            int values[2] = {-1, -1};
            std::array<std::uint8_t, 8> ink{};  // pixels of values[1]
            bool two = true;
            for (int y = 0; y < 8 && two; ++y) {
                for (int x = 0; x < 8; ++x) {
                    int v = pagePixel(page, mode, col * 8 + x, row * 8 + y);
                    if (values[0] < 0 || v == values[0]) {
                        values[0] = v;
                    } else if (values[1] < 0 || v == values[1]) {
                        values[1] = v;
                        ink[static_cast<std::size_t>(y)] |= static_cast<std::uint8_t>(0x80u >> x);
                    } else {
                        two = false;
                        break;
                    }
                }
            }
            if (!two || values[1] < 0) continue;
            std::array<std::uint8_t, 8> other{};
            for (int y = 0; y < 8; ++y) other[y] = static_cast<std::uint8_t>(~ink[y]);
            std::optional<std::uint8_t> asInk = lookUp(ink), asOther = lookUp(other);
            // Text on the page's background first, as the program prints it.
            std::optional<PageChar> found;
            if (asInk && (values[0] == 0 || !asOther))
                found = PageChar{*asInk, values[1], values[0]};
            else if (asOther)
                found = PageChar{*asOther, values[0], values[1]};
            out[static_cast<std::size_t>(row) * cols + col] = found;
        }
    }
    return out;
}

}  // namespace tarvel
