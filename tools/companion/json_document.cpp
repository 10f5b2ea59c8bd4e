// The tools' JSON layout over the library's document values.
#include "tools/companion/json_document.h"

#include <algorithm>
#include <cstdint>

#include "tools/companion/number_format.h"
#include "tools/companion/positions.h"

namespace tarvel::tools {
namespace {

// Writes a document value as text by recursion: value picks the form by type, object and array
// call it again for what they hold, and all append to one string. A flag passed down says whether
// a value is spread over lines, and the indent grows only where it is. jsonText starts at the
// whole document, jsonMembers inside its braces.
struct Writer {
    // Refers to the caller's list without owning it, so a Writer must not outlive the call that
    // made it.
    std::initializer_list<std::string_view> rowLists;
    std::string out;

    bool isRowList(std::string_view key) const {
        return std::find(rowLists.begin(), rowLists.end(), key) != rowLists.end();
    }
    void pad(std::size_t indent) { out.append(indent, ' '); }

    // `indent` is that of the line the value starts on; `broken` writes an
    // object's members or an array's elements one to a line.
    void value(const JsonDoc& v, std::size_t indent, bool broken) {
        switch (v.type()) {
            case JsonDoc::value_t::object:
                return object(v, indent, broken);
            case JsonDoc::value_t::array:
                return array(v, indent, broken);
            case JsonDoc::value_t::string:
                out += jsonString(v.get_ref<const std::string&>());
                return;
            case JsonDoc::value_t::boolean:
                out += v.get<bool>() ? "true" : "false";
                return;
            case JsonDoc::value_t::number_integer:
                out += std::to_string(v.get<std::int64_t>());
                return;
            case JsonDoc::value_t::number_unsigned:
                out += std::to_string(v.get<std::uint64_t>());
                return;
            case JsonDoc::value_t::number_float:
                // The library holds floats as doubles; narrowing gives back the single-precision
                // value that was put in.
                out += exactText(static_cast<float>(v.get<double>()));
                return;
            default:
                out += "null";
                return;
        }
    }
    void members(const JsonDoc& v, std::size_t indent, bool broken) {
        bool first = true;
        for (const auto& [key, member] : v.items()) {
            out += first ? "" : broken ? ",\n" : ", ";
            first = false;
            if (broken) pad(indent + 2);
            out += jsonString(key) + ": ";
            // The key alone decides whether a member is spread out, so a list inside a compact
            // object can be too.
            value(member, broken ? indent + 2 : indent, isRowList(key));
        }
    }
    void object(const JsonDoc& v, std::size_t indent, bool broken) {
        out += broken ? "{\n" : "{";
        members(v, indent, broken);
        if (broken) {
            out += "\n";
            pad(indent);
        }
        out += "}";
    }
    void array(const JsonDoc& v, std::size_t indent, bool broken) {
        out += broken ? "[\n" : "[";
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (broken) pad(indent + 2);
            // Elements are written compact: for a row list at indent 2, each stands on one line at
            // indent 4 and the closing bracket returns to 2.
            value(v[i], broken ? indent + 2 : indent, false);
            if (i + 1 < v.size()) out += broken ? "," : ", ";
            if (broken) out += "\n";
        }
        if (broken) pad(indent);
        out += "]";
    }
};

}  // namespace

std::string jsonText(const JsonDoc& document, std::initializer_list<std::string_view> rowLists) {
    Writer w{rowLists, {}};
    // The outermost value is spread out whatever the row lists say.
    w.value(document, 0, true);
    return w.out + "\n";
}

std::string jsonMembers(const JsonDoc& object) {
    Writer w{{}, {}};
    // Starting at members leaves out the braces, so the text can be joined into another object; an
    // empty object gives empty text.
    w.members(object, 0, false);
    return w.out;
}

JsonDoc placeJson(float latitude, float longitudeWest) {
    return JsonDoc{{"latitude", latitude},
                   {"longitudeWest", longitudeWest},
                   {"longitudeEast", eastLongitude(longitudeWest)}};
}

}  // namespace tarvel::tools
