// The 16 colours of the colour graphics adapter, and the colour each pixel value
// of the graphics page shows in the two modes.
#pragma once

#include <array>
#include <cstdint>

namespace tarvel {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// clang-format off
inline constexpr std::array<Rgb, 16> kPcColours = {{
    //  r     g     b
    {0x00, 0x00, 0x00},  //  0 black
    {0x00, 0x00, 0xAA},  //  1 blue
    {0x00, 0xAA, 0x00},  //  2 green
    {0x00, 0xAA, 0xAA},  //  3 cyan
    {0xAA, 0x00, 0x00},  //  4 red
    {0xAA, 0x00, 0xAA},  //  5 magenta
    {0xAA, 0x55, 0x00},  //  6 brown
    {0xAA, 0xAA, 0xAA},  //  7 light grey
    {0x55, 0x55, 0x55},  //  8 dark grey
    {0x55, 0x55, 0xFF},  //  9 light blue
    {0x55, 0xFF, 0x55},  // 10 light green
    {0x55, 0xFF, 0xFF},  // 11 light cyan
    {0xFF, 0x55, 0x55},  // 12 light red
    {0xFF, 0x55, 0xFF},  // 13 light magenta
    {0xFF, 0xFF, 0x55},  // 14 yellow
    {0xFF, 0xFF, 0xFF},  // 15 white
}};
// clang-format on

// The PC colour a pixel value shows: mode 2 black and white; mode 1 the
// background for 0 and green, red, brown (palette 0) or cyan, magenta, light
// grey (palette 1) for 1 to 3.
constexpr int graphicsPixelColour(int mode, int value, int background, int palette) {
    if (mode == 2) return value ? 15 : 0;
    value &= 3;
    if (value == 0) return background & 15;
    constexpr int kPalettes[2][3] = {{2, 4, 6}, {3, 5, 7}};
    return kPalettes[palette ? 1 : 0][value - 1];
}

}  // namespace tarvel
