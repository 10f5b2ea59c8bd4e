// Numbers as text: the number text form (a blank or "-", at most 7 significant
// digits for single precision and 16 for double, no trailing zeros, no zero
// before the point), reading a number from text, and masked output.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvel {

std::string singleText(float value);   // " 42.5", "-5", " .5"
std::string doubleText(double value);  // " 9.00100040435791"

// Leading blanks skipped; optional sign, digits with at most one point and an
// optional exponent; the first other character ends the number; no number is 0.
double readNumber(std::string_view text);

struct MaskValue;
// The text masked output prints for `mask` and `values` ("#" digit positions,
// "." the point, "\...\" a text field, everything else as it stands).
std::string maskedText(std::string_view mask, const std::vector<MaskValue>& values);

}  // namespace tarvel
