// The keyboard as the screens read it: keys stay events, the F9 soft key's
// characters come one event each, ahead of the keys typed after it.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "console/console.h"
#include "frontends/headless/headless.h"

namespace tarvel {
namespace {

// Queues keys in a headless front end and reads them back through a Console, so the tests need no
// terminal. drain polls until no key is left, which lets a whole sequence be compared in order,
// including the events that one soft key expands to.
std::vector<KeyEvent> drain(Console& con) {
    std::vector<KeyEvent> got;
    while (auto k = pollKey(con)) got.push_back(*k);
    return got;
}

TEST(Keyboard, SoftKeyCharactersArriveAsEventsBeforeTheNextKey) {
    HeadlessFrontEnd fe;
    Console con(fe);
    con.softKeyF9 = "@\r";
    // Four keys become six events, because each F9 gives '@' and then Enter, the carriage return
    // of the soft key text.
    fe.key(key::F9).key(key::Up).keys("a").key(key::F9);
    const std::vector<KeyEvent> want = {key::chr('@'), key::Enter,    key::Up,
                                        key::chr('a'), key::chr('@'), key::Enter};
    EXPECT_EQ(drain(con), want);
    EXPECT_EQ(pollKey(con), std::nullopt);
}

TEST(Keyboard, WithoutASoftKeyF9IsAnExtendedKey) {
    HeadlessFrontEnd fe;
    Console con(fe);
    fe.key(key::F9).key(key::Esc);
    const std::vector<KeyEvent> want = {key::F9, key::Esc};
    EXPECT_EQ(drain(con), want);
    EXPECT_TRUE(want[0].extended());
    EXPECT_FALSE(want[1].extended());
}

TEST(Keyboard, NumberInputTakesCharactersAndSkipsExtendedKeys) {
    HeadlessFrontEnd fe;
    Console con(fe);
    textMode(con);
    // Left and F10 leave the text alone, x is taken and Backspace removes it: 12, 12x, 12, 125.
    // Had x been refused, Backspace would have removed the 2 and left 15.
    fe.keys("12").key(key::Left).key(key::F10).keys("x").key(key::Backspace).keys("5");
    fe.key(key::Enter);
    EXPECT_EQ(inputNumber(con, "n"), 125);
}

TEST(Keyboard, CapitalChangesOnlyLettersOfCharacterKeys) {
    EXPECT_EQ(capital(key::chr('q')), key::chr('Q'));
    EXPECT_EQ(capital(key::chr('Q')), key::chr('Q'));
    EXPECT_EQ(capital(key::chr('{')), key::chr('{'));
    // An extended key carries a key code in its second field, so a code that happens to equal 'p'
    // must not be capitalized.
    EXPECT_EQ(capital(KeyEvent{0, 'p'}), (KeyEvent{0, 'p'}));
}

}  // namespace
}  // namespace tarvel
