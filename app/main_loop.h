// Start-up, the main loop and the exit.
#pragma once

#include "screens/program.h"

namespace tarvel {

// The screens the main loop runs.
struct ScreenTable {
    void (*makeMap)(Program&) = nullptr;
    void (*retrieveMap)(Program&) = nullptr;
    void (*makeMovie)(Program&) = nullptr;
    void (*watchMovie)(Program&) = nullptr;
    void (*setDefaults)(Program&) = nullptr;
};

// Start-up and the main loop; ends only by throwing ProgramEnded.
[[noreturn]] void runProgram(Program& program, const ScreenTable& screens);
// Start-up steps 1 to 8.
void startProgram(Program& program);
// One pass of the main loop: the menu and the chosen item.
void runMenuChoice(Program& program, const ScreenTable& screens);
// Item 7.
[[noreturn]] void exitProgram(Program& program);

}  // namespace tarvel
