// Number text form, reading numbers from text, and masked output.
#include "console/number_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"

namespace tarvel {
namespace {

// printf's %.Ng form turned into the program's: no zero before the point,
// a capital exponent letter, and a blank in front of values of zero or more.
std::string numberForm(double value, int digits, char exponentLetter) {
    if (value == 0) return " 0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", digits, value);
    std::string s = buf;
    if (auto e = s.find('e'); e != std::string::npos) s[e] = exponentLetter;
    bool negative = s[0] == '-';
    std::string body = negative ? s.substr(1) : s;
    if (body.size() > 1 && body[0] == '0' && body[1] == '.') body.erase(0, 1);
    return (negative ? "-" : " ") + body;
}

}  // namespace

std::string singleText(float value) { return numberForm(static_cast<double>(value), 7, 'E'); }

std::string doubleText(double value) { return numberForm(value, 16, 'D'); }

double readNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    std::string taken;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) taken += text[i++];
    bool point = false, digits = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            taken += c;
            digits = true;
        } else if (c == '.' && !point) {
            taken += c;
            point = true;
        } else {
            break;
        }
    }
    if (!digits) return 0;
    if (i < text.size() && std::strchr("eEdD", text[i]) != nullptr) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
        bool expDigits = false;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
            exponent += text[j++];
            expDigits = true;
        }
        if (expDigits) taken += exponent;
    }
    double v = std::strtod(taken.c_str(), nullptr);
    return std::isfinite(v) ? v : 0;
}

namespace {

struct NumberField {
    int before = 0;  // digit positions before the point
    int after = 0;   // digit positions after the point
    bool point = false;
};

// |value| rounded half away from zero to `decimals` places, from its 15
// significant decimal digits, as "ddd.ddd" (at least one digit before the point).
std::string roundedDigits(double value, int decimals) {
    auto places = static_cast<std::size_t>(decimals);
    const double magnitude = std::fabs(value);
    if (magnitude < 1e15 && magnitude == std::floor(magnitude)) {
        // A whole number of up to 15 digits: its digits are exact, nothing to round.
        std::string integer = std::to_string(static_cast<long long>(magnitude));
        return places == 0 ? integer : integer + "." + std::string(places, '0');
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    std::string digits = std::string(1, buf[0]) + std::string(buf + 2, 14);
    int exponent = std::atoi(std::strchr(buf, 'e') + 1);
    int keep = exponent + 1 + decimals;  // digits at or above the last place kept
    std::string whole;                   // |value| * 10^decimals, rounded
    if (keep < 0) {
        whole = "0";
    } else if (keep >= static_cast<int>(digits.size())) {
        whole = digits + std::string(static_cast<std::size_t>(keep) - digits.size(), '0');
    } else {
        whole = keep == 0 ? "0" : digits.substr(0, static_cast<std::size_t>(keep));
        if (digits[static_cast<std::size_t>(keep)] >= '5') {
            std::size_t i = whole.size();
            while (i > 0 && whole[i - 1] == '9') whole[--i] = '0';
            if (i == 0)
                whole.insert(0, "1");
            else
                ++whole[i - 1];
        }
    }
    if (whole.size() <= places) whole.insert(0, places + 1 - whole.size(), '0');
    std::string integer = whole.substr(0, whole.size() - places);
    integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size() - 1));
    return places == 0 ? integer : integer + "." + whole.substr(whole.size() - places);
}

std::string formatNumberField(const NumberField& f, double value) {
    int decimals = f.point ? f.after : 0;
    if (!std::isfinite(value)) value = 0;
    std::string body = roundedDigits(value, decimals);
    // No minus for a value that rounds to zero.
    bool negative = value < 0 && body.find_first_not_of("0.") != std::string::npos;
    if (f.point && decimals == 0) body += '.';
    // The digit before the point is printed only when there is a position for it.
    std::size_t intLen = body.find('.') == std::string::npos ? body.size() : body.find('.');
    int room = f.before - (negative ? 1 : 0);
    if (intLen == 1 && body[0] == '0' && (room < 1) && f.point) body.erase(0, 1);
    std::string text = (negative ? "-" : "") + body;
    int width = f.before + (f.point ? 1 + f.after : 0);
    if (static_cast<int>(text.size()) > width) return "%" + text;
    return std::string(width - text.size(), ' ') + text;
}

}  // namespace

std::string maskedText(std::string_view mask, const std::vector<MaskValue>& values) {
    std::string out;
    std::size_t next = 0;  // next value
    bool usedField = false;
    std::size_t i = 0;
    while (true) {
        if (i >= mask.size()) {
            if (next >= values.size() || !usedField) break;
            i = 0;  // more values: the mask is used again from its start
            continue;
        }
        char c = mask[i];
        if (c == '\\') {
            std::size_t close = mask.find('\\', i + 1);
            if (close != std::string_view::npos) {
                if (next >= values.size()) break;
                std::size_t width = close - i + 1;
                const MaskValue& v = values[next++];
                std::string t = v.isText ? v.text : singleText(static_cast<float>(v.number));
                t.resize(width, ' ');
                out += t;
                usedField = true;
                i = close + 1;
                continue;
            }
        }
        bool startsNumber = c == '#' || (c == '.' && i + 1 < mask.size() && mask[i + 1] == '#');
        if (startsNumber) {
            if (next >= values.size()) break;
            NumberField f;
            while (i < mask.size() && mask[i] == '#') ++f.before, ++i;
            if (i < mask.size() && mask[i] == '.') {
                f.point = true;
                ++i;
                while (i < mask.size() && mask[i] == '#') ++f.after, ++i;
            }
            const MaskValue& v = values[next++];
            out += formatNumberField(f, v.isText ? readNumber(v.text) : v.number);
            usedField = true;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

}  // namespace tarvel
