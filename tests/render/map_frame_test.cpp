// A frame drawn from the frame function against the same frame with every
// cell from the scalar steps: the pages are byte-identical wherever no band
// differs, in both modes, at several times.
#include "render/map_frame.h"

#include <gtest/gtest.h>

#include "frontends/headless/headless.h"
#include "model/conversions.h"
#include "model/frame_prediction.h"
#include "model/prediction.h"
#include "tests/support/test_settings.h"

namespace tarvel {
namespace {

TEST(MapFrame, PageIsTheScalarStepsPageWhereNoBandDiffers) {
    for (float mode : {1.0f, 2.0f}) {
        HeadlessFrontEnd fe;
        Console con(fe);
        const Settings s = testSettings(
            {.displayMode = mode, .location = "Boston", .latitude = 42.4f, .longitude = 71.1f});
        const BandSprites sprites = buildBandSprites(con, s);
        graphicsMode(con, static_cast<int>(mode));
        PageBytes world{};
        for (std::size_t i = 0; i < world.size(); ++i)
            world[i] = static_cast<std::uint8_t>((i * 7) ^ (i >> 5));

        for (float utc : {0.0f, 6.5f, 13.0f, 19.25f}) {
            const FrameTime time{fluxToSunspot(150), dateToDayNumber(6, 21), utc, utc};
            ASSERT_EQ(drawMapFrame(con, s, sprites, world, time), FrameEnd::Drawn);

            // The same page with the cells of the scalar steps: the grid's lines
            // (16 to 167) hold nothing but the picture and the cells.
            Console expected = con;
            for (int y = 16; y <= 167; ++y) {
                const std::size_t line =
                    static_cast<std::size_t>(y % 2) * 8192 + static_cast<std::size_t>(y / 2) * 80;
                for (std::size_t b = 0; b < 80; ++b) expected.graphics[line + b] = world[line + b];
            }
            bool bandsAgree = true;
            FrameValues frame{};
            predictFrame(mapFrameRequest(s.latitude, s.longitude, time.sunspot, time.dayNumber, utc,
                                         s.chartKind),
                         frame);
            for (int i = 0; i < 19; ++i) {
                const int y = 20 + 8 * i;
                const float lat = rowToLatitude(static_cast<float>(y)) * degreesToRadians;
                for (int j = 0; j < 39; ++j) {
                    const int x = 12 + 16 * j;
                    const float lon = columnToLongitude(static_cast<float>(x)) * degreesToRadians;
                    const float mhz = predictFrequency(s.latitude * degreesToRadians,
                                                       s.longitude * degreesToRadians, lat, lon,
                                                       time.sunspot, time.dayNumber, utc, "MUF");
                    plotCell(expected, s, sprites, x, y, mhz);
                    if (cellBand(s, mhz) !=
                        cellBand(s, frame[static_cast<std::size_t>(i) * 39 + j]))
                        bandsAgree = false;
                }
            }
            ASSERT_TRUE(bandsAgree) << "a band differs at " << utc << ": pick another time";
            EXPECT_EQ(con.graphics, expected.graphics) << "mode " << mode << " utc " << utc;
        }
    }
}

}  // namespace
}  // namespace tarvel
