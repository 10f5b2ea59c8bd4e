// The Make a movie screen: a series of maps in which the time of day, the date
// or the solar flux steps through a range. PgUp and PgDn switch between the
// three modes; F10 (or F6) checks the form, writes the description file and
// draws the frames.
#include "screens/make_movie.h"

#include <array>
#include <utility>

#include "forms/form_clock.h"
#include "forms/validation.h"
#include "render/map_generator.h"
#include "screens/form_common.h"
#include "screens/screen_frame.h"

namespace tarvel {

namespace {

constexpr std::array<const char*, 10> kExplanation = {
    "  A Tarvelon is a series of Tarvels showing how world wide propagation      ",
    "  conditions will vary as either time of day, day of year, or level of      ",
    "  solar flux changes.                                                       ",
    "",
    "  To see how propagation will change throughout the day, you can choose to  ",
    "  vary the time of day.  You would then select a starting time, ending time,",
    "  and a time increment.  In a similar manner, you can see seasonal changes  ",
    "  by varying the date, and sunspot cycle caused changes by varying the flux.",
    "",
    "  Use <PgDn> or <PgUp> to select either time, date, or solar flux variation.",
};
constexpr int kExplanationRow = 5;

constexpr const char* kHints =
    "Esc - return to main menu                                  F10 - make the movie";

constexpr const char* kInvalidDate = "Invalid date: the date must be in the form MM/DD or MM-DD";
constexpr const char* kInvalidTime =
    "Invalid time: the time must be in the 24 hour format (0500, 1730, etc)";

enum Mode { TimeMode = 1, DateMode, FluxMode };
constexpr int kFieldCount = 7;
constexpr int kNameField = 6;

struct MovieForm {
    int mode = TimeMode;
    int field = 1;
    std::string initialTime, finalTime;
    float timeStep = 1;
    std::string initialDate, finalDate;
    float dateStep = 30;
    float initialFlux = 75, finalFlux = 225, fluxStep = 25;
    std::string date, time;
    float flux = 0;
    std::string name, description;
};

// One field of the form: a text or a number, where it lies and how it is
// edited and shown again.
struct FieldSpec {
    int row = 0, column = 0, width = 0;
    std::string* text = nullptr;  // a text field
    bool expand = false;          // a time field: short entries are expanded
    float* number = nullptr;      // a number field
    int decimals = 0;
    float minimum = 0, maximum = 0;
    const char* mask = "###";
};

FieldSpec textField(int row, int column, int width, std::string& text, bool expand = false) {
    FieldSpec f;
    f.row = row, f.column = column, f.width = width;
    f.text = &text;
    f.expand = expand;
    return f;
}

FieldSpec numberField(int row, int column, float& value, float minimum, float maximum,
                      int decimals = 0, const char* mask = "###") {
    FieldSpec f;
    f.row = row, f.column = column, f.width = 3;
    f.number = &value;
    f.decimals = decimals;
    f.minimum = minimum, f.maximum = maximum;
    f.mask = mask;
    return f;
}

FieldSpec fieldSpec(MovieForm& m, int field) {
    if (field == 6) return textField(19, 45, 8, m.name);
    if (field == 7) return textField(20, 36, 40, m.description);
    switch (m.mode) {
        case TimeMode:
            switch (field) {
                case 1:
                    return textField(16, 19, 4, m.initialTime, true);
                case 2:
                    return textField(16, 42, 4, m.finalTime, true);
                case 3:
                    return numberField(16, 69, m.timeStep, 0.1f, 99, 1, "#.#");
                case 4:
                    return textField(17, 19, 5, m.date);
                default:
                    return numberField(17, 42, m.flux, 65, 999);
            }
        case DateMode:
            switch (field) {
                case 1:
                    return textField(16, 19, 5, m.initialDate);
                case 2:
                    return textField(16, 42, 5, m.finalDate);
                case 3:
                    return numberField(16, 68, m.dateStep, 1, 999);
                case 4:
                    return textField(17, 19, 4, m.time, true);
                default:
                    return numberField(17, 42, m.flux, 65, 999);
            }
        default:
            switch (field) {
                case 1:
                    return numberField(16, 19, m.initialFlux, 65, 999);
                case 2:
                    return numberField(16, 42, m.finalFlux, 65, 999);
                case 3:
                    return numberField(16, 68, m.fluxStep, 1, 999);
                case 4:
                    return textField(17, 19, 5, m.date);
                default:
                    return textField(17, 42, 4, m.time, true);
            }
    }
}

void printMaskedAt(Console& con, int row, int column, const char* mask, float value) {
    locate(con, row, column);
    printMasked(con, mask, {static_cast<double>(value)}, false);
}

void resetValues(Program& p, MovieForm& m) {
    FormClock clock = formClock(p.con, p.settings.utcOffset);
    std::string today = clock.date;
    std::string now = clock.time;
    m.initialTime = hoursToClockText(0);
    m.finalTime = hoursToClockText(24);
    m.timeStep = 1;
    m.initialDate = today.substr(0, 5);
    m.finalDate = "12-" + today.substr(3, 2);
    m.dateStep = 30;
    m.initialFlux = 75;
    m.finalFlux = 225;
    m.fluxStep = 25;
    m.date = today.substr(0, 5);
    m.time = now.substr(0, 2) + now.substr(3, 2);
    m.flux = p.settings.solarFlux;
    m.name.clear();
    m.description.clear();
}

void drawModePart(Program& p, MovieForm& m) {
    Console& con = p.con;
    const Settings& s = p.settings;
    if (m.mode > FluxMode) m.mode = TimeMode;
    const std::string& z = s.timeZone;
    std::string row16, row17;
    switch (m.mode) {
        case TimeMode:
            row16 = "Initial Time:      " + z + "   Final Time:      " + z +
                    "   Time Increment:        ";
            row17 = "        Date:                  Flux:           ";
            break;
        case DateMode:
            row16 = "Initial Date:            Final Date:            Date Increment:        ";
            row17 = "        Time:      " + z + "         Flux:           ";
            break;
        default:
            row16 = "Initial Flux:            Final Flux:            Flux Increment:        ";
            row17 = "        Date:                  Time:      " + z;
            break;
    }
    setPairColours(con, s.promptColours);
    printAt(con, 16, 5, row16);
    printAt(con, 17, 5, row17);
    printAt(con, 19, 8, "Optional file name to save Tarvelon:");
    printAt(con, 20, 8, "Optional movie description:");

    resetValues(p, m);

    setPairColours(con, s.dataColours);
    printAt(con, 19, 45, std::string(8, '_'));
    printAt(con, 20, 36, std::string(40, '_'));
    switch (m.mode) {
        case TimeMode:
            printAt(con, 16, 19, m.initialTime);
            printAt(con, 16, 42, m.finalTime);
            printMaskedAt(con, 16, 69, "#.#", m.timeStep);
            printAt(con, 17, 19, m.date);
            printMaskedAt(con, 17, 42, "###", m.flux);
            break;
        case DateMode:
            printAt(con, 16, 19, m.initialDate);
            printAt(con, 16, 42, m.finalDate);
            printMaskedAt(con, 16, 68, "###", m.dateStep);
            printAt(con, 17, 19, m.time);
            printMaskedAt(con, 17, 42, "###", m.flux);
            break;
        default:
            printAt(con, 16, 19, numberText(m.initialFlux, 0));
            printAt(con, 16, 42, numberText(m.finalFlux, 0));
            printMaskedAt(con, 16, 68, "###", m.fluxStep);
            printAt(con, 17, 19, m.date);
            printAt(con, 17, 42, m.time);
            break;
    }
    m.field = 1;
}

void drawWholeScreen(Program& p, MovieForm& m) {
    Console& con = p.con;
    clearScreen(con);
    drawScreenFrame(con, p.settings, "MAKE A TARVELON", 33, kHints);
    setPairColours(con, p.settings.textColours);
    for (std::size_t i = 0; i < kExplanation.size(); ++i)
        if (*kExplanation[i] != '\0')
            printAt(con, kExplanationRow + static_cast<int>(i), 1, kExplanation[i]);
    drawModePart(p, m);
}

FieldExit editCurrent(Program& p, MovieForm& m) {
    Console& con = p.con;
    const Settings& s = p.settings;
    FieldSpec f = fieldSpec(m, m.field);
    if (f.text != nullptr) {
        FieldExit exit = editField(con, s, *f.text, f.row, f.column, f.width);
        if (f.expand) {
            expandShortTime(*f.text);
            setPairColours(con, s.dataColours);
            printAt(con, f.row, f.column, *f.text);
        }
        return exit;
    }
    FieldExit exit = editNumberField(con, s, *f.number, f.row, f.column, f.width, f.decimals,
                                     f.minimum, f.maximum);
    printMaskedAt(con, f.row, f.column, f.mask, *f.number);
    return exit;
}

// The checks in their order; false (with the message shown and the field set)
// when one fails.
bool checkForm(Program& p, MovieForm& m) {
    auto refuse = [&](int field, std::string_view message) {
        m.field = field;
        showMessage(p.con, p.settings, message);
        return false;
    };
    switch (m.mode) {
        case TimeMode:
            if (!isValidDate(m.date)) return refuse(4, kInvalidDate);
            if (!isValidTime(m.initialTime)) return refuse(1, kInvalidTime);
            if (!isValidTime(m.finalTime)) return refuse(2, kInvalidTime);
            break;
        case DateMode:
            if (!isValidDate(m.initialDate)) return refuse(1, kInvalidDate);
            if (!isValidDate(m.finalDate)) return refuse(2, kInvalidDate);
            if (!isValidTime(m.time)) return refuse(4, kInvalidTime);
            break;
        default:
            if (!isValidDate(m.date)) return refuse(4, kInvalidDate);
            if (!isValidTime(m.time)) return refuse(5, kInvalidTime);
            break;
    }
    if (!m.name.empty() && !isValidMapName(m.name))
        return refuse(kNameField,
                      "Invalid file name:  use eight characters without file extension");
    return true;
}

MapRun runOf(const MovieForm& m) {
    MapRun run;
    run.fluxFrom = run.fluxTo = m.flux;
    run.fluxStep = 1;
    FormDate first = splitDate(m.date), last = first;
    run.dayStep = 1;
    run.hourFrom = run.hourTo = clockTextToHours(m.time);
    run.hourStep = 1;
    switch (m.mode) {
        case TimeMode:
            run.hourFrom = clockTextToHours(m.initialTime);
            run.hourTo = clockTextToHours(m.finalTime);
            run.hourStep = m.timeStep;
            break;
        case DateMode:
            first = splitDate(m.initialDate);
            last = splitDate(m.finalDate);
            run.dayStep = m.dateStep;
            break;
        default:
            run.fluxFrom = m.initialFlux;
            run.fluxTo = m.finalFlux;
            run.fluxStep = m.fluxStep;
            break;
    }
    run.monthFrom = first.month;
    run.dayFrom = first.day;
    run.monthTo = last.month;
    run.dayTo = last.day;
    if (!m.name.empty()) run.saveName = m.name + ".MOV";
    return run;
}

// Checks the form and makes the movie; after a run the whole screen is drawn
// afresh in the same mode.
void makeTheMovie(Program& p, MovieForm& m) {
    if (!checkForm(p, m)) return;
    MapRun run = runOf(m);
    if (!m.name.empty() &&
        !saveDescription(p, run.staged, p.settings.mapPath + m.name + ".DES", m.description)) {
        m.field = kNameField;
        return;
    }
    if (run.monthFrom > run.monthTo || (run.monthFrom == run.monthTo && run.dayFrom > run.dayTo)) {
        // The description goes in place all the same.
        std::filesystem::path failed;
        const CommitEnd put = commitFileSet(run.staged, failed);
        m.field = 1;
        reportRunFailure(p, putResult(put, p.settings.mapPath, failed));
        showMessage(p.con, p.settings, "Initial Date must be earlier than Final Date");
        return;
    }
    // The run's files and the folder's lock go with it: the key wait holds nothing.
    RunResult result = generateMaps(p.con, p.settings, p.sprites, std::move(run));
    endRun(p);
    drawWholeScreen(p, m);
    reportRunFailure(p, result);
}

}  // namespace

void makeMovie(Program& p) {
    MovieForm m;
    drawWholeScreen(p, m);
    while (true) {
        switch (editCurrent(p, m)) {
            case FieldExit::PageUp:
            case FieldExit::PageDown:
                ++m.mode;
                drawModePart(p, m);
                break;
            case FieldExit::NextField:
                m.field = m.field % kFieldCount + 1;
                break;
            case FieldExit::PreviousField:
                m.field = m.field == 1 ? kFieldCount : m.field - 1;
                break;
            case FieldExit::Escape:
                return;
            case FieldExit::F10:
            case FieldExit::F6:
                makeTheMovie(p, m);
                break;
            default:
                break;
        }
    }
}

}  // namespace tarvel
