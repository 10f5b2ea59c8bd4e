// The companion tools' command-line parser and option value readers.
#include "tools/companion/arguments.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "model/conversions.h"
#include "tools/companion/current_time.h"
#include "tools/companion/tool_errors.h"

namespace tarvel::tools {
namespace {

// Puts single quotes around text for messages, without escaping quotes already inside it.
std::string quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// The %g form drops trailing zeros, so limits 0 and 99 read "(0 to 99)". Two such numbers fit well
// within the 64 bytes.
std::string rangeText(double min, double max) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "(%g to %g)", min, max);
    return buffer;
}

// Gives one part more than there are separators, empty ones included: "1,,3" gives three parts and
// an empty text gives one empty part. Callers rely on this to refuse a wrong count.
std::vector<std::string> splitAt(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = text.find(separator, start);
        // On the last part `at` is npos, so the length is huge and substr cuts it at the end of
        // the text.
        parts.emplace_back(text.substr(start, at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return parts;
}

}  // namespace

// As this never returns, the readers below can use an optional's value straight after the test
// that calls it.
void badValue(std::string_view option, std::string_view text, std::string_view why) {
    throw UsageError{std::string(option) + ": " + quoted(text) + " " + std::string(why)};
}

std::string trimmedText(std::string_view text) {
    // The text kept is [b, e). The cast in both loops matters: isspace is undefined for a negative
    // char. The second loop stops at b, so a text of blanks gives an empty string.
    std::size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    return std::string(text.substr(b, e - b));
}

std::optional<float> numberText(std::string_view raw) {
    std::string text = trimmedText(raw);
    if (text.empty()) return std::nullopt;
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars takes a minus sign but not a leading plus, so the plus is stepped over here.
    if (*first == '+') ++first;
    float value = 0;
    auto [end, ec] = std::from_chars(first, last, value);
    // `end != last` refuses trailing text such as "12abc". from_chars also reads "inf" and "nan",
    // which isfinite turns away, so range checks on the result need not think of NaN.
    if (ec != std::errc{} || end != last || !std::isfinite(value)) return std::nullopt;
    return value;
}

// A flag that was given yields an empty string, and nullopt means the option was absent. The name
// must be the spec's own, since aliases are not stored.
std::optional<std::string> ParsedArgs::value(std::string_view name) const {
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

// The first value lives in `values` and later ones in `repeats`, so putting the first in front
// restores the order of the command line.
std::vector<std::string> ParsedArgs::allValues(std::string_view name) const {
    auto it = repeats.find(name);
    std::vector<std::string> all;
    if (auto first = value(name)) all.push_back(*first);
    if (it != repeats.end()) all.insert(all.end(), it->second.begin(), it->second.end());
    return all;
}

// Each argument is either positional or an option looked up in `specs`. Results are stored under
// the spec's name, whatever spelling was typed, so has() and value() need no knowledge of aliases.
// Values are kept as raw text; the readers below check them later.
ParsedArgs parseArguments(std::span<const std::string> args, std::span<const OptionSpec> specs) {
    ParsedArgs parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" and an empty argument count as positional. Anything longer that starts with a
        // hyphen must be a known option, unless an option before it has taken it as its value.
        if (arg.size() < 2 || arg[0] != '-') {
            parsed.positional.push_back(arg);
            continue;
        }
        std::string name = arg;
        std::optional<std::string> inlineValue;
        // The "=" form belongs to double-hyphen options; "-o=x" is looked up whole. "--name="
        // gives an inline value that is empty yet present, which still counts as a value.
        if (std::size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
        }
        const OptionSpec* option = nullptr;
        for (const OptionSpec& s : specs)
            if (s.name == name || (!s.alias.empty() && s.alias == name)) option = &s;
        if (option == nullptr) throw UsageError{"unknown option " + quoted(name)};
        // With "--output" as alias of "-o", both give the key "-o", so using one after the other
        // is caught as a repeat.
        std::string key(option->name);
        // The first use of a repeatable option takes the ordinary path below; from the second on,
        // values are appended here.
        if (option->repeatable && parsed.has(key)) {
            if (!inlineValue && i + 1 >= args.size()) throw UsageError{name + " needs a value"};
            parsed.repeats[key].push_back(inlineValue ? *inlineValue : args[++i]);
            continue;
        }
        if (parsed.has(key)) throw UsageError{name + " given more than once"};
        if (!option->takesValue) {
            if (inlineValue) throw UsageError{name + " takes no value"};
            parsed.values[key] = "";
        } else if (inlineValue) {
            parsed.values[key] = *inlineValue;
        } else {
            if (i + 1 >= args.size()) throw UsageError{name + " needs a value"};
            // Advancing i consumes the value, so it is not parsed as an argument itself. It is
            // taken as it stands, which lets a negative number such as "-5" follow its option.
            parsed.values[key] = args[++i];
        }
    }
    return parsed;
}

// Both limits are allowed values.
float numberValue(std::string_view option, std::string_view text, float min, float max) {
    std::optional<float> value = numberText(text);
    if (!value) badValue(option, text, "is not a number");
    if (*value < min || *value > max)
        badValue(option, text, "is out of range " + rangeText(min, max));
    return *value;
}

// Judges the number and not its spelling, so "3.0" and "1e2" pass as 3 and 100.
int wholeValue(std::string_view option, std::string_view text, int min, int max) {
    std::optional<float> value = numberText(text);
    if (!value || *value != std::floor(*value)) badValue(option, text, "is not a whole number");
    // Must come before the cast below, since converting a float too large for int is undefined.
    if (*value < static_cast<float>(min) || *value > static_cast<float>(max))
        badValue(option, text, "is out of range " + rangeText(min, max));
    return static_cast<int>(*value);
}

namespace {

// YYYY-MM-DD with four, two and two digits, or nullopt when `text` has no hyphen.
std::optional<CalendarDate> isoDate(std::string_view option, std::string_view text) {
    // Any hyphen commits the text to this form: from here a mistake raises an error, while nullopt
    // sends dateValue on to MM/DD.
    const std::string t = trimmedText(text);
    if (t.find('-') == std::string::npos) return std::nullopt;
    // The length is tested first so that t[4] and t[7] exist.
    bool digits = t.size() == 10 && t[4] == '-' && t[7] == '-';
    for (std::size_t i = 0; digits && i < t.size(); ++i)
        if (i != 4 && i != 7) digits = std::isdigit(static_cast<unsigned char>(t[i])) != 0;
    if (!digits) badValue(option, text, "is not a date MM/DD or YYYY-MM-DD");
    // Ten characters with digits in place mean stoi cannot throw. "2024-02-29" gives month 2, day
    // 29, year 2024; month and day are still unchecked and are left to dateValue.
    CalendarDate d{std::stoi(t.substr(5, 2)), std::stoi(t.substr(8, 2)), std::stoi(t.substr(0, 4))};
    if (d.year < 1900 || d.year > 2100) badValue(option, text, "has no year 1900 to 2100");
    return d;
}

}  // namespace

CalendarDate dateValue(std::string_view option, std::string_view text) {
    CalendarDate d{};
    if (std::optional<CalendarDate> iso = isoDate(option, text)) {
        d = *iso;
    } else {
        std::vector<std::string> parts = splitAt(text, '/');
        // "3/5/24" splits into three parts and is refused here.
        if (parts.size() != 2) badValue(option, text, "is not a date MM/DD or YYYY-MM-DD");
        std::optional<float> month = numberText(parts[0]);
        std::optional<float> day = numberText(parts[1]);
        if (!month || !day || *month != std::floor(*month) || *day != std::floor(*day))
            badValue(option, text, "is not a date MM/DD or YYYY-MM-DD");
        // Month and day are bounded while still floats, so the casts below stay defined for input
        // such as "1e30/1".
        if (*month < 1 || *month > 12) badValue(option, text, "has no month 1 to 12");
        if (*day < 1 || *day > 31) badValue(option, text, "has no such day in its month");
        d = {static_cast<int>(*month), static_cast<int>(*day)};
    }
    // For the hyphenated form this is the first month check, and it has to precede the use of the
    // month as an index.
    if (d.month < 1 || d.month > 12) badValue(option, text, "has no month 1 to 12");
    if (d.day < 1 || d.day > kMonthLengths[static_cast<std::size_t>(d.month)])
        badValue(option, text, "has no such day in its month");
    // Year 0 means none was given, so the leap year test is skipped and 02/29 rests on the month
    // table alone.
    if (d.year != 0 && d.month == 2 && d.day == 29 && !leapYear(d.year))
        badValue(option, text, "is not a day: " + std::to_string(d.year) + " has no 29 February");
    return d;
}

float clockValue(std::string_view option, std::string_view text) {
    std::string digits;
    std::string t = trimmedText(text);
    std::size_t colon = t.find(':');
    if (colon != std::string::npos) {
        // One or two characters before the colon and exactly two after: "9:05" passes, "9:5" does
        // not.
        if (colon == 0 || colon > 2 || t.size() - colon - 1 != 2)
            badValue(option, text, "is not a time HHMM or HH:MM");
        // "9:05" becomes "905". A second colon would survive into `digits` and fail the digit test
        // below.
        digits = t.substr(0, colon) + t.substr(colon + 1);
    } else {
        digits = t;
    }
    if (digits.size() < 3 || digits.size() > 4)
        badValue(option, text, "is not a time HHMM or HH:MM");
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            badValue(option, text, "is not a time HHMM or HH:MM");
    // Read in base ten, so "0905" and "905" both give 905, split into 9 hours and 5 minutes.
    int hhmm = std::stoi(digits);
    int hours = hhmm / 100, minutes = hhmm % 100;
    // 2400 is accepted as the end of the day, 2401 is not.
    if (minutes > 59 || hours > 24 || (hours == 24 && minutes > 0))
        badValue(option, text, "is not a time of day (0000 to 2400)");
    return static_cast<float>(hhmm);
}

// Blanks around the word are dropped and case is ignored, so " muf" gives "MUF".
std::string kindValue(std::string_view option, std::string_view text) {
    std::string kind = trimmedText(text);
    for (char& c : kind) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (kind != "HPF" && kind != "MUF" && kind != "FOT")
        badValue(option, text, "is not HPF, MUF or FOT");
    return kind;
}

std::vector<float> numberListValue(std::string_view option, std::string_view text,
                                   std::size_t count) {
    std::vector<std::string> parts = splitAt(text, ',');
    std::vector<float> values;
    for (const std::string& part : parts) {
        std::optional<float> v = numberText(part);
        // Stopping early leaves `values` shorter than `parts`, so the one test below catches a bad
        // number as well as a wrong count.
        if (!v) break;
        values.push_back(*v);
    }
    if (parts.size() != count || values.size() != count)
        badValue(option, text, "is not " + std::to_string(count) + " numbers separated by commas");
    return values;
}

std::array<float, 3> cutoffsValue(std::string_view option, std::string_view text) {
    std::vector<float> v = numberListValue(option, text, 3);
    for (float f : v)
        if (f < 0 || f > 99) badValue(option, text, "has a cutoff outside 0 to 99 MHz");
    // Equal neighbours are refused too: "5,5,7" fails. The indexes are valid because
    // numberListValue returned exactly three values.
    if (!(v[0] < v[1] && v[1] < v[2]))
        badValue(option, text,
                 "does not increase: the 1st, 2nd and 3rd cutoff frequencies must "
                 "increase in frequency");
    return {v[0], v[1], v[2]};
}

}  // namespace tarvel::tools
