// Key codes as the program sees them: PC keyboard codes. An ordinary key is one
// character; an extended key is a zero byte followed by its scan code.
#pragma once

#include <cstdint>
#include <string>

namespace tarvel {

struct KeyEvent {
    std::uint8_t ch = 0;    // character, or 0 for an extended key
    std::uint8_t scan = 0;  // scan code of an extended key
    bool extended() const { return ch == 0; }
    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// The text pollKey gives for a key: one character, or NUL and the scan code.
inline std::string keyText(KeyEvent k) {
    if (k.extended()) return std::string{'\0', static_cast<char>(k.scan)};
    return std::string(1, static_cast<char>(k.ch));
}

namespace key {
// clang-format off
//                               ch   scan
inline constexpr KeyEvent Enter    {13,  0};
inline constexpr KeyEvent Tab      { 9,  0};
inline constexpr KeyEvent Backspace{ 8,  0};
inline constexpr KeyEvent Esc      {27,  0};
inline constexpr KeyEvent ShiftTab { 0, 15};
inline constexpr KeyEvent F1       { 0, 59};
inline constexpr KeyEvent F2       { 0, 60};
inline constexpr KeyEvent F3       { 0, 61};
inline constexpr KeyEvent F4       { 0, 62};
inline constexpr KeyEvent F5       { 0, 63};
inline constexpr KeyEvent F6       { 0, 64};
inline constexpr KeyEvent F7       { 0, 65};
inline constexpr KeyEvent F8       { 0, 66};
inline constexpr KeyEvent F9       { 0, 67};
inline constexpr KeyEvent F10      { 0, 68};
inline constexpr KeyEvent Home     { 0, 71};
inline constexpr KeyEvent Up       { 0, 72};
inline constexpr KeyEvent PgUp     { 0, 73};
inline constexpr KeyEvent Left     { 0, 75};
inline constexpr KeyEvent Right    { 0, 77};
inline constexpr KeyEvent End      { 0, 79};
inline constexpr KeyEvent Down     { 0, 80};
inline constexpr KeyEvent PgDn     { 0, 81};
inline constexpr KeyEvent Ins      { 0, 82};
inline constexpr KeyEvent Del      { 0, 83};
// clang-format on
inline constexpr KeyEvent chr(char c) { return KeyEvent{static_cast<std::uint8_t>(c), 0}; }
}  // namespace key

}  // namespace tarvel
