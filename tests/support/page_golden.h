// Whole-screen goldens: a text page printed as plain text with its attributes,
// compared with a file under tests/. The print has the 25 rows of characters
// (code page 437 shown as UTF-8), then the 25 rows of attributes, one letter per
// cell, then the legend of the letters (foreground on background), lettered in
// the order the attributes first appear.
//
// To refresh the goldens on purpose after a change to a screen, run the tests
// with TARVEL_UPDATE_GOLDENS=1: each golden compared is written anew (and the
// test still fails, so that a refresh is never mistaken for a pass); review the
// change with git diff before committing it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "console/console.h"
#include "console/cp437.h"
#include "tests/support/file_bytes.h"

namespace tarvel {

inline std::string pageWithAttributes(const Console& con) {
    std::string text, attrs, legend;
    std::map<std::uint8_t, char> letters;
    const std::string kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int r = 1; r <= kTextRows; ++r) {
        std::string row;
        for (int c = 1; c <= kTextCols; ++c) {
            const Cell cell = con.text.at(r, c);
            row += static_cast<char>(cell.ch);
            auto [it, added] = letters.try_emplace(cell.attr, '?');
            if (added && letters.size() <= kLetters.size()) {
                it->second = kLetters[letters.size() - 1];
                legend += std::string(1, it->second) + " " +
                          std::to_string(attrForeground(cell.attr)) + " on " +
                          std::to_string(attrBackground(cell.attr)) + "\n";
            }
            attrs += it->second;
        }
        text += cp437ToUtf8(row) + "\n";
        attrs += "\n";
    }
    return text + "-- attributes\n" + attrs + "-- legend\n" + legend;
}

// The graphics page in short: the mode, the map colours, a 64-bit FNV-1a hash
// of the whole page, and the pixels (one digit each) of lines firstLine to
// lastLine, one line of text per scan line.
inline std::string graphicsDigest(const Console& con, int firstLine, int lastLine) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (std::uint8_t byte : con.graphics) hash = (hash ^ byte) * 1099511628211ULL;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    std::string text = "-- graphics mode " + std::to_string(con.mode) + ", background " +
                       std::to_string(con.mapBackground) + ", palette " +
                       std::to_string(con.mapPalette) + ", page hash " + hex + "\n";
    const int width = con.mode == 2 ? 640 : 320;
    for (int y = firstLine; y <= lastLine; ++y) {
        for (int x = 0; x < width; ++x) text += static_cast<char>('0' + pixelAt(con, x, y));
        text += "\n";
    }
    return text;
}

// Compares `printed` with tests/<name>.txt (`name` is a path under tests/, e.g.
// "screens/golden/make_map").
inline void expectGolden(const std::string& printed, const std::string& name) {
    const std::filesystem::path file =
        std::filesystem::path(TARVEL_SOURCE_DIR) / "tests" / (name + ".txt");
    if (const char* update = ::getenv("TARVEL_UPDATE_GOLDENS"); update && *update) {
        std::ofstream(file, std::ios::binary) << printed;
        ADD_FAILURE() << "golden written anew: " << file;
        return;
    }
    const std::string golden = fileBytes(file);
    ASSERT_FALSE(golden.empty()) << "no golden " << file << " (TARVEL_UPDATE_GOLDENS=1 writes it)";
    EXPECT_EQ(printed, golden) << "the page differs from " << file;
}

// Compares the text page with its attributes with tests/<name>.txt.
inline void expectGoldenPage(const Console& con, const std::string& name) {
    expectGolden(pageWithAttributes(con), name);
}

}  // namespace tarvel
