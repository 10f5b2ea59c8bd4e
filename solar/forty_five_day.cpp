// 45-day-ap-forecast.txt: an Ap block and an F10.7 block of date and value
// pairs, five to a line, ended by the forecasters' line:
//   45-DAY F10.7 CM FLUX FORECAST
//   18Sep22 130 19Sep22 125 20Sep22 125 21Sep22 122 22Sep22 120
//   ...
//   FORECASTER:  TROST / HOUSSEAL
// Only the F10.7 block is read.
#include <string>

#include "solar/bulletin_text.h"
#include "solar/bulletins.h"

namespace tarvel::solar {

namespace {

// 18Sep22
std::optional<Date> dateOfWord(std::string_view word) {
    // The substr calls below need all seven characters: two for the day, three for the month, two
    // for the year.
    if (word.size() != 7) return std::nullopt;
    auto day = wholeNumber(word.substr(0, 2));
    auto month = monthOfName(word.substr(2, 3));
    auto year = wholeNumber(word.substr(5, 2));
    // A minus sign where the day or the year begins is refused here, so -8Sep22 is no date,
    // whatever wholeNumber makes of -8.
    if (!day || !month || !year || word[0] == '-' || word[5] == '-') return std::nullopt;
    // The two digits of the year count from 2000: 22 gives 2022.
    Date date{2000 + *year, *month, *day};
    if (!isRealDate(date)) return std::nullopt;
    return date;
}

}  // namespace

Reading<FortyFiveDayForecast> readFortyFiveDayForecast(std::string_view text) {
    Reading<FortyFiveDayForecast> out;
    BulletinLines lines = bulletinLines(text, "45 Day AP Forecast");
    if (!lines.refusal.empty()) return {std::nullopt, lines.refusal};
    FortyFiveDayForecast forecast{lines.issued, {}};
    std::size_t i = 0;
    while (i < lines.lines.size() && !lines.lines[i].starts_with("45-DAY F10.7 CM FLUX FORECAST")) {
        ++i;
    }
    if (i == lines.lines.size()) {
        out.refusal = "no F10.7 block";
        return out;
    }
    bool ended = false;
    for (++i; i < lines.lines.size(); ++i) {
        std::string_view line = lines.lines[i];
        if (line.starts_with("FORECASTER")) {
            ended = true;
            break;
        }
        auto w = words(line);
        // An even count keeps w[k + 1] below within the line. A line with no words is refused as
        // well, not skipped.
        if (w.empty() || w.size() % 2 != 0)
            return {std::nullopt, lineRefusal(i, "not date and flux pairs")};
        for (std::size_t k = 0; k < w.size(); k += 2) {
            auto date = dateOfWord(w[k]);
            auto flux = wholeNumber(w[k + 1]);
            if (!date)
                return {std::nullopt, lineRefusal(i, "no such date as " + std::string(w[k]))};
            if (!flux || *flux <= 0 || *flux > kHighestFlux) {
                return {std::nullopt,
                        lineRefusal(i, "a flux of " + std::string(w[k + 1]) + " cannot be")};
            }
            // The run of days goes on across line ends: a line ending in 22Sep22 must be followed
            // by 23Sep22, so a gap, a repeat or a step back refuses the whole bulletin. The first
            // date has nothing to be compared with.
            if (!forecast.days.empty() && *date != addDays(forecast.days.back().date, 1)) {
                return {std::nullopt, lineRefusal(i, "not the day after the one before")};
            }
            forecast.days.push_back({*date, *flux});
        }
    }
    // Without the closing line the text may have been cut short, and the days read so far would
    // pass for a full forecast.
    if (!ended) {
        out.refusal = "the F10.7 block has no end (no FORECASTER line)";
        return out;
    }
    if (forecast.days.empty()) {
        out.refusal = "the F10.7 block is empty";
        return out;
    }
    out.bulletin = std::move(forecast);
    return out;
}

}  // namespace tarvel::solar
