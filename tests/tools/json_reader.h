// A small strict JSON reader for tests of the tools' output: the whole text
// must be one JSON value, or the reader fails.
#pragma once

#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvel::testing {

// Parses one text into a tree of JsonValue by recursive descent, for tests that then look into the
// tree by key and index. read() sets a JsonReader on the text and calls value(), which calls
// itself for members and items, while the helpers move the shared position at_ forward and never
// back. A failure travels up the levels as nullopt, with its reason left in error_. The tree holds
// copies, so it may outlive the text.
struct JsonValue {
    enum class Type { Null, Boolean, Number, String, Array, Object } type = Type::Null;
    bool boolean = false;
    double number = 0;
    std::string text;  // a string, or a number as written
    std::vector<JsonValue> items;
    std::map<std::string, JsonValue> members;

    // An absent key, or a value that is not an object, gives one shared Null value with empty text
    // and no items, so lookups can be chained without checks. Use has() to tell an absent member
    // from a null one.
    const JsonValue& operator[](const std::string& key) const {
        static const JsonValue none;
        auto it = members.find(key);
        return it == members.end() ? none : it->second;
    }
    bool has(const std::string& key) const { return members.count(key) != 0; }
};

class JsonReader {
  public:
    // The value of the whole text, or nullopt with `error` set.
    static std::optional<JsonValue> read(std::string_view text, std::string* error = nullptr) {
        JsonReader r(text);
        std::optional<JsonValue> v = r.value();
        r.blanks();
        // Checked only when a value was read, so an earlier reason is not overwritten. "01" fails
        // here: the number ends after the 0 and the offset reported is 1.
        if (v && r.at_ != text.size()) v.reset(), r.error_ = "text after the value";
        if (!v && error != nullptr) *error = r.error_ + " at offset " + std::to_string(r.at_);
        return v;
    }

  private:
    explicit JsonReader(std::string_view text) : s_(text) {}

    void blanks() {
        while (at_ < s_.size() &&
               (s_[at_] == ' ' || s_[at_] == '\n' || s_[at_] == '\r' || s_[at_] == '\t'))
            ++at_;
    }
    // Blanks are skipped even when c does not follow, so the offset of a later failure points at
    // the character found in its place.
    bool take(char c) {
        blanks();
        if (at_ < s_.size() && s_[at_] == c) return ++at_, true;
        return false;
    }
    // What follows the word is not looked at: "nullx" reads as null and then fails in read() as
    // text after the value.
    bool word(std::string_view w) {
        if (s_.substr(at_, w.size()) != w) return false;
        at_ += w.size();
        return true;
    }
    std::optional<JsonValue> fail(const char* why) {
        error_ = why;
        return std::nullopt;
    }

    // Does not set error_ on failure; value() picks the reason, as only it knows whether a member
    // name or a string value was wanted.
    std::optional<std::string> string() {
        if (!take('"')) return std::nullopt;
        std::string out;
        while (at_ < s_.size() && s_[at_] != '"') {
            char c = s_[at_++];
            // Without the cast, bytes from 0x80 up would be negative where char is signed, and
            // UTF-8 text would be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= s_.size()) return std::nullopt;
            char e = s_[at_++];
            // The two run in parallel: n is at index 5 of plain, and index 5 of meant is the line
            // feed.
            static const std::string_view plain = "\"\\/bfnrt", meant = "\"\\/\b\f\n\r\t";
            if (std::size_t k = plain.find(e); k != std::string_view::npos) {
                out += meant[k];
            } else if (e == 'u' && at_ + 4 <= s_.size()) {
                unsigned code = static_cast<unsigned>(
                    std::strtoul(std::string(s_.substr(at_, 4)).c_str(), nullptr, 16));
                at_ += 4;
                out += code < 0x80 ? static_cast<char>(code) : '?';
            } else {
                return std::nullopt;
            }
        }
        if (at_ >= s_.size()) return std::nullopt;
        ++at_;
        return out;
    }

    std::optional<JsonValue> value() {
        blanks();
        if (at_ >= s_.size()) return fail("no value");
        JsonValue v;
        char c = s_[at_];
        if (c == '{') {
            ++at_;
            v.type = JsonValue::Type::Object;
            if (take('}')) return v;
            // A comma must bring another member, so {"a":1,} fails with "no member name".
            do {
                blanks();
                std::optional<std::string> key = string();
                if (!key) return fail("no member name");
                if (!take(':')) return fail("no ':'");
                std::optional<JsonValue> member = value();
                if (!member) return std::nullopt;
                // emplace keeps the first member of a name and returns false for the second, which
                // makes a duplicate an error.
                if (!v.members.emplace(*key, *member).second) return fail("repeated member");
            } while (take(','));
            if (!take('}')) return fail("no '}'");
        } else if (c == '[') {
            ++at_;
            v.type = JsonValue::Type::Array;
            if (take(']')) return v;
            do {
                std::optional<JsonValue> item = value();
                if (!item) return std::nullopt;
                v.items.push_back(*item);
            } while (take(','));
            if (!take(']')) return fail("no ']'");
        } else if (c == '"') {
            std::optional<std::string> text = string();
            if (!text) return fail("bad string");
            v.type = JsonValue::Type::String;
            v.text = *text;
        } else if (word("true") || word("false")) {
            v.type = JsonValue::Type::Boolean;
            // at_ is just past the word, which ends in "ue" for true and "se" for false.
            v.boolean = s_[at_ - 1] == 'e' && s_[at_ - 2] == 'u';
        } else if (word("null")) {
        } else {
            // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
            std::size_t start = at_;
            auto digits = [&] {
                std::size_t from = at_;
                while (at_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[at_]))) ++at_;
                return at_ > from;
            };
            if (at_ < s_.size() && s_[at_] == '-') ++at_;
            // A leading 0 is the whole integer part; digits after it are left unread for the
            // caller to refuse.
            if (at_ < s_.size() && s_[at_] == '0')
                ++at_;
            else if (!digits())
                return fail("bad value");
            // The point is stepped over before digits() runs, so "1." is a bad number.
            if (at_ < s_.size() && s_[at_] == '.' && (++at_, !digits())) return fail("bad number");
            if (at_ < s_.size() && (s_[at_] == 'e' || s_[at_] == 'E')) {
                ++at_;
                if (at_ < s_.size() && (s_[at_] == '+' || s_[at_] == '-')) ++at_;
                if (!digits()) return fail("bad number");
            }
            v.type = JsonValue::Type::Number;
            // Kept as written so that tests can compare the digits themselves, free of rounding.
            v.text = std::string(s_.substr(start, at_ - start));
            v.number = std::strtod(v.text.c_str(), nullptr);
        }
        return v;
    }

    std::string_view s_;
    std::size_t at_ = 0;
    std::string error_;
};

}  // namespace tarvel::testing
