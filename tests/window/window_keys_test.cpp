// Key presses and typed text of the window as the program's key codes.
#include "frontends/window/window_keys.h"

#include <gtest/gtest.h>

#include "frontends/window/window_sound.h"

namespace tarvel {
namespace {

TEST(WindowKeys, PressesThatTypeNoText) {
    struct Case {
        SDL_Keycode key;
        Uint16 mods;
        std::optional<KeyEvent> want;
    };
    // Plain letters, and keypad digits under Num Lock, must give nothing here, since they also
    // arrive as typed text and would otherwise count twice. Without Num Lock, keypad 8 is Up.
    // Ctrl+C gives 3, C being the third letter, but Ctrl with Alt gives no key.
    const Case cases[] = {
        {SDLK_F1, 0, key::F1},
        {SDLK_F10, 0, key::F10},
        {SDLK_TAB, 0, key::Tab},
        {SDLK_TAB, KMOD_LSHIFT, key::ShiftTab},
        {SDLK_KP_ENTER, 0, key::Enter},
        {SDLK_BACKSPACE, 0, key::Backspace},
        {SDLK_ESCAPE, 0, key::Esc},
        {SDLK_PAGEDOWN, 0, key::PgDn},
        {SDLK_INSERT, 0, key::Ins},
        {SDLK_DELETE, 0, key::Del},
        {SDLK_KP_8, 0, key::Up},
        {SDLK_KP_PERIOD, 0, key::Del},
        {SDLK_KP_8, KMOD_NUM, std::nullopt},  // comes as text
        {SDLK_c, KMOD_LCTRL, KeyEvent{3, 0}},
        {SDLK_a, 0, std::nullopt},  // comes as text
        {SDLK_a, KMOD_LCTRL | KMOD_LALT, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(pressedKey(c.key, c.mods), c.want) << c.key;
}

TEST(WindowKeys, TypedTextInCodePage437) {
    std::vector<KeyEvent> got = typedKeys("a \xC3\xA9\xE2\x82\xAC\xFF\xE2\x96\x91Z");  // é € bad ░
    // Seven items go in and five keys come out: the euro sign, which code page 437 lacks, and the
    // stray byte 0xFF are dropped without stopping what follows.
    std::vector<KeyEvent> want = {key::chr('a'), key::chr(' '), KeyEvent{0x82, 0},
                                  KeyEvent{0xB0, 0}, key::chr('Z')};
    EXPECT_EQ(got, want);
}

TEST(WindowSound, SquareWaveLengthAndSilence) {
    std::vector<std::int16_t> s = squareWave(1000, 0.5, 8000);
    ASSERT_EQ(s.size(), 4000u);
    // At 8000 samples a second, 1000 Hz repeats every 8 samples, so samples 0 and 8 are high and
    // sample 4 is low.
    EXPECT_GT(s[0], 0);
    EXPECT_LT(s[4], 0);  // half of an 8-sample period
    EXPECT_GT(s[8], 0);
    // Zero, negative and above half the sample rate (4000 here): each gives silence of the full
    // length, 0.1 × 8000 = 800 samples, not an empty result.
    for (double hertz : {0.0, -5.0, 4001.0}) {
        std::vector<std::int16_t> quiet = squareWave(hertz, 0.1, 8000);
        EXPECT_EQ(quiet.size(), 800u);
        EXPECT_EQ(std::count(quiet.begin(), quiet.end(), 0), 800) << hertz;
    }
    EXPECT_TRUE(squareWave(800, 0, 8000).empty());
}

}  // namespace
}  // namespace tarvel
