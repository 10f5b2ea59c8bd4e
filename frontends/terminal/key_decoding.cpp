// Key decoding: the terminal library's key codes and characters to PC keys.
#include "frontends/terminal/key_decoding.h"

#include <ncursesw/curses.h>

#include <array>

#include "console/cp437.h"

namespace tarvel {

namespace {

// One row pairs a library code with its PC key. Several codes may share a PC key, as KEY_HOME,
// KEY_A1 and KEY_FIND all give Home, but a code entered twice would only ever yield its first row.
struct KeyMapping {
    int curses;
    KeyEvent pc;
};

// clang-format off
constexpr std::array kFunctionKeys = {
    //          curses code       PC key
    KeyMapping{ KEY_F(1),         key::F1 },
    KeyMapping{ KEY_F(2),         key::F2 },
    KeyMapping{ KEY_F(3),         key::F3 },
    KeyMapping{ KEY_F(4),         key::F4 },
    KeyMapping{ KEY_F(5),         key::F5 },
    KeyMapping{ KEY_F(6),         key::F6 },
    KeyMapping{ KEY_F(7),         key::F7 },
    KeyMapping{ KEY_F(8),         key::F8 },
    KeyMapping{ KEY_F(9),         key::F9 },
    KeyMapping{ KEY_F(10),        key::F10 },
    KeyMapping{ KEY_UP,           key::Up },
    KeyMapping{ KEY_DOWN,         key::Down },
    KeyMapping{ KEY_LEFT,         key::Left },
    KeyMapping{ KEY_RIGHT,        key::Right },
    KeyMapping{ KEY_HOME,         key::Home },
    KeyMapping{ KEY_END,          key::End },
    KeyMapping{ KEY_PPAGE,        key::PgUp },
    KeyMapping{ KEY_NPAGE,        key::PgDn },
    KeyMapping{ KEY_IC,           key::Ins },
    KeyMapping{ KEY_DC,           key::Del },
    KeyMapping{ KEY_BTAB,         key::ShiftTab },
    KeyMapping{ KEY_ENTER,        key::Enter },
    KeyMapping{ KEY_BACKSPACE,    key::Backspace },
    // keypad keys and the names some terminals give Home and End
    KeyMapping{ KEY_A1,           key::Home },
    KeyMapping{ KEY_A3,           key::PgUp },
    KeyMapping{ KEY_C1,           key::End },
    KeyMapping{ KEY_C3,           key::PgDn },
    KeyMapping{ KEY_FIND,         key::Home },
    KeyMapping{ KEY_SELECT,       key::End },
};

// These rows lead to library codes, not PC keys, so a taught sequence takes the same path as a
// described one: the library reports the code and decodeFunctionKey translates it. Each code used
// here therefore needs a row in kFunctionKeys, or its key would be dropped. The escape \x1b stops
// at '[' or 'O' because neither is a hexadecimal digit.
constexpr std::array kExtraSequences = {
    //           bytes           curses code
    ExtraSequence{ "\x1b[1~",    KEY_HOME },
    ExtraSequence{ "\x1b[7~",    KEY_HOME },
    ExtraSequence{ "\x1b[H",     KEY_HOME },
    ExtraSequence{ "\x1bOH",     KEY_HOME },
    ExtraSequence{ "\x1b[4~",    KEY_END },
    ExtraSequence{ "\x1b[8~",    KEY_END },
    ExtraSequence{ "\x1b[F",     KEY_END },
    ExtraSequence{ "\x1bOF",     KEY_END },
    ExtraSequence{ "\x1b[2~",    KEY_IC },
    ExtraSequence{ "\x1b[3~",    KEY_DC },
    ExtraSequence{ "\x1b[5~",    KEY_PPAGE },
    ExtraSequence{ "\x1b[6~",    KEY_NPAGE },
    ExtraSequence{ "\x1b[Z",     KEY_BTAB },
    ExtraSequence{ "\x1bOP",     KEY_F(1) },
    ExtraSequence{ "\x1bOQ",     KEY_F(2) },
    ExtraSequence{ "\x1bOR",     KEY_F(3) },
    ExtraSequence{ "\x1bOS",     KEY_F(4) },
    ExtraSequence{ "\x1b[11~",   KEY_F(1) },
    ExtraSequence{ "\x1b[12~",   KEY_F(2) },
    ExtraSequence{ "\x1b[13~",   KEY_F(3) },
    ExtraSequence{ "\x1b[14~",   KEY_F(4) },
    ExtraSequence{ "\x1b[15~",   KEY_F(5) },
    ExtraSequence{ "\x1b[17~",   KEY_F(6) },
    ExtraSequence{ "\x1b[18~",   KEY_F(7) },
    ExtraSequence{ "\x1b[19~",   KEY_F(8) },
    ExtraSequence{ "\x1b[20~",   KEY_F(9) },
    ExtraSequence{ "\x1b[21~",   KEY_F(10) },
    ExtraSequence{ "\x1bOA",     KEY_UP },
    ExtraSequence{ "\x1bOB",     KEY_DOWN },
    ExtraSequence{ "\x1bOC",     KEY_RIGHT },
    ExtraSequence{ "\x1bOD",     KEY_LEFT },
    ExtraSequence{ "\x1b[A",     KEY_UP },
    ExtraSequence{ "\x1b[B",     KEY_DOWN },
    ExtraSequence{ "\x1b[C",     KEY_RIGHT },
    ExtraSequence{ "\x1b[D",     KEY_LEFT },
    ExtraSequence{ "\x1bOM",     KEY_ENTER },
};
// clang-format on

}  // namespace

// Searches the table from the top and takes the first match. The front end's input filter asks
// this too, so a sequence whose code has no row here does not even reach the library.
std::optional<KeyEvent> decodeFunctionKey(int code) {
    for (const KeyMapping& m : kFunctionKeys)
        if (m.curses == code) return m.pc;
    return std::nullopt;
}

// The order of the tests matters: control codes that are keys of their own go first, then NUL,
// then plain ASCII, and only what is left is searched for in the code page. Character keys carry 0
// as the second value of the KeyEvent.
std::optional<KeyEvent> decodeCharacter(char32_t ch) {
    switch (ch) {
        case U'\r':
        case U'\n':
            return key::Enter;
        // Terminals differ in which of these two codes their Backspace key sends.
        case 8:
        case 127:
            return key::Backspace;
        case U'\t':
            return key::Tab;
        case 27:
            return key::Esc;
        default:
            break;
    }
    if (ch == 0) return std::nullopt;  // a stray NUL would read as an extended key
    // Here ch is 1 to 126, so the cast loses nothing. Control characters not handled above pass
    // through as they are: Ctrl-A arrives as 1.
    if (ch < 127) return KeyEvent{static_cast<std::uint8_t>(ch), 0};
    // A match below 128 is refused, because such a byte would read as a control key: a smiling
    // face found at byte 1 would look like Ctrl-A. An é, byte 130 in code page 437, is accepted.
    if (auto byte = unicodeToCp437(ch); byte && *byte >= 128) return KeyEvent{*byte, 0};
    return std::nullopt;
}

std::vector<NamedKeyCode> knownFunctionKeys() {
    std::vector<NamedKeyCode> out;
    for (const KeyMapping& m : kFunctionKeys) {
        // keyname may return a null pointer, from which a std::string must not be built; such a
        // code keeps its row with an empty name.
        const char* name = keyname(m.curses);
        out.push_back({m.curses, name ? name : ""});
    }
    return out;
}

// Searches the forward table backwards, so the two directions cannot disagree; when two bytes
// share a glyph the lower one wins. The counter is an int because a byte would wrap from 255 to 0
// and never end the loop.
std::optional<std::uint8_t> unicodeToCp437(char32_t ch) {
    for (int i = 1; i < 256; ++i)  // byte 0 shows as a blank too; a blank is 32
        if (cp437ToUnicode(static_cast<std::uint8_t>(i)) == ch) return static_cast<std::uint8_t>(i);
    return std::nullopt;
}

// The returned rows are copies, but their bytes pointers refer to string literals and stay valid
// for the whole run.
std::vector<ExtraSequence> extraKeySequences() {
    return {kExtraSequences.begin(), kExtraSequences.end()};
}

}  // namespace tarvel
