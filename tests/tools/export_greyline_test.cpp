// Day and night on exported maps: the sun's position against hand-checked
// figures at the equinox and the solstices, the night side and terminator on
// a picture, the home mark, and the label line of a real frame read back.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "console/screen_shape.h"
#include "tests/support/temp_dir.h"
#include "tools/companion/frame_label.h"
#include "tools/companion/greyline.h"
#include "tools/companion/solar_position.h"
#include "tools_testing.h"

namespace tarvel {
namespace {

using testing::runTool;
using testing::ToolRun;
using tools::IndexedPicture;
using tools::SubSolarPoint;

// The 2026 equinox and solstices (UTC) and where the sun then stands
// overhead, worked by hand: the declination is 0 or the obliquity 23.44; the
// longitude is 15 degrees per hour from noon at Greenwich, less the equation
// of time (-7.5 min on 20 March, -1.8 min on 21 June, +1.9 min on 21 December).
struct Season {
    const char* name;
    int month, day;
    double utcHours, latitude, longitudeWest;
};
constexpr Season kSeasons[] = {
    {"March equinox", 3, 20, 14 + 46 / 60.0, 0.0, 39.6},
    {"June solstice", 6, 21, 8 + 24 / 60.0, 23.44, -54.45},
    {"December solstice", 12, 21, 20 + 50 / 60.0, -23.44, 132.97},
};

TEST(SolarPosition, SubSolarPointAtTheEquinoxAndSolstices) {
    for (const Season& s : kSeasons) {
        SubSolarPoint sun = tools::subSolarPoint(s.month, s.day, s.utcHours);
        EXPECT_NEAR(sun.latitude, s.latitude, 0.5) << s.name;
        EXPECT_NEAR(sun.longitudeWest, s.longitudeWest, 0.5) << s.name;
        EXPECT_NEAR(tools::solarElevation(sun, sun.latitude, sun.longitudeWest), 90, 1e-6);
        // At the north pole the sun stands as high as its declination.
        EXPECT_NEAR(tools::solarElevation(sun, 90, 0), sun.latitude, 1e-6) << s.name;
    }
    // Hours past midnight are the next day's.
    SubSolarPoint late = tools::subSolarPoint(6, 21, 26), next = tools::subSolarPoint(6, 22, 2);
    EXPECT_NEAR(late.latitude, next.latitude, 1e-9);
    EXPECT_NEAR(late.longitudeWest, next.longitudeWest, 1e-9);
}

IndexedPicture blankPicture(int width, int height) {
    IndexedPicture p;
    p.width = width;
    p.height = height;
    p.colours = {{0, 0, 0}, {255, 255, 255}};
    p.indices.assign(static_cast<std::size_t>(width) * height, 1);
    return p;
}

int pixel(const IndexedPicture& p, int x, int y) {
    return p.indices[static_cast<std::size_t>(y) * p.width + x];
}

// The picture column of a longitude and row of a latitude (by search, on
// the map's own row transform).
int columnOf(const IndexedPicture& p, double lonWest) {
    return static_cast<int>(std::floor((316 - 1.7 * lonWest) * p.width / 640));
}
int rowOf(const IndexedPicture& p, double latitude) {
    for (int y = 0; y < p.height; ++y)
        if (tools::pageRowLatitude(pageRowAt(y, p.height) + 0.5) < latitude) return y;
    return p.height;
}

double wrapWest(double lon) {
    return std::remainder(lon, 360.0);
}

TEST(Greyline, NightSideAndTerminatorFollowTheSun) {
    for (int height : {400, 480}) {
        const Season& june = kSeasons[1];
        IndexedPicture p = blankPicture(640, height);
        SubSolarPoint sun = tools::subSolarPoint(june.month, june.day, june.utcHours);
        tools::drawMapOverlay(p, {sun, std::nullopt});
        ASSERT_EQ(p.colours.size(), 6u);
        const int night = tools::nightColour(1, 2), edge = tools::terminatorColour(2);
        EXPECT_EQ(pixel(p, columnOf(p, sun.longitudeWest), rowOf(p, 20)), 1) << height;
        EXPECT_EQ(pixel(p, columnOf(p, wrapWest(sun.longitudeWest + 180)), rowOf(p, 0)), night);
        // At midnight's meridian the northern day begins at 90 - 23.44 degrees.
        const int midnight = columnOf(p, wrapWest(sun.longitudeWest + 180));
        int terminatorRow = -1;
        for (int y = 0; y < p.height; ++y)
            if (pixel(p, midnight, y) == edge) terminatorRow = y;
        ASSERT_GE(terminatorRow, 0) << height;
        EXPECT_NEAR(tools::pageRowLatitude(pageRowAt(terminatorRow, height) + 0.5), 66.56, 0.5);
        // Legend and labels stay as they were.
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width && pageRowAt(y, p.height) >= tools::kMapRowsEnd; x += 7)
                ASSERT_EQ(pixel(p, x, y), 1) << x << "," << y;
    }
    // At the equinox the terminator runs along the meridians 90 degrees off.
    IndexedPicture p = blankPicture(640, 400);
    SubSolarPoint sun = tools::subSolarPoint(3, 20, kSeasons[0].utcHours);
    tools::drawMapOverlay(p, {sun, std::nullopt});
    const int y = rowOf(p, 30);
    std::vector<double> crossings;
    for (int x = 0; x < p.width; ++x)
        if (pixel(p, x, y) == tools::terminatorColour(2))
            crossings.push_back(tools::pageColumnLongitude((x + 0.5) * 640 / p.width));
    ASSERT_EQ(crossings.size(), 2u);
    EXPECT_NEAR(crossings[0], sun.longitudeWest + 90, 0.6);
    EXPECT_NEAR(crossings[1], sun.longitudeWest - 90, 0.6);
}

TEST(Greyline, HomeMarkAloneShadesNothing) {
    IndexedPicture p = blankPicture(640, 400);
    tools::drawMapOverlay(p, {std::nullopt, tools::LatLon{42.4f, 71.1f}});
    EXPECT_EQ(p.colours.size(), 6u);  // the same colours as with the greyline
    EXPECT_EQ(pixel(p, columnOf(p, 71.1), rowOf(p, 42.4)), tools::homeColour(2));
    int marked = 0;
    for (auto v : p.indices) {
        EXPECT_TRUE(v == 1 || v == tools::homeColour(2) || v == tools::nightColour(0, 2));
        marked += v == tools::homeColour(2) ? 1 : 0;
    }
    EXPECT_GT(marked, 8);
    EXPECT_LT(marked, 60);
}

// A real frame from the generator, through tarvel-predict map.
std::string drawnFrame(const TempDir& dir, int mode, const std::string& when) {
    ToolRun run = runTool("tarvel-predict",
                          "map --from 42.4,71.1 --flux 150 --kind MUF --cutoffs 7,14,21 --mode " +
                              std::to_string(mode) + " --utc-offset -5 " + when + " --pictures '" +
                              TARVEL_SOURCE_DIR + "/install' -o F.MAP",
                          dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    return fileBytes(dir / "F.MAP");
}

TEST(FrameLabel, IsReadBackFromTheGeneratorsLabelLine) {
    TempDir dir;
    for (int mode : {1, 2}) {
        std::string bytes = drawnFrame(dir, mode, "--date 12/25 --time 0730");
        auto label = tools::frameLabel(bytes, mode);
        ASSERT_TRUE(label.has_value()) << tools::pageTextRow(bytes, mode, 24);
        EXPECT_EQ(label->month, 12);
        EXPECT_EQ(label->day, 25);
        EXPECT_FLOAT_EQ(label->localHours, 7.5f);
    }
    // A page of noise holds no label.
    std::string noise = testing::screenImageFile(testing::patternPage(3));
    EXPECT_FALSE(tools::frameLabel(noise, 1).has_value());
}

TEST(ExportGreyline, LabelAndOptionsGiveTheSamePicture) {
    TempDir dir;
    drawnFrame(dir, 1, "--date 6/21 --time 1200");
    const std::string png = "png F.MAP --mode 1 --greyline --home --from FN42 --utc-offset -5 ";
    ToolRun fromLabel = runTool("tarvel-export", png + "-o a.png", dir.path());
    ToolRun fromOptions =
        runTool("tarvel-export", png + "--date 6/21 --time 1200 -o b.png", dir.path());
    ToolRun otherTime =
        runTool("tarvel-export", png + "--date 6/21 --time 0000 -o c.png", dir.path());
    ToolRun plain = runTool("tarvel-export", "png F.MAP --mode 1 -o d.png", dir.path());
    for (const ToolRun* r : {&fromLabel, &fromOptions, &otherTime, &plain})
        ASSERT_EQ(r->status, 0) << r->err;
    EXPECT_EQ(fileBytes(dir / "a.png"), fileBytes(dir / "b.png"));
    EXPECT_NE(fileBytes(dir / "a.png"), fileBytes(dir / "c.png"));
    EXPECT_NE(fileBytes(dir / "a.png"), fileBytes(dir / "d.png"));
    // The saved map itself is left as it was.
    ToolRun again = runTool("tarvel-export", "png F.MAP --mode 1 -o e.png", dir.path());
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(fileBytes(dir / "d.png"), fileBytes(dir / "e.png"));

    // A picture without a label needs the date and time given.
    dir.write("NOISE.PIC", testing::screenImageFile(testing::patternPage(5)));
    ToolRun noLabel = runTool("tarvel-export", "png NOISE.PIC --greyline -o n.png", dir.path());
    EXPECT_EQ(noLabel.status, 1);
    EXPECT_NE(noLabel.err.find("'NOISE.PIC' shows no date and time on its label line"),
              std::string::npos)
        << noLabel.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "n.png"));
    ToolRun given = runTool(
        "tarvel-export", "png NOISE.PIC --greyline --date 3/20 --time 1446 -o n.png", dir.path());
    EXPECT_EQ(given.status, 0) << given.err;
    ToolRun orphan = runTool("tarvel-export", "png NOISE.PIC --date 3/20 -o n.png", dir.path());
    EXPECT_EQ(orphan.status, 2);
    EXPECT_NE(orphan.err.find("--date needs --greyline"), std::string::npos) << orphan.err;
}

}  // namespace
}  // namespace tarvel
