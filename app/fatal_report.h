// The error trap's fatal report, which ends the program.
#pragma once

#include "console/console.h"
#include "console/error.h"

namespace tarvel {

[[noreturn]] void fatalReport(Console& con, const TarvelError& error);

}  // namespace tarvel
