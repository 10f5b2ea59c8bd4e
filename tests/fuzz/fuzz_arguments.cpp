// The companion tools' command-line parsing and value readers on any words
// (the input split at NUL bytes): they give a result or a usage error.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/companion/arguments.h"
#include "tools/companion/band_openings.h"
#include "tools/companion/tool_errors.h"

namespace {

using namespace tarvel::tools;

// Cuts the fuzz input into words, parses them against these options and then hands every word that
// came out as a positional or a value to each reader, whichever option it belonged to. A
// UsageError is an accepted outcome; another exception escapes and ends the run, and a result
// outside its promised range traps.
constexpr OptionSpec kSpecs[] = {
    {"--settings", true}, {"--from", true},  {"--to", true, {}, true}, {"--date", true},
    {"--time", true},     {"--flux", true},  {"--kind", true},         {"--cutoffs", true},
    {"--step", true},     {"--until", true}, {"--json", false},        {"-o", true, "--output"},
    {"--mode", true},     {"--scale", true}, {"--delay", true},        {"--help", false},
};

template <typename F>
void tryReader(F read) {
    try {
        read();
    } catch (const UsageError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Starting with one word means that empty input still gives a single empty word.
    std::vector<std::string> words(1);
    // The loop ends as soon as word 64 is opened, so that word stays empty and the remaining bytes
    // are ignored.
    for (std::size_t i = 0; i < size && words.size() < 64; ++i) {
        if (data[i] == 0)
            words.emplace_back();
        else
            words.back() += static_cast<char>(data[i]);
    }
    ParsedArgs parsed;
    try {
        parsed = parseArguments(words, kSpecs);
    } catch (const UsageError&) {
        return 0;
    }
    std::vector<std::string> texts = parsed.positional;
    for (const auto& [name, value] : parsed.values) texts.push_back(value);
    for (const auto& [name, more] : parsed.repeats) {
        // values holds one value for a name and repeats the others: an option given three times
        // has two entries in repeats and three in allValues.
        if (parsed.allValues(name).size() != more.size() + 1) __builtin_trap();
        texts.insert(texts.end(), more.begin(), more.end());
    }
    for (const std::string& t : texts) {
        tryReader([&] { numberValue("--flux", t, -1000, 1000); });
        tryReader([&] { wholeValue("--scale", t, 1, 16); });
        tryReader([&] { latLonValue("--to", t); });
        tryReader([&] {
            CalendarDate d = dateValue("--date", t);
            if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31) __builtin_trap();
        });
        tryReader([&] {
            float hhmm = clockValue("--time", t);
            // Written as a negated range so that NaN, which fails every comparison, traps too.
            if (!(hhmm >= 0 && hhmm <= 2400)) __builtin_trap();
        });
        tryReader([&] { kindValue("--kind", t); });
        tryReader([&] {
            if (numberListValue("--cutoffs", t, 3).size() != 3) __builtin_trap();
        });
        tryReader([&] {
            for (float mhz : bandListValue("--bands", t))
                if (!(mhz >= 0.1f && mhz <= 80)) __builtin_trap();
        });
    }
    return 0;
}
