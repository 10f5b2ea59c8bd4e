// The four public text bulletins of the US space weather prediction center
// (NOAA SWPC) that give the solar flux and the geomagnetic indices, read from
// their bytes. Each value keeps its date, and each bulletin its issue time
// (its ":Issued:" line). A text that does not read as its kind is refused
// with the reason, in words that follow the file's name in a message.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "solar/solar_date.h"

namespace tarvel::solar {

// No bulletin is anywhere near this long; a longer text is not one.
inline constexpr std::size_t kLargestBulletin = 1024 * 1024;
// No 10.7 cm flux the bulletins give is above this.
inline constexpr int kHighestFlux = 999;

// daily-solar-indices.txt: the observed 10.7 cm flux of each of the last 30
// days, oldest first; a day the file marks missing (-1 or -999) has no flux.
struct ObservedDay {
    Date date;
    std::optional<int> flux;
};
struct DailyIndices {
    IssueTime issued;
    std::vector<ObservedDay> days;
};

// 27-day-outlook.txt: each day's forecast flux, planetary A index and largest
// Kp index, from the issue date on.
struct OutlookDay {
    Date date;
    int flux = 0;
    int a = 0;
    int kp = 0;
};
struct Outlook {
    IssueTime issued;
    std::vector<OutlookDay> days;
};

// 45-day-ap-forecast.txt: the F10.7 block, one forecast flux a day.
struct ForecastDay {
    Date date;
    int flux = 0;
};
struct FortyFiveDayForecast {
    IssueTime issued;
    std::vector<ForecastDay> days;
};

// wwv.txt, the geophysical alert message: the flux and the estimated
// planetary A index of one day, and the latest estimated planetary K index
// with its time.
struct AlertMessage {
    IssueTime issued;
    Date indicesDate;
    int flux = 0;
    int a = 0;
    double k = 0;
    IssueTime kTime;
};

// A reader's answer: the bulletin, or why the text is not one.
template <typename Bulletin>
struct Reading {
    std::optional<Bulletin> bulletin;
    std::string refusal;
};

Reading<DailyIndices> readDailyIndices(std::string_view text);
Reading<Outlook> readOutlook(std::string_view text);
Reading<FortyFiveDayForecast> readFortyFiveDayForecast(std::string_view text);
Reading<AlertMessage> readAlertMessage(std::string_view text);

}  // namespace tarvel::solar
