/*
 * Turns a bulletin's raw bytes into trimmed lines and an issue time, or into a refusal in words.
 * bulletinLines runs the checks in order: textRefusal on the bytes, the final line end, the
 * product line, then the issue line, and the first failure decides the message. Lines and words
 * are views into the caller's text, so that text must outlive them. The smaller helpers also serve
 * the row readers, which split lines with words and parse fields with wholeNumber.
 */
#include "solar/bulletin_text.h"

#include <charconv>

#include "solar/bulletins.h"

namespace tarvel::solar {

namespace {

bool looksLikeHtml(std::string_view text) {
    std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos || text[start] != '<') return false;
    return true;
}

// Dropping '\r' here lets a file with CRLF line ends read the same as one with LF.
std::string_view trimmedEnd(std::string_view line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    return line;
}

std::optional<IssueTime> timeOfWords(const std::vector<std::string_view>& w) {
    IssueTime time;
    std::string_view clock;
    // The place of the UTC or UT word tells the two layouts apart. The month must have three
    // letters, so "March" is refused here whatever monthOfName makes of it.
    if (w.size() == 5 && (w[4] == "UTC" || w[4] == "UT")) {  // 2025 Jan 06 0242 UTC
        auto year = wholeNumber(w[0]);
        auto month = monthOfName(w[1]);
        auto day = wholeNumber(w[2]);
        if (!year || !month || !day || w[1].size() != 3) return std::nullopt;
        time.date = {*year, *month, *day};
        clock = w[3];
    } else if (w.size() == 5 && (w[1] == "UT" || w[1] == "UTC")) {  // 0825 UT 26 Oct 2010
        auto day = wholeNumber(w[2]);
        auto month = monthOfName(w[3]);
        auto year = wholeNumber(w[4]);
        if (!year || !month || !day || w[3].size() != 3) return std::nullopt;
        time.date = {*year, *month, *day};
        clock = w[0];
    } else {
        return std::nullopt;
    }
    auto hhmm = wholeNumber(clock);
    // Four characters are required, so "242" is refused while "0242" gives 242, then hour 2 and
    // minute 42.
    if (clock.size() != 4 || !hhmm) return std::nullopt;
    time.hour = *hhmm / 100;
    time.minute = *hhmm % 100;
    if (!isRealDate(time.date) || time.hour > 23 || time.minute > 59) return std::nullopt;
    return time;
}

}  // namespace

std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at < line.size()) {
        std::size_t start = line.find_first_not_of(" \t", at);
        if (start == std::string_view::npos) break;
        std::size_t end = line.find_first_of(" \t", start);
        if (end == std::string_view::npos) end = line.size();
        out.push_back(line.substr(start, end - start));
        at = end;
    }
    return out;
}

std::optional<int> wholeNumber(std::string_view word) {
    // Nine characters at most keep the value within int.
    if (word.empty() || word.size() > 9) return std::nullopt;
    int value = 0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // from_chars stops at the first character it can't use, so the end check is what refuses
    // "12a".
    if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return value;
}

std::string textRefusal(std::string_view text, std::size_t largest, std::string_view tooLong,
                        std::string_view kind) {
    if (text.size() > largest) return std::string(tooLong);
    if (text.empty()) return "empty";
    if (looksLikeHtml(text)) return "an HTML page, not " + std::string(kind);
    for (char c : text) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and be
        // refused as control bytes.
        auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\n' && c != '\r' && c != '\t') || byte == 0x7F) {
            return "holds bytes that are not text";
        }
    }
    return "";
}

BulletinLines bulletinLines(std::string_view text, std::string_view product) {
    BulletinLines out;
    out.refusal = textRefusal(text, kLargestBulletin, "over 1 MB, not a bulletin", "the bulletin");
    if (!out.refusal.empty()) return out;
    // back() needs a non-empty text, which textRefusal has already ensured.
    if (text.back() != '\n') {
        out.refusal = "cut short: the last line has no line end";
        return out;
    }
    out.lines = textLines(text);
    bool named = false;
    for (std::string_view line : out.lines) {
        if (line.starts_with(":Product:")) {
            named = line.find(product) != std::string_view::npos;
            break;
        }
    }
    if (!named) {
        out.refusal = "not a \"" + std::string(product) + "\" bulletin (no such :Product: line)";
        out.lines.clear();
        return out;
    }
    // Stands as the answer unless the loop meets an issue line; only the first such line counts.
    out.refusal = "no :Issued: line";
    for (std::string_view line : out.lines) {
        if (!line.starts_with(":Issued:")) continue;
        std::optional<IssueTime> issued = timeOfWords(words(line.substr(8)));
        out.refusal = issued ? "" : "its :Issued: line gives no real time";
        if (issued) out.issued = *issued;
        break;
    }
    return out;
}

std::vector<std::string_view> textLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(trimmedEnd(text.substr(at, end - at)));
        // Steps past the '\n', so "a\n" gives one line and no empty one after it.
        at = end + 1;
    }
    return lines;
}

bool isNoteLine(std::string_view line) {
    // A line of blanks counts as empty only because textLines has trimmed it.
    return line.empty() || line.starts_with('#') || line.starts_with(':');
}

}  // namespace tarvel::solar

namespace tarvel::solar {

std::string lineRefusal(std::size_t index, std::string_view what) {
    return "line " + std::to_string(index + 1) + ": " + std::string(what);
}

}  // namespace tarvel::solar
