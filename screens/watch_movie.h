// Watch a movie (main-menu item 4): the list of saved movies and the player.
#pragma once

#include "screens/program.h"

namespace tarvel {

void watchMovie(Program& program);

}  // namespace tarvel
