// One map or movie run: the ranges of flux, date and local time and the save name.
#pragma once

#include <string>

#include "files/file_set.h"

namespace tarvel {

// Every member has an initializer, so that a run can be written with only the
// members it sets named (MapRun{.fluxFrom = 120, ...}).
struct MapRun {
    float fluxFrom = 0, fluxTo = 0, fluxStep = 1;
    float monthFrom = 1, dayFrom = 1;
    float monthTo = 1, dayTo = 1;
    float dayStep = 1;
    float hourFrom = 0, hourTo = 0, hourStep = 1;
    std::string saveName = {};  // NAME.MAP, NAME.MOV or empty (nothing saved)
    FileSet staged = {};        // files that go in place with the saved frames
};

}  // namespace tarvel
