// daily-solar-indices.txt: after the comment lines, one row a day:
//   2010 09 26   84     57      590      1    -999      *   2  0  0  1  0  0  0
// the date, then the observed 10.7 cm flux (-1 or -999 when missing) and the
// day's other indices, which are not read here.
#include <string>

#include "solar/bulletin_text.h"
#include "solar/bulletins.h"

namespace tarvel::solar {

// Rows are taken in file order, and the first bad one refuses the whole bulletin, so a caller
// never gets part of the days.
Reading<DailyIndices> readDailyIndices(std::string_view text) {
    Reading<DailyIndices> out;
    BulletinLines lines = bulletinLines(text, "Daily Solar Data");
    if (!lines.refusal.empty()) return {std::nullopt, lines.refusal};
    DailyIndices indices{lines.issued, {}};
    for (std::size_t i = 0; i < lines.lines.size(); ++i) {
        std::string_view line = lines.lines[i];
        if (isNoteLine(line)) continue;
        auto w = words(line);
        // Only the first four words are used; further columns may be there or not.
        if (w.size() < 4) return {std::nullopt, lineRefusal(i, "not a day's row")};
        auto year = wholeNumber(w[0]);
        auto month = wholeNumber(w[1]);
        auto day = wholeNumber(w[2]);
        auto flux = wholeNumber(w[3]);
        if (!year || !month || !day || w[1].size() != 2 || w[2].size() != 2 || !flux) {
            return {std::nullopt, lineRefusal(i, "not a day's row")};
        }
        Date date{*year, *month, *day};
        if (!isRealDate(date)) return {std::nullopt, lineRefusal(i, "no such date")};
        // Equal dates are refused too, so the days kept are strictly rising with no duplicates.
        // Gaps between days are allowed.
        if (!indices.days.empty() && date <= indices.days.back().date) {
            return {std::nullopt, lineRefusal(i, "dates out of order")};
        }
        if (date > lines.issued.date) {
            return {std::nullopt, lineRefusal(i, "a day after the issue date")};
        }
        // A missing day still gets its entry, with the date and no flux. For example, 84 is stored
        // as 84 and -999 leaves the flux empty, while 0 or -2 refuses the bulletin.
        ObservedDay observed{date, std::nullopt};
        if (*flux != -1 && *flux != -999) {
            if (*flux <= 0 || *flux > kHighestFlux) {
                return {std::nullopt,
                        lineRefusal(i, "a flux of " + std::to_string(*flux) + " cannot be")};
            }
            observed.flux = *flux;
        }
        indices.days.push_back(observed);
    }
    // Reached when the text passed the common checks but held note lines only.
    if (indices.days.empty()) {
        out.refusal = "no day's row";
        return out;
    }
    out.bulletin = std::move(indices);
    return out;
}

}  // namespace tarvel::solar
