// How a screen showed the 640 × 200 page: at the 4:3 shape of the monitor.
// A picture of the page at that shape (640 × 480, or a multiple) shows in each
// of its rows the page row that row falls in, so page rows come out 2 or 3
// pixels high in turn (3, 2, 3, 2, 2 at 480 rows) and every pixel keeps one of
// the page's own colours: the dot patterns of the bands stay crisp dots, and
// the picture is still indexed in the page's colours. The export and the
// window use the same rows, so their pictures compare pixel for pixel.
#pragma once

namespace tarvel {

inline constexpr int kPageRows = 200;
inline constexpr int kFourThreeWidth = 640;
inline constexpr int kFourThreeHeight = 480;

// The page row shown in row `pictureRow` of a picture `pictureHeight` rows high.
constexpr int pageRowAt(int pictureRow, int pictureHeight) {
    return pictureRow * kPageRows / pictureHeight;
}

static_assert(pageRowAt(0, kFourThreeHeight) == 0 && pageRowAt(479, kFourThreeHeight) == 199);
static_assert(pageRowAt(2, kFourThreeHeight) == 0 && pageRowAt(3, kFourThreeHeight) == 1);

}  // namespace tarvel
