// The two station forms read from fixtures in their published layout, the
// texts each must refuse, and the station files of the cache folder.
#include <gtest/gtest.h>

#include <string>

#include "solar/station_measurements.h"
#include "tests/solar/fixture_text.h"
#include "tests/support/temp_dir.h"

namespace tarvel::solar {
namespace {

// The list gives one measurement for each station, at the station's own time, so times may differ
// within one file: s[4] is half an hour older than s[0].
TEST(StationMeasurements, TheMapsJsonListGivesEachStation) {
    Reading<StationList> r = readStationsJson(fixture("stations.json"));
    ASSERT_TRUE(r.bulletin) << r.refusal;
    const StationList& s = *r.bulletin;
    ASSERT_EQ(s.size(), 25u);
    EXPECT_EQ(s[0].code, "BC840");
    EXPECT_EQ(s[0].name, "Boulder");
    EXPECT_DOUBLE_EQ(s[0].latitude, 40.0);
    // Longitudes come out signed, east positive: 254.7 - 360 = -105.3. The subtraction rounds,
    // hence a tolerance in place of an exact comparison.
    EXPECT_NEAR(s[0].longitude, -105.3, 1e-9);  // 254.7 east
    EXPECT_EQ(isoTime(s[0].time), "2025-01-06T12:00Z");
    EXPECT_DOUBLE_EQ(*s[0].mufd, 11.08);
    EXPECT_DOUBLE_EQ(*s[0].md, 3.05);
    EXPECT_EQ(s[0].confidence, 100);
    EXPECT_EQ(s[0].source, "giro");
    EXPECT_EQ(s[2].confidence, -1);  // Austin: unknown
    // A station without a MUF stays in the list with the value empty, so whoever uses mufd must
    // test it before dereferencing.
    EXPECT_FALSE(s[22].mufd);        // Guam: null
    EXPECT_EQ(s[22].code, "GU513");
    EXPECT_EQ(isoTime(s[4].time), "2025-01-06T11:30Z");
    EXPECT_NEAR(s[15].latitude, -22.7, 1e-9);
}

// One station, sounded every quarter of an hour from 00:00 to 12:00 with both ends included: 12 x
// 4 + 1 = 49 entries, each repeating the station's code, name and position.
TEST(StationMeasurements, TheDatabaseExportGivesOneStationsSeries) {
    Reading<StationList> r = readDidbaseExport(fixture("didbase-RO041.txt"));
    ASSERT_TRUE(r.bulletin) << r.refusal;
    const StationList& s = *r.bulletin;
    ASSERT_EQ(s.size(), 49u);
    EXPECT_EQ(s[0].code, "RO041");
    EXPECT_EQ(s[0].name, "ROME");
    EXPECT_DOUBLE_EQ(s[0].latitude, 41.9);
    EXPECT_DOUBLE_EQ(s[0].longitude, 12.5);
    EXPECT_EQ(isoTime(s[0].time), "2025-01-06T00:00Z");
    EXPECT_DOUBLE_EQ(*s[0].mufd, 12.76);
    EXPECT_DOUBLE_EQ(*s[0].fof2, 4.254);
    // The export's 999 is turned into 100 on reading, so later comparisons with a confidence
    // threshold need no special case for it.
    EXPECT_EQ(s[5].confidence, 100);  // 999: scaled by hand
    EXPECT_FALSE(s[20].mufd);         // the "---" row
    EXPECT_EQ(s[20].confidence, -1);
    EXPECT_EQ(isoTime(s.back().time), "2025-01-06T12:00Z");
    // Without a MUFD column, foF2 x MD stands for it.
    std::string text = fixture("didbase-RO041.txt");
    // Only the heading changes: the 12.76 in the rows now counts as hmF2, and the reader has to
    // work the MUF out from the other two columns.
    text = edited(text, "#Time                     CS   foF2 QD   MUFD QD    MD QD",
                  "#Time                     CS   foF2 QD   hmF2 QD    MD QD");
    Reading<StationList> derived = readDidbaseExport(text);
    ASSERT_TRUE(derived.bulletin) << derived.refusal;
    // The product is 12.762, while the column's own value was 12.76. The narrow tolerance
    // therefore shows that the value was computed and not read from the renamed column.
    EXPECT_NEAR(*derived.bulletin->front().mufd, 4.254 * 3.00, 1e-9);
    // Either form from its first byte.
    EXPECT_TRUE(readStationFile(fixture("stations.json")).bulletin);
    EXPECT_TRUE(readStationFile(fixture("didbase-RO041.txt")).bulletin);
}

TEST(StationMeasurements, MalformedTextsAreRefusedWithTheReason) {
    const std::string json = fixture("stations.json");
    const std::string text = fixture("didbase-RO041.txt");
    // The flag picks the reader, which is called directly and not chosen from the first byte, so a
    // text such as the HTML page reaches the reader meant for it. The reason is the whole refusal,
    // compared exactly; rewording a message in the readers means changing it here.
    struct Case {
        std::string bytes;
        bool isJson;
        std::string reason;
    };
    const Case cases[] = {
        {"", true, "empty"},
        {"<html><body>Not found</body></html>\n", true, "an HTML page, not a station file"},
        {std::string(std::size_t{5} * 1024 * 1024, ' '), true, "over 4 MB, not a station file"},
        {"[{\"a\": 1}", true, "not JSON"},
        {"{\"stations\": []}", true, "not a list of stations (a JSON array)"},
        {"[]", true, "no stations in the list"},
        {"[1]", true, "station 1: not an object"},
        {json.substr(0, json.size() / 2), true, "not JSON"},
        {edited(json, "\"latitude\": \"40.0\"", "\"latitude\": \"140.0\""), true,
         "station 1: the latitude is not -90 to 90"},
        {edited(json, "\"latitude\": \"40.0\"", "\"latitude\": \"north\""), true,
         "station 1: the station has no latitude or longitude"},
        {edited(json, "\"time\": \"2025-01-06T12:00:00\"", "\"time\": \"2025-02-30T12:00:00\""),
         true, "station 1: the time \"2025-02-30T12:00:00\" is not a real UTC time"},
        {edited(json, "\"cs\": 100", "\"cs\": 150"), true,
         "station 1: \"cs\" is not a confidence (0 to 100, -1 or 999)"},
        {edited(json, "\"mufd\": 11.08", "\"mufd\": \"11\""), true,
         "station 1: \"mufd\" is not a number"},
        {edited(json, "\"mufd\": 11.08", "\"mufd\": 900"), true,
         "station 1: mufd 900.000000 is not a value the ionosphere gives (0 to 100)"},
        {edited(json, "\"mufd\": 11.08", "\"mufd\": -2"), true,
         "station 1: mufd -2.000000 is not a value the ionosphere gives (0 to 100)"},
        {edited(json, "\"station\": {", "\"place\": {"), true, "station 1: no \"station\" object"},
        {std::string("\x01\x02[]"), true, "holds bytes that are not text"},
        {edited(text, "# Location: GEO 41.9N 12.5E, URSI-Code RO041 ROME\n", ""), false,
         "line 18: a sounding before the \"# Location:\" line"},
        {edited(text, "GEO 41.9N 12.5E", "GEO 41.9 12.5"), false,
         "line 5: its Location line gives no GEO position"},
        {edited(text, "GEO 41.9N", "GEO 91.9N"), false, "line 5: the latitude is not -90 to 90"},
        {edited(text, ", URSI-Code RO041 ROME", ""), false,
         "line 5: its Location line gives no URSI-Code"},
        {edited(text, "#Time                     CS   foF2 QD   MUFD QD    MD QD\n", ""), false,
         "line 18: a sounding before the \"#Time CS ...\" heading"},
        {edited(text, "MUFD QD    MD QD", "MUFD QD    MD"), false,
         "line 18: a column heading other than Time, CS, then each characteristic and QD"},
        {edited(text, "12.76 //", "12.76"), false,
         "line 19: not one value and qualifier for each column"},
        {edited(text, "2025-01-06T00:15", "2025-13-06T00:15"), false,
         "line 20: the time is not a real UTC time"},
        {edited(text, "2025-01-06T00:15", "2025-01-06T00:00"), false,
         "line 20: a sounding not after the one before"},
        {edited(text, "00:00:00.000Z 100", "00:00:00.000Z 555"), false,
         "line 19: CS is not a confidence (0 to 100, -1 or 999)"},
        {edited(text, "12.76 //", "12,76 //"), false, "line 19: MUFD is not a number"},
        {edited(text, "12.76 //", "612.7 //"), false,
         "line 19: mufd 612.700000 is not a value the ionosphere gives (0 to 100)"},
        {edited(text, "CS   foF2 QD   MUFD QD    MD QD", "CS   foF2 QD   hmF2 QD  hmF1 QD"), false,
         "no MUFD column (nor foF2 and MD): no MUF(3000)F2 to fit"},
        {text.substr(0, text.find("#Time")), false, "no soundings"},
        {"# just a note\n", false, "no \"# Location:\" line with the station's position"},
    };
    for (const Case& c : cases) {
        // Either reader gives the same Reading type, so one pair of checks serves both forms.
        Reading<StationList> r = c.isJson ? readStationsJson(c.bytes) : readDidbaseExport(c.bytes);
        EXPECT_FALSE(r.bulletin) << c.reason;
        EXPECT_EQ(r.refusal, c.reason);
    }
}

TEST(StationMeasurements, TheCacheFolderHoldsEachStationFile) {
    TempDir dir;
    const std::string json = fixture("stations.json");
    const std::string text = fixture("didbase-RO041.txt");
    // Read first because the file name is made from the station code inside the export.
    auto rome = readDidbaseExport(text);
    ASSERT_TRUE(rome.bulletin);
    EXPECT_EQ(stationFileName(*rome.bulletin, false), "stations-RO041.txt");
    // The JSON list has one fixed name whatever it holds, so an empty list will do here; storing a
    // new list under it takes the old one's place.
    EXPECT_EQ(stationFileName({}, true), "stations.json");
    ASSERT_TRUE(storeStationFile(dir.path(), "stations.json", json));
    ASSERT_TRUE(storeStationFile(dir.path(), "stations-RO041.txt", text));
    // Storing doesn't read the text: this one is accepted although it has no position, and the
    // fault comes to light only on loading.
    ASSERT_TRUE(storeStationFile(dir.path(), "stations-XX000.txt", "# nothing\n"));
    StationCache cache = loadStations(dir.path());
    // Nothing is thinned out or merged on loading: the 25 stations of the list and all 49
    // soundings of the one export add up to 74. Picking one measurement per station is left to the
    // caller.
    EXPECT_EQ(cache.measurements.size(), 25u + 49u);
    // The unreadable file costs only its own measurements and leaves one entry, its name followed
    // by the reader's refusal.
    ASSERT_EQ(cache.problems.size(), 1u);
    EXPECT_EQ(cache.problems[0],
              "stations-XX000.txt: no \"# Location:\" line with the station's position");
    EXPECT_TRUE(isStationFileName("stations-BC840.txt"));
    // The alert message's file name ends in .txt as well, so the ending alone doesn't make a
    // station file.
    EXPECT_FALSE(isStationFileName("wwv.txt"));
}

}  // namespace
}  // namespace tarvel::solar
