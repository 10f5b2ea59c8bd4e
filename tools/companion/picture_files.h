// Indexed pictures to PNG (one picture) and to an animated GIF (a movie that
// loops for ever, one delay between all frames).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/companion/page_picture.h"

namespace tarvel::tools {

// Each raises FileError naming `path` when it cannot be written; nothing is
// left at `path` then.
void writePng(const std::string& path, const IndexedPicture& picture);
// Frames are made one at a time by `frameAt` (0 to frameCount - 1), all of
// the size and colours of the first.
void writeGif(const std::string& path, int frameCount,
              const std::function<IndexedPicture(int)>& frameAt, int delayCentiseconds);

}  // namespace tarvel::tools
