// Indexed pictures to PNG (one picture, with Title, Description and Software
// text) and to an animated GIF (a movie that loops for ever, one delay between
// all frames, a comment, and after the first frame only the rectangle that
// changed).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/companion/page_picture.h"

namespace tarvel::tools {

// Each raises FileError naming `path` when it cannot be written; nothing is
// left at `path` then.
struct PictureText {
    std::string title;        // the file the picture was made from
    std::string description;  // its label text; empty for none
    std::string software;     // "tarvel-export (Tarvel II) 2.0.0"
};

// The PNG file's bytes; empty when libpng fails.
std::string pngBytes(const IndexedPicture& picture, const PictureText& text);
void writePng(const std::string& path, const IndexedPicture& picture, const PictureText& text);
// Frames are made one at a time by `frameAt` (0 to frameCount - 1), all of
// the size and colours of the first.
void writeGif(const std::string& path, int frameCount,
              const std::function<IndexedPicture(int)>& frameAt, int delayCentiseconds,
              const std::string& comment);

// The smallest rectangle holding every pixel in which `now` differs from
// `before` (same size); a 1 x 1 rectangle at the origin when none does.
struct ChangedArea {
    int x, y, width, height;
};
ChangedArea changedArea(const IndexedPicture& before, const IndexedPicture& now);

}  // namespace tarvel::tools
