// Helpers for the render tests: files in the working directory, and text read
// back from the graphics page by matching the font's glyphs.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "console/console.h"
#include "console/graphics_text.h"
#include "tests/support/file_bytes.h"

namespace tarvel::testing {

inline void writeFile(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path().empty() ? "." : p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The character drawn at a cell of the graphics page, '?' when the cell holds
// no glyph of the font drawn whole in the text colour.
inline char charOnPage(const Console& con, int row, int col) {
    std::array<std::uint8_t, 8> rows{};
    for (int r = 0; r < 8; ++r) {
        unsigned bits = 0;
        for (int c = 0; c < 8; ++c) {
            int x = (col - 1) * 8 + c, y = (row - 1) * 8 + r;
            int v = pixelAt(con, x, y);
            int lit = con.mode == 1 ? 3 : 1;
            if (v == lit) {
                bits |= 0x80u >> c;
            } else if (v != 0) {
                return '?';
            }
        }
        rows[static_cast<std::size_t>(r)] = static_cast<std::uint8_t>(bits);
    }
    for (int code = 32; code <= 126; ++code)
        if (glyph(static_cast<std::uint8_t>(code)) == rows) return static_cast<char>(code);
    return '?';
}

inline std::string textOnPage(const Console& con, int row, int col, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += charOnPage(con, row, col + i);
    return s;
}

}  // namespace tarvel::testing
