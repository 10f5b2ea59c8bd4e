// The installation world pictures WORLD1.PIC (four colours, land filled) and
// WORLD2.PIC (two colours, coastlines): their file form, the rows kept free for
// the progress figure, legend and labels, and their geography checked at known
// places projected with the map grid's transforms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"

namespace {

constexpr std::size_t kHeaderBytes = 7;
constexpr std::size_t kPageBytes = 16384;

std::vector<std::uint8_t> readInstallFile(const std::string& name) {
    std::string bytes = tarvel::fileBytes(std::string(TARVEL_SOURCE_DIR) + "/install/" + name);
    return {bytes.begin(), bytes.end()};
}

// Pixel values of one picture, decoded from the interleaved page after the header.
struct Picture {
    std::vector<std::uint8_t> bytes;
    int mode = 1;

    int width() const { return mode == 1 ? 320 : 640; }

    int pixel(int x, int y) const {
        if (x < 0 || x >= width() || y < 0 || y >= 200) return 0;
        std::size_t line = y % 2 == 0 ? static_cast<std::size_t>(y / 2) * 80
                                      : 8192 + static_cast<std::size_t>((y - 1) / 2) * 80;
        std::size_t at = kHeaderBytes + line;
        if (mode == 1)
            return (bytes[at + static_cast<std::size_t>(x / 4)] >> (6 - 2 * (x % 4))) & 3;
        return (bytes[at + static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1;
    }

    // True when some pixel within `radius` (a square) of (x, y) is non-zero.
    bool anyNear(int x, int y, int radius) const {
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx)
                if (pixel(x + dx, y + dy) != 0) return true;
        return false;
    }
};

Picture loadPicture(const std::string& name, int mode) {
    return {readInstallFile(name), mode};
}

struct Place {
    const char* name;
    double latitude;   // degrees, north positive
    double longitude;  // degrees, west positive
};

// Frame position (640 x 200) of a place away from the equator band.
double frameColumn(const Place& p) {
    return 316.0 - 1.7 * p.longitude;
}
double frameRow(const Place& p) {
    if (p.latitude > 0) return 124.0 - std::exp(2.04849 + 0.0324159 * p.latitude);
    return 124.0 + std::exp(2.04849 - 0.0324159 * p.latitude);
}

int pictureColumn(const Place& p, int mode) {
    double x = frameColumn(p);
    return static_cast<int>(std::floor(mode == 1 ? x / 2.0 : x));
}
int pictureRow(const Place& p) {
    return static_cast<int>(std::floor(frameRow(p)));
}

// Points well inside land at this scale (coastal cities are replaced by a
// nearby inland town where the coast runs through their pixel).
const Place kLand[] = {
    {"London", 51.51, 0.13},     {"Worcester, inland of Cape Town", -33.65, -19.45},
    {"Honolulu", 21.31, 157.86}, {"Bathurst, inland of Sydney", -33.42, -149.58},
    {"Moscow", 55.76, -37.62},   {"Lujan, inland of Buenos Aires", -34.57, 59.10},
    {"Denver", 39.74, 104.99},   {"Beijing", 39.90, -116.40},
    {"Brasilia", -15.79, 47.88}, {"Tamanrasset", 22.79, -5.53},
    {"Delhi", 28.61, -77.21},    {"Alice Springs", -23.70, -133.88},
};

const Place kSea[] = {
    {"mid-Atlantic", 30.0, 40.0},  {"North Atlantic", 45.0, 35.0},  {"South Atlantic", -30.0, 15.0},
    {"mid-Pacific", 30.0, 140.0},  {"South Pacific", -30.0, 120.0}, {"Indian Ocean", -20.0, -80.0},
    {"Tasman Sea", -38.0, -160.0}, {"Arabian Sea", 15.0, -65.0},
};

// Well inland, where the two-colour picture has no outline nearby.
const Place kInland[] = {
    {"Moscow", 55.76, -37.62},
    {"Denver", 39.74, 104.99},
    {"Tamanrasset", 22.79, -5.53},
    {"Alice Springs", -23.70, -133.88},
};

const Place kCoasts[] = {
    {"Strait of Gibraltar", 35.95, 5.60},
    {"Cape of Good Hope", -34.36, -18.47},
    {"Cape Horn", -55.98, 67.27},
    {"Sydney", -33.87, -151.21},
    {"Honolulu", 21.31, 157.86},
    {"Lisbon", 38.72, 9.14},
    {"Cape Farewell, Greenland", 59.77, 43.90},
};

TEST(WorldPictures, AreScreenImagesOfTheWholePage) {
    const std::uint8_t header[kHeaderBytes] = {0xFD, 0x00, 0xB8, 0x00, 0x00, 0x00, 0x40};
    for (const char* name : {"WORLD1.PIC", "WORLD2.PIC"}) {
        std::vector<std::uint8_t> bytes = readInstallFile(name);
        ASSERT_EQ(bytes.size(), kHeaderBytes + kPageBytes) << name;
        for (std::size_t i = 0; i < kHeaderBytes; ++i) EXPECT_EQ(bytes[i], header[i]) << name << i;
    }
}

TEST(WorldPictures, LeaveTheProgressLegendAndLabelRowsEmpty) {
    for (const Picture& picture : {loadPicture("WORLD1.PIC", 1), loadPicture("WORLD2.PIC", 2)}) {
        ASSERT_EQ(picture.bytes.size(), kHeaderBytes + kPageBytes);
        for (int y = 0; y < 200; ++y) {
            if (!((y >= 8 && y <= 15) || y >= 176)) continue;
            for (int x = 0; x < picture.width(); ++x)
                ASSERT_EQ(picture.pixel(x, y), 0)
                    << "mode " << picture.mode << " at " << x << "," << y;
        }
    }
}

// The colour editor prints its hints on character rows 22 to 24 of the sample
// picture; the picture leaves them blank, and still shows the legend below.
TEST(WorldPictures, SamplePictureLeavesTheHintRowsBlank) {
    Picture sample = loadPicture("DEFAULTS.PIC", 1);
    ASSERT_EQ(sample.bytes.size(), kHeaderBytes + kPageBytes);
    for (int y = 168; y <= 191; ++y)
        for (int x = 0; x < sample.width(); ++x)
            ASSERT_EQ(sample.pixel(x, y), 0) << "at " << x << "," << y;
    bool legend = false;
    for (int y = 192; y < 200; ++y)
        for (int x = 0; x < sample.width(); ++x) legend = legend || sample.pixel(x, y) != 0;
    EXPECT_TRUE(legend);
}

TEST(WorldPictures, FourColourPictureUsesOnlySeaAndLandValues) {
    Picture world1 = loadPicture("WORLD1.PIC", 1);
    ASSERT_EQ(world1.bytes.size(), kHeaderBytes + kPageBytes);
    int land = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            int value = world1.pixel(x, y);
            ASSERT_TRUE(value == 0 || value == 2) << x << "," << y << " is " << value;
            if (value == 2) ++land;
        }
    // Land is roughly a third of the drawn area (rows 16 to 175) on this projection.
    EXPECT_GT(land, 320 * 160 / 5);
    EXPECT_LT(land, 320 * 160 / 2);
}

TEST(WorldPictures, FourColourPictureHasLandAndSeaWhereTheTransformsPutThem) {
    Picture world1 = loadPicture("WORLD1.PIC", 1);
    ASSERT_EQ(world1.bytes.size(), kHeaderBytes + kPageBytes);
    for (const Place& p : kLand)
        EXPECT_EQ(world1.pixel(pictureColumn(p, 1), pictureRow(p)), 2)
            << p.name << " at " << pictureColumn(p, 1) << "," << pictureRow(p);
    for (const Place& p : kSea)
        EXPECT_FALSE(world1.anyNear(pictureColumn(p, 1), pictureRow(p), 2))
            << p.name << " at " << pictureColumn(p, 1) << "," << pictureRow(p);
}

TEST(WorldPictures, TwoColourPictureOutlinesTheCoastsOnly) {
    Picture world2 = loadPicture("WORLD2.PIC", 2);
    ASSERT_EQ(world2.bytes.size(), kHeaderBytes + kPageBytes);
    for (const Place& p : kCoasts)
        EXPECT_TRUE(world2.anyNear(pictureColumn(p, 2), pictureRow(p), 2))
            << p.name << " at " << pictureColumn(p, 2) << "," << pictureRow(p);
    for (const Place& p : kSea)
        EXPECT_FALSE(world2.anyNear(pictureColumn(p, 2), pictureRow(p), 3))
            << p.name << " at " << pictureColumn(p, 2) << "," << pictureRow(p);
    for (const Place& p : kInland)
        EXPECT_FALSE(world2.anyNear(pictureColumn(p, 2), pictureRow(p), 2))
            << p.name << " at " << pictureColumn(p, 2) << "," << pictureRow(p);
}

TEST(WorldPictures, CoastlinesLieOnTheFilledLand) {
    Picture world1 = loadPicture("WORLD1.PIC", 1);
    Picture world2 = loadPicture("WORLD2.PIC", 2);
    ASSERT_EQ(world1.bytes.size(), kHeaderBytes + kPageBytes);
    ASSERT_EQ(world2.bytes.size(), kHeaderBytes + kPageBytes);
    int coast = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 640; ++x) {
            if (world2.pixel(x, y) == 0) continue;
            ++coast;
            // Same geography: a coastline pixel lies on land of the other picture.
            EXPECT_EQ(world1.pixel(x / 2, y), 2) << x << "," << y;
        }
    EXPECT_GT(coast, 2000);
}

}  // namespace
