/*
 * Turns SDL key codes and typed UTF-8 text into the console's KeyEvent values. The two entry
 * points split the keyboard between them: pressedKey answers for keys that produce no text and
 * returns nothing for the rest, whose characters reach typedKeys instead. A key handled by both
 * would arrive twice, so a new case in pressedKey must be one that types no text. Neither keeps
 * state between calls.
 */
#include "frontends/window/window_keys.h"

#include "console/cp437.h"

namespace tarvel {

std::optional<KeyEvent> pressedKey(SDL_Keycode key, Uint16 mods) {
    switch (key) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return key::Enter;
        case SDLK_TAB:
            return (mods & KMOD_SHIFT) ? key::ShiftTab : key::Tab;
        case SDLK_BACKSPACE:
            return key::Backspace;
        case SDLK_ESCAPE:
            return key::Esc;
        case SDLK_F1:
            return key::F1;
        case SDLK_F2:
            return key::F2;
        case SDLK_F3:
            return key::F3;
        case SDLK_F4:
            return key::F4;
        case SDLK_F5:
            return key::F5;
        case SDLK_F6:
            return key::F6;
        case SDLK_F7:
            return key::F7;
        case SDLK_F8:
            return key::F8;
        case SDLK_F9:
            return key::F9;
        case SDLK_F10:
            return key::F10;
        case SDLK_HOME:
            return key::Home;
        case SDLK_END:
            return key::End;
        case SDLK_UP:
            return key::Up;
        case SDLK_DOWN:
            return key::Down;
        case SDLK_LEFT:
            return key::Left;
        case SDLK_RIGHT:
            return key::Right;
        case SDLK_PAGEUP:
            return key::PgUp;
        case SDLK_PAGEDOWN:
            return key::PgDn;
        case SDLK_INSERT:
            return key::Ins;
        case SDLK_DELETE:
            return key::Del;
        default:
            break;
    }
    // The keypad without Num Lock types no text: its keys are the cursor keys.
    if (!(mods & KMOD_NUM)) {
        // With Num Lock on, this switch is skipped and the digits fall through to the empty
        // result, to arrive as text.
        switch (key) {
            case SDLK_KP_8:
                return key::Up;
            case SDLK_KP_2:
                return key::Down;
            case SDLK_KP_4:
                return key::Left;
            case SDLK_KP_6:
                return key::Right;
            case SDLK_KP_7:
                return key::Home;
            case SDLK_KP_1:
                return key::End;
            case SDLK_KP_9:
                return key::PgUp;
            case SDLK_KP_3:
                return key::PgDn;
            case SDLK_KP_0:
                return key::Ins;
            case SDLK_KP_PERIOD:
                return key::Del;
            default:
                break;
        }
    }
    // Ctrl with a letter types no text: its control character, as a terminal sends it.
    if ((mods & KMOD_CTRL) && !(mods & KMOD_ALT) && key >= SDLK_a && key <= SDLK_z)
        return KeyEvent{static_cast<std::uint8_t>(key - SDLK_a + 1), 0};
    // Ctrl with Alt also ends here, as do plain letters and digits.
    return std::nullopt;
}

namespace {

// One code point from the front of `s`; U+FFFD for a bad sequence.
char32_t takeCodePoint(std::string_view& s) {
    // Reads the first byte unchecked, so `s` must not be empty; the loop in typedKeys ensures
    // that.
    auto b = static_cast<unsigned char>(s[0]);
    // The lead byte's high bits give the length: 0xC3 gives 2, 0xE2 gives 3, 0xF0 gives 4. A stray
    // continuation byte such as 0x80 gives 0.
    int length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    // Even a bad or cut-off sequence consumes one byte, otherwise the caller's loop would never
    // end.
    if (length == 0 || static_cast<int>(s.size()) < length) {
        s.remove_prefix(1);
        return U'\uFFFD';
    }
    // The mask strips the length bits. For 0xC3 0xA9 it is 0x1F, leaving 3; the loop then makes 3
    // * 64 + 0x29 = 0xE9.
    char32_t cp = length == 1 ? b : b & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        auto c = static_cast<unsigned char>(s[static_cast<std::size_t>(i)]);
        // Only the lead byte is dropped, because the byte that broke the sequence may itself start
        // a valid character.
        if ((c & 0xC0) != 0x80) {
            s.remove_prefix(1);
            return U'\uFFFD';
        }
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
        // Searches the upper half of the code page for the character. A code point without a
        // match, U+FFFD included, adds no key.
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
