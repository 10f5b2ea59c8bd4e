// The map generator: three nested counted loops over sunspot number, day
// number and UTC time; for each frame the world picture, the legend and the
// labels, then 741 predicted cells with a progress figure, then the saved
// frame. Saved frames are staged under temporary names and put in place
// together (with the files staged before the run) when the run ends; after a
// saved movie the older frames that would follow the new ones are removed, so
// the files on disk are exactly the new movie. A run whose first frame cannot
// be saved puts nothing in place.
#include "render/map_generator.h"

#include <array>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "model/conversions.h"
#include "model/prediction.h"
#include "render/movie_files.h"
#include "render/screen_image.h"
#include "settings/file_services.h"
#include "shell/error.h"

namespace tarvel {
namespace {

constexpr int kFirstRow = 20, kLastRow = 164, kRowStep = 8;
constexpr int kFirstColumn = 12, kLastColumn = 632, kColumnStep = 16;
constexpr int kGridRows = (kLastRow - kFirstRow) / kRowStep + 1;
constexpr int kGridColumns = (kLastColumn - 4 - kFirstColumn) / kColumnStep + 1;
constexpr int kCells = kGridRows * kGridColumns;
static_assert(kGridRows == 19 && kGridColumns == 39 && kCells == 741);

int pictureMode(const Settings& settings) {
    return settings.displayMode == 2 ? 2 : 1;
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

// "###%" of 100 * count / 741, rounded; written into `out` without allocating.
std::string_view progressFigure(int count, std::array<char, 8>& out) {
    int percent = wholeNumber(100.0 * count / kCells);
    out = {' ', ' ', ' ', '%'};
    for (int i = 2; i >= 0 && (percent > 0 || i == 2); --i, percent /= 10)
        out[static_cast<std::size_t>(i)] = static_cast<char>('0' + percent % 10);
    return {out.data(), 4};
}

std::string baseName(const std::string& saveName) {
    return saveName.substr(0, saveName.find('.'));
}

std::string numberedFrame(const Settings& settings, const std::string& base, int k) {
    return settings.mapPath + base + "." + std::to_string(k);
}

bool isMovieName(const std::string& saveName) {
    std::size_t dot = saveName.find('.');
    if (dot == std::string::npos) return false;
    std::string ext = saveName.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext == "MOV";
}

// The folder that saved frames go to: that of the first frame's host path.
std::filesystem::path saveFolder(const std::filesystem::path& host) {
    return host.parent_path();
}

void printLabels(Console& con, const Settings& settings, float sunspot, float dayNumber,
                 float utcHours) {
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
    MonthDay date = dayNumberToDate(dayNumber);
    printMasked(con, " ##/## ", {static_cast<double>(date.month), static_cast<double>(date.day)},
                false);
    printText(con, hoursToHhmmText(utcHours + settings.utcOffset), false);
    printText(con, settings.timeZone, false);
    printMasked(con, " Flux=###", {sunspotToFlux(sunspot)}, false);
}

void plotLegend(Console& con, const Settings& settings, const BandSprites& sprites) {
    static constexpr std::array<int, 3> kFourColour = {12, 192, 370};
    static constexpr std::array<int, 3> kTwoColour = {6, 89, 177};
    const auto& xs = pictureMode(settings) == 2 ? kTwoColour : kFourColour;
    plotCell(con, settings, sprites, xs[0], 179, settings.cutoff1 + 0.1f);
    plotCell(con, settings, sprites, xs[1], 179, settings.cutoff2 + 0.1f);
    plotCell(con, settings, sprites, xs[2], 179, settings.cutoff3 + 0.1f);
}

}  // namespace

void loadWorldPicture(Console& con, const Settings& settings) {
    int mode = pictureMode(settings);
    graphicsMode(con, mode);
    if (mode == 1)
        setMapColours(con, wholeNumber(settings.mapBackground), wholeNumber(settings.mapPalette));
    LoadOutcome outcome = loadScreenImage(con, mode == 1 ? "WORLD1.PIC" : "WORLD2.PIC");
    if (outcome == LoadOutcome::NotFound) raiseError(53, site::WorldPicture);
    if (outcome == LoadOutcome::NotAnImage) raiseError(54, site::WorldPicture);
    if (outcome == LoadOutcome::Unreadable) raiseError(75, site::WorldPicture);
}

RunResult generateMaps(Console& con, const Settings& settings, const BandSprites& sprites,
                       const MapRun& run) {
    const float sunspotFrom = fluxToSunspot(run.fluxFrom);
    const float sunspotTo = fluxToSunspot(run.fluxTo);
    float sunspotStep = 1;
    if (run.fluxFrom != run.fluxTo) {
        float perFlux = (sunspotTo - sunspotFrom) / (run.fluxTo - run.fluxFrom);
        sunspotStep = perFlux * run.fluxStep;
    }
    const float dayFrom = dateToDayNumber(run.monthFrom, run.dayFrom);
    const float dayTo = dateToDayNumber(run.monthTo, run.dayTo);
    const float lat1 = settings.latitude * degreesToRadians;
    const float lon1 = settings.longitude * degreesToRadians;
    const bool singleMap =
        sunspotFrom == sunspotTo && dayFrom == dayTo && run.hourFrom == run.hourTo;

    // The grid's latitudes and longitudes, the same for every frame.
    std::array<float, kGridRows> cellLat{};
    std::array<float, kGridColumns> cellLon{};
    for (int i = 0; i < kGridRows; ++i)
        cellLat[static_cast<std::size_t>(i)] =
            rowToLatitude(static_cast<float>(kFirstRow + i * kRowStep)) * degreesToRadians;
    for (int j = 0; j < kGridColumns; ++j)
        cellLon[static_cast<std::size_t>(j)] =
            columnToLongitude(static_cast<float>(kFirstColumn + j * kColumnStep)) *
            degreesToRadians;

    int mode = pictureMode(settings);
    graphicsMode(con, mode);
    if (mode == 1)
        setMapColours(con, wholeNumber(settings.mapBackground), wholeNumber(settings.mapPalette));
    clearScreen(con);

    RunResult result;
    int k = 0;
    const std::string base = baseName(run.saveName);
    std::array<char, 8> figure{};
    MovieFiles movie;
    movie.files = run.staged;
    auto finish = [&](RunEnd end) {
        result.end = end;
        result.framesSaved = k;
        if (k == 0) {
            // A first frame that could not be saved takes the staged files
            // with it; a run stopped before it still puts them in place.
            std::filesystem::path ignored;
            if (end == RunEnd::SaveFailed)
                abandonMovieFiles(movie);
            else
                commitFileSet(movie.files, ignored);
            return result;
        }
        if (!isMovieName(run.saveName)) movie.frames = 0;
        std::filesystem::path failed;
        CommitEnd put = finishMovieFiles(movie, true, failed);
        if (put == CommitEnd::NotWritten) {  // the old files stay as they were
            result.end = RunEnd::SaveFailed;
            result.framesSaved = 0;
            result.failedFile = settings.mapPath + failed.filename().string();
        } else if (put == CommitEnd::NotRemoved && result.end != RunEnd::SaveFailed) {
            result.end = RunEnd::RemoveFailed;
            result.failedFile = settings.mapPath + failed.filename().string();
        }
        return result;
    };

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
                loadWorldPicture(con, settings);
                plotLegend(con, settings, sprites);
                printLabels(con, settings, r.value, d.value, t.value);

                int count = 0;
                for (int i = 0; i < kGridRows; ++i) {
                    if (pollKey(con) == "\x1b") return finish(RunEnd::Escaped);
                    int y = kFirstRow + i * kRowStep;
                    for (int j = 0; j < kGridColumns; ++j) {
                        float f = predictFrequency(lat1, lon1, cellLat[static_cast<std::size_t>(i)],
                                                   cellLon[static_cast<std::size_t>(j)], r.value,
                                                   d.value, utc, settings.chartKind);
                        plotCell(con, settings, sprites, kFirstColumn + j * kColumnStep, y, f);
                        ++count;
                        locate(con, 2, 2);
                        printText(con, progressFigure(count, figure), true);
                    }
                }
                locate(con, 2, 2);
                printText(con, "    ", true);

                if (!run.saveName.empty()) {
                    std::string file = (singleMap || k == 0) ? settings.mapPath + run.saveName
                                                             : numberedFrame(settings, base, k);
                    std::optional<std::filesystem::path> host = hostPathForCreate(file);
                    if (k == 0 && host)
                        movie = [&] {
                            MovieFiles m = startMovieFiles(saveFolder(*host), run.saveName);
                            m.files = std::move(movie.files);
                            return m;
                        }();
                    if (!host || !addMovieFrame(movie, *host, screenImageBytes(con))) {
                        result.failedFile = file;
                        return finish(RunEnd::SaveFailed);
                    }
                    ++k;
                }
                if (!t.advance()) break;
            }
            if (!d.advance()) break;
        }
        if (!r.advance()) break;
    }
    return finish(RunEnd::Completed);
}

}  // namespace tarvel
