// The Make a map screen: date, time and flux of one map, an optional name and
// description; F10 checks them, writes the description file and draws the map.
#include "screens/make_map.h"

#include <array>
#include <utility>

#include "console/number_text.h"
#include "forms/validation.h"
#include "model/conversions.h"
#include "render/map_generator.h"
#include "screens/form_common.h"
#include "screens/screen_frame.h"

namespace tarvel {

namespace {

constexpr std::array<const char*, 10> kExplanation = {
    "  A Tarvel represents world wide propagation conditions that exist on a      ",
    "  certain day, at a particular time, for a given level of solar activity.    ",
    "",
    "  These three parameters, date, time, and solar flux, are enough to generate ",
    "  a fairly relable forecast.  Each forecast is generaly reliable +/- 2 Mhz   ",
    "  and +/- an hour or so (although conditions can change quite rapidly an hour",
    "  or two before your local sun rise and after your local sun set.            ",
    "",
    "  You have the option of saving a Tarvel to disk for later retrieval.        ",
    "  Enter the date, time, flux, (with optional file name) and press F10        ",
};
constexpr int kExplanationRow = 6;

constexpr const char* kHints =
    "Esc - return to main menu                                    F10 - make the map";

enum Field { DateField = 1, TimeField, FluxField, NameField, DescriptionField };
constexpr int kFieldCount = 5;

struct MapForm {
    float flux = 0;
    std::string name;
    std::string description;
    int field = DateField;
};

void drawForm(Program& p, MapForm& form) {
    Console& con = p.con;
    const Settings& s = p.settings;
    clearScreen(con);
    drawScreenFrame(con, s, "MAKE A TARVEL", 34, kHints);
    setPairColours(con, s.textColours);
    for (std::size_t i = 0; i < kExplanation.size(); ++i)
        if (*kExplanation[i] != '\0')
            printAt(con, kExplanationRow + static_cast<int>(i), 1, kExplanation[i]);
    setPairColours(con, s.promptColours);
    printAt(con, 17, 8, "Date:");
    printAt(con, 17, 27, "Time:");
    printAt(con, 17, 38, s.timeZone);
    printAt(con, 17, 49, "Flux:");
    printAt(con, 19, 8, "Optional file name to save Tarvel:");
    printAt(con, 20, 8, "Optional file description:");

    form = MapForm{};
    form.flux = s.solarFlux;

    setPairColours(con, s.dataColours);
    printAt(con, 17, 14, p.mapFormDate);
    printAt(con, 17, 33, p.mapFormTime);
    printAt(con, 17, 55, numberText(form.flux, 0));
    printAt(con, 19, 43, std::string(8, '_'));
    printAt(con, 20, 35, std::string(40, '_'));
}

FieldExit editCurrent(Program& p, MapForm& form) {
    Console& con = p.con;
    const Settings& s = p.settings;
    switch (form.field) {
        case DateField:
            return editField(con, s, p.mapFormDate, 17, 14, 5);
        case TimeField:
            return editField(con, s, p.mapFormTime, 17, 33, 4);
        case FluxField:
            return editNumberField(con, s, form.flux, 17, 55, 3, 0, 65, 999);
        case NameField:
            return editField(con, s, form.name, 19, 43, 8);
        default:
            return editField(con, s, form.description, 20, 35, 40);
    }
}

// The checks of F10 in their order; false (with the message shown and the
// field set) when one fails.
bool checkForm(Program& p, MapForm& form) {
    auto refuse = [&](int field, std::string_view message) {
        form.field = field;
        showMessage(p.con, p.settings, message);
        return false;
    };
    if (!isValidDate(p.mapFormDate))
        return refuse(DateField, "Invalid date:  the date must be in the form MM/DD or MM-DD");
    if (!isValidTime(p.mapFormTime))
        return refuse(TimeField,
                      "Invalid time:  the time must be in the 24 hour format (0500, 1730, etc)");
    if (!form.name.empty() && !isValidMapName(form.name))
        return refuse(NameField, "Invalid file name:  use eight characters without file extension");
    return true;
}

// Checks the form and makes the map; after a run the form is drawn afresh.
void makeTheMap(Program& p, MapForm& form) {
    if (!checkForm(p, form)) return;
    MapRun run;
    if (!form.name.empty()) {
        run.saveName = form.name + ".MAP";
        if (!saveDescription(p, run.staged, p.settings.mapPath + form.name + ".des",
                             form.description)) {
            form.field = NameField;
            return;
        }
    }
    FormDate date = splitDate(p.mapFormDate);
    float hours = hhmmToHours(static_cast<float>(readNumber(p.mapFormTime)));
    run.fluxFrom = run.fluxTo = form.flux;
    run.fluxStep = 1;
    run.monthFrom = run.monthTo = date.month;
    run.dayFrom = run.dayTo = date.day;
    run.dayStep = 1;
    run.hourFrom = run.hourTo = hours;
    run.hourStep = 1;
    // The run's files and the folder's lock go with it: the key wait holds nothing.
    RunResult result = generateMaps(p.con, p.settings, p.sprites, std::move(run));
    endRun(p);
    drawForm(p, form);
    reportRunFailure(p, result);
}

}  // namespace

void makeMap(Program& p) {
    MapForm form;
    drawForm(p, form);
    while (true) {
        switch (editCurrent(p, form)) {
            case FieldExit::NextField:
                form.field = form.field % kFieldCount + 1;
                break;
            case FieldExit::PreviousField:
                form.field = form.field == 1 ? kFieldCount : form.field - 1;
                break;
            case FieldExit::Escape:
                return;
            case FieldExit::F10:
                makeTheMap(p, form);
                break;
            default:
                break;  // PgUp, PgDn and F6 do nothing here
        }
    }
}

}  // namespace tarvel
