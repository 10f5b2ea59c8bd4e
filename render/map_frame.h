// One frame of a map: the world picture, the legend, the labels and the 741
// predicted cells with the progress figure, drawn into any console from the
// picture's page in memory, without file I/O.
#pragma once

#include <functional>

#include "console/console.h"
#include "render/band_sprites.h"
#include "render/map_run.h"
#include "settings/settings.h"

namespace tarvel {

struct FrameTime {
    float sunspot = 0;
    float dayNumber = 0;
    float utcHours = 0;    // brought into 0 to 24 for the model
    float labelHours = 0;  // the time loop's value, shown as local time
};

// The graphics mode of the map's picture: 2 for the two-colour display, else 1.
int pictureMode(const Settings& settings);

// True when the run's flux, date and time each take one value: one map, not a movie.
bool isSingleMap(const MapRun& run);

// Calls visit(time) for each frame of the run in order (flux, then date, then
// time, each a counted loop) until it returns false.
void forEachFrame(const Settings& settings, const MapRun& run,
                  const std::function<bool(const FrameTime&)>& visit);

enum class FrameEnd { Drawn, Escaped };

// Draws the frame over `worldPage` (the page after loadWorldPicture); Escape, looked for before
// each row of cells, ends it early.
FrameEnd drawMapFrame(Console& con, const Settings& settings, const BandSprites& sprites,
                      const PageBytes& worldPage, const FrameTime& time);

}  // namespace tarvel
