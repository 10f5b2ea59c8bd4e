// A map frame on an azimuthal equidistant projection centred on one place:
// every point at its true bearing from the centre (north up, clockwise) and at
// a distance from it proportional to its great-circle distance, out to a
// radius (the whole world, to the antipode, by default). The pixels come from
// the flat picture of the page (its cells in their band colours, with the
// greyline and the home mark if drawn on it), with a ring of bearing ticks
// around the edge and rings of distance inside.
#pragma once

#include "tools/companion/arguments.h"
#include "tools/companion/page_picture.h"

namespace tarvel::tools {

// Half the earth's circumference: the antipode, on a sphere of 6371 km.
inline constexpr double kWorldRadiusKm = 20015.086796;

struct AzimuthalView {
    LatLon centre;  // degrees north and west
    double radiusKm = kWorldRadiusKm;
    int size = 480;  // the square picture's side in pixels
};

struct PixelPoint {
    double x, y;  // from the picture's top left corner, pixel centres at .5
};

// The radius of the map's disc in pixels, inside the bearing ring.
double discRadius(const AzimuthalView& view);

// Where a place at `bearing` degrees and `km` from the centre lands.
PixelPoint azimuthalPixel(const AzimuthalView& view, double bearing, double km);

// The distance rings' spacing in km for a radius.
double distanceRingStep(double radiusKm);

// `flat` (a picture of the whole 640 x 200 page, any size) reprojected. Its
// colours are the flat picture's, then the ring's and the outside's.
IndexedPicture azimuthalPicture(const IndexedPicture& flat, const AzimuthalView& view);

}  // namespace tarvel::tools
