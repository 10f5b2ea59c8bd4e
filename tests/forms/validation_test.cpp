// The checks of dates, times and names, number texts and the clock texts.
#include "forms/validation.h"

#include <gtest/gtest.h>

#include "forms/field_editor.h"

namespace tarvel {
namespace {

// Runs tables of texts and values through the checks and conversions that stand behind the form
// fields. No console takes part. The clock conversions are tested both ways, and the last test
// feeds its text back into the time check, because an hour without a proper clock text must come
// out as something that check refuses.
TEST(Validation, Dates) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"7/4", true},   {"07-04", true},  {"12/31", true},  {"2/31", true},  {"1/1", true},
        {"7/4/5", true}, {"7-4-", true},   {"13/01", false}, {"0/5", false},  {"7/0", false},
        {"7/32", false}, {"7-4/5", false}, {"0704", false},  {"7/", false},   {"7A/4", false},
        {"", false},     {"/4", false},    {"7--4", false},  {"7 /4", false}, {"7.5/4", false},
    };
    // The day may be 1 to 31 in any month, so 2/31 passes. A third part needs the same separator
    // as the first, so 7/4/5 passes and 7-4/5 does not.
    for (const auto& c : cases) EXPECT_EQ(isValidDate(c.text), c.valid) << '"' << c.text << '"';
}

// Hours and minutes are judged apart, 00 to 24 and 00 to 59, from exactly four digits, so 2459
// passes although it lies after 2400.
TEST(Validation, Times) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"0000", true},  {"1730", true},   {"2400", true},  {"2459", true},  {"0959", true},
        {"930", false},  {"2500", false},  {"1260", false}, {"12:3", false}, {"", false},
        {"01.6", false}, {"17300", false}, {" 930", false}, {"-100", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isValidTime(c.text), c.valid) << '"' << c.text << '"';
}

TEST(Validation, MapNames) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"A", true}, {"ABCDEFGH", true},   {"MY_MAP", true},  {"MAP1", true},
        {"_", true}, {"ABCDEFGHI", false}, {"MY.MAP", false}, {"MAP-1", false},
        {"", false}, {"map", false},       {"MY MAP", false},
    };
    // One to eight capitals, digits or underscores pass; lower case is refused, not converted.
    for (const auto& c : cases) EXPECT_EQ(isValidMapName(c.text), c.valid) << '"' << c.text << '"';
}

TEST(Validation, NumberTexts) {
    const struct {
        float value;
        // The fewest decimals to show, not a limit: 14 with 1 gives 14.0, but 9.001 with 1 keeps
        // all three.
        int decimals;
        const char* text;
    } cases[] = {
        {150, 0, "150"}, {14, 1, "14.0"},      {7.25f, 1, "7.25"},
        {-5, 1, "-5.0"}, {0.5f, 1, ".5"},      {0, 0, "0"},
        {0, 2, "0.00"},  {-71.1f, 0, "-71.1"}, {9.001f, 1, "9.001"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numberText(c.value, c.decimals), c.text) << c.value << " " << c.decimals;
}

TEST(Validation, ClockTextToHours) {
    const struct {
        const char* text;
        float hours;
    } cases[] = {
        {"0000", 0}, {"1730", 17.5f}, {"0500", 5}, {"0130", 1.5f}, {"2400", 24}, {"2430", 0.5f},
    };
    // 2400 stays 24, but 2430 wraps round to 0.5.
    for (const auto& c : cases) EXPECT_FLOAT_EQ(clockTextToHours(c.text), c.hours) << c.text;
}

TEST(Validation, HoursToClockText) {
    const struct {
        float hours;
        const char* text;
        // 0.51 of an hour is 30.6 minutes, so 1.51 gives 01.6, four characters that the time check
        // refuses for the point.
        bool validTime;
    } cases[] = {
        {0, "0000", true},
        {5, "0500", true},
        {1.5f, "0130", true},
        {24, "2400", true},
        {17.5f, "1730", true},
        {23.75f, "2345", true},
        {1.51f, "01.6", false},
        // No clock text above 24 whole hours (or below 0): the number stays as
        // typed, so the time check rejects it.
        {25, "25", false},
        {130, "130", false},
        {124, "124", false},
        {-5, "-5", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hoursToClockText(c.hours), c.text) << c.hours;
        EXPECT_EQ(isValidTime(hoursToClockText(c.hours)), c.validTime) << c.hours;
    }
}

}  // namespace
}  // namespace tarvel
