// The colour cells of the Set Defaults screen and the map colour editor.
#pragma once

#include "console/console.h"
#include "forms/field_editor.h"
#include "screens/program.h"
#include "settings/settings.h"

namespace tarvel {

// What one wait on a colour cell gives back: a field exit, or (exit None) a
// colour step with its letter 'F' or 'B'.
struct ColourCellKey {
    FieldExit exit = FieldExit::None;
    char step = 0;
};

// Blinks the cell at (row, column) in the data colours until a key that means
// something there; other keys are ignored without a sound.
ColourCellKey editColourCell(Console& con, const Settings& settings, int row, int column);

// Foreground (old + 1) mod 16, background (old + 1) mod 8.
void stepColour(ColourPair& pair, char step);

// Applies F and B on the cell of `pair`, redrawing the whole Set Defaults screen
// after each, until a field exit, which it returns.
FieldExit editColourPair(Program& program, ColourPair& pair, int row, int column);

// The map screen with its sample picture; F steps the palette, B the background,
// Esc returns to the redrawn Set Defaults screen. A sample picture that cannot
// be loaded raises error 53 or 54.
void editMapColours(Program& program);

}  // namespace tarvel
