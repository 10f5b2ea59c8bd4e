// Each pixel of the disc taken back to its latitude and longitude (the
// direct geodesic problem on the sphere), then to the page point that shows
// it and the flat picture's pixel there; outside the map's latitudes and the
// disc, the outside colour.
#include "tools/companion/azimuthal_picture.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "console/screen_shape.h"
#include "tools/companion/greyline.h"
#include "tools/companion/positions.h"

namespace tarvel::tools {
namespace {

constexpr double kRad = std::numbers::pi / 180.0;

// The margin around the disc that holds the bearing ticks.
int tickLength(const AzimuthalView& view) {
    // A size of 640 gives 16 pixels; below 280 the minimum of 6 applies.
    return std::max(6, view.size / 40);
}

}  // namespace

// For a size of 640 this is 320 - 16 - 2 = 302. The 2 spare pixels keep the longest tick, which
// ends at radius + 1 + 16 = 319, inside the picture. The size must exceed 16 for the radius to be
// positive.
double discRadius(const AzimuthalView& view) {
    return view.size / 2.0 - tickLength(view) - 2;
}

// Distance from the centre grows linearly with km, and the bearing runs clockwise from north at
// the top, hence sine for x and a subtracted cosine for y. A distance beyond radiusKm gives a
// point outside the disc; nothing is clipped here.
PixelPoint azimuthalPixel(const AzimuthalView& view, double bearing, double km) {
    const double r = discRadius(view) * km / view.radiusKm;
    return {view.size / 2.0 + r * std::sin(bearing * kRad),
            view.size / 2.0 - r * std::cos(bearing * kRad)};
}

// Keeps the rings few: a radius of 10000 km gets them at 2500, 5000 and 7500.
double distanceRingStep(double radiusKm) {
    return radiusKm <= 2500 ? 500 : radiusKm <= 5000 ? 1000 : radiusKm <= 10000 ? 2500 : 5000;
}

IndexedPicture azimuthalPicture(const IndexedPicture& flat, const AzimuthalView& view) {
    IndexedPicture out;
    out.width = out.height = view.size;
    out.labels = flat.labels;
    out.colours = flat.colours;
    // The two new colours go after those of the flat picture, so its copied pixel indices stay
    // valid. Indices are 8 bits wide, so the flat picture may bring at most 254 colours.
    const auto ring = static_cast<std::uint8_t>(out.colours.size());
    out.colours.push_back({170, 170, 170});
    const auto outside = static_cast<std::uint8_t>(out.colours.size());
    out.colours.push_back({24, 24, 32});
    out.indices.assign(static_cast<std::size_t>(view.size) * static_cast<std::size_t>(view.size),
                       outside);

    // The first picture row of the flat picture that shows each page row.
    std::vector<int> rowOfPage(kPageRows, 0);
    // Going from the bottom up lets the topmost picture row of each page row be written last and
    // stay.
    for (int y = flat.height - 1; y >= 0; --y) rowOfPage[pageRowAt(y, flat.height)] = y;

    const double phi1 = view.centre.latitude * kRad;
    const double lambda1 = -view.centre.longitude * kRad;  // east positive
    const double radius = discRadius(view), centre = view.size / 2.0;
    // Turns a distance in pixels from the centre into an angle at the centre of the earth.
    const double radiansPerPixel = view.radiusKm / kEarthRadiusKm / radius;
    const double northEdge = pageRowLatitude(0), southEdge = pageRowLatitude(kMapRowsEnd);
    // The page row of each hundredth of a degree of latitude, south to north.
    std::vector<int> pageRowOf(18001);
    // Index 0 is 90 south, 9000 the equator and 18000 is 90 north. The table spares a
    // latitudePageRow call for each pixel, and the clamp keeps latitudes off the page within its
    // rows.
    for (std::size_t k = 0; k < pageRowOf.size(); ++k)
        pageRowOf[k] = std::clamp(
            static_cast<int>(latitudePageRow(static_cast<double>(k) / 100 - 90)), 0, kPageRows - 1);
    for (int y = 0; y < view.size; ++y)
        for (int x = 0; x < view.size; ++x) {
            // Measured from the middle of the pixel, with dy turned round so that north is
            // positive.
            const double dx = x + 0.5 - centre, dy = centre - (y + 0.5);
            const double rho = std::hypot(dx, dy);
            if (rho > radius) continue;
            // c is the angular distance and theta the bearing; atan2 takes dx first so that the
            // angle starts at north and grows clockwise.
            const double c = rho * radiansPerPixel, theta = std::atan2(dx, dy);
            const double sinLat =
                std::sin(phi1) * std::cos(c) + std::cos(phi1) * std::sin(c) * std::cos(theta);
            // Rounding can push the sine just past 1, where asin gives NaN; that would slip
            // through both edge comparisons below and spoil the table index.
            const double lat = std::asin(std::clamp(sinLat, -1.0, 1.0));
            const double lambda =
                lambda1 + std::atan2(std::sin(theta) * std::sin(c) * std::cos(phi1),
                                     std::cos(c) - std::sin(phi1) * sinLat);
            // Back to west positive and into -180 to 180, as adding to the centre's longitude may
            // have passed the date line.
            double west = std::remainder(-lambda / kRad, 360.0);
            const double latitude = lat / kRad;
            if (latitude > northEdge || latitude < southEdge) continue;
            // On the 640-wide page longitude 0 falls at 316, 180 west at 10 and 180 east at 622.
            const double pageX = 316.0 - 1.7 * west;
            const int px =
                std::clamp(static_cast<int>(pageX * flat.width / 640.0), 0, flat.width - 1);
            // Latitude 45.5 gives index 13550.
            const int pageY =
                pageRowOf[static_cast<std::size_t>(std::lround((latitude + 90) * 100))];
            out.indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(view.size) +
                        static_cast<std::size_t>(x)] =
                flat.indices[static_cast<std::size_t>(rowOfPage[static_cast<std::size_t>(pageY)]) *
                                 static_cast<std::size_t>(flat.width) +
                             static_cast<std::size_t>(px)];
        }

    auto put = [&](double fx, double fy) {
        // floor and not a plain cast, which would pull -0.3 to 0 and draw a point that lies off
        // the picture.
        const int x = static_cast<int>(std::floor(fx)), y = static_cast<int>(std::floor(fy));
        if (x >= 0 && y >= 0 && x < view.size && y < view.size)
            out.indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(view.size) +
                        static_cast<std::size_t>(x)] = ring;
    };
    // Distance rings, dotted, and the edge: the bearing ring, ticked every
    // 10 degrees, longer every 30 and longest at north.
    const double step = distanceRingStep(view.radiusKm);
    // Stops a quarter step short of the edge so that no ring runs into it: at 5000 km the last
    // ring is 4000.
    for (double km = step; km < view.radiusKm - step / 4; km += step) {
        const double r = radius * km / view.radiusKm;
        // One dot for about every three pixels of circumference makes the ring dotted.
        const int dots = static_cast<int>(2 * std::numbers::pi * r / 3);
        for (int k = 0; k < dots; ++k) {
            const double a = 2 * std::numbers::pi * k / dots;
            put(centre + r * std::sin(a), centre - r * std::cos(a));
        }
    }
    // Two points per pixel of circumference leave no gaps in the edge.
    const int around = static_cast<int>(2 * std::numbers::pi * radius * 2);
    for (int k = 0; k < around; ++k) {
        const double a = 2 * std::numbers::pi * k / around;
        put(centre + (radius + 0.5) * std::sin(a), centre - (radius + 0.5) * std::cos(a));
    }
    const int tick = tickLength(view);
    for (int bearing = 0; bearing < 360; bearing += 10) {
        // With a tick of 16, north gets 16 pixels, the other multiples of 30 get 11.2 and the rest
        // 6.4.
        const double length = bearing == 0 ? tick : bearing % 30 == 0 ? tick * 0.7 : tick * 0.4;
        for (double r = radius + 1; r <= radius + 1 + length; r += 0.5)
            put(centre + r * std::sin(bearing * kRad), centre - r * std::cos(bearing * kRad));
    }
    return out;
}

}  // namespace tarvel::tools
