// The tools' JSON layout over the library's documents: what the tools wrote
// when they built the text by hand, byte for byte.
#include "tools/companion/json_document.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvel::tools {
namespace {

TEST(JsonDocument, RowListsOneToALineAndAllElseOnOne) {
    JsonDoc place{{"name", "IO91"}, {"open", true}, {"none", nullptr}};
    place["hours"] = JsonDoc::array({JsonDoc{{"mhz", 8.888197f}}, JsonDoc{{"mhz", 14.0f}}});
    const JsonDoc doc{{"from", placeJson(42.5f, 71)},
                      {"bands", {7.0f, 14.0f, 1.8f}},
                      {"cells", 741},
                      {"places", JsonDoc::array({place})},
                      {"rows", JsonDoc::array()}};
    EXPECT_EQ(jsonText(doc, {"places", "hours", "rows"}),
              "{\n"
              "  \"from\": {\"latitude\": 42.5, \"longitudeWest\": 71, \"longitudeEast\": -71},\n"
              "  \"bands\": [7, 14, 1.8],\n"
              "  \"cells\": 741,\n"
              "  \"places\": [\n"
              "    {\"name\": \"IO91\", \"open\": true, \"none\": null, \"hours\": [\n"
              "      {\"mhz\": 8.888197},\n"
              "      {\"mhz\": 14}\n"
              "    ]}\n"
              "  ],\n"
              "  \"rows\": [\n"
              "  ]\n"
              "}\n");
}

TEST(JsonDocument, NumbersAndTextsAsTheToolsWriteThem) {
    // Never an exponent (a large value in its own digits); code page 437 as UTF-8.
    const JsonDoc doc{{"small", 0.0000125f}, {"big", 123456789.0f}, {"text", "a\"\\\t\x82"}};
    EXPECT_EQ(jsonMembers(doc),
              "\"small\": 0.0000125, \"big\": 123456792, \"text\": \"a\\\"\\\\\\u0009\xC3\xA9\"");
}

}  // namespace
}  // namespace tarvel::tools
