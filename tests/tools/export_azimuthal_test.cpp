// The azimuthal equidistant export: a place marked on the flat picture lands
// at its bearing and distance from the centre, the rings lie where they say,
// and the tool writes the square picture and names its bad options.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "console/screen_shape.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tools/companion/azimuthal_picture.h"
#include "tools/companion/greyline.h"
#include "tools/companion/positions.h"
#include "tools_testing.h"

namespace tarvel {
namespace {

using testing::runTool;
using testing::ToolRun;
using tools::AzimuthalView;
using tools::IndexedPicture;
using tools::LatLon;

constexpr double kRad = std::numbers::pi / 180.0;

// A 640 x 480 flat picture of colour 0 with a block of colour 1 over the
// picture pixels that show `place`.
IndexedPicture flatWithMark(const LatLon& place) {
    IndexedPicture p;
    p.width = 640;
    p.height = 480;
    p.colours = {{0, 0, 0}, {255, 255, 255}};
    p.indices.assign(std::size_t{640} * 480, 0);
    const int x = static_cast<int>(316.0 - 1.7 * place.longitude);
    const int pageRow = static_cast<int>(tools::latitudePageRow(place.latitude));
    for (int y = 0; y < p.height; ++y)
        if (std::abs(pageRowAt(y, p.height) - pageRow) <= 1)
            for (int dx = -2; dx <= 2; ++dx)
                p.indices[static_cast<std::size_t>(y) * 640u + static_cast<std::size_t>(x + dx)] =
                    1;
    return p;
}

TEST(Azimuthal, APlaceLandsAtItsBearingAndDistance) {
    const double quarter = std::numbers::pi * 6371.0 / 2;
    struct Case {
        LatLon centre, place;
        double bearing, km;  // textbook figures, or the path's measures where 0
        double spread;       // pixels the mark may spread over: far from the centre, more
    } cases[] = {
        {{0, 0}, {40, 0}, 0, quarter * 4 / 9, 12},      // due north
        {{0, 0}, {0, -80}, 90, quarter * 8 / 9, 12},    // 80 E along the equator
        {{0, 0}, {0, 100}, 270, quarter * 10 / 9, 12},  // 100 W
        {{0, 0}, {-30, 0}, 180, quarter / 3, 12},       // due south
        {{42.36f, 71.06f}, {51.5f, 0.13f}, 0, 0, 12},   // Boston to London
        {{42.36f, 71.06f}, {-34.6f, 58.4f}, 0, 0, 12},  // Boston to Buenos Aires
        // Boston to Perth, 1300 km from the antipode: a degree spreads round the ring.
        {{42.36f, 71.06f}, {-31.95f, -115.86f}, 0, 0, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.place.latitude) + "," + std::to_string(c.place.longitude));
        double bearing = c.bearing, km = c.km;
        if (km == 0) {
            tools::PathMeasures m = tools::pathMeasures(c.centre, c.place);
            bearing = m.bearing;
            km = m.distanceKm;
        }
        AzimuthalView view;
        view.centre = c.centre;
        IndexedPicture out = tools::azimuthalPicture(flatWithMark(c.place), view);
        ASSERT_EQ(out.width, 480);
        ASSERT_EQ(out.height, 480);
        const double r = tools::discRadius(view) * km / tools::kWorldRadiusKm;
        const int x = static_cast<int>(std::floor(240 + r * std::sin(bearing * kRad)));
        const int y = static_cast<int>(std::floor(240 - r * std::cos(bearing * kRad)));
        EXPECT_EQ(out.indices[static_cast<std::size_t>(y) * 480u + static_cast<std::size_t>(x)], 1)
            << "pixel " << x << "," << y;
        // The mark is there and nowhere far from it.
        for (int yy = 0; yy < 480; ++yy)
            for (int xx = 0; xx < 480; ++xx)
                if (out.indices[static_cast<std::size_t>(yy) * 480u +
                                static_cast<std::size_t>(xx)] == 1) {
                    ASSERT_LT(std::hypot(xx - x, yy - y), c.spread)
                        << "stray mark at " << xx << "," << yy;
                }
    }
}

TEST(Azimuthal, RingsAndOutsideHaveTheirOwnColours) {
    AzimuthalView view;
    view.centre = {42.36f, 71.06f};
    view.radiusKm = 5000;
    IndexedPicture flat = flatWithMark({0, 0});
    IndexedPicture out = tools::azimuthalPicture(flat, view);
    ASSERT_EQ(out.colours.size(), flat.colours.size() + 2);
    const auto ring = static_cast<std::uint8_t>(flat.colours.size());
    const auto outside = static_cast<std::uint8_t>(ring + 1);
    auto at = [&](double x, double y) {
        return out.indices[static_cast<std::size_t>(std::floor(y)) * 480u +
                           static_cast<std::size_t>(std::floor(x))];
    };
    EXPECT_EQ(at(0, 0), outside);
    EXPECT_EQ(at(240.5, 240.5), 0);
    // 1000 km rings at 5000: dotted, so one of the pixels near each crossing of north is the
    // ring's.
    EXPECT_EQ(tools::distanceRingStep(view.radiusKm), 1000);
    for (int k = 1; k <= 4; ++k) {
        const double r = tools::discRadius(view) * k / 5;
        bool found = false;
        for (double dx = -2; dx <= 2 && !found; ++dx) found = at(240 + dx, 240 - r) == ring;
        EXPECT_TRUE(found) << k * 1000 << " km";
    }
    // The north tick reaches above the disc's edge; between ticks there is none.
    const double edge = tools::discRadius(view);
    EXPECT_EQ(at(240.2, 240 - edge - 4), ring);
    EXPECT_EQ(at(240 + (edge + 4) * std::sin(5 * kRad), 240 - (edge + 4) * std::cos(5 * kRad)),
              outside);
}

// Width and height from a PNG's header.
std::pair<int, int> pngSize(const std::string& bytes) {
    auto word = [&](std::size_t at) {
        return (static_cast<unsigned char>(bytes[at]) << 24) |
               (static_cast<unsigned char>(bytes[at + 1]) << 16) |
               (static_cast<unsigned char>(bytes[at + 2]) << 8) |
               static_cast<unsigned char>(bytes[at + 3]);
    };
    return bytes.size() < 24 ? std::pair{0, 0} : std::pair{word(16), word(20)};
}

TEST(Azimuthal, ExportWritesTheSquareAndNamesBadOptions) {
    TempDir dir;
    const std::string pictures = std::string(TARVEL_SOURCE_DIR) + "/install";
    ToolRun map = runTool("tarvel-predict",
                          "map --from FN42 --flux 150 --date 2027-01-04 --time 0800 --kind MUF "
                          "--cutoffs 7,14,21 --mode 1 --pictures '" +
                              pictures + "' -o '" + (dir / "JAN.MAP").string() + "'",
                          dir.path());
    ASSERT_EQ(map.status, 0) << map.err;
    const std::string base = "png '" + (dir / "JAN.MAP").string() + "' --mode 1 --from FN42 ";
    ToolRun png = runTool(
        "tarvel-export",
        base + "--azimuthal --home --greyline --scale 2 -o '" + (dir / "a.png").string() + "'",
        dir.path());
    ASSERT_EQ(png.status, 0) << png.err;
    EXPECT_EQ(pngSize(fileBytes(dir / "a.png")), (std::pair{960, 960}));
    struct Case {
        std::string args, message;
    } cases[] = {
        {"--azimuthal --radius-km 100", "--radius-km: '100' is out of range (500 to 20015.1)"},
        {"--radius-km 5000", "--radius-km needs --azimuthal"},
        {"--azimuthal --radius-km", "--radius-km needs a value"},
        {"--from FN42", "--from needs --home or --azimuthal"},
    };
    for (const Case& c : cases) {
        ToolRun bad = runTool("tarvel-export",
                              "png '" + (dir / "JAN.MAP").string() + "' -o '" +
                                  (dir / "x.png").string() + "' " + c.args,
                              dir.path());
        EXPECT_EQ(bad.status, 2) << c.args;
        EXPECT_NE(bad.err.find(c.message), std::string::npos) << bad.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "x.png"));
    }
}

}  // namespace
}  // namespace tarvel
