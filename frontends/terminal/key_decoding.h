// Turning what the terminal library reports for a key press into PC key codes.
// Kept apart from the terminal itself so the tables can be tested.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/keys.h"

namespace tarvel {

// A key the terminal library names by a code of its own (arrows, F-keys ...).
std::optional<KeyEvent> decodeFunctionKey(int code);
// A character read from the terminal (a Unicode code point).
std::optional<KeyEvent> decodeCharacter(char32_t ch);

// The terminal library's codes that decodeFunctionKey knows, with the
// library's names for them ("KEY_F(1)", "KEY_HOME" ...).
struct NamedKeyCode {
    int code;
    std::string name;
};
std::vector<NamedKeyCode> knownFunctionKeys();

// The byte of code page 437 whose glyph is `ch`, if any.
std::optional<std::uint8_t> unicodeToCp437(char32_t ch);

// Escape sequences that many terminals send without always describing them;
// each is taught to the terminal library when it has no meaning yet.
struct ExtraSequence {
    const char* bytes;
    int code;
};
std::vector<ExtraSequence> extraKeySequences();

}  // namespace tarvel
