// The input parser: a recogniser of the terminal's escape sequences fed byte
// by byte, with a stack for sequences that arrive inside others.
#include "frontends/terminal/terminal_replies.h"

#include <algorithm>

namespace tarvel {

namespace {

constexpr char kEsc = '\x1b';
constexpr std::size_t kMaxReplies = 8192;
constexpr std::size_t kMaxDepth = 4;

using Open = ReplyFilter::Open;

bool isParameter(unsigned char c) {
    return c >= 0x30 && c <= 0x3F;
}
bool isIntermediate(unsigned char c) {
    return c >= 0x20 && c <= 0x2F;
}
bool isStringOpener(char c) {
    return c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X';
}
bool isDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "n" or "n;m" with n and m numbers.
bool numberAndModifier(std::string_view params, std::string_view& first) {
    std::size_t semi = params.find(';');
    first = params.substr(0, semi);
    if (!isDigits(first)) return false;
    return semi == std::string_view::npos || isDigits(params.substr(semi + 1));
}

void keepReply(ReplyFilter& f, const std::string& bytes) {
    f.replies += bytes;
    if (f.replies.size() > kMaxReplies) f.replies.erase(0, f.replies.size() - kMaxReplies / 2);
}

// The answers we asked for: device attributes, window and cell sizes, sixel
// limits, kitty picture replies, the terminal's version and capabilities.
bool askedFor(const std::string& s) {
    if (s.size() < 3) return false;
    if (s[1] == '_') return s[2] == 'G';
    if (s[1] == 'P') return s.rfind("\x1bP>|", 0) == 0 || s.rfind("\x1bP1+r", 0) == 0;
    if (s[1] != '[') return false;
    char final = s.back();
    std::string_view params(s.data() + 2, s.size() - 3);
    bool privateMark = !params.empty() && params[0] == '?';
    auto numbers = [](std::string_view p) {
        return std::all_of(p.begin(), p.end(),
                           [](char c) { return (c >= '0' && c <= '9') || c == ';'; });
    };
    if (final == 'c' || final == 'S') return privateMark && numbers(params.substr(1));
    if (final == 't') return !params.empty() && numbers(params);
    return false;
}

}  // namespace

bool keyShaped(std::string_view s) {
    if (s.size() < 3 || s[0] != kEsc || (s[1] != '[' && s[1] != 'O')) return false;
    char final = s.back();
    std::string_view params = s.substr(2, s.size() - 3);
    std::string_view first;
    if (final == '~')  // editing and function keys are numbered up to 34
        return s[1] == '[' && numberAndModifier(params, first) && first.size() <= 2 &&
               std::stoi(std::string(first)) <= 34;
    if (std::string_view("ABCDEFHPQRSZM").find(final) == std::string_view::npos) return false;
    if (params.empty()) return true;
    // Cursor and function keys with a modifier: "1 ; m" (some send just "m"
    // after SS3). Anything else with these finals is a report.
    if (!numberAndModifier(params, first)) return false;
    if (params.find(';') == std::string_view::npos) return s[1] == 'O';
    return first == "1";
}

namespace {

// A sequence is over: it is passed on as a key, kept as a reply or dropped.
void finish(ReplyFilter& f, std::string& out) {
    Open done = std::move(f.open.back());
    f.open.pop_back();
    if (done.tooLong) return;
    if (done.kind == '[' || done.kind == 'O') {
        if (f.open.empty() && keyShaped(done.bytes) && (!f.knownKey || f.knownKey(done.bytes))) {
            out += done.bytes;
            return;
        }
    }
    if (askedFor(done.bytes)) {
        if (done.kind == '[' && done.bytes.back() == 'c') f.attributesSeen = true;
        keepReply(f, done.bytes);
    }
}

void add(Open& o, char c) {
    if (o.tooLong) return;
    if (o.bytes.size() >= kMaxSequence) {
        o.tooLong = true;
        o.bytes.clear();
        o.bytes.shrink_to_fit();
        return;
    }
    o.bytes += c;
}

void startEscape(ReplyFilter& f, std::int64_t now) {
    if (f.open.size() >= kMaxDepth) {
        // Too deep to follow: the whole of it is dropped.
        f.open.front().tooLong = true;
        return;
    }
    f.open.push_back(Open{});
    f.open.back().bytes = kEsc;
    f.escSince = now;
}

void step(ReplyFilter& f, char c, std::int64_t now, std::string& out) {
    const auto uc = static_cast<unsigned char>(c);
    if (f.open.empty()) {
        if (c == kEsc)
            startEscape(f, now);
        else
            out += c;
        return;
    }
    Open& o = f.open.back();
    const bool outermost = f.open.size() == 1;
    if (c == '\x18' || c == '\x1a') {  // CAN and SUB cancel a sequence
        f.open.back().tooLong = true;
        finish(f, out);
        return;
    }
    switch (o.kind) {
        case 0:  // Esc, then
            if (c == '[' || c == 'O' || isStringOpener(c)) {
                o.kind = c;
                add(o, c);
                return;
            }
            f.open.pop_back();
            if (!outermost) {
                // In a sequence: ESC \ ends the string around it; anything
                // else is taken as part of it.
                Open& around = f.open.back();
                if (c == '\\' && around.kind != '[' && around.kind != 'O') {
                    add(around, c);
                    finish(f, out);
                }
                return;
            }
            if (c >= '0' && c <= '9') {
                out += f.altDigitKeys[static_cast<std::size_t>(c == '0' ? 9 : c - '1')];
            } else if (c == kEsc) {
                out += kEsc;
                startEscape(f, now);
            } else {
                out += kEsc;  // Alt and a key: Esc and the key
                out += c;
            }
            return;
        case '[':
        case 'O':
            if (o.linuxKey) {
                add(o, c);
                if (outermost && c >= 'A' && c <= 'E' && !o.tooLong &&
                    (!f.knownKey || f.knownKey(o.bytes)))
                    out += o.bytes;
                f.open.pop_back();
                return;
            }
            if (c == kEsc) {
                startEscape(f, now);
                return;
            }
            if (uc < 0x20 || uc >= 0x7F) return;  // not part of any sequence: ignored
            add(o, c);
            if (isParameter(uc) || isIntermediate(uc)) return;
            if (o.kind == '[' && c == '[' && o.bytes.size() == 3) {
                o.linuxKey = true;
                return;
            }
            finish(f, out);
            return;
        default:  // a string, ended by BEL or ST
            if (c == '\x07') {
                add(o, c);
                finish(f, out);
                return;
            }
            if (c == kEsc) {
                add(o, c);
                startEscape(f, now);
                return;
            }
            add(o, c);
            return;
    }
}

}  // namespace

std::string filterInput(ReplyFilter& filter, std::string_view input, std::int64_t now) {
    std::string out = expireHeld(filter, now);
    for (char c : input) step(filter, c, now, out);
    return out;
}

std::optional<std::int64_t> heldDeadline(const ReplyFilter& filter) {
    if (filter.open.size() != 1 || filter.open.back().kind != 0) return std::nullopt;
    return filter.escSince + kEscapeHoldMs;
}

std::string expireHeld(ReplyFilter& filter, std::int64_t now) {
    std::optional<std::int64_t> deadline = heldDeadline(filter);
    if (!deadline || now < *deadline) return {};
    filter.open.clear();
    return std::string(1, kEsc);
}

}  // namespace tarvel
