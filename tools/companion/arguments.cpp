// The companion tools' command-line parser and option value readers.
#include "tools/companion/arguments.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "model/conversions.h"
#include "tools/companion/tool_errors.h"

namespace tarvel::tools {
namespace {

std::string quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

[[noreturn]] void badValue(std::string_view option, std::string_view text, std::string_view why) {
    throw UsageError{std::string(option) + ": " + quoted(text) + " " + std::string(why)};
}

std::string trimmed(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    return std::string(text.substr(b, e - b));
}

// The whole text as a finite number, or nullopt.
std::optional<float> parseNumber(std::string_view raw) {
    std::string text = trimmed(raw);
    if (text.empty()) return std::nullopt;
    const char* first = text.data();
    const char* last = first + text.size();
    if (*first == '+') ++first;
    float value = 0;
    auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc{} || end != last || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string rangeText(double min, double max) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "(%g to %g)", min, max);
    return buffer;
}

std::vector<std::string> splitAt(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = text.find(separator, start);
        parts.emplace_back(text.substr(start, at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return parts;
}

}  // namespace

std::optional<std::string> ParsedArgs::value(std::string_view name) const {
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

ParsedArgs parseArguments(std::span<const std::string> args, std::span<const OptionSpec> specs) {
    ParsedArgs parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.size() < 2 || arg[0] != '-') {
            parsed.positional.push_back(arg);
            continue;
        }
        std::string name = arg;
        std::optional<std::string> inlineValue;
        if (std::size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
        }
        const OptionSpec* option = nullptr;
        for (const OptionSpec& s : specs)
            if (s.name == name || (!s.alias.empty() && s.alias == name)) option = &s;
        if (option == nullptr) throw UsageError{"unknown option " + quoted(name)};
        std::string key(option->name);
        if (parsed.has(key)) throw UsageError{name + " given more than once"};
        if (!option->takesValue) {
            if (inlineValue) throw UsageError{name + " takes no value"};
            parsed.values[key] = "";
        } else if (inlineValue) {
            parsed.values[key] = *inlineValue;
        } else {
            if (i + 1 >= args.size()) throw UsageError{name + " needs a value"};
            parsed.values[key] = args[++i];
        }
    }
    return parsed;
}

float numberValue(std::string_view option, std::string_view text, float min, float max) {
    std::optional<float> value = parseNumber(text);
    if (!value) badValue(option, text, "is not a number");
    if (*value < min || *value > max)
        badValue(option, text, "is out of range " + rangeText(min, max));
    return *value;
}

int wholeValue(std::string_view option, std::string_view text, int min, int max) {
    std::optional<float> value = parseNumber(text);
    if (!value || *value != std::floor(*value)) badValue(option, text, "is not a whole number");
    if (*value < static_cast<float>(min) || *value > static_cast<float>(max))
        badValue(option, text, "is out of range " + rangeText(min, max));
    return static_cast<int>(*value);
}

LatLon latLonValue(std::string_view option, std::string_view text) {
    std::vector<std::string> parts = splitAt(text, ',');
    if (parts.size() != 2) badValue(option, text, "is not LATITUDE,LONGITUDE");
    std::optional<float> lat = parseNumber(parts[0]);
    std::optional<float> lon = parseNumber(parts[1]);
    if (!lat || !lon) badValue(option, text, "is not LATITUDE,LONGITUDE");
    if (*lat < -90 || *lat > 90) badValue(option, text, "has a latitude outside -90 to 90");
    if (*lon < -180 || *lon > 180) badValue(option, text, "has a longitude outside -180 to 180");
    return {*lat, *lon};
}

CalendarDate dateValue(std::string_view option, std::string_view text) {
    std::vector<std::string> parts = splitAt(text, '/');
    if (parts.size() != 2) badValue(option, text, "is not a date MM/DD");
    std::optional<float> month = parseNumber(parts[0]);
    std::optional<float> day = parseNumber(parts[1]);
    if (!month || !day || *month != std::floor(*month) || *day != std::floor(*day))
        badValue(option, text, "is not a date MM/DD");
    if (*month < 1 || *month > 12) badValue(option, text, "has no month 1 to 12");
    int m = static_cast<int>(*month);
    if (*day < 1 || *day > static_cast<float>(kMonthLengths[static_cast<std::size_t>(m)]))
        badValue(option, text, "has no such day in its month");
    return {m, static_cast<int>(*day)};
}

float clockValue(std::string_view option, std::string_view text) {
    std::string digits;
    std::string t = trimmed(text);
    std::size_t colon = t.find(':');
    if (colon != std::string::npos) {
        if (colon == 0 || colon > 2 || t.size() - colon - 1 != 2)
            badValue(option, text, "is not a time HHMM or HH:MM");
        digits = t.substr(0, colon) + t.substr(colon + 1);
    } else {
        digits = t;
    }
    if (digits.size() < 3 || digits.size() > 4)
        badValue(option, text, "is not a time HHMM or HH:MM");
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            badValue(option, text, "is not a time HHMM or HH:MM");
    int hhmm = std::stoi(digits);
    int hours = hhmm / 100, minutes = hhmm % 100;
    if (minutes > 59 || hours > 24 || (hours == 24 && minutes > 0))
        badValue(option, text, "is not a time of day (0000 to 2400)");
    return static_cast<float>(hhmm);
}

std::string kindValue(std::string_view option, std::string_view text) {
    std::string kind = trimmed(text);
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
        std::optional<float> v = parseNumber(part);
        if (!v) break;
        values.push_back(*v);
    }
    if (parts.size() != count || values.size() != count)
        badValue(option, text, "is not " + std::to_string(count) + " numbers separated by commas");
    return values;
}

}  // namespace tarvel::tools
