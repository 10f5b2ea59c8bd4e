// The Set Defaults screen (main-menu item 5) with its colour cells and the map
// colour editor.
#pragma once

#include "screens/program.h"

namespace tarvel {

void setDefaults(Program& program);
void drawDefaultsScreen(Program& program);
void showDefaultsValues(Program& program);

}  // namespace tarvel
