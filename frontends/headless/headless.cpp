// Headless front end: keys come from a script, time from a virtual clock.
#include "frontends/headless/headless.h"

#include <chrono>
#include <cmath>

namespace tarvel {
namespace {
// Plays a queue of keys, delays and checks against a clock that moves only when the program polls,
// waits, sleeps or sounds a tone, or when setClock sets it. settle() works through the front of
// the queue for both readKey and waitForKey, and checks run there, between keys. Once the queue is
// empty, ScriptEnded stops a program that goes on waiting for input.
constexpr double kDay = 86400;
constexpr double kPollQuantum = 0.001;    // virtual time one empty poll takes
constexpr long kIdlePollLimit = 5000000;  // polls after the script ran out
constexpr double kIdleTimeLimit = 7 * kDay;
}  // namespace

HeadlessFrontEnd::HeadlessFrontEnd() { clock_ = 13 * 3600 + 45 * 60 + 30; }

HeadlessFrontEnd& HeadlessFrontEnd::keys(std::string_view chars) {
    for (char c : chars) key(KeyEvent{static_cast<std::uint8_t>(c), 0});
    return *this;
}

HeadlessFrontEnd& HeadlessFrontEnd::key(KeyEvent k) {
    Item it;
    it.key = k;
    items_.push_back(std::move(it));
    return *this;
}

HeadlessFrontEnd& HeadlessFrontEnd::delay(double seconds) {
    Item it;
    it.delay = seconds;
    items_.push_back(std::move(it));
    return *this;
}

HeadlessFrontEnd& HeadlessFrontEnd::check(std::function<void(const Console&)> fn) {
    Item it;
    it.check = std::move(fn);
    items_.push_back(std::move(it));
    return *this;
}

// `seconds` counts from midnight of the given date. An item already at the front keeps the ready
// time worked out from the old clock.
void HeadlessFrontEnd::setClock(int year, int month, int day, double seconds) {
    year_ = year;
    month_ = month;
    day_ = day;
    clock_ = seconds;
}

int HeadlessFrontEnd::beeps() const {
    int n = 0;
    for (const auto& t : tones)
        if (t.hertz == kBeepHertz && t.ticks == kBeepTicks) ++n;
    return n;
}

// True only when a key is at the front and due. After false the queue is empty or its front item
// has readyAt set, which waitForKey relies on.
bool HeadlessFrontEnd::settle(const Console* con) {
    while (!items_.empty()) {
        Item& head = items_.front();
        if (head.check) {
            // Moved out and popped before the call, since popping destroys `head` and the check
            // may itself use the queue. Without a console the check is dropped unrun.
            auto fn = std::move(head.check);
            items_.pop_front();
            if (con != nullptr) fn(*con);
            continue;
        }
        // The delay runs from when the item reaches the front, not from when it was queued.
        if (!head.readyAt) head.readyAt = clock_ + head.delay;
        if (*head.readyAt > clock_) return false;
        if (!head.key) {  // a delay that has run out
            items_.pop_front();
            continue;
        }
        return true;
    }
    return false;
}

void HeadlessFrontEnd::present(const Console& con, bool) {
    lastConsole_ = &con;
    ++presents;
}

std::optional<KeyEvent> HeadlessFrontEnd::readKey() {
    if (settle(lastConsole_)) {
        KeyEvent k = *items_.front().key;
        items_.pop_front();
        idlePollsAfterEnd_ = 0;
        idleTimeAfterEnd_ = 0;
        return k;
    }
    // An empty poll costs virtual time, so a loop that only polls still reaches the next delayed
    // key.
    clock_ += kPollQuantum;
    if (items_.empty() && ++idlePollsAfterEnd_ > kIdlePollLimit) throw ScriptEnded{};
    return std::nullopt;
}

bool HeadlessFrontEnd::waitForKey(const Console& con, double seconds) {
    lastConsole_ = &con;
    if (settle(&con)) return true;
    if (items_.empty()) throw ScriptEnded{};
    double readyAt = *items_.front().readyAt;
    // Jumps straight to the earlier of the two times. A negative wait goes to the front item's
    // time, yet can still return false when that item was a delay and another follows.
    double until = seconds < 0 ? readyAt : std::min(readyAt, clock_ + seconds);
    if (until > clock_) clock_ = until;
    return settle(&con);
}

void HeadlessFrontEnd::sleep(const Console& con, double seconds) {
    lastConsole_ = &con;
    if (seconds > 0) clock_ += seconds;
    if (items_.empty()) {
        idleTimeAfterEnd_ += seconds;
        if (idleTimeAfterEnd_ > kIdleTimeLimit) throw ScriptEnded{};
    }
}

LocalTime HeadlessFrontEnd::now() {
    using namespace std::chrono;
    // The clock may run past midnight: 90000 gives 1 day and 3600 seconds, so 01:00:00 on the next
    // date.
    double days = std::floor(clock_ / kDay);
    double secs = clock_ - days * kDay;
    sys_days start = year_month_day{year{year_}, month{static_cast<unsigned>(month_)},
                                    day{static_cast<unsigned>(day_)}};
    year_month_day ymd{start + std::chrono::days{static_cast<long>(days)}};
    LocalTime t;
    t.year = static_cast<int>(ymd.year());
    t.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    t.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    int whole = static_cast<int>(secs);
    t.hour = whole / 3600;
    t.minute = whole / 60 % 60;
    t.second = whole % 60;
    t.secondsSinceMidnight = secs;
    return t;
}

void HeadlessFrontEnd::tone(double hertz, double ticks) {
    // The record holds the time and screen at the start of the tone; the clock then moves by its
    // length, about 0.55 seconds for 10 ticks.
    tones.push_back(
        ToneRecord{hertz, ticks, clock_, lastConsole_ ? screenText(*lastConsole_) : std::string{}});
    clock_ += ticks / 18.2;
}

bool HeadlessFrontEnd::runCommandInterpreter() {
    ++commandInterpreterRuns;
    return commandInterpreterStarts;
}

std::string rowText(const Console& con, int row) {
    std::string s;
    s.reserve(kTextCols);
    for (int c = 1; c <= kTextCols; ++c) s += static_cast<char>(con.text.at(row, c).ch);
    return s;
}

std::string screenText(const Console& con) {
    std::string s;
    for (int r = 1; r <= kTextRows; ++r) {
        if (r > 1) s += '\n';
        s += rowText(con, r);
    }
    return s;
}

}  // namespace tarvel
