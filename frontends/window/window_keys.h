// Keys of the window: SDL key presses and typed text as PC key codes.
#pragma once

#include <SDL2/SDL_keycode.h>

#include <optional>
#include <string_view>
#include <vector>

#include "console/keys.h"

namespace tarvel {

// A key that types no text (function keys, arrows, editing keys, Enter, Tab,
// Esc, Backspace, Ctrl with a letter); nothing for keys that come as text.
std::optional<KeyEvent> pressedKey(SDL_Keycode key, Uint16 mods);

// The keys of typed UTF-8 text: ASCII and the code page 437 characters;
// anything else is dropped.
std::vector<KeyEvent> typedKeys(std::string_view utf8);

}  // namespace tarvel
