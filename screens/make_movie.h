// The Make a movie screen (main-menu item 3).
#pragma once

#include "screens/program.h"

namespace tarvel {

void makeMovie(Program& program);

}  // namespace tarvel
