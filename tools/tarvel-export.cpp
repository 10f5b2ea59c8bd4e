// tarvel-export: pictures from the program's files. "png" turns a map (or any
// screen image) into a PNG; "gif" turns a movie (NAME.MOV, NAME.1, ...) into
// an animated GIF. The page is decoded by the console's own pixel rules.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console/screen_shape.h"
#include "files/folder_lock.h"
#include "model/conversions.h"
#include "settings/settings.h"
#include "tools/companion/arguments.h"
#include "tools/companion/azimuthal_picture.h"
#include "tools/companion/greyline.h"
#include "tools/companion/movie_frames.h"
#include "tools/companion/page_picture.h"
#include "tools/companion/picture_files.h"
#include "tools/companion/settings_at_path.h"
#include "tools/companion/settings_search.h"
#include "tools/companion/tool_errors.h"

namespace {

using namespace tarvel;
using namespace tarvel::tools;

// The ranges and defaults given here are applied in exportChoice, such as 1 to 8 for --scale and 0
// to 655 for --delay. The two have to be changed together.
constexpr const char* kUsage = R"(usage: tarvel-export png MAPFILE -o PICTURE.png [options]
       tarvel-export gif NAME.MOV -o MOVIE.gif [options]

Pictures from Tarvel II files. png: a map (NAME.MAP) or any screen image.
gif: a movie, NAME.MOV then NAME.1, NAME.2, ... up to the first missing number.
Names are found whatever their case. A screen image does not record its
graphics mode or colours: they come from the settings file the program uses
(without --settings, TARVELII.DAT in the folder of -C DIR, else in the current
folder, else in ~/.local/share/tarvel2, else the installed copy), and the
options override them. Pictures have the screen's 4:3 shape, 640 x 480 times
--scale, the page's rows 2 and 3 pixels high in turn; --pixel-double makes
every row 2 pixels high, 640 x 400. A PNG carries the file's name, the map's
label text and the program as text; a GIF the same as a comment.

Options:
  --settings FILE     mode, map background, palette and frame time from this
                      settings file
  -C, --folder DIR    read DIR/TARVELII.DAT, as tarvel -C DIR works in DIR
  --mode 1|2          1: 320 x 200, four colours; 2: 640 x 200, black and white
  --background N      mode 1 background colour, 0 to 15 (start value 0, black)
  --palette 0|1       mode 1 palette: 0 green, red, brown; 1 cyan, magenta,
                      light grey (start value 0)
  --scale N           1 to 8 (default 1)
  --pixel-double      640 x 400 times --scale instead of 640 x 480
  --delay SECONDS     seconds between movie frames, 0 to 655 (gif; default
                      the settings' frame time)
  --greyline          shade the night side and draw the day/night terminator
                      for each frame's date and local time, read from its
                      label line (the map's bottom line)
  --home              mark your location (from the settings file or --from)
  --from PLACE        the location --home marks and --azimuthal centres on:
                      LAT,LON (degrees north and west), 42.4N,71.1W or a
                      locator such as FN42
  --date MM/DD        the date for --greyline instead of the label's
  --time HHMM         the local time for --greyline instead of the label's
  --utc-offset H      hours added to UTC to give the label's local time
                      (default from the settings file, else 0)
  --azimuthal         an azimuthal equidistant map centred on your location
                      (the settings' or --from): each place at its true
                      bearing and at its great-circle distance from the
                      centre, north up; a square 480 x 480 times --scale, with
                      a ring ticked every 10 degrees of bearing (longest at
                      north) and dotted rings of distance; --greyline and
                      --home drawn as on the flat picture
  --radius-km N       the distance to the disc's edge, 500 to 20015 (default
                      20015, the whole world to the antipode); the distance
                      rings are 500, 1000, 2500 or 5000 km apart by it
  -o, --output FILE   the picture to write ("-" for standard output)
  -h, --help          this text
  --version           the version

Examples (the maps made first with tarvel-predict):
  tarvel-predict map --date 06/21 --time 1800 -o JUNE.MAP
  tarvel-export png JUNE.MAP -o june.png
  tarvel-export png june.map --background 1 --palette 1 --scale 2 -o june2.png
  tarvel-predict map --date 06/21 --time 0000 --until 2400 --step 2 -o DAY.MOV
  tarvel-export gif DAY.MOV --delay 0.5 -o day.gif
  tarvel-export gif DAY.MOV --greyline --home -o dayngt.gif
  tarvel-export png JUNE.MAP --greyline --date 06/21 --time 1200 --utc-offset -5 \
                --home --from FN42 -o noon.png
  tarvel-export png JUNE.MAP --azimuthal --from FN42 --home -o around.png

Exit status: 0 done, 1 a file could not be read or written, 2 a bad argument.
)";

// One table serves both commands. Options that fit only one command, mode or other option are
// parsed for all and turned down in exportChoice.
const std::vector<OptionSpec> kOptions = {
    {"--settings", true},      {"--mode", true},        {"--background", true},
    {"--palette", true},       {"--scale", true},       {"--delay", true},
    {"-o", true, "--output"},  {"-h", false, "--help"}, {"-C", true, "--folder"},
    {"--pixel-double", false}, {"--greyline", false},   {"--home", false},
    {"--date", true},          {"--time", true},        {"--utc-offset", true},
    {"--from", true},          {"--azimuthal", false},  {"--radius-km", true},
};

// All that the arguments and settings decide, settled before a map is opened. An empty azimuthal
// means the flat picture; a view in it makes exportPng and exportGif project each picture as their
// last step.
struct ExportChoice {
    PictureColours colours;
    int scale = 1;
    int delayCentiseconds = 200;
    bool pixelDouble = false;
    std::string input, output;
    OverlayChoice overlay;
    std::optional<AzimuthalView> azimuthal;
};

// What a picture's text says of the file `input` it was made from.
PictureText pictureText(const std::string& input, const std::string& labels) {
    // The substr leaves off the last character of the version line, the line end that printing
    // needs and a picture's text does not.
    return {std::filesystem::path(input).filename().string(), labels,
            versionLine("tarvel-export").substr(0, versionLine("tarvel-export").size() - 1)};
}

// A GIF keeps a frame's delay as 16 bits of hundredths of a second, hence the top of 65535.
// --delay is held to 655 before it gets here, but the settings' frame time is not. The test is
// written as !(seconds > 0) so that NaN gives 0 along with zero and negative times. 0.5 gives 50,
// and 0.125 rounds up to 13.
int centiseconds(double seconds) {
    if (!(seconds > 0)) return 0;
    if (seconds > 655.35) return 65535;
    return static_cast<int>(std::lround(seconds * 100));
}

// Settles each value in the same order: the program's start value, then the settings file, then
// the option. Options that would have no effect are refused instead of ignored, so a mistyped
// command does not quietly give the wrong picture.
ExportChoice exportChoice(const std::string& command, const ParsedArgs& args) {
    ExportChoice e;
    if (args.positional.empty()) throw UsageError{"missing the file to export"};
    if (args.positional.size() > 1)
        throw UsageError{"unexpected argument '" + args.positional[1] + "'"};
    e.input = args.positional[0];
    auto out = args.value("-o");
    if (!out) throw UsageError{"missing -o FILE (or -o - for standard output)"};
    if (out->empty()) throw UsageError{"-o: no file name given"};
    e.output = *out;
    if (command == "png" && args.has("--delay")) throw UsageError{"--delay does not apply to png"};

    Settings s;  // the program's start values unless a file is given or found
    // Kept because the frame time needs to know whether s came from a file or still holds start
    // values.
    bool fromFile = false;
    if (args.has("--settings") && args.has("-C"))
        throw UsageError{"--settings and -C cannot be used together"};
    std::optional<std::string> file = args.value("--settings");
    // Searched for only when --settings is absent; an empty result leaves s at its start values.
    if (!file) file = programSettingsFile(args.value("-C"));
    if (file) {
        s = readSettingsFile(*file);
        fromFile = true;
    }
    e.pixelDouble = args.has("--pixel-double");
    // The settings' mode is checked only when --mode is absent, so a file with a bad mode can
    // still be used by giving the option.
    if (auto mode = args.value("--mode")) {
        e.colours.mode = wholeValue("--mode", *mode, 1, 2);
    } else if (s.displayMode == 1 || s.displayMode == 2) {
        e.colours.mode = static_cast<int>(s.displayMode);
    } else {
        throw UsageError{"the settings file's display mode is neither 1 nor 2; give --mode"};
    }
    e.colours.background = static_cast<int>(s.mapBackground);
    e.colours.palette = static_cast<int>(s.mapPalette);
    // The test is on the mode just settled, not on --mode: with settings in mode 2, --background 3
    // is refused unless --mode 1 is given with it.
    if (auto bg = args.value("--background")) {
        if (e.colours.mode != 1) throw UsageError{"--background applies to mode 1 only"};
        e.colours.background = wholeValue("--background", *bg, 0, 15);
    }
    if (auto palette = args.value("--palette")) {
        if (e.colours.mode != 1) throw UsageError{"--palette applies to mode 1 only"};
        e.colours.palette = wholeValue("--palette", *palette, 0, 1);
    }
    if (auto scale = args.value("--scale")) e.scale = wholeValue("--scale", *scale, 1, 8);
    // Without a settings file the delay is 2.0 seconds, or 200 hundredths; with one it is that
    // file's frame time.
    if (auto delay = args.value("--delay"))
        e.delayCentiseconds = centiseconds(numberValue("--delay", *delay, 0, 655));
    else
        e.delayCentiseconds = centiseconds(fromFile ? s.frameSeconds : 2.0);
    e.overlay.greyline = args.has("--greyline");
    e.overlay.home = args.has("--home");
    // These three only tell where the sun stands, so without the shading they would change
    // nothing.
    for (const char* o : {"--date", "--time", "--utc-offset"})
        if (args.has(o) && !e.overlay.greyline)
            throw UsageError{std::string(o) + " needs --greyline"};
    // When not given, date and localHours stay unset, and frameOverlay takes the moment from each
    // frame's label line.
    if (auto v = args.value("--date")) e.overlay.date = dateValue("--date", *v);
    if (auto v = args.value("--time")) e.overlay.localHours = hhmmToHours(clockValue("--time", *v));
    e.overlay.utcOffset = s.utcOffset;
    if (auto v = args.value("--utc-offset"))
        e.overlay.utcOffset = numberValue("--utc-offset", *v, -24, 24);
    // The settings' place comes first and --from replaces it. The azimuthal view below copies its
    // centre from here, so it has to be filled in after both.
    e.overlay.homeAt = {s.latitude, s.longitude};
    const bool azimuthal = args.has("--azimuthal");
    if (auto v = args.value("--from")) {
        if (!e.overlay.home && !azimuthal) throw UsageError{"--from needs --home or --azimuthal"};
        e.overlay.homeAt = latLonValue("--from", *v);
    }
    if (args.has("--radius-km") && !azimuthal) throw UsageError{"--radius-km needs --azimuthal"};
    if (azimuthal) {
        AzimuthalView view;
        view.centre = e.overlay.homeAt;
        // The disc's square is as high as the flat 4:3 picture: 480 at scale 1, 960 at scale 2.
        // --pixel-double does not change it.
        view.size = kFourThreeHeight * e.scale;
        if (auto v = args.value("--radius-km"))
            view.radiusKm = numberValue("--radius-km", *v, 500, static_cast<float>(kWorldRadiusKm));
        e.azimuthal = view;
    }
    return e;
}

// A page shown in the other graphics mode comes out striped: say so when the
// labels of `bytes` read only in the other mode.
void noteOtherMode(const std::string& bytes, const std::string& name, int mode) {
    // 0 means that the labels give no answer, and then nothing is said. The note is advice only:
    // the picture is still made in the mode chosen.
    const int labelled = labelledMode(bytes);
    if (labelled == 0 || labelled == mode) return;
    std::fprintf(stderr,
                 "tarvel-export: '%s' has its labels in mode %d; in mode %d it comes out "
                 "striped: give --mode %d\n",
                 name.c_str(), labelled, mode, labelled);
}

// Decodes the page, draws the overlay on the flat picture and only then projects it, so that the
// night shading and the home mark are carried to their places on the azimuthal map. Drawn
// afterwards, flat positions would fall in the wrong places.
void exportPng(const ExportChoice& e) {
    const std::string input = findMapFile(e.input);
    std::string bytes = readInputFile(input);
    // Done before the note on modes, so a file that is not a screen image fails with its own error
    // first.
    IndexedPicture picture = screenImagePicture(bytes, e.input, e.colours, e.scale, e.pixelDouble);
    noteOtherMode(bytes, e.input, e.colours.mode);
    if (e.overlay.greyline || e.overlay.home)
        drawMapOverlay(picture, frameOverlay(e.overlay, bytes, e.input, e.colours.mode));
    if (e.azimuthal) picture = azimuthalPicture(picture, *e.azimuthal);
    std::string name = std::filesystem::path(input).filename().string();
    // The copy in capitals serves only the test below, so that june.mov is noticed as well as
    // JUNE.MOV. The cast to unsigned char is needed because toupper is undefined for negative
    // values, which a char above 127 can be.
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (name.ends_with(".MOV"))
        std::fprintf(stderr,
                     "tarvel-export: '%s' is the first frame of a movie; tarvel-export gif %s "
                     "makes the whole movie\n",
                     e.input.c_str(), e.input.c_str());
    // The title uses the name as found on disk, which may differ in case from the one typed. The
    // labels are those of the final picture, after any projection.
    writePng(e.output, picture, pictureText(input, picture.labels));
}

// Goes through the frames twice: first to read and check them all, then, inside writeGif, to draw
// them. A bad frame late in the movie therefore stops the export before any output is begun.
void exportGif(const ExportChoice& e) {
    std::vector<std::string> files = movieFrameFiles(e.input);
    // Every frame is read and checked before anything is written.
    std::vector<std::string> frames;
    std::string labels;
    for (const std::string& file : files) {
        frames.push_back(readInputFile(file));
        // Scale 1 with doubled rows is enough here, since only the check and the labels are
        // wanted; the real size is made in the second pass.
        IndexedPicture check = screenImagePicture(frames.back(), file, e.colours, 1, true);
        // The movie's comment takes the first labels that are not empty, so a first frame without
        // any does not leave it bare.
        if (labels.empty()) labels = check.labels;
        // The result is dropped: the call is made so that a label whose date or time cannot be
        // used fails now and not halfway through the file.
        if (e.overlay.greyline) frameOverlay(e.overlay, frames.back(), file, e.colours.mode);
    }
    // One look at the first frame is enough, as all frames are drawn in the same mode.
    noteOtherMode(frames.front(), e.input, e.colours.mode);
    const PictureText text = pictureText(files.front(), labels);
    std::string comment = text.title + (labels.empty() ? "" : "\n" + labels) + "\n" + text.software;
    // The pictures are made one at a time as they are asked for, so only the raw pages of the
    // whole movie are held in memory and not its scaled pictures. The number k picks the same
    // place in frames and files, which were filled side by side. The steps are those of exportPng:
    // decode, overlay, then project.
    writeGif(
        e.output, static_cast<int>(frames.size()),
        [&](int k) {
            auto i = static_cast<std::size_t>(k);
            IndexedPicture picture =
                screenImagePicture(frames[i], files[i], e.colours, e.scale, e.pixelDouble);
            if (e.overlay.greyline || e.overlay.home)
                drawMapOverlay(picture,
                               frameOverlay(e.overlay, frames[i], files[i], e.colours.mode));
            return e.azimuthal ? azimuthalPicture(picture, *e.azimuthal) : picture;
        },
        e.delayCentiseconds, comment);
    // Said on standard error, since with -o - the GIF itself goes to standard output.
    std::fprintf(stderr, "tarvel-export: %zu frames written to '%s'\n", frames.size(),
                 e.output.c_str());
}

int run(const std::vector<std::string>& argv) {
    // The command has to come first, so argv must not be empty here.
    const std::string& command = argv.front();
    if (command != "png" && command != "gif")
        throw UsageError{"unknown command '" + command + "' (png or gif)"};
    std::vector<std::string> rest(argv.begin() + 1, argv.end());
    ParsedArgs args = parseArguments(rest, kOptions);
    // Asked before exportChoice, which would otherwise complain of the missing file and -o in "png
    // -h".
    if (args.has("-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    ExportChoice e = exportChoice(command, args);
    if (command == "png")
        exportPng(e);
    else
        exportGif(e);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Set before the tool runs, so that a wait for another program's lock on a folder is explained
    // and does not look like a hang.
    tarvel::setLockWaitNotice([](const std::filesystem::path& folder) {
        std::fprintf(stderr, "tarvel-export: waiting for another program saving in '%s'\n",
                     folder.c_str());
    });
    return runTool("tarvel-export", kUsage, argc, argv, run);
}
