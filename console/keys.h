// Key codes as the program sees them: PC keyboard codes. An ordinary key is one
// character; an extended key has no character, only its scan code. Every key
// the program names is named here.
#pragma once

#include <cstdint>

namespace tarvel {

struct KeyEvent {
    std::uint8_t ch = 0;    // character, or 0 for an extended key
    std::uint8_t scan = 0;  // scan code of an extended key
    constexpr bool extended() const { return ch == 0; }
    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// The key with a letter a to z as its capital (the character; the scan code
// of an extended key stays).
constexpr KeyEvent capital(KeyEvent k) {
    if (k.ch >= 'a' && k.ch <= 'z') k.ch = static_cast<std::uint8_t>(k.ch - 'a' + 'A');
    return k;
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
inline constexpr KeyEvent chr(char c) {
    return KeyEvent{static_cast<std::uint8_t>(c), 0};
}
}  // namespace key

}  // namespace tarvel
