// The Make a map screen (main-menu item 1).
#pragma once

#include "screens/program.h"

namespace tarvel {

void makeMap(Program& program);

}  // namespace tarvel
