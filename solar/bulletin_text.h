// What every bulletin's text shares: its size, its lines, its ":Product:" and
// ":Issued:" lines, and whole numbers written in it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "solar/solar_date.h"

namespace tarvel::solar {

struct BulletinLines {
    std::vector<std::string_view> lines;  // without their line ends or trailing blanks
    IssueTime issued;
    std::string refusal;  // empty when the text passed the common checks
};

// Splits a text into lines after checking what any bulletin must be: not over
// kLargestBulletin, not empty, plain text (no HTML page, no control bytes),
// ending with a line end, with a ":Product:" line that names `product` and an
// ":Issued:" line, written "2025 Jan 06 0242 UTC" or, in the daily indices,
// "0825 UT 26 Oct 2010".
BulletinLines bulletinLines(std::string_view text, std::string_view product);

// Empty when the text could be a file of its kind: not over `largest` (else
// `tooLong`), not empty, not an HTML page, no control bytes; else the reason.
std::string textRefusal(std::string_view text, std::size_t largest, std::string_view tooLong,
                        std::string_view kind);
// The text split at its line ends, each line without trailing blanks.
std::vector<std::string_view> textLines(std::string_view text);

// Lines that hold no data: empty, comments ("#") and headers (":").
bool isNoteLine(std::string_view line);

// The line's blank-separated words.
std::vector<std::string_view> words(std::string_view line);
// A whole number written in full (an optional minus and digits only).
std::optional<int> wholeNumber(std::string_view word);

}  // namespace tarvel::solar

namespace tarvel::solar {

// "line N: what", N counted from 1.
std::string lineRefusal(std::size_t index, std::string_view what);

}  // namespace tarvel::solar
