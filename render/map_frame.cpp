// A map frame: the picture's page copied in, the legend and the labels, then
// the frame's cells from the model in one call and their sprites row by row,
// with the progress figure after each row.
#include "render/map_frame.h"

#include <array>
#include <span>
#include <string_view>

#include "model/conversions.h"
#include "model/frame_prediction.h"

namespace tarvel {
namespace {

// "###%" of 100 * count / 741, rounded; written into `out` without allocating.
std::string_view progressFigure(int count, std::array<char, 8>& out) {
    int percent = wholeNumber(100.0 * count / kFrameCells);
    out = {' ', ' ', ' ', '%'};
    for (int i = 2; i >= 0 && (percent > 0 || i == 2); --i, percent /= 10)
        out[static_cast<std::size_t>(i)] = static_cast<char>('0' + percent % 10);
    return {out.data(), 4};
}

void printLabels(Console& con, const Settings& settings, const FrameTime& time) {
    locate(con, 23, 3);
    printMasked(con, "##.# MHz", {settings.cutoff1}, false);
    locate(con, 23, 14);
    printMasked(con, "##.# MHz", {settings.cutoff2}, false);
    locate(con, 23, 25);
    printMasked(con, "##.# MHz", {settings.cutoff3}, false);
    locate(con, 23, 36);
    printText(con, settings.chartKind, true);
    locate(con, 24, 2);
    printMasked(con, "\\            \\", {settings.location}, false);
    MonthDay date = dayNumberToDate(time.dayNumber);
    printMasked(con, " ##/## ", {static_cast<double>(date.month), static_cast<double>(date.day)},
                false);
    printText(con, hoursToHhmmText(time.labelHours + settings.utcOffset), false);
    printText(con, settings.timeZone, false);
    printMasked(con, " Flux=###", {sunspotToFlux(time.sunspot)}, false);
}

void plotLegend(Console& con, const Settings& settings, const BandSprites& sprites) {
    static constexpr std::array<int, 3> kFourColour = {12, 192, 370};
    static constexpr std::array<int, 3> kTwoColour = {6, 89, 177};
    const auto& xs = pictureMode(settings) == 2 ? kTwoColour : kFourColour;
    plotCell(con, settings, sprites, xs[0], 179, settings.cutoff1 + 0.1f);
    plotCell(con, settings, sprites, xs[1], 179, settings.cutoff2 + 0.1f);
    plotCell(con, settings, sprites, xs[2], 179, settings.cutoff3 + 0.1f);
}

// The counted loop of one range: the value is tested before every pass and the
// step added (in single precision) after it. A step that does not move the
// value ends the loop after its pass instead of running for ever.
struct Counted {
    float value, end, step;
    bool more() const { return value <= end; }
    bool advance() {
        float next = value + step;
        if (!(next > value)) return false;
        value = next;
        return true;
    }
};

}  // namespace

int pictureMode(const Settings& settings) {
    return settings.displayMode == 2 ? 2 : 1;
}

bool isSingleMap(const MapRun& run) {
    return fluxToSunspot(run.fluxFrom) == fluxToSunspot(run.fluxTo) &&
           dateToDayNumber(run.monthFrom, run.dayFrom) == dateToDayNumber(run.monthTo, run.dayTo) &&
           run.hourFrom == run.hourTo;
}

void forEachFrame(const Settings& settings, const MapRun& run,
                  const std::function<bool(const FrameTime&)>& visit) {
    const float sunspotFrom = fluxToSunspot(run.fluxFrom);
    const float sunspotTo = fluxToSunspot(run.fluxTo);
    float sunspotStep = 1;
    if (run.fluxFrom != run.fluxTo) {
        float perFlux = (sunspotTo - sunspotFrom) / (run.fluxTo - run.fluxFrom);
        sunspotStep = perFlux * run.fluxStep;
    }
    const float dayFrom = dateToDayNumber(run.monthFrom, run.dayFrom);
    const float dayTo = dateToDayNumber(run.monthTo, run.dayTo);
    const float tFrom = run.hourFrom - settings.utcOffset;
    const float tTo = run.hourTo - settings.utcOffset;
    for (Counted r{sunspotFrom, sunspotTo, sunspotStep}; r.more();) {
        for (Counted d{dayFrom, dayTo, run.dayStep}; d.more();) {
            for (Counted t{tFrom, tTo, run.hourStep}; t.more();) {
                float utc = t.value;
                if (utc < 0) {
                    utc = utc + 24;
                } else if (utc > 24) {
                    utc = utc - 24;
                }
                if (!visit(FrameTime{r.value, d.value, utc, t.value})) return;
                if (!t.advance()) break;
            }
            if (!d.advance()) break;
        }
        if (!r.advance()) break;
    }
}

FrameEnd drawMapFrame(Console& con, const Settings& settings, const BandSprites& sprites,
                      const PageBytes& worldPage, const FrameTime& time) {
    const int mode = pictureMode(settings);
    graphicsMode(con, mode);
    if (mode == 1)
        setMapColours(con, wholeNumber(settings.mapBackground), wholeNumber(settings.mapPalette));
    con.graphics = worldPage;
    touch(con);
    plotLegend(con, settings, sprites);
    printLabels(con, settings, time);

    FrameValues mhz{};
    predictFrame(mapFrameRequest(settings.latitude, settings.longitude, time.sunspot,
                                 time.dayNumber, time.utcHours, settings.chartKind),
                 mhz);
    // A row of cells at a time, then its figure (each row moves it on by
    // five or six), all drawn before the next look for Escape.
    std::array<char, 8> figure{};
    for (int i = 0; i < kFrameRows; ++i) {
        if (pollKey(con) == key::Esc) return FrameEnd::Escaped;
        const auto first = static_cast<std::size_t>(i) * kFrameColumns;
        plotCellRow(con, settings, sprites, kFrameFirstColumn, kFrameColumnStep,
                    kFrameFirstRow + i * kFrameRowStep,
                    std::span<const float>(mhz.data() + first, kFrameColumns));
        locate(con, 2, 2);
        printText(con, progressFigure((i + 1) * kFrameColumns, figure), true);
    }
    locate(con, 2, 2);
    printText(con, "    ", true);
    return FrameEnd::Drawn;
}

}  // namespace tarvel
