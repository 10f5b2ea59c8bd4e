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

constexpr std::size_t kMaxModeReports = 16;

void keepReply(ReplyFilter& f, const std::string& bytes) {
    f.replies += bytes;
    if (f.replies.size() > kMaxReplies) f.replies.erase(0, f.replies.size() - kMaxReplies / 2);
}

bool numbersAndSemicolons(std::string_view p) {
    return std::all_of(p.begin(), p.end(),
                       [](char c) { return (c >= '0' && c <= '9') || c == ';'; });
}

// "CSI ? mode ; state $ y", a mode report.
std::optional<ReplyFilter::ModeReport> modeReport(std::string_view s) {
    if (s.size() < 8 || s.substr(0, 3) != "\x1b[?" || s.substr(s.size() - 2) != "$y")
        return std::nullopt;
    std::string_view params = s.substr(3, s.size() - 5);
    std::string_view mode;
    std::size_t semi = params.find(';');
    if (semi == std::string_view::npos || !numberAndModifier(params, mode) || mode.size() > 5 ||
        params.size() - semi != 2)
        return std::nullopt;
    return ReplyFilter::ModeReport{std::stoi(std::string(mode)), params.back() - '0'};
}

// The answers we asked for: device attributes, window and cell sizes, sixel
// limits, kitty picture replies, the terminal's version and capabilities,
// and mode reports.
bool askedFor(const std::string& s) {
    if (s.size() < 3) return false;
    if (s[1] == '_') return s[2] == 'G';
    if (s[1] == 'P') return s.rfind("\x1bP>|", 0) == 0 || s.rfind("\x1bP1+r", 0) == 0;
    if (s[1] != '[') return false;
    char final = s.back();
    std::string_view params(s.data() + 2, s.size() - 3);
    bool privateMark = !params.empty() && params[0] == '?';
    if (final == 'c' || final == 'S') return privateMark && numbersAndSemicolons(params.substr(1));
    if (final == 't') return !params.empty() && numbersAndSemicolons(params);
    return modeReport(s).has_value();
}

// What an answer looks like, asked for or not: a report ending in R, t, c,
// S or y with numbers, or a whole string.
bool replyShaped(const ReplyFilter::Open& o) {
    if (o.kind == 'O') return false;
    if (o.kind != '[') return true;
    return o.bytes.size() > 3 &&
           std::string_view("RtcSy").find(o.bytes.back()) != std::string_view::npos;
}

bool isStringKind(char kind) {
    return kind != 0 && kind != '[' && kind != 'O';
}

bool awaiting(const ReplyFilter& f, std::int64_t t) {
    return !f.attributesSeen && t < f.answersAwaitedUntil;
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

void keepIfAsked(ReplyFilter& f, const Open& done) {
    if (!askedFor(done.bytes)) return;
    if (done.kind == '[' && done.bytes.back() == 'c') f.attributesSeen = true;
    if (std::optional<ReplyFilter::ModeReport> m = modeReport(done.bytes);
        m && f.modeReports.size() < kMaxModeReports)
        f.modeReports.push_back(*m);
    keepReply(f, done.bytes);
}

// What followed a lone Esc that was let go is typed text after all: its
// printable bytes, read as nothing else.
void typedAfterAll(ReplyFilter& f, const Open& done, std::string& out) {
    f.orphansUntil = 0;
    for (char c : std::string_view(done.bytes).substr(1)) {
        const auto uc = static_cast<unsigned char>(c);
        if (uc >= 0x20 && uc != 0x7F && !f.pasting) out += c;
    }
}

// Characters that follow "CSI M" (X10 mouse), "CSI t" and "CSI T" (highlight
// tracking) with no numbers: a mouse report.
int mouseCharacters(const std::string& bytes) {
    if (bytes == "\x1b[M") return 3;
    if (bytes == "\x1b[t") return 2;
    if (bytes == "\x1b[T") return 6;
    return 0;
}

// A sequence is over: it is passed on as a key, kept as a reply or dropped.
void finish(ReplyFilter& f, std::string& out) {
    Open done = std::move(f.open.back());
    f.open.pop_back();
    if (done.tooLong) return;
    if (!f.open.empty()) {  // inside another sequence: never a key
        keepIfAsked(f, done);
        return;
    }
    if (done.orphan) {
        if (replyShaped(done))
            keepIfAsked(f, done);
        else
            typedAfterAll(f, done, out);
        return;
    }
    if (done.kind == '[') {
        if (done.bytes == "\x1b[200~" || done.bytes == "\x1b[201~") {
            f.pasting = done.bytes[4] == '0';
            return;
        }
        if (int n = mouseCharacters(done.bytes)) {
            f.mouseLeft = n;
            return;
        }
    }
    if ((done.kind == '[' || done.kind == 'O') && !done.c1 && !f.pasting && keyShaped(done.bytes) &&
        (!f.knownKey || f.knownKey(done.bytes))) {
        out += done.bytes;
        return;
    }
    keepIfAsked(f, done);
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
    f.open.back().since = now;
}

// Opens the sequence a C1 control (0x80 ... 0x9F) begins; the others are dropped.
void startC1(ReplyFilter& f, unsigned char control, std::int64_t now) {
    char kind = 0;
    switch (control) {
        case 0x9B:
            kind = '[';
            break;
        case 0x8F:
            kind = 'O';
            break;
        case 0x90:
            kind = 'P';
            break;
        case 0x9D:
            kind = ']';
            break;
        case 0x9F:
            kind = '_';
            break;
        case 0x9E:
            kind = '^';
            break;
        case 0x98:
            kind = 'X';
            break;
        default:
            return;
    }
    startEscape(f, now);
    f.open.back().kind = kind;
    f.open.back().bytes += kind;
    f.open.back().c1 = true;
}

const std::string& altDigit(const ReplyFilter& f, char digit) {
    return f.altDigitKeys[static_cast<std::size_t>(digit == '0' ? 9 : digit - '1')];
}

// A byte outside any sequence: typed text, in UTF-8 as the terminal sends it.
void text(ReplyFilter& f, char c, std::int64_t now, std::string& out) {
    const auto uc = static_cast<unsigned char>(c);
    auto pass = [&](char b) {
        const auto ub = static_cast<unsigned char>(b);
        if (f.pasting && (ub < 0x20 || ub == 0x7F)) return;  // a paste types only its text
        out += b;
    };
    if (f.leadC2) {
        f.leadC2 = false;
        if (uc >= 0x80 && uc <= 0x9F) {
            startC1(f, uc, now);
            return;
        }
        if (f.eightBitAlt && uc >= 0xB0 && uc <= 0xB9 && !f.pasting) {
            out += altDigit(f, static_cast<char>(uc - 0x80));
            return;
        }
        if ((uc & 0xC0) == 0x80) {
            pass('\xC2');
            pass(c);
            return;
        }
    }
    if (f.utf8Left > 0) {
        if ((uc & 0xC0) == 0x80) {
            --f.utf8Left;
            pass(c);
            return;
        }
        f.utf8Left = 0;  // a character cut short; this byte starts afresh
    }
    if (c == kEsc) {
        startEscape(f, now);
        return;
    }
    if (now < f.orphansUntil && (c == '[' || c == ']' || c == 'P' || c == '_')) {
        startEscape(f, now);
        f.open.back().kind = c;
        f.open.back().bytes += c;
        f.open.back().orphan = true;
        return;
    }
    if (uc == 0xC2) {
        f.leadC2 = true;
        return;
    }
    if (uc >= 0xC3 && uc <= 0xF4) {
        f.utf8Left = uc >= 0xF0 ? 3 : uc >= 0xE0 ? 2 : 1;
    } else if (uc >= 0x80 && uc <= 0x9F) {  // a C1 control sent as a byte
        startC1(f, uc, now);
        return;
    } else if (f.eightBitAlt && uc >= 0xB0 && uc <= 0xB9 && !f.pasting) {
        out += altDigit(f, static_cast<char>(uc - 0x80));
        return;
    }
    pass(c);
}

// One character of a mouse report; its coordinates may be UTF-8 characters.
void mouseByte(ReplyFilter& f, unsigned char uc) {
    if (f.utf8Left > 0 && (uc & 0xC0) == 0x80) {
        if (--f.utf8Left == 0) --f.mouseLeft;
        return;
    }
    f.utf8Left = 0;
    if (uc >= 0xC2 && uc <= 0xDF)
        f.utf8Left = 1;
    else
        --f.mouseLeft;
}

void step(ReplyFilter& f, char c, std::int64_t now, std::string& out) {
    const auto uc = static_cast<unsigned char>(c);
    f.lastByte = now;
    if (f.mouseLeft > 0) {
        mouseByte(f, uc);
        if (f.mouseLeft == 0) f.utf8Left = 0;
        return;
    }
    if (f.open.empty()) {
        text(f, c, now, out);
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
            if (!outermost) {
                f.open.pop_back();
                // In a sequence: ESC \ ends the string around it; anything
                // else is taken as part of it.
                Open& around = f.open.back();
                if (c == '\\' && isStringKind(around.kind)) {
                    add(around, c);
                    finish(f, out);
                }
                return;
            }
            if (now - o.since > kEscapeHoldMs) {
                // An Esc held for an answer that did not come: the Esc key,
                // and this byte on its own.
                f.open.pop_back();
                if (!f.pasting) out += kEsc;
                text(f, c, now, out);
                return;
            }
            f.open.pop_back();
            if (f.pasting) {  // no keys in a paste: the Esc goes
                text(f, c, now, out);
            } else if (c >= '0' && c <= '9') {
                out += altDigit(f, c);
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
                if (outermost && c >= 'A' && c <= 'E' && !o.tooLong && !o.orphan && !o.c1 &&
                    !f.pasting && (!f.knownKey || f.knownKey(o.bytes)))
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
        default:  // a string, ended by BEL or ST (ESC \, or C1 ST in UTF-8)
            if (c == '\x07' || (uc == 0x9C && !o.bytes.empty() && o.bytes.back() == '\xC2')) {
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

// When the open sequences are let go.
std::optional<std::int64_t> openDeadline(const ReplyFilter& f) {
    if (f.open.empty()) return std::nullopt;
    const Open& outer = f.open.front();
    if (f.open.size() == 1 && outer.kind == 0)
        return outer.since + (awaiting(f, outer.since) ? kAnswerHoldMs : kEscapeHoldMs);
    const bool string = std::any_of(f.open.begin(), f.open.end(),
                                    [](const Open& o) { return isStringKind(o.kind); });
    std::int64_t deadline = f.lastByte + (string && !outer.orphan ? kStringGapMs : kSequenceGapMs);
    if (!outer.orphan && awaiting(f, outer.since))
        deadline = std::max(deadline, outer.since + kAnswerHoldMs);
    return deadline;
}

}  // namespace

std::optional<AltMode> altModeFrom(const std::vector<ReplyFilter::ModeReport>& reports) {
    // States: 1 set, 2 reset, 3 always set, 4 always reset, 0 unknown.
    std::vector<int> escMode;
    int eightBitInput = 0;
    for (const ReplyFilter::ModeReport& r : reports) {
        if (r.mode == 1036) escMode.push_back(r.state);
        if (r.mode == 1034) eightBitInput = r.state;
    }
    if (escMode.size() < 2) return std::nullopt;
    auto on = [](int state) { return state == 1 || state == 3; };
    return AltMode{escMode[0] == 2, on(eightBitInput) && !on(escMode[1])};
}

std::string feedInput(ReplyFilter& filter, std::string_view input, std::int64_t now) {
    std::string out;
    for (char c : input) step(filter, c, now, out);
    return out;
}

std::string filterInput(ReplyFilter& filter, std::string_view input, std::int64_t now) {
    std::string out = expireHeld(filter, now);
    return out + feedInput(filter, input, now);
}

std::optional<std::int64_t> heldDeadline(const ReplyFilter& f) {
    std::optional<std::int64_t> deadline = openDeadline(f);
    auto atMost = [&](std::int64_t t) { deadline = deadline ? std::min(*deadline, t) : t; };
    if (f.leadC2 || f.mouseLeft > 0) atMost(f.lastByte + kSequenceGapMs);
    if (f.pasting) atMost(f.lastByte + kStringGapMs);
    return deadline;
}

std::string expireHeld(ReplyFilter& f, std::int64_t now) {
    std::string out;
    if (std::optional<std::int64_t> d = openDeadline(f); d && now >= *d) {
        Open outer = std::move(f.open.front());
        f.open.clear();
        if (outer.kind == 0) {
            if (!f.pasting) out += kEsc;
            // What comes within the answer's time after it may still be an answer.
            f.orphansUntil = outer.since + kAnswerHoldMs;
        } else if (outer.orphan && !outer.tooLong) {
            typedAfterAll(f, outer, out);
        }
    }
    if ((f.leadC2 || f.mouseLeft > 0) && now >= f.lastByte + kSequenceGapMs) {
        f.leadC2 = false;
        f.mouseLeft = 0;
        f.utf8Left = 0;
    }
    if (f.pasting && now >= f.lastByte + kStringGapMs) f.pasting = false;
    return out;
}

}  // namespace tarvel
