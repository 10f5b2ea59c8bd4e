// Key decoding: the bytes that xterm, VTE and kitty send, through the terminal
// library as the front end sets it up, to PC key codes; the library's key codes
// typed characters.
#include "frontends/terminal/key_decoding.h"

#include <gtest/gtest.h>
#include <ncursesw/curses.h>
#include <unistd.h>

#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvel {
namespace {

// The terminal library on a pipe, for the terminal type `term`, set up for
// keys as the terminal front end sets it up (keypad on, the extra sequences
// taught where the type gives them no meaning), so that the bytes a terminal
// sends can be decoded as the program decodes them.
class LibraryKeys {
  public:
    explicit LibraryKeys(const char* term) {
        if (::pipe(fds_) != 0) return;
        in_ = ::fdopen(fds_[0], "r");
        out_ = std::fopen("/dev/null", "w");
        set_escdelay(50);
        screen_ = newterm(term, out_, in_);
        if (screen_ == nullptr) return;
        keypad(stdscr, TRUE);
        nodelay(stdscr, TRUE);
        for (const ExtraSequence& s : extraKeySequences())
            if (key_defined(s.bytes) == 0) define_key(s.bytes, s.code);
    }
    ~LibraryKeys() {
        if (screen_ != nullptr) {
            endwin();
            delscreen(screen_);
        }
        if (in_ != nullptr) std::fclose(in_);
        if (out_ != nullptr) std::fclose(out_);
        if (fds_[1] >= 0) ::close(fds_[1]);
    }
    LibraryKeys(const LibraryKeys&) = delete;
    LibraryKeys& operator=(const LibraryKeys&) = delete;
    bool ready() const { return screen_ != nullptr; }

    // The PC keys that `bytes`, sent at once, come to (nullopt for a key dropped).
    std::vector<std::optional<KeyEvent>> keysOf(std::string_view bytes) {
        std::vector<std::optional<KeyEvent>> keys;
        if (::write(fds_[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            return keys;
        for (int code = getch(); code != ERR; code = getch())
            keys.push_back(code >= KEY_MIN ? decodeFunctionKey(code)
                                           : decodeCharacter(static_cast<char32_t>(code)));
        return keys;
    }

  private:
    int fds_[2] = {-1, -1};
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
    SCREEN* screen_ = nullptr;
};

struct SentKey {
    const char* bytes;
    KeyEvent pc;
};

// What xterm, VTE (GNOME Terminal and others) and kitty send for the keys the
// program reads, with the cursor and keypad keys in application mode (keypad
// on) and, for the sequences that depend on it, in normal mode too.
const SentKey kCommonKeys[] = {
    {"\x1bOP", key::F1},      {"\x1bOQ", key::F2},      {"\x1bOR", key::F3},
    {"\x1bOS", key::F4},      {"\x1b[15~", key::F5},    {"\x1b[17~", key::F6},
    {"\x1b[18~", key::F7},    {"\x1b[19~", key::F8},    {"\x1b[20~", key::F9},
    {"\x1b[21~", key::F10},   {"\x1bOA", key::Up},      {"\x1bOB", key::Down},
    {"\x1bOD", key::Left},    {"\x1bOC", key::Right},   {"\x1b[A", key::Up},
    {"\x1b[B", key::Down},    {"\x1b[D", key::Left},    {"\x1b[C", key::Right},
    {"\x1bOH", key::Home},    {"\x1bOF", key::End},     {"\x1b[H", key::Home},
    {"\x1b[F", key::End},     {"\x1b[5~", key::PgUp},   {"\x1b[6~", key::PgDn},
    {"\x1b[2~", key::Ins},    {"\x1b[3~", key::Del},    {"\x1b[Z", key::ShiftTab},
    {"\x7f", key::Backspace}, {"\x08", key::Backspace}, {"\r", key::Enter},
    {"\t", key::Tab},         {"\x1b", key::Esc},       {"a", key::chr('a')},
};

struct TerminalKeys {
    const char* term;
    std::vector<SentKey> own;  // keys this terminal sends in a way of its own
};

const TerminalKeys kTerminals[] = {
    // xterm: the keypad's corners and Enter with Num Lock off in application mode.
    {"xterm-256color",
     {{"\x1bOw", key::Home},
      {"\x1bOy", key::PgUp},
      {"\x1bOq", key::End},
      {"\x1bOs", key::PgDn},
      {"\x1bOM", key::Enter},
      {"\x1b[1~", key::Home},
      {"\x1b[4~", key::End}}},
    // VTE: Home and End of the editing block as Find and Select.
    {"vte-256color", {{"\x1b[1~", key::Home}, {"\x1b[4~", key::End}, {"\x1bOM", key::Enter}}},
    // kitty in its legacy key mode (the one it starts in).
    {"kitty", {{"\x1b[1~", key::Home}, {"\x1b[4~", key::End}, {"\x1bOM", key::Enter}}},
};

TEST(KeyDecoding, BytesAsTerminalsSendThem) {
    for (const TerminalKeys& t : kTerminals) {
        LibraryKeys library(t.term);
        ASSERT_TRUE(library.ready()) << "no terminal description for " << t.term;
        std::vector<SentKey> keys(std::begin(kCommonKeys), std::end(kCommonKeys));
        keys.insert(keys.end(), t.own.begin(), t.own.end());
        for (const SentKey& k : keys) {
            const std::string shown = t.term + std::string(": ") + (k.bytes + (*k.bytes == 27));
            EXPECT_EQ(library.keysOf(k.bytes),
                      (std::vector<std::optional<KeyEvent>>{std::optional<KeyEvent>{k.pc}}))
                << shown;
        }
        // Keys sent together come one after the other.
        EXPECT_EQ(library.keysOf("\x1bOPx\x1b[21~"),
                  (std::vector<std::optional<KeyEvent>>{key::F1, key::chr('x'), key::F10}))
            << t.term;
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
