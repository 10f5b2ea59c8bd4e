/*
 * Turns SDL key presses and typed UTF-8 into PC key codes by two separate routes. A press is
 * matched by keycode against fixed tables, and typed text is decoded one code point at a time and
 * turned into code page 437 bytes. A press that matches nothing gives no key, so a printable
 * character comes from the text route alone and is not queued twice. No state is kept between
 * calls, so all the bytes of a character must be in the same string.
 */
#include "frontends/window/window_keys.h"

#include <cstddef>

#include "console/cp437.h"

namespace tarvel {

namespace {

struct KeyMapping {
    SDL_Keycode sdl;
    KeyEvent pc;
};

// clang-format off
constexpr KeyMapping kKeys[] = {
    //          SDL key             PC key
    KeyMapping{ SDLK_RETURN,        key::Enter },
    KeyMapping{ SDLK_KP_ENTER,      key::Enter },
    KeyMapping{ SDLK_BACKSPACE,     key::Backspace },
    KeyMapping{ SDLK_ESCAPE,        key::Esc },
    KeyMapping{ SDLK_F1,            key::F1 },
    KeyMapping{ SDLK_F2,            key::F2 },
    KeyMapping{ SDLK_F3,            key::F3 },
    KeyMapping{ SDLK_F4,            key::F4 },
    KeyMapping{ SDLK_F5,            key::F5 },
    KeyMapping{ SDLK_F6,            key::F6 },
    KeyMapping{ SDLK_F7,            key::F7 },
    KeyMapping{ SDLK_F8,            key::F8 },
    KeyMapping{ SDLK_F9,            key::F9 },
    KeyMapping{ SDLK_F10,           key::F10 },
    KeyMapping{ SDLK_HOME,          key::Home },
    KeyMapping{ SDLK_END,           key::End },
    KeyMapping{ SDLK_UP,            key::Up },
    KeyMapping{ SDLK_DOWN,          key::Down },
    KeyMapping{ SDLK_LEFT,          key::Left },
    KeyMapping{ SDLK_RIGHT,         key::Right },
    KeyMapping{ SDLK_PAGEUP,        key::PgUp },
    KeyMapping{ SDLK_PAGEDOWN,      key::PgDn },
    KeyMapping{ SDLK_INSERT,        key::Ins },
    KeyMapping{ SDLK_DELETE,        key::Del },
};

// The keypad without Num Lock types no text: its keys are the cursor keys.
constexpr KeyMapping kKeypadKeys[] = {
    //          SDL key             PC key
    KeyMapping{ SDLK_KP_8,          key::Up },
    KeyMapping{ SDLK_KP_2,          key::Down },
    KeyMapping{ SDLK_KP_4,          key::Left },
    KeyMapping{ SDLK_KP_6,          key::Right },
    KeyMapping{ SDLK_KP_7,          key::Home },
    KeyMapping{ SDLK_KP_1,          key::End },
    KeyMapping{ SDLK_KP_9,          key::PgUp },
    KeyMapping{ SDLK_KP_3,          key::PgDn },
    KeyMapping{ SDLK_KP_0,          key::Ins },
    KeyMapping{ SDLK_KP_PERIOD,     key::Del },
};
// clang-format on

template <std::size_t N>
std::optional<KeyEvent> lookUp(const KeyMapping (&table)[N], SDL_Keycode key) {
    for (const KeyMapping& m : table)
        if (m.sdl == key) return m.pc;
    return std::nullopt;
}

}  // namespace

std::optional<KeyEvent> pressedKey(SDL_Keycode key, Uint16 mods) {
    // Tab stays out of kKeys because Shift changes its code, and the table search does not look at
    // the modifiers.
    if (key == SDLK_TAB) return (mods & KMOD_SHIFT) ? key::ShiftTab : key::Tab;
    if (auto k = lookUp(kKeys, key)) return k;
    // With Num Lock on this search is skipped and the digit is left to typedKeys.
    if (!(mods & KMOD_NUM))
        if (auto k = lookUp(kKeypadKeys, key)) return k;
    // Ctrl with a letter types no text: its control character, as a terminal sends it.
    if ((mods & KMOD_CTRL) && !(mods & KMOD_ALT) && key >= SDLK_a && key <= SDLK_z)
        return KeyEvent{static_cast<std::uint8_t>(key - SDLK_a + 1), 0};
    return std::nullopt;
}

namespace {

// One code point from the front of `s`; U+FFFD for a bad sequence.
char32_t takeCodePoint(std::string_view& s) {
    auto b = static_cast<unsigned char>(s[0]);
    // The lead byte's top bits give the length: 0xC3 >> 5 is 6, so two bytes. A stray continuation
    // byte such as 0xA9 matches no pattern and gives 0.
    int length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (length == 0 || static_cast<int>(s.size()) < length) {
        s.remove_prefix(1);
        return U'\uFFFD';
    }
    // The shift drops the length bits: for two bytes 0x7F >> 2 is 0x1F, so 0xC3 leaves 3.
    char32_t cp = length == 1 ? b : b & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        auto c = static_cast<unsigned char>(s[static_cast<std::size_t>(i)]);
        // Only the lead byte is dropped, so the byte that broke the sequence is read again as a
        // possible start.
        if ((c & 0xC0) != 0x80) {
            s.remove_prefix(1);
            return U'\uFFFD';
        }
        // For C3 A9 this is 3 << 6 | 0x29, which is U+00E9.
        cp = (cp << 6) | (c & 0x3F);
    }
    s.remove_prefix(static_cast<std::size_t>(length));
    return cp;
}

}  // namespace

std::vector<KeyEvent> typedKeys(std::string_view utf8) {
    std::vector<KeyEvent> out;
    while (!utf8.empty()) {
        char32_t cp = takeCodePoint(utf8);
        if (cp >= 32 && cp < 127) {
            out.push_back(KeyEvent{static_cast<std::uint8_t>(cp), 0});
            continue;
        }
        // Searches the upper half of the code page backwards, from character to byte: U+00E9 is
        // found at 130. A character without a match adds no key.
        for (int byte = 128; byte < 256; ++byte) {
            if (cp437ToUnicode(static_cast<std::uint8_t>(byte)) == cp) {
                out.push_back(KeyEvent{static_cast<std::uint8_t>(byte), 0});
                break;
            }
        }
    }
    return out;
}

}  // namespace tarvel
