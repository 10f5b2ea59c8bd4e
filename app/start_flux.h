// The solar flux `tarvel --flux today` starts with: the latest observed value
// in tarvel-solar's cache, read from the disk only; `--flux nowcast`: the flux
// fitted to the cached ionosonde measurements of their latest hour.
#pragma once

#include <optional>
#include <string>

#include "app/command_line.h"
#include "solar/solar_date.h"

namespace tarvel {

struct StartFlux {
    std::optional<float> flux;  // none without --flux today
    std::string problem;        // why --flux today cannot be met; empty when it is
};

// `now` is the UTC time: --now's when given, else the system clock's.
StartFlux startFlux(const CommandLine& line, const solar::IssueTime& now);
solar::IssueTime nowForStartFlux(const CommandLine& line);

}  // namespace tarvel
