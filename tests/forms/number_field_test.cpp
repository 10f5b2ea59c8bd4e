// Number fields: the range message, what is accepted, no way out with a bad number.
#include <gtest/gtest.h>

#include <string>

#include "forms/validation.h"
#include "tests/forms/message_watch.h"

namespace tarvel {
namespace {

using formtest::centred;
using formtest::Fixture;

// Types entries into a number field and follows each through the range check. A refused entry
// brings the message and a new edit, so editNumberField returns only once an entry is accepted,
// and a script has to end with one that is. The fixture keeps the messages, which lets the tests
// count refusals as well as read the text.
constexpr int kRow = 8;
constexpr int kCol = 30;

TEST(NumberField, RangeMessageThenAcceptedValue) {
    Fixture f;
    f.fe.keys("12").key(key::Enter).keys("75").key(key::Enter);
    float value = 150;
    FieldExit exit = editNumberField(f.con, f.settings, value, kRow, kCol, 3, 0, 65, 999);
    EXPECT_EQ(exit, FieldExit::NextField);
    EXPECT_EQ(value, 75);
    ASSERT_EQ(f.fe.messages.size(), 1u);
    // A positive minimum has an extra blank where a negative one has its minus sign.
    EXPECT_EQ(f.fe.messages[0], centred("You must enter a number between  65 and 999"));
    EXPECT_EQ(rowText(f.con, kRow).substr(kCol - 1, 4), "75_ ");
}

TEST(NumberField, NegativeMinimumHasOneBlank) {
    Fixture f;
    f.fe.keys("90").key(key::Enter).keys("-89").key(key::Enter);
    float value = 0;
    editNumberField(f.con, f.settings, value, kRow, kCol, 3, 0, -89, 89);
    EXPECT_EQ(value, -89);
    ASSERT_EQ(f.fe.messages.size(), 1u);
    EXPECT_EQ(f.fe.messages[0], centred("You must enter a number between -89 and 89"));
}

TEST(NumberField, WhatIsAccepted) {
    // A refused entry is followed by the minimum, typed in again.
    const struct {
        const char* typed;  // then Enter
        float minimum, maximum;
        // Both limits count as inside the range. 1E2 is refused although 100 would lie within 0 to
        // 1000, and 1-2 is taken as 1.
        bool accepted;
        float value;
    } cases[] = {
        {"12X", 0, 100, false, 0},   {"1-2", 0, 10, true, 1},    {"1E2", 0, 1000, false, 0},
        {"+7", 0, 10, true, 7},      {".5", 0, 1, true, .5f},    {"65", 65, 999, true, 65},
        {"999", 65, 999, true, 999}, {"64", 65, 999, false, 65}, {"1000", 0, 999, false, 0},
        {"", 0, 10, true, 0},        {"", 1, 10, false, 1},      {"-.5", -1, 0, true, -.5f},
        {"9E9", 0, 10, false, 0},    {".1", .1f, 1, true, .1f},  {"1 2", 0, 10, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Fixture f;
        // Otherwise the field would still hold the starting 3 when Enter came. An empty field
        // counts as 0, so it passes for 0 to 10 but not for 1 to 10.
        if (*c.typed == '\0') f.fe.key(key::Backspace);  // empties the field
        f.fe.keys(c.typed).key(key::Enter);
        if (!c.accepted) f.fe.keys(numberText(c.minimum, 0)).key(key::Enter);
        // Matches no expected value, so a value left unset shows up.
        float value = 3;
        editNumberField(f.con, f.settings, value, kRow, kCol, 5, 0, c.minimum, c.maximum);
        EXPECT_EQ(f.fe.messages.size(), c.accepted ? 0u : 1u);
        EXPECT_FLOAT_EQ(value, c.value);
        EXPECT_TRUE(f.fe.scriptDone());
    }
}

TEST(NumberField, NoKeyLeavesWithABadNumber) {
    for (KeyEvent leave : {key::Esc, key::F10, key::PgUp, key::PgDn, key::Up, key::F6}) {
        SCOPED_TRACE(static_cast<int>(leave.scan));
        Fixture f;
        f.fe.keys("5").key(leave).keys("70").key(key::F10);
        float value = 100;
        FieldExit exit = editNumberField(f.con, f.settings, value, kRow, kCol, 3, 0, 65, 999);
        EXPECT_EQ(f.fe.messages.size(), 1u);
        EXPECT_EQ(exit, FieldExit::F10);
        // When the refused key is F10 as well, only the value and the message count tell the
        // second F10 from the first.
        EXPECT_EQ(value, 70);
    }
}

TEST(NumberField, RejectedTextStaysForTheNextEdit) {
    Fixture f;
    // After the message the field shows 12X again; Right keeps it and
    // Backspace takes the X off.
    f.fe.keys("12X").key(key::Enter).check([](const Console& con) {
        EXPECT_EQ(rowText(con, kRow).substr(kCol - 1, 4), "12X_");
    });
    // End lands on the fill after the X, so Backspace steps back onto the X and cuts it. A
    // character typed first would replace the whole text instead.
    f.fe.key(key::End).key(key::Backspace).key(key::Enter);
    float value = 0;
    editNumberField(f.con, f.settings, value, kRow, kCol, 4, 1, 0, 100);
    EXPECT_EQ(value, 12);
    // Reprinted as its number text: "12.0" over the field.
    EXPECT_EQ(rowText(f.con, kRow).substr(kCol - 1, 5), "12.0 ");
}

}  // namespace
}  // namespace tarvel
