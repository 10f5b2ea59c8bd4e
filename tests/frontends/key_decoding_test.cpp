// Key decoding: the terminal library's key codes (found by the library's own
// names) and typed characters to PC key codes.
#include "frontends/terminal/key_decoding.h"

#include <gtest/gtest.h>

#include <map>

namespace tarvel {
namespace {

// Checks both ways a key press becomes a PC key event: function key codes from the terminal
// library and typed characters. Expected function keys are looked up by name in the decoder's own
// list, so no numeric code is written here. The other tests cover codes and characters that must
// be dropped, and escape sequences whose codes must decode through the same function.
TEST(KeyDecoding, FunctionKeysByLibraryName) {
    const std::map<std::string, KeyEvent> expected = {
        {"KEY_F(1)", key::F1},
        {"KEY_F(2)", key::F2},
        {"KEY_F(3)", key::F3},
        {"KEY_F(4)", key::F4},
        {"KEY_F(5)", key::F5},
        {"KEY_F(6)", key::F6},
        {"KEY_F(7)", key::F7},
        {"KEY_F(8)", key::F8},
        {"KEY_F(9)", key::F9},
        {"KEY_F(10)", key::F10},
        {"KEY_UP", key::Up},
        {"KEY_DOWN", key::Down},
        {"KEY_LEFT", key::Left},
        {"KEY_RIGHT", key::Right},
        {"KEY_HOME", key::Home},
        {"KEY_END", key::End},
        {"KEY_PPAGE", key::PgUp},
        {"KEY_NPAGE", key::PgDn},
        {"KEY_IC", key::Ins},
        {"KEY_DC", key::Del},
        {"KEY_BTAB", key::ShiftTab},
        {"KEY_ENTER", key::Enter},
        {"KEY_BACKSPACE", key::Backspace},
        {"KEY_A1", key::Home},
        {"KEY_C1", key::End},
        {"KEY_A3", key::PgUp},
        {"KEY_C3", key::PgDn},
    };
    // Turns the list into a name to code lookup.
    std::map<std::string, int> codes;
    for (const NamedKeyCode& k : knownFunctionKeys()) codes[k.name] = k.code;
    for (const auto& [name, pc] : expected) {
        // Must come before codes[name], which would insert a missing name with code 0 and hide the
        // gap.
        ASSERT_TRUE(codes.count(name)) << name << " is not decoded";
        auto got = decodeFunctionKey(codes[name]);
        ASSERT_TRUE(got.has_value()) << name;
        EXPECT_EQ(*got, pc) << name << " gives " << int(got->ch) << "/" << int(got->scan);
    }
}

TEST(KeyDecoding, UnknownFunctionKeyIsDropped) {
    int largest = 0;
    for (const NamedKeyCode& k : knownFunctionKeys()) largest = std::max(largest, k.code);
    // Lies past every listed code, whatever numbers the library uses.
    EXPECT_FALSE(decodeFunctionKey(largest + 1000).has_value());
    EXPECT_FALSE(decodeFunctionKey(-1).has_value());
}

TEST(KeyDecoding, Characters) {
    struct Case {
        char32_t typed;
        std::optional<KeyEvent> pc;
    };
    // Accented letters become their code page byte with scan code 0. The euro sign has no such
    // byte. The smiling face has one, 0x01, but that is also what Ctrl-A types, and the expected
    // result is no key.
    const Case cases[] = {
        {U'\r', key::Enter},       {U'\n', key::Enter},       {U'\t', key::Tab},
        {8, key::Backspace},       {127, key::Backspace},     {27, key::Esc},
        {U'a', key::chr('a')},     {U'Z', key::chr('Z')},     {U' ', key::chr(' ')},
        {U'@', key::chr('@')},     {U'~', key::chr('~')},     {3, KeyEvent{3, 0}},
        {U'é', KeyEvent{0x82, 0}}, {U'ß', KeyEvent{0xE1, 0}}, {U'ñ', KeyEvent{0xA4, 0}},
        {U'€', std::nullopt},      {U'☺', std::nullopt},      {0, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeCharacter(c.typed), c.pc) << "typed U+" << std::hex << unsigned(c.typed);
}

TEST(KeyDecoding, ExtraSequencesAreEscapeSequencesOfKnownKeys) {
    for (const ExtraSequence& s : extraKeySequences()) {
        // Messages print from the second byte, so a failure does not send a raw escape to the
        // terminal.
        EXPECT_EQ(s.bytes[0], '\x1b') << s.bytes + 1;
        EXPECT_TRUE(decodeFunctionKey(s.code).has_value()) << s.bytes + 1;
    }
}

}  // namespace
}  // namespace tarvel
