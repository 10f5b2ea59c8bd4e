// tarvel-predict grid --geojson: a FeatureCollection read back with a strict
// JSON reader; its 741 cell polygons tile the map from 180 W to 180 E between
// the top and bottom of the grid, each holds its own cell centre and carries
// the CSV's frequency and band, and the location and inputs are the
// collection's. GDAL's own tools turn it into a shapefile and a GeoPackage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "json_reader.h"
#include "model/conversions.h"
#include "settings/settings_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_settings.h"
#include "tools_testing.h"

namespace tarvel {
namespace {

using testing::JsonReader;
using testing::JsonValue;
using testing::runTool;
using testing::ToolRun;

// Checks the GeoJSON grid against three other views of the same data: the CSV of the same command,
// the geometry of the map, and GDAL's reading of the file. rectangle() reduces each polygon to a
// Box, and the first test uses the boxes to show that the cells lie around their centres and fill
// the map without overlap. Numbers are mostly compared by their text, as the tool wrote them. The
// second test needs ogr2ogr and ogrinfo on the path.
struct Box {
    double west, east, south, north;
};

// The rectangle of a polygon's one ring, which must run anticlockwise
// (west-south, east-south, east-north, west-north, back to the start).
std::optional<Box> rectangle(const JsonValue& geometry) {
    // One ring means a polygon without holes. An absent member reads as an empty value, so it is
    // refused here too.
    if (geometry["type"].text != "Polygon" || geometry["coordinates"].items.size() != 1)
        return std::nullopt;
    const auto& ring = geometry["coordinates"].items[0].items;
    if (ring.size() != 5) return std::nullopt;
    // Index k is 0 for longitude and 1 for latitude, the GeoJSON order.
    auto at = [&](std::size_t i, std::size_t k) { return ring[i].items.at(k).number; };
    // Four of the ten coordinates define the box; the other six must repeat them exactly.
    Box b{at(0, 0), at(1, 0), at(0, 1), at(2, 1)};
    bool shape = at(1, 1) == b.south && at(2, 0) == b.east && at(3, 0) == b.west &&
                 at(3, 1) == b.north && at(4, 0) == b.west && at(4, 1) == b.south;
    // With this corner order, west below east and south below north make the ring anticlockwise.
    // It also refuses an empty cell and one that runs across 180 degrees.
    if (!shape || !(b.west < b.east) || !(b.south < b.north)) return std::nullopt;
    return b;
}

TEST(PredictGeoJson, CellsTileTheMapAndCarryTheGridsFigures) {
    TempDir dir;
    // The settings count west as positive, so -151.2 is 151.2 E. The quotes in the location make
    // the JSON escaping part of the test.
    const Settings s = testSettings({.utcOffset = 10,
                                     .location = "Harbour \"Q\"",
                                     .latitude = -33.9f,
                                     .longitude = -151.2f,
                                     .cutoff1 = 8,
                                     .cutoff2 = 12,
                                     .cutoff3 = 18,
                                     .solarFlux = 170,
                                     .chartKind = "FOT"});
    ASSERT_TRUE(saveSettings(s));
    const std::string args = "grid --settings TARVELII.DAT --date 09/02 --time 0600";
    ToolRun geo = runTool("tarvel-predict", args + " --geojson", dir.path());
    ToolRun csv = runTool("tarvel-predict", args, dir.path());
    ASSERT_EQ(geo.status, 0) << geo.err;
    ASSERT_EQ(csv.status, 0) << csv.err;
    std::string error;
    std::optional<JsonValue> doc = JsonReader::read(geo.out, &error);
    ASSERT_TRUE(doc) << error;
    EXPECT_EQ((*doc)["type"].text, "FeatureCollection");
    const auto& features = (*doc)["features"].items;
    ASSERT_EQ(features.size(), 741u);

    std::vector<std::string> csvLines;
    for (std::size_t at = 0, next; (next = csv.out.find('\n', at)) != std::string::npos;
         at = next + 1)
        csvLines.push_back(csv.out.substr(at, next - at));
    ASSERT_EQ(csvLines.size(), 742u);

    std::vector<Box> boxes;
    for (std::size_t i = 0; i < 741; ++i) {
        const JsonValue& f = features[i];
        const JsonValue& p = f["properties"];
        SCOPED_TRACE("cell " + p["x"].text + "," + p["y"].text);
        EXPECT_EQ(f["type"].text, "Feature");
        std::optional<Box> box = rectangle(f["geometry"]);
        ASSERT_TRUE(box) << "not an anticlockwise rectangle";
        boxes.push_back(*box);
        // Its centre in east-positive degrees lies inside it.
        EXPECT_EQ(p["longitudeEast"].number, -p["longitudeWest"].number);
        EXPECT_GT(p["longitudeEast"].number, box->west);
        EXPECT_LT(p["longitudeEast"].number, box->east);
        EXPECT_GT(p["latitude"].number, box->south);
        EXPECT_LT(p["latitude"].number, box->north);
        // The same cell, frequency and band as the CSV row.
        EXPECT_EQ(p["y"].text + "," + p["x"].text + "," + p["latitude"].text + "," +
                      p["longitudeWest"].text + "," + p["longitudeEast"].text + "," +
                      p["mhz"].text + "," + p["band"].text + "," +
                      (p["home"].boolean ? "true" : "false"),
                  csvLines[i + 1]);
        EXPECT_EQ(p["kind"].text, "FOT");
        EXPECT_EQ(p["localTime"].text, "0600");
    }

    // A tiling: no two cells overlap, and together they fill the map's box.
    const double top = rowToLatitude(16), bottom = rowToLatitude(168);
    double area = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const Box& a = boxes[i];
        // The latitudes get a small tolerance because the coordinates are written to 6 decimals.
        EXPECT_TRUE(a.west >= -180 && a.east <= 180 && a.south >= bottom - 1e-6 &&
                    a.north <= top + 1e-6)
            << i;
        area += (a.east - a.west) * (a.north - a.south);
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const Box& b = boxes[j];
            // Strict, so cells sharing an edge do not overlap: with one ending and the next
            // starting at 10, 10 > 10 is false.
            bool overlap = std::min(a.east, b.east) > std::max(a.west, b.west) &&
                           std::min(a.north, b.north) > std::max(a.south, b.south);
            EXPECT_FALSE(overlap) << "cells " << i << " and " << j;
        }
    }
    // Cells that stay inside the box, do not overlap and add up to its area leave no gap.
    EXPECT_NEAR(area, 360.0 * (top - bottom), 1e-6 * area);
    // The edges above come from rowToLatitude() itself, so these two checks hold it to plausible
    // latitudes.
    EXPECT_GT(top, 80);
    EXPECT_LT(bottom, -50);

    const JsonValue& inputs = (*doc)["properties"];
    EXPECT_EQ(inputs["location"].text, "Harbour \"Q\"");
    EXPECT_EQ(inputs["latitude"].text, "-33.9");
    EXPECT_EQ(inputs["longitudeEast"].text, "151.2");
    EXPECT_EQ(inputs["date"].text, "09/02");
    // 0600 local time at an offset of 10 hours is 6 - 10 = -4, which is 20 on the day before; the
    // date stays as given.
    EXPECT_EQ(inputs["utcHours"].text, "20");
    EXPECT_EQ(inputs["flux"].text, "170");
    EXPECT_EQ(inputs["cutoff3"].text, "18");
    // Coordinates to 6 decimals at most.
    const std::string& ring = geo.out;
    // A number such as 1e-07 has no point and would pass the count of decimals below.
    EXPECT_EQ(ring.find("e-"), std::string::npos);
    for (const JsonValue& f : features)
        for (const JsonValue& corner : f["geometry"]["coordinates"].items[0].items)
            for (const JsonValue& c : corner.items) {
                // For -22.337763 the point is at index 3 of 10 characters, and 10 - 3 - 1 = 6
                // decimals.
                std::size_t dot = c.text.find('.');
                EXPECT_TRUE(dot == std::string::npos || c.text.size() - dot - 1 <= 6) << c.text;
            }
}

// The user's location on a cell's centre: that cell has no figure and is the
// one marked home; GDAL converts the file without options.
TEST(PredictGeoJson, GdalWritesShapefileAndGeoPackageWithTheHomeCellEmpty) {
    TempDir dir;
    const std::string args =
        "grid --from -22.337763,178.82352 --date 06/21 --time 1800 --flux 150 --kind MUF "
        "--cutoffs 7,14,21";
    ToolRun csv = runTool("tarvel-predict", args, dir.path());
    ASSERT_EQ(csv.status, 0) << csv.err;
    // The columns are y, x, latitude, longitude west, longitude east, MHz, band and home. The line
    // feeds at both ends pin the whole row, with nothing in the MHz column.
    EXPECT_NE(csv.out.find("\n140,12,-22.337763,178.82352,-178.82352,,0,true\n"),
              std::string::npos);
    // The first and the last match are the same one, so no second row is marked home.
    EXPECT_EQ(csv.out.find(",true\n"), csv.out.rfind(",true\n")) << "one home cell";
    ToolRun json = runTool("tarvel-predict", args + " --json", dir.path());
    EXPECT_NE(json.out.find("\"mhz\": null, \"band\": 0, \"home\": true"), std::string::npos);
    ToolRun geo = runTool("tarvel-predict", args + " --geojson -o grid.geojson", dir.path());
    ASSERT_EQ(geo.status, 0) << geo.err;

    const std::string in = "'" + (dir.path() / "grid.geojson").string() + "'";
    const std::string shp = "'" + (dir.path() / "shp").string() + "'";
    const std::string gpkg = "'" + (dir.path() / "grid.gpkg").string() + "'";
    // Shapefile field names hold ten characters at most, so names such as longitudeEast are cut,
    // and ogr2ogr's warnings about that are dropped.
    ASSERT_EQ(
        std::system(("ogr2ogr -f 'ESRI Shapefile' " + shp + " " + in + " 2>/dev/null").c_str()), 0);
    ASSERT_EQ(std::system(("ogr2ogr -f GPKG " + gpkg + " " + in).c_str()), 0);
    for (const std::string& out : {shp, gpkg}) {
        // The boolean home is matched as 1 in both formats, and only the home cell is printed.
        FILE* pipe = popen(("ogrinfo -ro -al -q -where 'home = 1' " + out).c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string text;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            text.append(buffer, n);
        pclose(pipe);
        SCOPED_TRACE(out + "\n" + text);
        EXPECT_NE(text.find("POLYGON"), std::string::npos);
        EXPECT_NE(text.find("(null)"), std::string::npos) << "mhz has no figure";
        EXPECT_NE(text.find("= MUF"), std::string::npos);
        // Searches on from just past the first feature. With no feature at all this would pass as
        // well, but the POLYGON check above has then already failed.
        EXPECT_EQ(text.find("OGRFeature", text.find("OGRFeature") + 1), std::string::npos)
            << "one home cell";
    }
}

}  // namespace
}  // namespace tarvel
