// 27-day-outlook.txt: after the comment lines, one row a day:
//   2025 Jan 06     172          22          5
// the date, the forecast 10.7 cm flux, the planetary A index and the largest
// Kp index.
#include <string>

#include "solar/bulletin_text.h"
#include "solar/bulletins.h"

namespace tarvel::solar {

Reading<Outlook> readOutlook(std::string_view text) {
    Reading<Outlook> out;
    BulletinLines lines = bulletinLines(text, "27-day Space Weather Outlook Table");
    if (!lines.refusal.empty()) return {std::nullopt, lines.refusal};
    Outlook outlook{lines.issued, {}};
    for (std::size_t i = 0; i < lines.lines.size(); ++i) {
        std::string_view line = lines.lines[i];
        // Note lines are passed over, but i still counts them, so a refusal gives the place among
        // all the lines.
        if (isNoteLine(line)) continue;
        auto w = words(line);
        if (w.size() != 6) return {std::nullopt, lineRefusal(i, "not a day's row")};
        auto year = wholeNumber(w[0]);
        auto month = monthOfName(w[1]);
        auto day = wholeNumber(w[2]);
        auto flux = wholeNumber(w[3]);
        auto a = wholeNumber(w[4]);
        auto kp = wholeNumber(w[5]);
        // The month must be exactly three characters, whatever longer forms monthOfName may take.
        if (!year || !month || w[1].size() != 3 || !day || !flux || !a || !kp) {
            return {std::nullopt, lineRefusal(i, "not a day's row")};
        }
        OutlookDay row{{*year, *month, *day}, *flux, *a, *kp};
        // The date is tested before it is compared or stored, so addDays only ever starts from a
        // real date.
        if (!isRealDate(row.date)) return {std::nullopt, lineRefusal(i, "no such date")};
        // Rows must follow day by day: after 2025 Jan 31 only 2025 Feb 01 will do. A missing or
        // repeated day refuses the whole table, while the first row may have any real date.
        if (!outlook.days.empty() && row.date != addDays(outlook.days.back().date, 1)) {
            return {std::nullopt, lineRefusal(i, "not the day after the row before")};
        }
        if (row.flux <= 0 || row.flux > kHighestFlux) {
            return {std::nullopt,
                    lineRefusal(i, "a flux of " + std::to_string(row.flux) + " cannot be")};
        }
        // One value out of range refuses the whole table, not just its row, so a caller never gets
        // an outlook with holes.
        if (row.a < 0 || row.a > 400) {
            return {std::nullopt,
                    lineRefusal(i, "an A index of " + std::to_string(row.a) + " cannot be")};
        }
        if (row.kp < 0 || row.kp > 9) {
            return {std::nullopt,
                    lineRefusal(i, "a Kp index of " + std::to_string(row.kp) + " cannot be")};
        }
        outlook.days.push_back(row);
    }
    // A table of nothing but notes passes the loop without a refusal and has to be caught here.
    if (outlook.days.empty()) {
        out.refusal = "no day's row";
        return out;
    }
    out.bulletin = std::move(outlook);
    return out;
}

}  // namespace tarvel::solar
