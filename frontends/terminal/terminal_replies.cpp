// The reply filter: a small recogniser of escape sequences fed byte by byte.
#include "frontends/terminal/terminal_replies.h"

#include <algorithm>

namespace tarvel {

namespace {

constexpr char kEsc = '\x1b';
constexpr std::size_t kMaxHeld = 4096;
constexpr std::size_t kMaxReplies = 8192;

bool isCsi(const std::string& s) {
    return s.size() >= 2 && s[1] == '[';
}
bool isKittyApc(const std::string& s) {
    return s.size() >= 3 && s[1] == '_' && s[2] == 'G';
}
// Held bytes that no key starts with.
bool onlyAReply(const std::string& s) {
    return (isCsi(s) && s.size() >= 3 && s[2] == '?') || isKittyApc(s);
}

void keepReply(ReplyFilter& f) {
    f.replies += f.held;
    if (f.replies.size() > kMaxReplies) f.replies.erase(0, f.replies.size() - kMaxReplies / 2);
    f.held.clear();
}

void passHeld(ReplyFilter& f, std::string& out) {
    out += f.held;
    f.held.clear();
}

// A complete control sequence "ESC [ params final" that answers a query.
bool csiReply(ReplyFilter& f) {
    const std::string& s = f.held;
    char final = s.back();
    std::string_view params(s.data() + 2, s.size() - 3);
    if (final == 'c' && !params.empty() && params[0] == '?') {
        f.attributesSeen = true;
        return true;
    }
    if (final == 't' && !params.empty())
        return std::all_of(params.begin(), params.end(),
                           [](char c) { return (c >= '0' && c <= '9') || c == ';'; });
    return false;
}

void step(ReplyFilter& f, char c, std::int64_t now, std::string& out) {
    if (f.held.empty()) {
        if (c == kEsc) {
            f.held = c;
            f.heldSince = now;
        } else {
            out += c;
        }
        return;
    }
    f.held += c;
    const std::size_t n = f.held.size();
    const char kind = f.held[1];
    const auto uc = static_cast<unsigned char>(c);
    if (n == 2) {
        if (c == '[' || c == '_' || c == 'O') return;
        if (c == kEsc) {  // Esc, then the start of something else
            out += kEsc;
            f.held = c;
            f.heldSince = now;
            return;
        }
        passHeld(f, out);  // Alt and a key
        return;
    }
    if (kind == 'O') {  // SS3 keys: one more byte
        passHeld(f, out);
        return;
    }
    if (kind == '[') {
        if (uc >= 0x20 && uc <= 0x3F && n < 64) return;
        if (uc >= 0x40 && uc <= 0x7E) {
            if (csiReply(f))
                keepReply(f);
            else
                passHeld(f, out);
            return;
        }
        // Not a control sequence after all: what came before is passed on and
        // this byte starts afresh.
        f.held.pop_back();
        passHeld(f, out);
        step(f, c, now, out);
        return;
    }
    // kind == '_': an application program command.
    if (n == 3 && c != 'G') {
        f.held.pop_back();
        passHeld(f, out);
        step(f, c, now, out);
        return;
    }
    if (c == '\x07' || (c == '\\' && f.held[n - 2] == kEsc) || n >= kMaxHeld) keepReply(f);
}

}  // namespace

std::string filterInput(ReplyFilter& filter, std::string_view input, std::int64_t now) {
    std::string out = expireHeld(filter, now);
    for (char c : input) step(filter, c, now, out);
    return out;
}

std::optional<std::int64_t> heldDeadline(const ReplyFilter& filter) {
    if (filter.held.empty()) return std::nullopt;
    bool longWait = onlyAReply(filter.held) || (isCsi(filter.held) && filter.held.size() > 2);
    return filter.heldSince + (longWait ? kReplyHoldMs : kEscapeHoldMs);
}

std::string expireHeld(ReplyFilter& filter, std::int64_t now) {
    std::string out;
    std::optional<std::int64_t> deadline = heldDeadline(filter);
    if (!deadline || now < *deadline) return out;
    if (onlyAReply(filter.held))
        keepReply(filter);
    else
        passHeld(filter, out);
    return out;
}

}  // namespace tarvel
