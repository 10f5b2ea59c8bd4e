// The tools' JSON documents: built as nlohmann::ordered_json values (members in
// the order given) and written in the tools' own layout: the outer object one
// member to a line, the arrays named as row lists one element to a line, all
// else on one line with ", " and ": ". Numbers are written as exactText gives
// them (the shortest text that reads back as the same single-precision value,
// never in exponent notation; integers as integers), texts as jsonString
// (code page 437 as UTF-8), so that the output is what the tools always wrote.
#pragma once

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace tarvel::tools {

using JsonDoc = nlohmann::ordered_json;

// The document and a line end; `rowLists` names the arrays written one
// element to a line (at any depth).
std::string jsonText(const JsonDoc& document,
                     std::initializer_list<std::string_view> rowLists = {});
// The members of an object on one line, without its braces.
std::string jsonMembers(const JsonDoc& object);

// {"latitude", "longitudeWest", "longitudeEast"} of a place (west-positive).
JsonDoc placeJson(float latitude, float longitudeWest);

}  // namespace tarvel::tools
