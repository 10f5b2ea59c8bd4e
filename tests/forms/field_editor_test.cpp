// The field editor driven by scripted keys on the headless console.
#include "forms/field_editor.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "frontends/headless/headless.h"

namespace tarvel {
namespace {

// Runs the field editor against a headless front end whose keys, pauses and screen checks are
// queued before editField is called, then compares what it returned with what it left on the page.
// A table of key scripts covers editing, the ways out and the beeps. The later tests cover the
// cursor's blink, how often a waiting field presents the page and the colours taken from the
// settings. Queued checks run inside editField when the script reaches them, so whatever they
// write to has to outlive that call.
constexpr int kRow = 10;
constexpr int kCol = 20;
const std::uint8_t kData = makeAttr(12, 2);     // the default data colours
const std::uint8_t kReversed = makeAttr(2, 4);  // data background on (12 mod 8)

using Step = std::variant<std::string_view, KeyEvent>;

// Flattens text and special keys into one list with an event per character, so that the loop over
// the cases can tell which key is the last.
std::vector<KeyEvent> script(std::initializer_list<Step> steps) {
    std::vector<KeyEvent> keys;
    for (const Step& s : steps) {
        if (const auto* text = std::get_if<std::string_view>(&s)) {
            for (char c : *text) keys.push_back(key::chr(c));
        } else {
            keys.push_back(std::get<KeyEvent>(s));
        }
    }
    return keys;
}

// One row of the table. The content and the shown row can differ: fill after the text is on screen
// but not in the content, while fill between typed letters counts as content, as in AB__C.
struct EditCase {
    const char* name;
    const char* initial;
    int width;
    std::vector<KeyEvent> keys;
    const char* content;  // returned
    int cursor;           // cursor column just before the last key
    FieldExit exit;
    const char* shown;  // the row from the start column on, as left on screen
    int beeps;
};

TEST(FieldEditor, KeyScripts) {
    // Typing replaces the whole content only while no cursor key has come first: 150 becomes 7,
    // but Right and then 7 gives 170. Away from the start, Backspace and Del both step back one
    // column and cut from there, so two Rights in ABCD and either key leave A. In the last column
    // each new character overwrites the one before, so ABCDE in three columns ends as ABE.
    const EditCase cases[] = {
        {"first key replaces", "150", 3, script({"7", key::Enter}), "7", 21, FieldExit::NextField,
         "7__", 0},
        {"Right keeps old content", "150", 3, script({key::Right, "7", key::Enter}), "170", 22,
         FieldExit::NextField, "170", 0},
        {"Backspace cuts the rest", "ABCD", 4,
         script({key::Right, key::Right, key::Backspace, key::Enter}), "A", 21,
         FieldExit::NextField, "A___", 0},
        {"Del cuts the rest", "ABCD", 4, script({key::Right, key::Right, key::Del, key::Enter}),
         "A", 21, FieldExit::NextField, "A___", 0},
        {"Backspace at the start empties", "ABCD", 4, script({key::Backspace, key::Tab}), "", 20,
         FieldExit::NextField, "____", 0},
        {"typing past the last column", "", 3, script({"ABCDE", key::Enter}), "ABE", 22,
         FieldExit::NextField, "ABE", 0},
        {"embedded fill kept", "", 5, script({"AB", key::Right, key::Right, "C", key::Enter}),
         "AB__C", 24, FieldExit::NextField, "AB__C", 0},
        {"End to the first fill", "AB", 5, script({key::End, "C", key::Enter}), "ABC", 23,
         FieldExit::NextField, "ABC__", 0},
        {"End in a full field", "ABCDE", 5, script({key::End, "X", key::Enter}), "ABCDX", 24,
         FieldExit::NextField, "ABCDX", 0},
        {"End stops at embedded fill", "A_C", 5, script({key::End, "B", key::Enter}), "ABC", 22,
         FieldExit::NextField, "ABC__", 0},
        {"braces, tilde and Ins ring", "AB", 4, script({"{}~", key::Ins, "|", key::Enter}), "AB",
         20, FieldExit::NextField, "AB__", 5},
        {"bells leave replace pending", "AB", 4, script({key::Ins, "x", key::Enter}), "X", 21,
         FieldExit::NextField, "X___", 1},
        {"control keys and F1 ring", "AB", 4, script({"\x01\x7f", key::F1, key::Enter}), "AB", 20,
         FieldExit::NextField, "AB__", 3},
        {"lower case stored as capitals", "", 5, script({"abz", key::Enter}), "ABZ", 23,
         FieldExit::NextField, "ABZ__", 0},
        {"codes 32 to 96 are typed", "", 8, script({" !09:@[`", key::Enter}), " !09:@[`", 27,
         FieldExit::NextField, " !09:@[`", 0},
        {"long content printed whole", "ABCDEFGH", 4, script({key::End, key::Enter}), "ABCDEFGH",
         23, FieldExit::NextField, "ABCDEFGH", 0},
        {"first key cuts long content", "ABCDEFGH", 4, script({"x", key::Enter}), "X", 21,
         FieldExit::NextField, "X___EFGH", 0},
        {"Right stops at the last column", "ABC", 3,
         script({key::Right, key::Right, key::Right, key::Right, "Z", key::Enter}), "ABZ", 22,
         FieldExit::NextField, "ABZ", 0},
        {"Left stops at the start", "ABC", 3,
         script({key::Left, key::Right, key::Left, key::Left, "Z", key::Enter}), "ZBC", 21,
         FieldExit::NextField, "ZBC", 0},
        {"Home after Right edits old content", "ABC", 5,
         script({key::Right, key::Right, key::Home, "X", key::Enter}), "XBC", 21,
         FieldExit::NextField, "XBC__", 0},
        {"Esc returns the edited content", "150", 3, script({"9", key::Esc}), "9", 21,
         FieldExit::Escape, "9__", 0},
        {"Down", "AB", 3, script({key::Down}), "AB", 20, FieldExit::NextField, "AB_", 0},
        {"Up", "AB", 3, script({key::Up}), "AB", 20, FieldExit::PreviousField, "AB_", 0},
        {"Shift-Tab", "AB", 3, script({key::ShiftTab}), "AB", 20, FieldExit::PreviousField, "AB_",
         0},
        {"PgUp", "AB", 3, script({key::PgUp}), "AB", 20, FieldExit::PageUp, "AB_", 0},
        {"PgDn", "AB", 3, script({key::PgDn}), "AB", 20, FieldExit::PageDown, "AB_", 0},
        {"F10", "AB", 3, script({key::F10}), "AB", 20, FieldExit::F10, "AB_", 0},
        {"F6", "AB", 3, script({key::F6}), "AB", 20, FieldExit::F6, "AB_", 0},
        {"F9 types an at sign and ends", "AB", 4, script({key::Right, key::Right, key::F9}), "AB@",
         22, FieldExit::NextField, "AB@_", 0},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessFrontEnd fe;
        Console con(fe);
        // F9 plays this text as typed keys, an at sign and then Enter, which is why its script has
        // no Enter of its own and still ends with NextField.
        con.softKeyF9 = "@\r";
        textMode(con);
        int cursor = -1;
        for (std::size_t i = 0; i < c.keys.size(); ++i) {
            // Queued ahead of the last key, the check sees the cursor after the editor has handled
            // all the others. If it never ran, cursor would stay at -1, which no case expects.
            if (i + 1 == c.keys.size()) fe.check([&](const Console& seen) { cursor = seen.col; });
            fe.key(c.keys[i]);
        }
        std::string content = c.initial;
        FieldExit exit = editField(con, Settings{}, content, kRow, kCol, c.width);

        EXPECT_EQ(content, c.content);
        EXPECT_EQ(exit, c.exit);
        EXPECT_EQ(cursor, c.cursor);
        std::string shown = c.shown;
        // Columns count from 1 and substr from 0, hence kCol - 1. One column more than shown is
        // compared, so 7__ is matched against columns 20 to 23 and a character printed past the
        // text is noticed.
        EXPECT_EQ(rowText(con, kRow).substr(kCol - 1, shown.size() + 1), shown + " ");
        EXPECT_EQ(rowText(con, kRow).substr(0, kCol - 1), std::string(kCol - 1, ' '));
        // The cursor cell must not stay reversed after the edit, whichever key ended it.
        for (int col = kCol; col < kCol + c.width; ++col)
            EXPECT_EQ(attrAt(con, kRow, col), kData) << "column " << col;
        EXPECT_EQ(fe.beeps(), c.beeps);
        EXPECT_TRUE(fe.scriptDone());
        EXPECT_EQ(con.fg, 12);
        EXPECT_EQ(con.bg, 2);
    }
}

TEST(FieldEditor, CursorCellBlinksReversedFirst) {
    HeadlessFrontEnd fe;
    Console con(fe);
    textMode(con);
    std::vector<std::uint8_t> attrs;
    // Only the attribute may change with the blink: the letter under the cursor and the cell to
    // its left stay as they are.
    auto note = [&](const Console& seen) {
        attrs.push_back(static_cast<std::uint8_t>(attrAt(seen, kRow, seen.col)));
        EXPECT_EQ(seen.col, kCol + 1);
        EXPECT_EQ(charAt(seen, kRow, kCol + 1), 'B');
        EXPECT_EQ(attrAt(seen, kRow, kCol), kData);
    };
    // The samples fall about 0.35, 0.60 and 0.85 seconds after Right, one in each of three
    // successive phases. A change to the blink pace may mean choosing these delays again.
    fe.key(key::Right).delay(0.35).check(note).delay(0.25).check(note).delay(0.25).check(note);
    fe.key(key::Enter);
    std::string content = "ABC";
    EXPECT_EQ(editField(con, Settings{}, content, kRow, kCol, 4), FieldExit::NextField);
    EXPECT_EQ(attrs, (std::vector<std::uint8_t>{kReversed, kData, kReversed}));
    EXPECT_EQ(attrAt(con, kRow, kCol + 1), kData);  // shown normally once the key came
}

TEST(FieldEditor, RedrawRestartsTheBlinkAndKeyRestoresTheCell) {
    HeadlessFrontEnd fe;
    Console con(fe);
    textMode(con);
    std::vector<std::uint8_t> attrs;
    auto noteAt = [&](int col) {
        // The returned check runs later, inside editField, so col is copied: a reference to the
        // parameter would dangle once noteAt had returned.
        return [&attrs, col](const Console& seen) {
            attrs.push_back(static_cast<std::uint8_t>(attrAt(seen, kRow, col)));
        };
    };
    // Reversed at the first blink, then a key: the old cell is normal again,
    // and the new cursor cell starts over with the reversed phase.
    fe.delay(0.35).check(noteAt(kCol)).key(key::Right).check(noteAt(kCol));
    // This wait starts at the Right key, so the new cell must be reversed after the same 0.35
    // seconds as the first one was.
    fe.delay(0.35).check(noteAt(kCol + 1)).key(key::Enter);
    std::string content = "AB";
    editField(con, Settings{}, content, kRow, kCol, 3);
    EXPECT_EQ(attrs, (std::vector<std::uint8_t>{kReversed, kData, kReversed}));
}

TEST(FieldEditor, IdleFieldDoesNotSpin) {
    HeadlessFrontEnd fe;
    Console con(fe);
    textMode(con);
    fe.delay(60).key(key::Enter);
    std::string content;
    std::uint64_t before = fe.presents;
    double start = fe.clockSeconds();
    editField(con, Settings{}, content, kRow, kCol, 3);
    // Without this the low count below could just mean that the edit ended early. Fewer than 1000
    // presents in 60 seconds is under 17 a second.
    EXPECT_GE(fe.clockSeconds() - start, 60);
    // Every poll presents the page; a minute of waiting takes a few hundred
    // polls at the blink pace, not tens of thousands.
    EXPECT_LT(fe.presents - before, 1000u);
}

TEST(FieldEditor, DataColoursComeFromSettings) {
    HeadlessFrontEnd fe;
    Console con(fe);
    textMode(con);
    Settings settings;
    settings.dataColours = {14.6f, 1.2f};  // rounded to 15 on 1
    fe.delay(0.35).check([](const Console& seen) {
        EXPECT_EQ(attrAt(seen, kRow, kCol), makeAttr(1, 7));  // 15 mod 8 = 7
    });
    fe.key(key::Enter);
    std::string content = "A";
    editField(con, settings, content, kRow, kCol, 2);
    EXPECT_EQ(attrAt(con, kRow, kCol), makeAttr(15, 1));
    // This column holds only fill, which takes the data colours as the letter does.
    EXPECT_EQ(attrAt(con, kRow, kCol + 1), makeAttr(15, 1));
}

}  // namespace
}  // namespace tarvel
