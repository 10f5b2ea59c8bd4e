// A small command-line parser for the companion tools: a command word, then
// options "--name value", "--name=value" or bare flags, checked against the
// options the command accepts; and readers of option values that name the
// option in their error.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarvel::tools {

struct OptionSpec {
    std::string_view name;  // "--flux", "-o"
    bool takesValue;
    std::string_view alias = {};  // another spelling ("--output" for "-o")
    bool repeatable = false;      // may be given more than once ("--to A --to B")
};

struct ParsedArgs {
    std::vector<std::string> positional;
    std::map<std::string, std::string, std::less<>> values;  // flags map to ""
    bool has(std::string_view name) const { return values.find(name) != values.end(); }
    std::optional<std::string> value(std::string_view name) const;
    // Every value of a repeatable option, in the order given.
    std::map<std::string, std::vector<std::string>, std::less<>> repeats;
    std::vector<std::string> allValues(std::string_view name) const;
};

// Raises UsageError for an unknown option, a missing value or a repeat.
ParsedArgs parseArguments(std::span<const std::string> args, std::span<const OptionSpec> specs);

// Raises UsageError "OPTION: 'TEXT' WHY".
[[noreturn]] void badValue(std::string_view option, std::string_view text, std::string_view why);

// The text without blanks around it; the whole text as a finite number, or nullopt.
std::string trimmedText(std::string_view text);
std::optional<float> numberText(std::string_view text);

// Value readers; each raises UsageError naming `option` and the text.
float numberValue(std::string_view option, std::string_view text, float min, float max);
int wholeValue(std::string_view option, std::string_view text, int min, int max);

struct LatLon {
    float latitude;   // degrees, north positive
    float longitude;  // degrees, west positive
};
// Any position form of positions.h.
LatLon latLonValue(std::string_view option, std::string_view text);

struct CalendarDate {
    int month;
    int day;
    int year = 0;  // 0: not given, the current year's
};
// MM/DD, or YYYY-MM-DD (1900 to 2100; 29 February only in a leap year).
CalendarDate dateValue(std::string_view option, std::string_view text);
// HHMM or HH:MM, 0000 to 2400; gives the HHMM number (1330 for "13:30").
float clockValue(std::string_view option, std::string_view text);
// "HPF", "MUF" or "FOT", any case; gives the capitals.
std::string kindValue(std::string_view option, std::string_view text);
// Three numbers separated by commas.
std::vector<float> numberListValue(std::string_view option, std::string_view text,
                                   std::size_t count);
// Three cutoff frequencies, 0 to 99 MHz, each above the one before.
std::array<float, 3> cutoffsValue(std::string_view option, std::string_view text);

}  // namespace tarvel::tools
