// The Make a map screen: date, time and flux of one map, an optional name and
// description; F10 checks them, writes the description file and draws the map.
#include "screens/make_map.h"

#include <array>
#include <utility>

#include "console/number_text.h"
#include "forms/form_table.h"
#include "forms/validation.h"
#include "model/conversions.h"
#include "render/map_generator.h"
#include "screens/form_common.h"
#include "screens/screen_frame.h"

namespace tarvel {

namespace {

// Empty entries are blank lines: drawForm skips them but still counts their row.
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

// The default values let drawForm name just date, time and flux when it refills the form; name and
// description then become empty and field returns to 0.
struct MapForm {
    std::string date{};  // the program's, kept there after each edit
    std::string time{};
    float flux = 0;
    std::string name{};
    std::string description{};
    int field = 0;  // the index in kFields
};

constexpr const char* kInvalidName =
    "Invalid file name:  use eight characters without file extension";
// The number in each check is its place in the order of checking: date 1, time 2, name 3. Flux and
// description have no check of their own.
constexpr FieldCheck kDateCheck{FieldCheck::Date, 1,
                                "Invalid date:  the date must be in the form MM/DD or MM-DD"};
constexpr FieldCheck kTimeCheck{
    FieldCheck::Time, 2, "Invalid time:  the time must be in the 24 hour format (0500, 1730, etc)"};
constexpr FieldCheck kNameCheck{FieldCheck::OptionalMapName, 3, kInvalidName};

using MapField = FormField<MapForm>;
// clang-format off
constexpr std::array<MapField, 5> kFields = {{
    //row col wd  edit                    value                  drawn        reshown       check
    {17, 14,  5, kTextEdit,               &MapForm::date,        kShowText,   kShowNothing, kDateCheck},
    {17, 33,  4, kTextEdit,               &MapForm::time,        kShowText,   kShowNothing, kTimeCheck},
    {17, 55,  3, numberEdit(0, 65, 999),  &MapForm::flux,        kShowNumber, kShowNothing, kNoCheck},
    {19, 43,  8, kTextEdit,               &MapForm::name,        kShowFill,   kShowNothing, kNameCheck},
    {20, 35, 40, kTextEdit,               &MapForm::description, kShowFill,   kShowNothing, kNoCheck},
}};
// clang-format on
constexpr std::size_t kNameField = 3;

// Draws the screen and also replaces the form's contents. Date and time come back from the program
// as last edited, flux returns to the default setting, and name and description are emptied. It
// therefore runs on entry and after a run, but not after a refused check, where the typed values
// must stay.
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

    // Has to come before drawFields, which shows the values held in the form.
    form = MapForm{.date = p.mapFormDate, .time = p.mapFormTime, .flux = s.solarFlux};

    setPairColours(con, s.dataColours);
    drawFields(con, std::span<const MapField>(kFields), form);
}

FieldExit editCurrent(Program& p, MapForm& form) {
    // The index is passed as a copy, so form.field does not change here; makeMap moves it
    // according to the exit that is returned.
    int field = form.field;
    FieldExit exit = editFormField(p.con, p.settings, kFields[static_cast<std::size_t>(form.field)],
                                   form, form, field, FieldExit::None);
    // Copied after every edit, whatever the exit, so that drawForm finds the latest date and time
    // after a run and also when the screen is left with Esc and entered again.
    p.mapFormDate = form.date;
    p.mapFormTime = form.time;
    return exit;
}

// The checks of F10 in their order; false (with the message shown and the
// field set) when one fails.
bool checkForm(Program& p, MapForm& form) {
    const auto refused = firstRefusedField(std::span<const MapField>(kFields), form);
    if (!refused) return true;
    // The index of the refused field becomes the current one, so the loop in makeMap opens that
    // field for correction next.
    form.field = static_cast<int>(*refused);
    showMessage(p.con, p.settings, kFields[*refused].check.refusal);
    return false;
}

// Checks the form and makes the map; after a run the form is drawn afresh.
void makeTheMap(Program& p, MapForm& form) {
    if (!checkForm(p, form)) return;
    MapRun run;
    // Without a name nothing is staged and saveName is left unset, so a description typed alone is
    // not written. With the name TEST the map is TEST.MAP and its description TEST.des in the map
    // folder.
    if (!form.name.empty()) {
        run.saveName = form.name + ".MAP";
        if (!saveDescription(p, run.staged, p.settings.mapPath + form.name + ".des",
                             form.description)) {
            // The form is not redrawn on this path, so the entries stay and the user can try
            // another name.
            form.field = static_cast<int>(kNameField);
            return;
        }
    }
    // The date and time are taken apart only after checkForm has accepted them; splitDate itself
    // refuses nothing.
    FormDate date = splitDate(form.date);
    float hours = hhmmToHours(static_cast<float>(readNumber(form.time)));
    // Flux, date and hour each start and end at the same value, which makes the series a single
    // map: a flux of 150 sets both fluxFrom and fluxTo to 150. The steps are still given a nonzero
    // value.
    run.fluxFrom = run.fluxTo = form.flux;
    run.fluxStep = 1;
    run.monthFrom = run.monthTo = date.month;
    run.dayFrom = run.dayTo = date.day;
    run.dayStep = 1;
    run.hourFrom = run.hourTo = hours;
    run.hourStep = 1;
    // The run's files and the folder's lock go with it: the key wait holds nothing.
    RunResult result = generateMaps(p.con, p.settings, p.sprites, std::move(run));
    // The order matters: endRun holds the picture until a key is pressed, drawForm then clears the
    // screen, and the failure notice comes last because the redraw would wipe it out.
    endRun(p);
    drawForm(p, form);
    reportRunFailure(p, result);
}

}  // namespace

// Edits one field at a time and lets the exit of that edit decide what happens next. The loop ends
// only with Esc; a finished or refused run comes back to the form.
void makeMap(Program& p) {
    MapForm form;
    drawForm(p, form);
    while (true) {
        switch (editCurrent(p, form)) {
            case FieldExit::NextField:
                // Past the last field, index 4, the next is (4 + 1) % 5 = 0; going back from 0 is
                // handled separately below, as the remainder of -1 would be negative.
                form.field = (form.field + 1) % static_cast<int>(kFields.size());
                break;
            case FieldExit::PreviousField:
                form.field =
                    form.field == 0 ? static_cast<int>(kFields.size()) - 1 : form.field - 1;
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
