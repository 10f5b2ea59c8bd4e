// wwv.txt, the geophysical alert message, in sentences:
//   Solar-terrestrial indices for 13 March follow.
//   Solar flux 175 and estimated planetary A-index 42.
//   The estimated planetary K-index at 1200 UTC on 14 March was 3.00.
// Its dates give no year: it is the issue's year, or the year before for a
// date that would otherwise lie after the issue.
#include <charconv>
#include <string>

#include "solar/bulletin_text.h"
#include "solar/bulletins.h"

namespace tarvel::solar {

namespace {

// "13 March" of the year that puts it on or before the issue date.
std::optional<Date> dayOfIssueYear(std::string_view day, std::string_view month,
                                   const Date& issue) {
    auto d = wholeNumber(day);
    auto m = monthOfName(month);
    if (!d || !m) return std::nullopt;
    Date date{issue.year, *m, *d};
    if (date > issue) date.year -= 1;
    if (!isRealDate(date)) return std::nullopt;
    return date;
}

std::string_view withoutFullStop(std::string_view word) {
    if (!word.empty() && word.back() == '.') word.remove_suffix(1);
    return word;
}

}  // namespace

Reading<AlertMessage> readAlertMessage(std::string_view text) {
    Reading<AlertMessage> out;
    BulletinLines lines = bulletinLines(text, "Geophysical Alert Message");
    if (!lines.refusal.empty()) return {std::nullopt, lines.refusal};
    AlertMessage alert;
    alert.issued = lines.issued;
    bool haveDate = false, haveFlux = false, haveK = false;
    for (std::string_view line : lines.lines) {
        auto w = words(line);
        if (line.starts_with("Solar-terrestrial indices for ") && w.size() == 6) {
            auto date = dayOfIssueYear(w[3], w[4], alert.issued.date);
            if (!date) return {std::nullopt, "the indices' date is no real date"};
            alert.indicesDate = *date;
            haveDate = true;
        } else if (line.starts_with("Solar flux ") && w.size() == 8) {
            auto flux = wholeNumber(w[2]);
            auto a = wholeNumber(withoutFullStop(w[7]));
            if (!flux || !a) return {std::nullopt, "the flux line gives no numbers"};
            if (*flux <= 0 || *flux > kHighestFlux) {
                return {std::nullopt, "a flux of " + std::to_string(*flux) + " cannot be"};
            }
            if (*a < 0 || *a > 400) {
                return {std::nullopt, "an A index of " + std::to_string(*a) + " cannot be"};
            }
            alert.flux = *flux;
            alert.a = *a;
            haveFlux = true;
        } else if (line.starts_with("The estimated planetary K-index at ") && w.size() == 12) {
            auto hhmm = wholeNumber(w[5]);
            auto date = dayOfIssueYear(w[8], w[9], alert.issued.date);
            std::string_view value = withoutFullStop(w[11]);
            double k = -1;
            auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), k);
            if (!hhmm || w[5].size() != 4 || *hhmm / 100 > 23 || *hhmm % 100 > 59 || !date) {
                return {std::nullopt, "the K index line gives no real time"};
            }
            if (error != std::errc() || end != value.data() + value.size() || !(k >= 0 && k <= 9)) {
                return {std::nullopt, "the K index line gives no K index from 0 to 9"};
            }
            alert.kTime = {*date, *hhmm / 100, *hhmm % 100};
            alert.k = k;
            haveK = true;
        }
    }
    if (!haveDate || !haveFlux || !haveK) {
        out.refusal = !haveDate   ? "no \"Solar-terrestrial indices for\" line"
                      : !haveFlux ? "no \"Solar flux\" line"
                                  : "no \"estimated planetary K-index\" line";
        return out;
    }
    out.bulletin = alert;
    return out;
}

}  // namespace tarvel::solar
