// Retrieve a map (main-menu item 2): the list of saved maps, showing one, changing the directory.
#pragma once

#include "screens/program.h"

namespace tarvel {

void retrieveMap(Program& program);

}  // namespace tarvel
