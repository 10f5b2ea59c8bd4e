// Number text form, reading numbers, and masked output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/number_text.h"

namespace tarvel {
namespace {

// Pins the exact text of numbers in both directions and through print masks. Each test walks a
// table and compares the result with a literal, so blanks, signs and rounding all count. The
// tables are the place to add a case before changing a format, because a difference of one blank
// fails.
TEST(NumberText, SingleAndDoubleForms) {
    struct Case {
        float value;
        const char* text;
    };
    // A number that is not negative gets a blank where the minus would stand, and no zero is
    // written before the point: 0.5 gives " .5". Seven digits are kept, so 12345678 turns to the
    // exponent form.
    const Case cases[] = {
        {0.0f, " 0"},           {42.5f, " 42.5"},          {-5.0f, "-5"},
        {0.5f, " .5"},          {-0.5f, "-.5"},            {150.0f, " 150"},
        {7.0f, " 7"},           {1234567.0f, " 1234567"},  {1.0f / 3.0f, " .3333333"},
        {9.001f, " 9.001"},     {0.1f, " .1"},             {-71.1f, "-71.1"},
        {12345678.0f, " 1.234568E+07"}, {2.0f / 3.0f, " .6666667"},
    };
    for (const auto& c : cases) EXPECT_EQ(singleText(c.value), c.text) << c.value;
    // Widening the float keeps its rounding error, which the longer double form then shows.
    EXPECT_EQ(doubleText(static_cast<double>(9.001f)), " 9.00100040435791");
    EXPECT_EQ(doubleText(1.0 / 3.0), " .3333333333333333");
    EXPECT_EQ(doubleText(-2.5), "-2.5");
}

TEST(NumberText, ReadingNumbers) {
    struct Case {
        const char* text;
        double value;
    };
    // Reading stops at the first character that cannot continue the number, so "1-2" gives 1 and
    // "1E" gives 1. Text that does not start with a number gives 0, as does a blank between sign
    // and digit. D marks an exponent just like E.
    const Case cases[] = {
        {"  12", 12},  {"12X", 12},   {"1-2", 1},     {"", 0},       {"abc", 0},
        {"-.5", -0.5}, {"1E3", 1000}, {"1E", 1},      {"+7", 7},     {"1.2.3", 1.2},
        {" - 5", 0},   {"0930", 930}, {" 42.5\r", 42.5}, {"2D2", 200}, {".", 0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(readNumber(c.text), c.value) << c.text;
}

TEST(NumberText, MaskedOutput) {
    struct Case {
        const char* mask;
        std::vector<MaskValue> values;
        const char* text;
    };
    // A number too wide for its field is printed in full after a "%": "###" with 1234 gives
    // "%1234". Values left over start the mask again, so "##" with 1 and 2 gives " 1 2", and
    // output stops at the first field without a value. A result that rounds to zero loses its
    // minus.
    const std::vector<Case> cases = {
        {"###.#######", {static_cast<double>(9.001f)}, "  9.0010004"},
        {"##.# MHz", {7.0}, " 7.0 MHz"},
        {"##.# MHz", {14.5}, "14.5 MHz"},
        {"###%", {100.0 / 741.0}, "  0%"},
        {"###%", {100.0}, "100%"},
        {" ##/## ", {1.0, 8.0}, "  1/ 8 "},
        {" ##/## ", {12.0, 31.0}, " 12/31 "},
        {" Flux=###", {150.4}, " Flux=150"},
        {" Flux=###", {96.6}, " Flux= 97"},
        {"#.#", {0.5}, "0.5"},
        {"#.#", {10.0}, "%10.0"},
        {"###", {1234.0}, "%1234"},
        {"###", {-5.0}, " -5"},
        {"#.###", {0.0}, "0.000"},
        {"###.##", {-0.0}, "  0.00"},
        {"#", {123456789012345.0}, "%123456789012345"},
        {"#", {1e15}, "%1000000000000000"},
        {"#", {1234567890123456789.0}, "%1234567890123460000"},
        {"#.#", {-0.5}, "-.5"},
        {"\\            \\", {"Boston, Massachusetts"}, "Boston, Massac"},
        {"\\  \\", {"AB"}, "AB  "},
        {"## ##", {1.0, 2.0}, " 1  2"},
        {"##", {1.0, 2.0}, " 1 2"},
        {"MHz ##", {}, "MHz "},
        {"\\  \\ = ##", {"AB", 3.0}, "AB   =  3"},
        // Halves round away from zero; the carry can widen the number.
        {"##.#", {14.25}, "14.3"},
        {"##", {2.5}, " 3"},
        {"##", {-2.5}, "-3"},
        {"#.##", {0.125}, "0.13"},
        {"###%", {0.5}, "  1%"},
        {"#.#", {0.96}, "1.0"},
        {"#.#", {9.96}, "%10.0"},
        {"##.#", {9.95}, "10.0"},
        {"#.#", {-0.04}, "0.0"},
        {".##", {0.005}, ".01"},
    };
    for (const auto& c : cases) EXPECT_EQ(maskedText(c.mask, c.values), c.text) << c.mask;
}

}  // namespace
}  // namespace tarvel
